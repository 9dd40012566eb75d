/*
 * Holds the active DEK in memory and supports several ways of getting it back: wrapped under a
 * MEK, through a MEK cached on the device, or sealed under a DRK that is kept on the server.
 * generateNewDek, unlockDek or setActiveDek has to fill m_dek before the methods that encrypt,
 * decrypt, re-wrap or restore with it can work; clearKeys wipes it. Entries for convenience unlock
 * and device recovery are named by the current session's user id, so those methods need a
 * signed-in client. Share methods use keys passed in and leave m_dek alone. Team keys travel as
 * one JSON copy sealed under the DEK, merged on upload and split into separate entries on restore.
 */
#include "data/services/crypto/key_manager.h"
#include "data/services/crypto/team_keypair_index_lock.h"

#include "core/date_time.h"
#include "core/errors/auth_exceptions.h"
#include "core/errors/security_exceptions.h"
#include "core/platform/secure_storage.h"
#include "core/platform_errors.h"
#include "data/data_helpers.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

// Builds the exception for DEK failures. `operation` is a short tag such as "unlock" or
// "re-encrypt" that tells which step failed apart from the message text; `cause` stays empty when
// the failure begins here, as with a missing DEK.
DekException dekError(
    const QString& message, const char* operation, std::optional<ErrorCause> cause = {})
{
    return DekException(
        message, { .cause = std::move(cause), .dekOperation = QString::fromLatin1(operation) });
}

// Joins ciphertext and tag into one value, the layout unwrap() splits again: a 32-byte key becomes
// 32 + 16 = 48 bytes, with the nonce kept beside it. Both sides have to change together.
EncryptedDekData wrapped(const EncryptedData& data)
{
    return { data.ciphertext + data.tag, data.nonce, 1 };
}

// Prefixes of secure-storage entries; the user id is appended, so two accounts on one device keep
// separate entries. Changing a prefix makes the entries already stored under it unreachable.
const QString kConvenienceKey = QStringLiteral("convenience_key_");
const QString kCachedMek = QStringLiteral("encrypted_mek_cache_");
const QString kCachedMekNonce = QStringLiteral("dek_nonce_cache_");
const QString kConvenienceStale = QStringLiteral("convenience_stale_");
const QString kBiometricOffered = QStringLiteral("biometric_offered_");
// The DEK sealed under the DRK, and its nonce. The DRK itself is not stored here: it goes to the
// device_recovery table, so opening the DEK takes both the local entries and the server row.
const QString kRecoveryDek = QStringLiteral("device_recovery_encrypted_dek_");
const QString kRecoveryNonce = QStringLiteral("device_recovery_nonce_");

// Base64 text that must decode: a damaged entry is refused rather than read as other bytes.
QByteArray fromBase64Strict(const QString& text)
{
    // Without the abort option Qt skips characters outside the alphabet and returns whatever
    // remains, which would turn a damaged key into a different one.
    auto decoded
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw FormatError(QStringLiteral("Stored key material is not base64"));
    }
    return *decoded;
}

// An envelope stored as base64 of ciphertext with tag, and its nonce.
EncryptedData storedEnvelope(const QString& packed, const QString& nonce)
{
    const QByteArray bytes = fromBase64Strict(packed);
    // Checked before the split below, because first() and last() require a length within the
    // array. A wrapped 32-byte key is 48 bytes, or 64 base64 characters, and splits into 32 bytes
    // of ciphertext and 16 of tag.
    if (bytes.size() < kTagBytes) {
        throw FormatError(QStringLiteral("Wrapped key shorter than its tag"));
    }
    EncryptedData data;
    data.ciphertext = bytes.first(bytes.size() - kTagBytes);
    data.tag = bytes.last(kTagBytes);
    data.nonce = fromBase64Strict(nonce);
    // Version 1 means the plaintext was not compressed. The stored texts carry no version, so
    // whatever is read through here must have been sealed with compression off.
    data.version = 1;
    return data;
}

// Tells whether recoverDekFromDevice hands an error to its caller unchanged. Encryption and
// authentication errors already carry a meaningful type and message; the others get wrapped in a
// general recovery error. Rethrowing is the way to inspect the type held by an exception_ptr,
// which must not be null here.
bool isPassedOn(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EncryptionException&) {
        return true;
    } catch (const AuthenticationException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The 12-byte nonce plus the 16-byte tag. A blob of exactly 28 bytes passes and has an empty
// ciphertext.
constexpr qsizetype kShareBlobMinimum = 28;
// Team entries are named by team id alone, with no user id. The index lists the ids that have a
// team_kp_ entry; group keys under gsk_ are not listed in it.
const QString kTeamKeypairPrefix = QStringLiteral("team_kp_");
const QString kTeamKeypairIndex = QStringLiteral("team_kp_index");
const QString kGskPrefix = QStringLiteral("gsk_");

// The secure-storage form of a sealed team key: the envelope's three texts, no algorithm or
// version (the team code reads exactly these).
Json storedTeamEnvelope(const EncryptedData& sealed)
{
    return Json { { "ciphertext", base64Text(sealed.ciphertext).toStdString() },
        { "nonce", base64Text(sealed.nonce).toStdString() },
        { "tag", base64Text(sealed.tag).toStdString() } };
}

// Reads a required text from one team entry, throwing FormatError when the entry is not an object
// or the field is missing or not a string. The contains() test must come before entry[key], since
// looking up an absent key on a const JSON object is undefined.
std::string requireEntryText(const Json& entry, const char* key)
{
    if (!entry.is_object() || !entry.contains(key) || !entry[key].is_string()) {
        throw FormatError(
            QStringLiteral("Team key entry lacks its \"%1\" text").arg(QString::fromLatin1(key)));
    }
    return entry[key].get<std::string>();
}

// A decimal version text, all of it: "3x" is not a version.
int64_t parseDecimal(const std::string& text)
{
    // `ok` also turns false for a number that does not fit in 64 bits, so an oversized version is
    // refused rather than clamped.
    bool ok = false;
    const qlonglong value = QString::fromStdString(text).toLongLong(&ok, 10);
    if (!ok) {
        throw FormatError(QStringLiteral("Group key version is not a decimal number"));
    }
    return value;
}

} // namespace

// A null `crypto` is replaced with a new CryptoService, so m_crypto can be used without a check.
// `client` and `storage` may be null: currentUserId() then reports no user and storage() throws.
// The client is held as a raw pointer and not owned, so it has to outlive this object and its
// running requests.
KeyManager::KeyManager(std::shared_ptr<CryptoService> crypto, BackendClient* client,
    std::shared_ptr<SecureStorage> storage, std::shared_ptr<RequestExecutor> executor)
    : RepositoryRunner(std::move(executor))
    , m_crypto(crypto ? std::move(crypto) : std::make_shared<CryptoService>())
    , m_client(client)
    , m_storage(std::move(storage))
{
}

KeyManager::~KeyManager()
{
    clearKeys();
}

// Opens a wrapped DEK without touching m_dek, so unlockDek can install the result and
// verifyMekUnlocksDek can discard it. Expects ciphertext followed by tag, as wrapped() builds it,
// and throws when the input is too short, decryption fails or the result is not 32 bytes.
QByteArray KeyManager::unwrap(
    const QByteArray& nonce, const QByteArray& encryptedDek, const QByteArray& mek) const
{
    if (encryptedDek.size() < kTagBytes) {
        throw FormatError(QStringLiteral("Wrapped key shorter than its tag"));
    }
    EncryptedData data;
    data.ciphertext = encryptedDek.first(encryptedDek.size() - kTagBytes);
    data.tag = encryptedDek.last(kTagBytes);
    data.nonce = nonce;
    data.version = 1;
    QByteArray dek = m_crypto->decryptNow(data, mek);
    if (dek.size() != kKeyBytes) {
        // A row that opens to something that is not a key must not become one.
        m_crypto->secureWipe(dek);
        throw FormatError(QStringLiteral("The unwrapped key is not 32 bytes"));
    }
    return dek;
}

// Creates a random DEK, makes it the active one and returns it wrapped under `mek`. Nothing is
// saved here: the caller must store the returned value, or data encrypted with this DEK cannot be
// opened once the memory copy is gone. Errors arrive through the returned task, not as a throw
// from the call.
Task<EncryptedDekData> KeyManager::generateNewDek(QByteArray mek)
{
    try {
        QByteArray dek = m_crypto->generateKey();
        // Wrapping comes before m_dek is replaced, so if it fails the previous DEK is still
        // active.
        const EncryptedData data = m_crypto->encryptNow(dek, mek, false);
        if (m_dek) {
            m_crypto->secureWipe(*m_dek);
        }
        m_dek = dek;
        return Task<EncryptedDekData>::ready(wrapped(data));
    } catch (const std::exception& e) {
        return Task<EncryptedDekData>::failed(
            dekError(QStringLiteral("Failed to generate DEK"), "generate", ErrorCause::of(e)));
    }
}

// Unwraps a stored DEK and makes it active. With a wrong MEK or a damaged value the task fails
// with a DekException that carries the cause, and a DEK that was already active stays in place,
// because unwrap() runs before the old one is wiped.
Task<void> KeyManager::unlockDek(QByteArray nonce, QByteArray encryptedDek, QByteArray mek)
{
    try {
        QByteArray dek = unwrap(nonce, encryptedDek, mek);
        if (m_dek) {
            m_crypto->secureWipe(*m_dek);
        }
        m_dek = dek;
        return Task<void>::ready();
    } catch (const std::exception& e) {
        return Task<void>::failed(
            dekError(QStringLiteral("Failed to unlock DEK"), "unlock", ErrorCause::of(e)));
    }
}

// Installs a DEK obtained elsewhere, as recoverDekFromDevice does. Unlike unlockDek it throws
// straight from the call, and the length is checked first, so a bad value leaves the current DEK
// untouched.
void KeyManager::setActiveDek(const QByteArray& dek)
{
    if (dek.size() != kKeyBytes) {
        throw dekError(
            QStringLiteral("Invalid DEK length: expected 32 bytes, got %1").arg(dek.size()), "set");
    }
    if (m_dek) {
        m_crypto->secureWipe(*m_dek);
    }
    // A deep copy: the caller may wipe its own buffer.
    m_dek = QByteArray(dek.constData(), dek.size());
}

QByteArray KeyManager::getActiveDek() const
{
    return requireDek("get", "DEK not available. User must authenticate first.");
}

// The common gate for methods that need the DEK: it throws a DekException tagged with `operation`
// when none is set, so a missing key shows up as a clear error instead of a read of an empty
// optional.
QByteArray KeyManager::requireDek(const char* operation, const char* message) const
{
    if (!m_dek) {
        throw dekError(QString::fromLatin1(message), operation);
    }
    return *m_dek;
}

// Wraps the active DEK under another MEK. The DEK stays the same, so data encrypted with it
// remains readable and only the wrapped value has to be replaced. The caller must store the
// result; recoverDekFromDevice writes it to user_encryption.
Task<EncryptedDekData> KeyManager::reEncryptDek(QByteArray newMek)
{
    if (!m_dek) {
        return Task<EncryptedDekData>::failed(dekError(
            QStringLiteral("Cannot re-encrypt: DEK not available in memory"), "re-encrypt"));
    }
    try {
        return Task<EncryptedDekData>::ready(wrapped(m_crypto->encryptNow(*m_dek, newMek, false)));
    } catch (const std::exception& e) {
        return Task<EncryptedDekData>::failed(
            dekError(QStringLiteral("Failed to re-encrypt DEK"), "re-encrypt", ErrorCause::of(e)));
    }
}

// Tries the MEK and throws the opened key away; m_dek is neither read nor changed. False covers
// every failure alike, a malformed wrapped value as well as a wrong MEK.
Task<bool> KeyManager::verifyMekUnlocksDek(
    QByteArray nonce, QByteArray encryptedDek, QByteArray mek)
{
    try {
        QByteArray copy = unwrap(nonce, encryptedDek, mek);
        m_crypto->secureWipe(copy);
        return Task<bool>::ready(true);
    } catch (...) {
        return Task<bool>::ready(false);
    }
}

// Encrypts with the active DEK. This is a plain function, not a coroutine, so the catch is what
// turns a missing DEK into a failed task; callers then have one place to handle errors. The
// exception is passed on as it is, without another wrapper.
Task<EncryptedData> KeyManager::encryptWithDek(QByteArray plaintext, bool compress)
{
    try {
        const QByteArray dek = requireDek("encrypt", "Cannot encrypt: DEK not available");
        return m_crypto->encrypt(std::move(plaintext), dek, compress);
    } catch (...) {
        return Task<EncryptedData>::failed(std::current_exception());
    }
}

// The counterpart of encryptWithDek. Whether the content must be decompressed is told by
// data.version, so the version has to be kept with the stored envelope or supplied again when it
// is rebuilt.
Task<QByteArray> KeyManager::decryptWithDek(EncryptedData data)
{
    try {
        const QByteArray dek = requireDek("decrypt", "Cannot decrypt: DEK not available");
        return m_crypto->decrypt(std::move(data), dek);
    } catch (...) {
        return Task<QByteArray>::failed(std::current_exception());
    }
}

// Like encryptWithDek, but ties the ciphertext to `aad`, which GCM authenticates without
// encrypting or storing it in the envelope. The caller must be able to supply the same bytes again
// for decryption. Compression is off.
Task<EncryptedData> KeyManager::encryptBoundWithDek(QByteArray plaintext, QByteArray aad)
{
    try {
        const QByteArray dek = requireDek("encrypt", "Cannot encrypt: DEK not available");
        return m_crypto->encrypt(std::move(plaintext), dek, false, std::move(aad));
    } catch (...) {
        return Task<EncryptedData>::failed(std::current_exception());
    }
}

// Succeeds only with the same `aad` that was given to encryptBoundWithDek; other bytes make the
// tag check fail even when the DEK is right.
Task<QByteArray> KeyManager::decryptBoundWithDek(EncryptedData data, QByteArray aad)
{
    try {
        const QByteArray dek = requireDek("decrypt", "Cannot decrypt: DEK not available");
        return m_crypto->decrypt(std::move(data), dek, std::move(aad));
    } catch (...) {
        return Task<QByteArray>::failed(std::current_exception());
    }
}

// An empty string means there is no client or no session. Each caller must test for it before
// building a storage name or a row filter: setup and unlock methods throw, queries answer false,
// and clearing or marking does nothing.
QString KeyManager::currentUserId() const
{
    if (!m_client) {
        return {};
    }
    const std::optional<AuthSession>& session = m_client->auth().currentSession();
    return session ? session->userId() : QString();
}

// Turns a missing storage into a StateError instead of a null dereference. Methods that should do
// nothing without storage test m_storage first.
SecureStorage& KeyManager::storage() const
{
    if (!m_storage) {
        throw StateError(QStringLiteral("KeyManager has no secure storage"));
    }
    return *m_storage;
}

// Swallows every error, so a caller that removes several entries still gets to the later ones when
// one removal fails.
Task<void> KeyManager::removeQuietly(QString key)
{
    try {
        Task<void> removing = storage().remove(key);
        co_await removing;
    } catch (...) {
        // Clearing is best effort: a leftover entry is replaced by the next setup.
    }
}

// Prepares the device for unlockWithBiometric: the MEK is sealed under a fresh random key, and
// that key, the sealed MEK and its nonce go into three entries. All three are needed to unlock.
// Any failure, a missing sign-in included, reaches the caller as one SecureStorageException with
// the original error as its cause.
Task<void> KeyManager::setupConvenienceKey(QByteArray mek)
{
    std::exception_ptr failure;
    try {
        QByteArray key = m_crypto->generateKey();
        const EncryptedData sealed = m_crypto->encryptNow(mek, key, false);
        const QString userId = currentUserId();
        if (userId.isEmpty()) {
            m_crypto->secureWipe(key);
            throw SecureStorageException(
                QStringLiteral("Cannot set up convenience key: not authenticated"));
        }
        // The text has to be made before the wipe on the next line, or the entry would hold the
        // wiped bytes instead of the key.
        const QString keyText = base64Text(key);
        m_crypto->secureWipe(key);
        Task<void> first = storage().write(kConvenienceKey + userId, keyText);
        co_await first;
        Task<void> second
            = storage().write(kCachedMek + userId, base64Text(sealed.ciphertext + sealed.tag));
        co_await second;
        Task<void> third = storage().write(kCachedMekNonce + userId, base64Text(sealed.nonce));
        co_await third;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        throw SecureStorageException(QStringLiteral("Failed to set up convenience key"),
            { .cause = ErrorCause::of(failure) });
    }
}

// Runs setupConvenienceKey backwards: the stored key opens the cached MEK, and the MEK unlocks the
// DEK passed in. The error type tells the stage. SecureStorageException means no user or a missing
// entry, AuthenticationException means the cached MEK could not be opened, and a DekException from
// unlockDek is passed on unchanged.
Task<void> KeyManager::unlockWithBiometric(QByteArray dekNonce, QByteArray encryptedDek)
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        throw SecureStorageException(
            QStringLiteral("Cannot unlock with biometric: not authenticated"));
    }
    Task<std::optional<QString>> readingKey = storage().read(kConvenienceKey + userId);
    const std::optional<QString> keyText = co_await readingKey;
    if (!keyText) {
        throw SecureStorageException(
            QStringLiteral("Convenience key not found. Password login required."),
            { .storageKey = kConvenienceKey + userId });
    }
    Task<std::optional<QString>> readingMek = storage().read(kCachedMek + userId);
    const std::optional<QString> mekText = co_await readingMek;
    Task<std::optional<QString>> readingNonce = storage().read(kCachedMekNonce + userId);
    const std::optional<QString> nonceText = co_await readingNonce;
    if (!mekText || !nonceText) {
        // The error names the entry that is absent; when both are, it names the MEK entry.
        throw SecureStorageException(
            QStringLiteral("Cached MEK not found. Password login required."),
            { .storageKey = (!mekText ? kCachedMek : kCachedMekNonce) + userId });
    }
    QByteArray mek;
    std::exception_ptr failure;
    try {
        QByteArray key = fromBase64Strict(*keyText);
        try {
            mek = m_crypto->decryptNow(storedEnvelope(*mekText, *nonceText), key);
        } catch (...) {
            // Wiped here as well because the wipe after the inner block is skipped when decryption
            // throws.
            m_crypto->secureWipe(key);
            throw;
        }
        m_crypto->secureWipe(key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        throw AuthenticationException(
            QStringLiteral("Biometric unlock failed"), { .cause = ErrorCause::of(failure) });
    }
    Task<void> unlocking = unlockDek(dekNonce, encryptedDek, mek);
    try {
        co_await unlocking;
    } catch (...) {
        // `failure` is still null before this step, since an earlier error has already thrown.
        // Holding the exception lets the MEK be wiped on success and on failure alike before it is
        // rethrown.
        failure = std::current_exception();
    }
    m_crypto->secureWipe(mek);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Looks for the convenience key entry only, without reading it. unlockWithBiometric can still
// refuse when the cached MEK or its nonce is missing.
Task<bool> KeyManager::hasConvenienceKey()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return false;
    }
    Task<bool> checking = storage().containsKey(kConvenienceKey + userId);
    co_return co_await checking;
}

// Removes the three unlock entries and the offer flag, one by one and ignoring failures. The stale
// marker is not among them; consumeConvenienceKeyStale is what removes it.
Task<void> KeyManager::clearConvenienceKey()
{
    const QString userId = currentUserId();
    if (userId.isEmpty() || !m_storage) {
        co_return;
    }
    for (const QString& prefix :
        { kConvenienceKey, kCachedMek, kCachedMekNonce, kBiometricOffered }) {
        Task<void> removing = removeQuietly(prefix + userId);
        co_await removing;
    }
}

// Leaves a marker for a later consumeConvenienceKeyStale call. The unlock entries stay as they
// are, and unlockWithBiometric does not look at the marker. A storage error reaches the caller.
Task<void> KeyManager::markConvenienceKeyStale()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return;
    }
    Task<void> writing = storage().write(kConvenienceStale + userId, QStringLiteral("1"));
    co_await writing;
}

// Reports the marker once: it is removed before true is returned, so the next call answers false
// unless it was set again. Only its presence counts, not its text. If the removal fails, the error
// is thrown and the marker can still be found later.
Task<bool> KeyManager::consumeConvenienceKeyStale()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return false;
    }
    Task<std::optional<QString>> reading = storage().read(kConvenienceStale + userId);
    const std::optional<QString> marker = co_await reading;
    if (!marker) {
        co_return false;
    }
    Task<void> removing = storage().remove(kConvenienceStale + userId);
    co_await removing;
    co_return true;
}

Task<void> KeyManager::setBiometricOfferFlag()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return;
    }
    Task<void> writing = storage().write(kBiometricOffered + userId, QStringLiteral("true"));
    co_await writing;
}

Task<bool> KeyManager::hasBiometricOfferFlag()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return false;
    }
    Task<std::optional<QString>> reading = storage().read(kBiometricOffered + userId);
    const std::optional<QString> flag = co_await reading;
    // A missing entry compares unequal, so it reads as false, as does any text other than exactly
    // "true".
    co_return flag == QStringLiteral("true");
}

Task<void> KeyManager::clearBiometricOfferFlag()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return;
    }
    Task<void> removing = storage().remove(kBiometricOffered + userId);
    co_await removing;
}

// Seals the given DEK under a new random DRK, keeps the sealed DEK on this device and uploads the
// DRK. It uses the `dek` argument, not m_dek. Running it again replaces both halves, because a new
// DRK cannot open an envelope sealed under the old one.
Task<void> KeyManager::setupDeviceRecovery(QByteArray dek, QString deviceId)
{
    std::exception_ptr failure;
    // Declared outside the try block so that the wipe after it is reached on success and on
    // failure.
    QByteArray drk;
    try {
        const QString userId = currentUserId();
        if (userId.isEmpty()) {
            throw EncryptionException(
                QStringLiteral("Cannot set up device recovery: not authenticated"));
        }
        drk = m_crypto->generateKey();
        const EncryptedData sealed = m_crypto->encryptNow(dek, drk, false);
        Task<void> first
            = storage().write(kRecoveryDek + userId, base64Text(sealed.ciphertext + sealed.tag));
        co_await first;
        Task<void> second = storage().write(kRecoveryNonce + userId, base64Text(sealed.nonce));
        co_await second;
        const Json row { { "user_id", userId.toStdString() },
            { "device_id", deviceId.toStdString() },
            { "device_recovery_key", base64Text(drk).toStdString() }, { "device_name", nullptr },
            { "updated_at", DateTime::nowUtc().toIso8601().toStdString() } };
        // The lambda copies the pointer and the row, so it depends on neither `this` nor the
        // locals of this function.
        BackendClient* client = m_client;
        Task<RestResult> uploading = run<RestResult>(
            [client, row] {
                // The conflict columns give one row per user and device: a repeated setup
                // overwrites that row, while the user's other devices keep their own DRK.
                return client->from(QStringLiteral("device_recovery"))
                    .upsert(row, QStringLiteral("user_id,device_id"))
                    .execute();
            },
            QStringLiteral("keyManager.uploadDrk"), { .direction = QStringLiteral("upload") });
        co_await uploading;
    } catch (...) {
        failure = std::current_exception();
    }
    m_crypto->secureWipe(drk);
    if (failure) {
        throw EncryptionException(QStringLiteral("Failed to set up device recovery"),
            { .cause = ErrorCause::of(failure) });
    }
}

// Regains the DEK without the old MEK: the DRK comes from the server, opens the local envelope,
// and the DEK is then wrapped under `newMek` and stored on the server. Finally the recovery pair
// is renewed with a fresh DRK. It needs a signed-in session and the same deviceId that was used in
// setupDeviceRecovery.
Task<void> KeyManager::recoverDekFromDevice(QString deviceId, QString saltBase64, QByteArray newMek)
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        throw AuthenticationException(QStringLiteral("Not authenticated"));
    }
    std::exception_ptr failure;
    QByteArray drk;
    QByteArray dek;
    try {
        BackendClient* client = m_client;
        Task<Json> fetching = run<Json>(
            [client, userId, deviceId] {
                return client->from(QStringLiteral("device_recovery"))
                    .select(QStringLiteral("device_recovery_key"))
                    .eq(QStringLiteral("user_id"), userId.toStdString())
                    .eq(QStringLiteral("device_id"), deviceId.toStdString())
                    .maybeSingle();
            },
            QStringLiteral("keyManager.fetchDrk"));
        const Json row = co_await fetching;
        // The default Json() is null, so a missing row, a missing column and a null value all end
        // in the same error.
        if (!row.is_object() || !row.value("device_recovery_key", Json()).is_string()) {
            throw EncryptionException(QStringLiteral("No device recovery data found on server"));
        }
        drk = fromBase64Strict(
            QString::fromStdString(row["device_recovery_key"].get<std::string>()));
        Task<std::optional<QString>> readingDek = storage().read(kRecoveryDek + userId);
        const std::optional<QString> packed = co_await readingDek;
        Task<std::optional<QString>> readingNonce = storage().read(kRecoveryNonce + userId);
        const std::optional<QString> nonce = co_await readingNonce;
        if (!packed || !nonce) {
            throw EncryptionException(QStringLiteral("No local device recovery data found"));
        }
        dek = m_crypto->decryptNow(storedEnvelope(*packed, *nonce), drk);
        // Must come before reEncryptDek, which wraps m_dek and takes no key argument. setActiveDek
        // makes its own copy, so wiping `dek` further down does not touch the active key.
        setActiveDek(dek);
        Task<EncryptedDekData> rewrapping = reEncryptDek(newMek);
        const EncryptedDekData rewrapped = co_await rewrapping;
        Json values { { "encrypted_dek", base64Text(rewrapped.encryptedDek).toStdString() },
            { "dek_nonce", base64Text(rewrapped.nonce).toStdString() } };
        // The fields made from the salt go into the same update as the wrapped DEK. Written
        // separately, a failure in between could leave a DEK wrapped under a MEK that the stored
        // fields no longer lead to.
        values.update(CryptoService::kdfFields(saltBase64));
        values["updated_at"] = DateTime::nowUtc().toIso8601().toStdString();
        Task<RestResult> updating = run<RestResult>(
            [client, userId, values] {
                return client->from(QStringLiteral("user_encryption"))
                    .update(values)
                    .eq(QStringLiteral("user_id"), userId.toStdString())
                    .execute();
            },
            QStringLiteral("keyManager.updateEncryptedDek"),
            { .direction = QStringLiteral("upload") });
        co_await updating;
        // Done last, so the old DRK is replaced only after the newly wrapped DEK has been accepted
        // by the server.
        Task<void> renewing = setupDeviceRecovery(getActiveDek(), deviceId);
        co_await renewing;
    } catch (...) {
        failure = std::current_exception();
    }
    m_crypto->secureWipe(drk);
    m_crypto->secureWipe(dek);
    if (failure) {
        if (isPassedOn(failure)) {
            std::rethrow_exception(failure);
        }
        throw EncryptionException(
            QStringLiteral("Device recovery failed"), { .cause = ErrorCause::of(failure) });
    }
}

// Checks this device's sealed DEK only; neither the nonce entry nor the server row is looked up,
// so recovery can still fail after a true.
Task<bool> KeyManager::hasDeviceRecovery()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return false;
    }
    Task<bool> checking = storage().containsKey(kRecoveryDek + userId);
    co_return co_await checking;
}

// Removes the two local entries, ignoring failures. The device_recovery row on the server is not
// touched here.
Task<void> KeyManager::clearDeviceRecovery()
{
    const QString userId = currentUserId();
    if (userId.isEmpty() || !m_storage) {
        co_return;
    }
    Task<void> first = removeQuietly(kRecoveryDek + userId);
    co_await first;
    Task<void> second = removeQuietly(kRecoveryNonce + userId);
    co_await second;
}

// Uses "-" and "_" in place of "+" and "/", and keeps the padding: a 32-byte key gives 44
// characters, the last of them "=".
QString KeyManager::encodeShareKeyForUrl(const QByteArray& key)
{
    return QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding));
}

QByteArray KeyManager::decodeShareKeyFromUrl(const QString& text)
{
    // The sync hands over the standard alphabet; both spell the same bytes.
    QByteArray latin = text.toLatin1();
    // Maps the standard alphabet to the URL one, so one decoder handles both: "+/8=" becomes
    // "-_8=" and decodes to the bytes FB FF.
    latin.replace('+', '-').replace('/', '_');
    auto decoded = QByteArray::fromBase64Encoding(
        latin, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // Overwrites this function's Latin-1 copy of the key text, which is why it comes after
    // decoding. The caller's `text` is not changed.
    std::fill(latin.begin(), latin.end(), '\0');
    if (!decoded) {
        throw FormatError(QStringLiteral("The link key is not URL-safe base64"));
    }
    return *decoded;
}

// Encrypts and packs in one step, giving ciphertext, nonce and tag in a row: a 32-byte key becomes
// 60 bytes. The blob does not record whether it was compressed, so each caller's `compress` has to
// match the version that its decrypting counterpart passes to openShareBlob.
Task<QByteArray> KeyManager::sealForShare(const QByteArray& plaintext, const QByteArray& key,
    bool compress, const char* failureMessage) const
{
    try {
        return Task<QByteArray>::ready(
            m_crypto->encryptNow(plaintext, key, compress).toShareBlob());
    } catch (const std::exception& e) {
        return Task<QByteArray>::failed(EncryptionException(
            QString::fromLatin1(failureMessage), { .cause = ErrorCause::of(e) }));
    }
}

// Opens a blob made by sealForShare. `version` has to come from the caller: 1 for uncompressed
// content, 2 for compressed. Too short a blob fails with `shortMessage`; an EncryptionException
// from decryption goes through unchanged, and other standard exceptions are wrapped with
// `failureMessage`.
Task<QByteArray> KeyManager::openShareBlob(QByteArray blob, QByteArray key, int64_t version,
    const char* shortMessage, const char* failureMessage) const
{
    if (blob.size() < kShareBlobMinimum) {
        return Task<QByteArray>::failed(EncryptionException(QString::fromLatin1(shortMessage)));
    }
    try {
        return Task<QByteArray>::ready(
            m_crypto->decryptNow(EncryptedData::fromShareBlob(blob, version), key));
    } catch (const EncryptionException&) {
        return Task<QByteArray>::failed(std::current_exception());
    } catch (const std::exception& e) {
        return Task<QByteArray>::failed(EncryptionException(
            QString::fromLatin1(failureMessage), { .cause = ErrorCause::of(e) }));
    }
}

Task<QByteArray> KeyManager::encryptSskForShare(QByteArray ssk, QByteArray linkKey)
{
    return sealForShare(ssk, linkKey, false, "Failed to encrypt SSK for share");
}

Task<QByteArray> KeyManager::decryptSskFromShare(QByteArray blob, QByteArray linkKey)
{
    // Version 1 matches the `false` for compression in encryptSskForShare.
    return openShareBlob(std::move(blob), std::move(linkKey), 1, "Encrypted SSK data too short",
        "Failed to decrypt SSK from share");
}

Task<QByteArray> KeyManager::encryptStrategyForShare(QByteArray content, QByteArray ssk)
{
    return sealForShare(content, ssk, true, "Failed to encrypt strategy for share");
}

Task<QByteArray> KeyManager::decryptStrategyFromShare(QByteArray blob, QByteArray ssk)
{
    // Version 2 matches the `true` for compression in encryptStrategyForShare; with 1 the caller
    // would be handed the compressed stream instead of the content.
    return openShareBlob(std::move(blob), std::move(ssk), 2, "Encrypted strategy data too short",
        "Failed to decrypt strategy from share");
}

// Writes both team key columns in one update, so a ciphertext is not stored beside another
// envelope's nonce. An empty `copy` sets both to null. Nothing is reported back: no user and a
// failed request look the same to the caller as success.
Task<void> KeyManager::writeTeamKeysColumns(std::optional<EncryptedData> copy, QString operation)
{
    try {
        const QString userId = currentUserId();
        if (userId.isEmpty()) {
            co_return;
        }
        const Json values { { "encrypted_team_keys",
                                copy ? Json(copy->packBase64().toStdString()) : Json(nullptr) },
            { "team_keys_nonce", copy ? Json(copy->nonceBase64().toStdString()) : Json(nullptr) } };
        BackendClient* client = m_client;
        Task<RestResult> updating = run<RestResult>(
            [client, userId, values] {
                return client->from(QStringLiteral("user_encryption"))
                    .update(values)
                    .eq(QStringLiteral("user_id"), userId.toStdString())
                    .execute();
            },
            operation, { .direction = QStringLiteral("upload") });
        co_await updating;
    } catch (...) {
        // The copy is a convenience for other devices; the keys on this one are unaffected.
    }
}

// Reads and opens the server's copy of the team keys. A failed request throws, while a missing
// row, a missing DEK or a copy that cannot be opened gives an empty result.
// syncTeamKeypairsToCloud depends on this difference: it gives up after a throw but goes on to
// write after an empty result.
Task<KeyManager::TeamKeysCopy> KeyManager::fetchTeamKeysCopy(QString userId)
{
    BackendClient* client = m_client;
    Task<Json> fetching = run<Json>(
        [client, userId] {
            return client->from(QStringLiteral("user_encryption"))
                .select(QStringLiteral("encrypted_team_keys, team_keys_nonce"))
                .eq(QStringLiteral("user_id"), userId.toStdString())
                .maybeSingle();
        },
        QStringLiteral("keyManager.fetchTeamKeys"));
    const Json row = co_await fetching;
    TeamKeysCopy copy;
    // m_dek is tested after the await because clearKeys may have run while the request was under
    // way.
    if (!row.is_object() || !row.value("encrypted_team_keys", Json()).is_string()
        || !row.value("team_keys_nonce", Json()).is_string() || !m_dek) {
        co_return copy;
    }
    Json payload;
    try {
        QByteArray plain = m_crypto->decryptNow(
            storedEnvelope(QString::fromStdString(row["encrypted_team_keys"].get<std::string>()),
                QString::fromStdString(row["team_keys_nonce"].get<std::string>())),
            *m_dek);
        // With exceptions turned off, parse() returns a discarded value for bad JSON, which the
        // is_object() test below rejects.
        payload = Json::parse(plain.toStdString(), nullptr, false);
        m_crypto->secureWipe(plain);
    } catch (...) {
        co_return copy;
    }
    if (!payload.is_object()) {
        co_return copy;
    }
    const Json pairs = payload.value("keypairs", Json::object());
    if (pairs.is_object()) {
        for (const auto& [teamId, entry] : pairs.items()) {
            // A malformed entry is skipped by itself, so the other teams are still returned. The
            // group keys below are treated the same way.
            if (entry.is_object() && entry.value("private", Json()).is_string()
                && entry.value("public", Json()).is_string()) {
                copy.keypairs.set(QString::fromStdString(teamId),
                    { QString::fromStdString(entry["private"].get<std::string>()),
                        QString::fromStdString(entry["public"].get<std::string>()) });
            }
        }
    }
    const Json gsks = payload.value("gsks", Json::object());
    if (gsks.is_object()) {
        for (const auto& [teamId, entry] : gsks.items()) {
            if (entry.is_object() && entry.value("gsk", Json()).is_string()
                && entry.value("version", Json()).is_string()) {
                copy.gsks.set(QString::fromStdString(teamId),
                    { QString::fromStdString(entry["gsk"].get<std::string>()),
                        QString::fromStdString(entry["version"].get<std::string>()) });
            }
        }
    }
    co_return copy;
}

// Merges this device's team keys with the server's copy and writes the result back sealed under
// the DEK. It never reports failure: with no DEK, no user or no readable response it returns and
// leaves the copy as it was.
Task<void> KeyManager::syncTeamKeypairsToCloud(
    TeamKeypairMap keypairs, TeamGskMap gsks, QStringList leftTeams)
{
    if (!m_dek) {
        co_return;
    }
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return;
    }
    std::optional<TeamKeysCopy> held;
    try {
        Task<TeamKeysCopy> fetching = fetchTeamKeysCopy(userId);
        held = co_await fetching;
    } catch (...) {
        // Without the copy as it stands, a write could drop the teams this device lacks.
    }
    // An empty `held` means the fetch failed, unlike a fetched copy with no teams. The DEK is
    // tested again because it may have been cleared during the await, and it is dereferenced
    // below.
    if (!held || !m_dek) {
        co_return;
    }
    // This device's keys first, then the teams only the copy holds. A group key of a later
    // version than this device's stays.
    TeamKeypairMap mergedPairs = std::move(keypairs);
    for (const auto& [teamId, pair] : held->keypairs) {
        if (!mergedPairs.contains(teamId)) {
            mergedPairs.set(teamId, pair);
        }
    }
    // A version that is not a number ranks lowest, so a readable one replaces it. Versions are
    // compared as numbers because as text "10" would sort before "9".
    const auto versionOf = [](const TeamGskTexts& gsk) {
        bool ok = false;
        const qlonglong version = gsk.version.toLongLong(&ok, 10);
        return ok ? version : std::numeric_limits<qlonglong>::min();
    };
    TeamGskMap mergedGsks = std::move(gsks);
    for (const auto& [teamId, gsk] : held->gsks) {
        const TeamGskTexts* own = mergedGsks.find(teamId);
        // The copy wins only with a strictly higher version. With version 3 here and 5 in the
        // copy, 5 is kept; with 5 on both sides, this device's key stays.
        if (!own || versionOf(gsk) > versionOf(*own)) {
            mergedGsks.set(teamId, gsk);
        }
    }
    // Has to follow the merge, or the teams that were left would come back from the server's copy.
    for (const QString& teamId : leftTeams) {
        mergedPairs.erase(teamId);
        mergedGsks.erase(teamId);
    }
    // Decided by the keypairs alone: when none remain, both columns are cleared, even if group
    // keys are left in the merge.
    if (mergedPairs.isEmpty()) {
        Task<void> clearing = clearTeamKeypairsFromCloud();
        co_await clearing;
        co_return;
    }
    std::optional<EncryptedData> sealed;
    try {
        Json pairs = Json::object();
        for (const auto& [teamId, pair] : mergedPairs) {
            pairs[teamId.toStdString()] = Json { { "private", pair.privateKey.toStdString() },
                { "public", pair.publicKey.toStdString() } };
        }
        // restoreTeamKeypairs reads this layout and accepts "v" 1 and 2, taking "gsks" from
        // version 2 only. A new layout needs a matching change there.
        Json payload { { "v", 2 }, { "keypairs", std::move(pairs) } };
        if (!mergedGsks.isEmpty()) {
            Json keys = Json::object();
            for (const auto& [teamId, gsk] : mergedGsks) {
                keys[teamId.toStdString()] = Json { { "gsk", gsk.gsk.toStdString() },
                    { "version", gsk.version.toStdString() } };
            }
            payload["gsks"] = std::move(keys);
        }
        QByteArray plain = QByteArray::fromStdString(payload.dump());
        sealed = m_crypto->encryptNow(plain, *m_dek, false);
        m_crypto->secureWipe(plain);
    } catch (...) {
        co_return;
    }
    Task<void> writing
        = writeTeamKeysColumns(std::move(sealed), QStringLiteral("keyManager.syncTeamKeypairs"));
    co_await writing;
}

Task<void> KeyManager::clearTeamKeypairsFromCloud()
{
    Task<void> writing = writeTeamKeysColumns(
        std::nullopt, QStringLiteral("keyManager.clearTeamKeypairsFromCloud"));
    co_await writing;
}

// Adds team ids to the stored index, keeping those already there and skipping duplicates: ["a"]
// with the ids a and b becomes ["a","b"]. An empty list returns before the lock is taken.
Task<void> KeyManager::indexTeamKeypairs(std::vector<QString> teamIds)
{
    if (teamIds.empty()) {
        co_return;
    }
    Task<AsyncMutex::Guard> locking = teamKeypairIndexLock().lock();
    // The guard lives until the coroutine ends, so reading, extending and writing the index form
    // one step. Without it, two overlapping calls could read the same list and the later write
    // would drop the other's ids.
    const AsyncMutex::Guard guard = co_await locking;
    Task<std::optional<QString>> reading = storage().read(kTeamKeypairIndex);
    const std::optional<QString> stored = co_await reading;
    Json index = Json::array();
    if (stored) {
        // An index that does not parse as an array is replaced by a new one that holds only the
        // ids given here.
        const Json parsed = Json::parse(stored->toStdString(), nullptr, false);
        if (parsed.is_array()) {
            index = parsed;
        }
    }
    for (const QString& id : teamIds) {
        const Json text = id.toStdString();
        if (std::find(index.begin(), index.end(), text) == index.end()) {
            index.push_back(text);
        }
    }
    Task<void> writing = storage().write(kTeamKeypairIndex, QString::fromStdString(index.dump()));
    co_await writing;
}

// Opens the server's copy of the team keys and stores each key as its own entry, sealed again
// under the DEK. Returns the number of keypairs written; group keys are not counted. A bad keypair
// stops the work with an exception, while a bad group key is only skipped.
Task<int64_t> KeyManager::restoreTeamKeypairs(QString encryptedTeamKeys, QString teamKeysNonce)
{
    if (!m_dek) {
        throw dekError(
            QStringLiteral("Cannot restore team keypairs: DEK not available"), "restore_team_keys");
    }
    // A local copy, because clearKeys may empty m_dek while one of the writes below is awaited.
    const QByteArray dek = *m_dek;
    QByteArray plain = m_crypto->decryptNow(storedEnvelope(encryptedTeamKeys, teamKeysNonce), dek);
    const Json payload = Json::parse(plain.toStdString(), nullptr, false);
    m_crypto->secureWipe(plain);
    if (!payload.is_object()) {
        throw FormatError(QStringLiteral("The team key copy is not a JSON object"));
    }
    // A copy without "v" counts as version 1. One marked 3 is left unread and gives 0, so an
    // unknown layout is not stored as if it were understood.
    const int64_t version = payload.contains("v") ? readInt(payload["v"], "v") : 1;
    if (version < 1 || version > 2) {
        co_return 0;
    }
    std::vector<QString> written;
    std::exception_ptr failure;
    try {
        const Json pairs = payload.value("keypairs", Json::object());
        for (const auto& [teamId, entry] : pairs.items()) {
            QByteArray privateKey
                = fromBase64Strict(QString::fromStdString(requireEntryText(entry, "private")));
            const EncryptedData sealed = m_crypto->encryptNow(privateKey, dek, false);
            m_crypto->secureWipe(privateKey);
            const Json stored { { "v", 2 }, { "public", requireEntryText(entry, "public") },
                { "enc", storedTeamEnvelope(sealed) } };
            const QString id = QString::fromStdString(teamId);
            Task<void> writing
                = storage().write(kTeamKeypairPrefix + id, QString::fromStdString(stored.dump()));
            co_await writing;
            // Recorded only after the write has finished, so the index gets no id whose entry was
            // not stored.
            written.push_back(id);
        }
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the exception is kept and rethrown
        // after the indexing.
        failure = std::current_exception();
    }
    // Indexed even when a later entry failed: sign-out finds the stored pairs through the index
    // alone, so a pair left out of it would outlive the account's sign-out.
    Task<void> indexing = indexTeamKeypairs(written);
    co_await indexing;
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (version == 2 && payload.contains("gsks") && payload["gsks"].is_object()) {
        for (const auto& [teamId, entry] : payload["gsks"].items()) {
            try {
                QByteArray gsk
                    = fromBase64Strict(QString::fromStdString(requireEntryText(entry, "gsk")));
                const int64_t gskVersion = parseDecimal(requireEntryText(entry, "version"));
                const EncryptedData sealed = m_crypto->encryptNow(gsk, dek, false);
                m_crypto->secureWipe(gsk);
                Json stored = storedTeamEnvelope(sealed);
                // Stored as a number here, while the server's copy carries the version as text.
                stored["version"] = gskVersion;
                Task<void> writing = storage().write(kGskPrefix + QString::fromStdString(teamId),
                    QString::fromStdString(stored.dump()));
                co_await writing;
            } catch (...) {
                // One unreadable group key must not cost the others; the team code fetches it.
            }
        }
    }
    co_return static_cast<int64_t>(written.size());
}

// Wipes the DEK first, so it is gone from m_dek before anything is awaited, then removes the
// convenience and recovery entries. Call it while the session still exists: both clearing steps
// take the user id from it and do nothing without one. Team key entries and their index are not
// removed here.
Task<void> KeyManager::fullCleanup()
{
    clearKeys();
    Task<void> convenience = clearConvenienceKey();
    co_await convenience;
    Task<void> recovery = clearDeviceRecovery();
    co_await recovery;
}

// Wipes before the reset, since reset() frees the buffer without clearing its bytes. Calling it
// again with no DEK does nothing, so the destructor can run it after fullCleanup.
void KeyManager::clearKeys()
{
    if (m_dek) {
        m_crypto->secureWipe(*m_dek);
        m_dek.reset();
    }
}

} // namespace velmora
