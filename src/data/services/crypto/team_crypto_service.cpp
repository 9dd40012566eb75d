/*
 * Keeps each team's X25519 key pair and group key (GSK) in secure storage, sealed under the user's
 * DEK, and does the cryptography that passes a group key on to members and invitees. Key pair
 * entries are listed in one JSON index of team ids, and bulk reads and the sign-out wipe find both
 * kinds of entry through that index. Changes to the index are made under a shared lock. The DEK is
 * fetched from the key manager for one operation at a time, so storing a key needs it unlocked,
 * while deleting does not. Wrapping, rotation, invitations, team names and folder manifests work
 * on their arguments alone and leave storage untouched.
 */
#include "data/services/crypto/team_crypto_service.h"

#include "data/data_helpers.h"
#include "data/models/team/team_folder_models.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/errors/security_exceptions.h"
#include "core/json.h"
#include "core/platform/secure_storage.h"
#include "core/platform_errors.h"

#include <algorithm>

namespace velmora {

namespace {

// Holds a JSON array of team ids, and is the sole list of what the two prefixes below have in
// storage. Each of those entries is named by its prefix followed by the team id.
const QString kIndexKey = QStringLiteral("team_kp_index");
const QString kKeypairPrefix = QStringLiteral("team_kp_");
const QString kGskPrefix = QStringLiteral("gsk_");

// Strict decoding: a character outside the standard alphabet makes the whole text fail rather than
// being skipped, so damaged text cannot turn into a shorter key. The URL-safe characters "-" and
// "_" fail too. The length of the result is left to the caller.
std::optional<QByteArray> decodeBase64(const QString& text)
{
    auto decoded
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// For callers that have to stop on bad text; `what` names the field in the error, not its content,
// so key text stays out of messages.
QByteArray requireBase64(const QString& text, const char* what)
{
    std::optional<QByteArray> bytes = decodeBase64(text);
    if (!bytes)
        throw FormatError(QStringLiteral("%1 is not base64").arg(QLatin1String(what)));
    return *bytes;
}

// The three base64 fields of an envelope, as the secure store keeps them.
Json envelopeFields(const EncryptedData& sealed)
{
    Json out = Json::object();
    out["ciphertext"] = base64Text(sealed.ciphertext).toStdString();
    out["nonce"] = base64Text(sealed.nonce).toStdString();
    out["tag"] = base64Text(sealed.tag).toStdString();
    return out;
}

// Reads just the three envelope fields and ignores others, which lets getCachedGsk pass its whole
// entry with "version" beside them. A missing field or bad base64 throws; the readers here catch
// that and answer null.
EncryptedData envelopeFrom(const Json& object)
{
    if (!object.is_object())
        throw FormatError(QStringLiteral("The sealed entry is not an object"));
    EncryptedData data;
    data.ciphertext
        = requireBase64(readString(object.at("ciphertext"), "ciphertext"), "ciphertext");
    data.nonce = requireBase64(readString(object.at("nonce"), "nonce"), "nonce");
    data.tag = requireBase64(readString(object.at("tag"), "tag"), "tag");
    return data;
}

// A stored text as JSON, or null when it is none.
Json parseStored(const QString& text)
{
    // A null result fails the caller's is_object check, so damaged text is handled in the same way
    // as an entry of the wrong shape.
    try {
        return parseJson(text.toStdString());
    } catch (const std::exception&) {
        return Json();
    }
}

// Builds the exception and leaves the throw to the caller. The cause's text goes into the message
// and the cause itself is kept beside it. Caching, wrapping and unwrapping all report the
// operation as "gsk_rotation".
GskRotationException rotationFailure(
    const QString& prefix, std::exception_ptr error, const QString& teamId)
{
    return GskRotationException(prefix + causeText(error),
        { .cause = ErrorCause::of(error),
            .teamId = teamId,
            .teamOperation = QStringLiteral("gsk_rotation") });
}

} // namespace

// A null `crypto` is replaced by a fresh service, so m_crypto can be used unchecked. `keys` and
// `storage` may stay null: a null key manager is treated as a locked DEK, and a null store as an
// empty one that refuses writes.
TeamCryptoService::TeamCryptoService(std::shared_ptr<CryptoService> crypto,
    std::shared_ptr<KeyManager> keys, std::shared_ptr<SecureStorage> storage)
    : m_crypto(crypto ? std::move(crypto) : std::make_shared<CryptoService>())
    , m_keys(std::move(keys))
    , m_storage(std::move(storage))
{
}

// ---- the store ----

// Without a secure store this device keeps no team keys: reads find none, deletes have nothing
// to do, and a write fails instead of keeping a key nowhere.
Task<std::optional<QString>> TeamCryptoService::readEntry(QString key)
{
    if (!m_storage)
        co_return std::nullopt;
    Task<std::optional<QString>> reading = m_storage->read(std::move(key));
    co_return co_await reading;
}

Task<void> TeamCryptoService::writeEntry(QString key, QString value)
{
    if (!m_storage) {
        throw SecureStorageException(QStringLiteral("Secure storage not available"),
            { .code = QStringLiteral("SECURE_STORAGE_UNAVAILABLE"), .storageKey = key });
    }
    Task<void> writing = m_storage->write(std::move(key), std::move(value));
    co_await writing;
}

Task<void> TeamCryptoService::removeEntry(QString key)
{
    if (!m_storage)
        co_return;
    Task<void> removing = m_storage->remove(std::move(key));
    co_await removing;
}

// ---- key pairs ----

Task<X25519KeyPair> TeamCryptoService::generateTeamKeypair() const
{
    // Nothing is stored here; the pair lasts only if the caller hands it to storeTeamKeypair.
    co_return m_crypto->generateX25519KeyPair();
}

// Builds the sealed form of an entry: "v" 2, the public key as clear text, and the private key's
// envelope under "enc". readKeypairRaw recognises this form by the "enc" object and does not look
// at "v", so a new layout needs more than a new number. Throws StateError while the DEK is locked.
QString TeamCryptoService::wrapKeypairPayload(
    const QByteArray& privateKey, const QString& publicBase64) const
{
    if (!m_keys || !m_keys->hasActiveDek())
        throw StateError(QStringLiteral("Cannot store team keypair: DEK not available"));
    QByteArray dek = m_keys->getActiveDek();
    const EncryptedData sealed = m_crypto->encryptNow(privateKey, dek, false);
    m_crypto->secureWipe(dek);
    Json stored = Json::object();
    stored["v"] = 2;
    stored["public"] = publicBase64.toStdString();
    stored["enc"] = envelopeFields(sealed);
    return QString::fromStdString(stored.dump());
}

// The payload is sealed before the first write, so a locked DEK fails with storage unchanged.
// Repeating the call after a failure is harmless: the entry is overwritten and the index takes an
// id once.
Task<void> TeamCryptoService::storeTeamKeypair(QString teamId, X25519KeyPair pair)
{
    const QString payload = wrapKeypairPayload(pair.privateKey, base64Text(pair.publicKey));
    // The clear private key is dropped before the first suspension, so it does not wait in memory
    // while storage works.
    m_crypto->secureWipe(pair.privateKey);
    Task<void> step1 = writeEntry(kKeypairPrefix + teamId, payload);
    co_await step1;
    Task<void> step2 = addToKeypairIndex(teamId);
    co_await step2;
}

// Takes the texts of a TeamKeypairTexts. The private key is decoded so that its bytes are sealed,
// and bad base64 throws before anything is written. The public text is kept exactly as given, and
// neither key's length is checked here; getStoredTeamKeypair does that when it reads.
Task<void> TeamCryptoService::storeTeamKeypairRaw(
    QString teamId, QString privateBase64, QString publicBase64)
{
    QByteArray privateKey = requireBase64(privateBase64, "The private key");
    const QString payload = wrapKeypairPayload(privateKey, publicBase64);
    m_crypto->secureWipe(privateKey);
    Task<void> step3 = writeEntry(kKeypairPrefix + teamId, payload);
    co_await step3;
    Task<void> step4 = addToKeypairIndex(teamId);
    co_await step4;
}

// Reads either form of an entry: sealed ("public" and "enc") or clear ("public" and "private"). A
// clear entry is rewritten sealed when the DEK is at hand, so this read can also write. Missing,
// damaged and undecryptable entries give null, while an error from the storage read itself reaches
// the caller.
Task<std::optional<TeamKeypairTexts>> TeamCryptoService::readKeypairRaw(QString teamId)
{
    Task<std::optional<QString>> step5 = readEntry(kKeypairPrefix + teamId);
    const std::optional<QString> stored = co_await step5;
    if (!stored)
        co_return std::nullopt;
    const Json entry = parseStored(*stored);
    if (!entry.is_object())
        co_return std::nullopt;
    // A field that is absent or not a string gives null instead of throwing, since the lookups
    // below run outside any try block.
    const auto text = [&entry](const char* key) -> std::optional<QString> {
        const auto it = entry.find(key);
        if (it == entry.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    const std::optional<QString> publicText = text("public");
    const auto enc = entry.find("enc");
    if (enc != entry.end() && enc->is_object() && publicText) {
        // A locked DEK looks the same to the caller as a missing pair, so null is no proof that
        // the team has no stored key.
        if (!m_keys || !m_keys->hasActiveDek())
            co_return std::nullopt;
        try {
            QByteArray dek = m_keys->getActiveDek();
            QByteArray privateKey;
            try {
                // The DEK copy must be wiped whether opening succeeds or throws. The inner handler
                // does so and rethrows, and the outer one then turns the error into null.
                privateKey = m_crypto->decryptNow(envelopeFrom(*enc), dek);
            } catch (...) {
                m_crypto->secureWipe(dek);
                throw;
            }
            m_crypto->secureWipe(dek);
            TeamKeypairTexts texts { base64Text(privateKey), *publicText };
            m_crypto->secureWipe(privateKey);
            co_return texts;
        } catch (const std::exception&) {
            co_return std::nullopt;
        }
    }
    const std::optional<QString> privateText = text("private");
    if (!privateText || !publicText)
        co_return std::nullopt;
    TeamKeypairTexts texts { *privateText, *publicText };
    if (m_keys && m_keys->hasActiveDek()) {
        // Set only once sealing has succeeded. Without it, a failed seal would go on to write the
        // still empty payload over the clear entry, which may be the only copy of the key.
        bool rewrite = false;
        QString payload;
        try {
            QByteArray privateKey = requireBase64(*privateText, "The private key");
            payload = wrapKeypairPayload(privateKey, *publicText);
            m_crypto->secureWipe(privateKey);
            rewrite = true;
        } catch (const std::exception&) {
            // The clear pair is still given; the upgrade is tried again at the next read.
        }
        if (rewrite) {
            try {
                // The index needs no change, because the entry keeps its name. A failed write is
                // swallowed, since the texts already read are good to return.
                Task<void> step6 = writeEntry(kKeypairPrefix + teamId, payload);
                co_await step6;
            } catch (const std::exception&) {
            }
        }
    }
    co_return texts;
}

// The form for computing with the keys: both texts must decode to exactly 32 bytes, the size of an
// X25519 key. A private key that decodes to 31 bytes gives null here, although getTeamKeypairRaw
// would still return its text.
Task<std::optional<X25519KeyPair>> TeamCryptoService::getStoredTeamKeypair(QString teamId)
{
    Task<std::optional<TeamKeypairTexts>> step7 = readKeypairRaw(teamId);
    std::optional<TeamKeypairTexts> texts = co_await step7;
    if (!texts)
        co_return std::nullopt;
    const std::optional<QByteArray> privateKey = decodeBase64(texts->privateKey);
    const std::optional<QByteArray> publicKey = decodeBase64(texts->publicKey);
    if (!privateKey || !publicKey || privateKey->size() != 32 || publicKey->size() != 32)
        co_return std::nullopt;
    co_return X25519KeyPair { *privateKey, *publicKey };
}

Task<std::optional<TeamKeypairTexts>> TeamCryptoService::getTeamKeypairRaw(QString teamId)
{
    Task<std::optional<TeamKeypairTexts>> step8 = readKeypairRaw(teamId);
    co_return co_await step8;
}

// A missing index means no teams, but a damaged one throws. The difference matters to
// addToKeypairIndex: if damage read as an empty list, adding one team would overwrite the index
// and lose track of the others. Takes no lock itself; the methods that change the index hold it
// around this call.
Task<std::vector<QString>> TeamCryptoService::readIndex()
{
    Task<std::optional<QString>> step9 = readEntry(kIndexKey);
    const std::optional<QString> stored = co_await step9;
    std::vector<QString> ids;
    if (!stored)
        co_return ids;
    const Json index = parseJson(stored->toStdString());
    if (!index.is_array())
        throw FormatError(QStringLiteral("\"team_kp_index\" is not a list"));
    for (const Json& id : index)
        ids.push_back(readString(id, "team_kp_index"));
    co_return ids;
}

// Follows the order of the index and leaves out pairs that cannot be read, so with a locked DEK
// only clear entries appear. The result may therefore be partial;
// KeyManager::syncTeamKeypairsToCloud allows for that by adding to the cloud copy instead of
// replacing it.
Task<TeamKeypairMap> TeamCryptoService::getAllTeamKeypairsRaw()
{
    TeamKeypairMap pairs;
    Task<std::vector<QString>> indexing = readIndex();
    const std::vector<QString> ids = co_await indexing;
    for (const QString& id : ids) {
        Task<std::optional<TeamKeypairTexts>> step10 = readKeypairRaw(id);
        std::optional<TeamKeypairTexts> pair = co_await step10;
        if (pair)
            pairs.set(id, std::move(*pair));
    }
    co_return pairs;
}

Task<void> TeamCryptoService::addToKeypairIndex(QString teamId)
{
    // The lock spans both the read and the write. Otherwise two stores could both read ["a"], one
    // write ["a","b"] and the other ["a","c"], and team b would drop out of the index. The guard
    // is held until the coroutine ends.
    Task<AsyncMutex::Guard> locking = teamKeypairIndexLock().lock();
    const AsyncMutex::Guard guard = co_await locking;
    Task<std::vector<QString>> step11 = readIndex();
    std::vector<QString> ids = co_await step11;
    // Keeps ids unique and saves a write when a team's pair is stored again.
    if (std::find(ids.begin(), ids.end(), teamId) != ids.end())
        co_return;
    ids.push_back(teamId);
    Json index = Json::array();
    for (const QString& id : ids)
        index.push_back(id.toStdString());
    Task<void> step12 = writeEntry(kIndexKey, QString::fromStdString(index.dump()));
    co_await step12;
}

Task<void> TeamCryptoService::removeFromKeypairIndex(QString teamId)
{
    Task<AsyncMutex::Guard> locking = teamKeypairIndexLock().lock();
    const AsyncMutex::Guard guard = co_await locking;
    Task<std::optional<QString>> step13 = readEntry(kIndexKey);
    const std::optional<QString> stored = co_await step13;
    // Without an index there is nothing to take out, and going on would create an empty one.
    // Removing the last id from an existing index does leave an empty list.
    if (!stored)
        co_return;
    Task<std::vector<QString>> step14 = readIndex();
    std::vector<QString> ids = co_await step14;
    Json index = Json::array();
    for (const QString& id : ids)
        if (id != teamId)
            index.push_back(id.toStdString());
    Task<void> step15 = writeEntry(kIndexKey, QString::fromStdString(index.dump()));
    co_await step15;
}

// The entry goes before its id: if the removal fails, the team is still listed and
// clearAllTeamKeys can find the key. The cached group key stays until deleteCachedGsk.
Task<void> TeamCryptoService::deleteTeamKeypair(QString teamId)
{
    Task<void> step16 = removeEntry(kKeypairPrefix + teamId);
    co_await step16;
    Task<void> step17 = removeFromKeypairIndex(teamId);
    co_await step17;
}

// ---- cached group keys ----

Task<void> TeamCryptoService::cacheGskLocally(QString teamId, QByteArray gsk, int64_t version)
{
    // Group keys are never written unsealed, so a locked DEK is an error with its own code. The
    // index is not touched either: bulk reads and the sign-out wipe find a group key through the
    // id that storing the team's key pair put there.
    if (!m_keys || !m_keys->hasActiveDek()) {
        throw GskRotationException(QStringLiteral("DEK not available for GSK caching"),
            { .code = QStringLiteral("DEK_UNAVAILABLE"),
                .teamOperation = QStringLiteral("gsk_rotation") });
    }
    std::exception_ptr failure;
    try {
        QByteArray dek = m_keys->getActiveDek();
        EncryptedData sealed;
        try {
            sealed = m_crypto->encryptNow(gsk, dek, false);
        } catch (...) {
            m_crypto->secureWipe(dek);
            throw;
        }
        m_crypto->secureWipe(dek);
        // The envelope fields sit at the top level with the version beside them, unlike a key pair
        // entry, which nests them under "enc". The version is outside the sealed bytes and can be
        // read without the DEK.
        Json stored = envelopeFields(sealed);
        stored["version"] = version;
        Task<void> step18 = writeEntry(kGskPrefix + teamId, QString::fromStdString(stored.dump()));
        co_await step18;
    } catch (const GskRotationException&) {
        // Passes unchanged, so that an error already in this form does not get the prefix and
        // context a second time.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw rotationFailure(QStringLiteral("Failed to cache GSK locally: "), failure, teamId);
}

// Null covers no entry, a locked DEK, and an entry that is damaged or sealed under another DEK.
// The storage read is outside the try block, so its errors reach the caller.
Task<std::optional<CachedGsk>> TeamCryptoService::getCachedGsk(QString teamId)
{
    Task<std::optional<QString>> step19 = readEntry(kGskPrefix + teamId);
    const std::optional<QString> stored = co_await step19;
    if (!stored || !m_keys || !m_keys->hasActiveDek())
        co_return std::nullopt;
    try {
        const Json entry = parseJson(stored->toStdString());
        const EncryptedData sealed = envelopeFrom(entry);
        const auto version = entry.find("version");
        // An entry with no version, or a null one, counts as version 1; a stored 7 is returned as
        // 7.
        const int64_t number
            = version == entry.end() || version->is_null() ? 1 : readInt(*version, "version");
        QByteArray dek = m_keys->getActiveDek();
        QByteArray gsk;
        try {
            gsk = m_crypto->decryptNow(sealed, dek);
        } catch (...) {
            m_crypto->secureWipe(dek);
            throw;
        }
        m_crypto->secureWipe(dek);
        co_return CachedGsk { gsk, number };
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// Walks the key pair index, so a group key cached for a team that is not listed there is left out.
// Versions become decimal text, 3 giving "3". The decrypted bytes are wiped once encoded, but the
// base64 in the map is still the key and is the caller's to guard.
Task<TeamGskMap> TeamCryptoService::getAllCachedGsksRaw()
{
    TeamGskMap keys;
    Task<std::vector<QString>> indexing = readIndex();
    const std::vector<QString> ids = co_await indexing;
    for (const QString& id : ids) {
        Task<std::optional<CachedGsk>> step20 = getCachedGsk(id);
        std::optional<CachedGsk> cached = co_await step20;
        if (!cached)
            continue;
        keys.set(id, TeamGskTexts { base64Text(cached->gsk), QString::number(cached->version) });
        m_crypto->secureWipe(cached->gsk);
    }
    co_return keys;
}

Task<void> TeamCryptoService::deleteCachedGsk(QString teamId)
{
    Task<void> step21 = removeEntry(kGskPrefix + teamId);
    co_await step21;
}

// Removes entries by name without opening them, so it works with the DEK already cleared. The lock
// keeps a store running at the same time from changing the index between the read and its removal.
Task<void> TeamCryptoService::clearAllTeamKeys()
{
    try {
        Task<AsyncMutex::Guard> locking = teamKeypairIndexLock().lock();
        const AsyncMutex::Guard guard = co_await locking;
        std::vector<QString> ids;
        try {
            Task<std::vector<QString>> step22 = readIndex();
            ids = co_await step22;
        } catch (const std::exception&) {
            // An unreadable index lists nothing to wipe; it goes below.
        }
        bool allGone = true;
        for (const QString& id : ids) {
            for (const QString& key : { kGskPrefix + id, kKeypairPrefix + id }) {
                // Each removal has its own handler so that one failure does not spare the rest.
                // With teams a and b, if removing b's group key fails, the other three entries are
                // still tried, and the index stays with both ids for another attempt.
                try {
                    Task<void> step23 = removeEntry(key);
                    co_await step23;
                } catch (const std::exception&) {
                    allGone = false;
                }
            }
        }
        // The index is how the next sign-out finds an entry left behind.
        if (allGone) {
            Task<void> step24 = removeEntry(kIndexKey);
            co_await step24;
        }
    } catch (...) {
        // Sign-out goes on; a leftover sealed key is useless without the DEK.
    }
}

// ---- group key wraps ----

WrappedGsk TeamCryptoService::wrapGskNow(
    const QByteArray& gsk, const QByteArray& memberPublicKey, const QString& teamId) const
{
    try {
        // A fresh ephemeral pair for each wrap gives each one its own key, even for the same
        // member and group key. The private half is wiped once the secret is computed. The public
        // half must travel with the ciphertext, because the member needs it to reach the same
        // secret from their own private key.
        X25519KeyPair ephemeral = m_crypto->generateX25519KeyPair();
        QByteArray secret = CryptoService::x25519(ephemeral.privateKey, memberPublicKey);
        m_crypto->secureWipe(ephemeral.privateKey);
        // The label, team id and length of 32 must match those in unwrapGskNow, or existing wraps
        // stop opening. With the team id in the derivation, a wrap made for one team does not open
        // as another's.
        QByteArray wrapKey
            = CryptoService::hkdfSha256(secret, QByteArray(kMemberWrapLabel), teamId.toUtf8(), 32);
        m_crypto->secureWipe(secret);
        EncryptedData encrypted;
        try {
            encrypted = m_crypto->encryptNow(gsk, wrapKey, false);
        } catch (...) {
            m_crypto->secureWipe(wrapKey);
            throw;
        }
        m_crypto->secureWipe(wrapKey);
        return { encrypted, ephemeral.publicKey };
    } catch (...) {
        throw rotationFailure(QStringLiteral("Failed to wrap GSK with public key: "),
            std::current_exception(), teamId);
    }
}

QByteArray TeamCryptoService::unwrapGskNow(const EncryptedData& wrapped, const X25519KeyPair& pair,
    const QByteArray& ephemeralPublicKey, const QString& teamId) const
{
    try {
        // The mirror of wrapGskNow: the member's private key with the ephemeral public key gives
        // the same X25519 secret as the ephemeral private key with the member's public key. `pair`
        // is only borrowed here; unwrapGskWithKeypair wipes its own copy afterwards.
        QByteArray secret = CryptoService::x25519(pair.privateKey, ephemeralPublicKey);
        QByteArray wrapKey
            = CryptoService::hkdfSha256(secret, QByteArray(kMemberWrapLabel), teamId.toUtf8(), 32);
        m_crypto->secureWipe(secret);
        QByteArray gsk;
        try {
            gsk = m_crypto->decryptNow(wrapped, wrapKey);
        } catch (...) {
            m_crypto->secureWipe(wrapKey);
            throw;
        }
        m_crypto->secureWipe(wrapKey);
        return gsk;
    } catch (...) {
        throw rotationFailure(QStringLiteral("Failed to unwrap GSK with keypair: "),
            std::current_exception(), teamId);
    }
}

Task<WrappedGsk> TeamCryptoService::wrapGskWithPublicKey(
    QByteArray gsk, QByteArray memberPublicKey, QString teamId) const
{
    co_return wrapGskNow(gsk, memberPublicKey, teamId);
}

Task<QByteArray> TeamCryptoService::unwrapGskWithKeypair(
    EncryptedData wrapped, X25519KeyPair pair, QByteArray ephemeralPublicKey, QString teamId) const
{
    QByteArray gsk = unwrapGskNow(wrapped, pair, ephemeralPublicKey, teamId);
    m_crypto->secureWipe(pair.privateKey);
    co_return gsk;
}

// Produces the next group key and one wrap of it per member, storing and sending nothing. From
// version 4 the material carries version 5. The new key is returned in the clear, so caching and
// finally wiping it fall to the caller.
Task<GskRotationMaterial> TeamCryptoService::rotateGsk(
    QString teamId, int64_t currentVersion, OrderedMap<QString, QByteArray> publicKeys) const
{
    GskRotationMaterial material;
    material.newGsk = m_crypto->generateKey();
    material.newVersion = currentVersion + 1;
    for (const auto& [userId, publicKey] : publicKeys) {
        try {
            // Both maps are filled only after the wrap succeeds, so they hold the same user ids.
            // With three members and one malformed public key, each map ends up with two entries.
            WrappedGsk wrapped = wrapGskNow(material.newGsk, publicKey, teamId);
            material.wrappedGsks.set(userId, std::move(wrapped.encrypted));
            material.ephemeralKeys.set(userId, std::move(wrapped.ephemeralPublicKey));
        } catch (const std::exception&) {
            // The caller compares the counts and refuses a rotation that leaves one out.
        }
    }
    co_return material;
}

// ---- invitations ----

QString TeamCryptoService::hashInviteToken(const QByteArray& token)
{
    // The result is 64 lowercase hex characters, so text compared with it must be lowercase too.
    return QString::fromLatin1(CryptoService::sha256Hash(token).toHex());
}

// The key depends on the token and team id alone, so inviter and invitee derive the same one with
// no key pair and no ephemeral key to pass along. Changing the label or length would make open
// invitations unreadable.
QByteArray TeamCryptoService::deriveInviteKeyNow(
    const QByteArray& token, const QString& teamId) const
{
    return CryptoService::hkdfSha256(token, QByteArray(kInviteLabel), teamId.toUtf8(), 32);
}

Task<QByteArray> TeamCryptoService::deriveInviteKey(QByteArray token, QString teamId) const
{
    co_return deriveInviteKeyNow(token, teamId);
}

Task<EncryptedData> TeamCryptoService::wrapGskForInvite(
    QByteArray gsk, QByteArray token, QString teamId) const
{
    QByteArray inviteKey = deriveInviteKeyNow(token, teamId);
    // The invite key is wiped on both paths. Errors pass through as they are, without the
    // GskRotationException that member wraps put around theirs.
    try {
        EncryptedData wrapped = m_crypto->encryptNow(gsk, inviteKey, false);
        m_crypto->secureWipe(inviteKey);
        co_return wrapped;
    } catch (...) {
        m_crypto->secureWipe(inviteKey);
        throw;
    }
}

Task<QByteArray> TeamCryptoService::unwrapGskFromInvite(
    EncryptedData wrapped, QByteArray token, QString teamId) const
{
    QByteArray inviteKey = deriveInviteKeyNow(token, teamId);
    // Needs the same token and the same team id as the wrap; a difference in either derives
    // another key, and the group key does not open.
    try {
        QByteArray gsk = m_crypto->decryptNow(wrapped, inviteKey);
        m_crypto->secureWipe(inviteKey);
        co_return gsk;
    } catch (...) {
        m_crypto->secureWipe(inviteKey);
        throw;
    }
}

// ---- team name and folder manifest ----

Task<EncryptedData> TeamCryptoService::encryptTeamName(QString name, QByteArray gsk) const
{
    co_return m_crypto->encryptNow(name.toUtf8(), gsk, false);
}

Task<QString> TeamCryptoService::decryptTeamName(EncryptedData data, QByteArray gsk) const
{
    // Bytes that are not valid UTF-8 become replacement characters rather than an error.
    co_return QString::fromUtf8(m_crypto->decryptNow(data, gsk));
}

Task<EncryptedData> TeamCryptoService::encryptFolderManifest(
    TeamFolderManifest manifest, QByteArray gsk) const
{
    const std::string text = dumpJson(manifest.toJson());
    co_return m_crypto->encryptNow(QByteArray::fromStdString(text), gsk, false);
}

Task<TeamFolderManifest> TeamCryptoService::decryptFolderManifest(
    EncryptedData data, QByteArray gsk, int64_t serverVersion) const
{
    const QByteArray plain = m_crypto->decryptNow(data, gsk);
    const Json json = parseJson(plain.toStdString());
    if (!json.is_object())
        throw FormatError(QStringLiteral("Folder manifest is not an object"));
    // The server's version is applied last and wins over the one inside the sealed JSON: content
    // sealed with version 3 and served as 5 comes back as 5.
    co_return TeamFolderManifest::fromJson(json).canonicalised().copyWith(
        { .version = serverVersion });
}

} // namespace velmora
