/*
 * Creates, stores, replaces and redeems recovery codes, each of which can unwrap one sealed copy
 * of the data key. A new code's text is both hashed for lookup and fed to key derivation together
 * with the user id; redeeming repeats both steps on the typed text, so the two sides must agree on
 * the exact string. Generation and replenishing both insert through storeNewCodes, which calls
 * withdrawCodes when an insert fails, and deletions go through removeRows. The signed-in user's id
 * is read once at the start of an operation and passed along, so a session change during an await
 * cannot mix two users.
 */
#include "data/services/auth/recovery_code_service.h"

#include "core/date_time.h"
#include "core/errors/auth_exceptions.h"
#include "core/errors/error_cause.h"
#include "data/services/auth/recovery_word_list.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"

#include <QRegularExpression>

namespace velmora {

namespace {

const QString kRecoveryCodesTable = QStringLiteral("recovery_codes");
const RunOptions kUpload { .direction = QStringLiteral("upload") };

// Three steps back from a byte column written as base64 text: PostgreSQL's hex, the bytes as
// characters, base64.
QByteArray readByteColumn(const Json& value)
{
    // A missing or null column gives empty bytes here instead of an exception; verifyAndUseCode
    // relies on this by passing a null Json for an absent key.
    if (!value.is_string()) {
        return {};
    }
    const QByteArray stored
        = CryptoService::fromPostgresBytea(QString::fromStdString(value.get<std::string>()));
    return QByteArray::fromBase64(stored);
}

bool isLegacyForm(const QString& text)
{
    // The \A and \z anchors bind the whole string; a closing $ would also accept a trailing
    // newline. Both cases pass here, and isValidCodeFormat adds the upper-case condition itself.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z2-7]{16}\\z"));
    return pattern.match(text).hasMatch();
}

// Builds the row for one code without its clear text. The hash is taken over code.text()
// unchanged, so that text must already be what normalizeCode returns, or the lookup in
// verifyAndUseCode would miss the row.
Json codeRow(const QString& userId, const RecoveryCode& code, const EncryptedData& sealed)
{
    return Json { { "user_id", userId.toStdString() },
        { "code_hash", CryptoService::sha256HashString(code.text()).toStdString() },
        { "encrypted_dek_recovery", sealed.packBase64().toStdString() },
        { "recovery_nonce", sealed.nonceBase64().toStdString() } };
}

} // namespace

RecoveryVerifyResult RecoveryVerifyResult::succeeded(
    QByteArray dek, std::optional<RecoveryCode> newCode)
{
    // The values are positional and must follow the field order success, message, dek, newCode. An
    // empty newCode is still a success: it means that no replacement could be stored.
    return { true, std::nullopt, std::move(dek), std::move(newCode) };
}

RecoveryVerifyResult RecoveryVerifyResult::failed(QString message)
{
    return { false, std::move(message), std::nullopt, std::nullopt };
}

RecoveryCodeService::RecoveryCodeService(BackendClient& client,
    std::shared_ptr<CryptoService> crypto, std::shared_ptr<RequestExecutor> executor)
    : RepositoryRunner(std::move(executor))
    , m_client(client)
    , m_crypto(std::move(crypto))
{
}

// An empty string stands for "no session". Callers test for it before they build a query, so that
// no request is filtered by an empty user id.
QString RecoveryCodeService::currentUserId() const
{
    const std::optional<AuthSession>& session = m_client.auth().currentSession();
    return session ? session->userId() : QString();
}

// Draws two random bytes per word, 16 for a code, and keeps 11 bits of each pair, which makes 88
// random bits in total. The words are joined by single spaces, the form normalizeCode gives for
// the same words when typed.
RecoveryCode RecoveryCodeService::makeCode() const
{
    // 2048 divides 65536, so eleven bits of two random bytes are an unbiased index.
    const QByteArray random = m_crypto->generateSecureRandom(2 * kWordsPerCode);
    QStringList words;
    for (int i = 0; i < kWordsPerCode; ++i) {
        // The bytes are made unsigned first, since a negative char would spread its sign bits over
        // the index. For example, 0x0A and 0xFF combine to 0x0AFF, and the mask leaves 0x2FF, word
        // 767 counting from zero.
        const auto high = static_cast<unsigned char>(random[2 * i]);
        const auto low = static_cast<unsigned char>(random[2 * i + 1]);
        const std::string_view word = recoveryWordList()[((high << 8) | low) & 0x7FF];
        words.push_back(QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())));
    }
    return RecoveryCode(words.join(QLatin1Char(' ')));
}

// Treats hyphens and runs of whitespace alike as separators, then picks the form by what remains
// once they are removed. "abcd-efgh ijkl-mnop" joins to 16 matching characters and becomes
// "ABCDEFGHIJKLMNOP"; other input becomes lower-case pieces with one space between them. Nothing
// is rejected here; that is left to isValidCodeFormat.
QString RecoveryCodeService::normalizeCode(const QString& text)
{
    QString spaced = text;
    spaced.replace(QLatin1Char('-'), QLatin1Char(' '));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList pieces = spaced.trimmed().split(whitespace, Qt::SkipEmptyParts);
    const QString joined = pieces.join(QString());
    if (joined.size() == 16 && isLegacyForm(joined)) {
        return joined.toUpper();
    }
    return pieces.join(QLatin1Char(' ')).toLower();
}

// Expects the output of normalizeCode. Raw input with doubled spaces yields empty pieces and
// fails, and so does a 16-character code in lower case.
bool RecoveryCodeService::isValidCodeFormat(const QString& normalized)
{
    if (normalized.size() == 16 && isLegacyForm(normalized) && normalized == normalized.toUpper()) {
        return true;
    }
    const QStringList pieces = normalized.split(QLatin1Char(' '));
    if (pieces.size() != kWordsPerCode) {
        return false;
    }
    for (const QString& piece : pieces) {
        const QByteArray latin = piece.toLatin1();
        // toLatin1 cannot represent every character, so the text is converted back and compared.
        // Without this a word with a foreign character could be looked up in an altered form.
        if (piece.isEmpty() || QString::fromLatin1(latin) != piece
            || !isRecoveryWord(std::string_view(latin.constData(), latin.size()))) {
            return false;
        }
    }
    return true;
}

// Makes the codes, derives one key per code, seals the same data key under each and inserts all
// rows in one request. Every failure, including a missing user, ends in the same outer exception,
// with the original kept as its cause.
Task<std::vector<RecoveryCode>> RecoveryCodeService::generateRecoveryCodes(QByteArray dek)
{
    std::exception_ptr failure;
    std::vector<RecoveryCode> codes;
    const QString userId = currentUserId();
    try {
        if (userId.isEmpty()) {
            throw RecoveryCodeException(
                QStringLiteral("Cannot generate recovery codes: not authenticated"));
        }
        for (int i = 0; i < kCodeCount; ++i) {
            codes.push_back(makeCode());
        }
        // The three derivations run side by side on background workers.
        std::vector<Task<QByteArray>> derivations;
        // All tasks are created before the first one is awaited, so the total wait is close to the
        // slowest derivation and not the sum of the three.
        for (const RecoveryCode& code : codes) {
            derivations.push_back(m_crypto->deriveKeyFromPassword(code.text(), userId));
        }
        std::vector<QByteArray> keys;
        std::exception_ptr derivationFailure;
        // Every derivation is awaited even after one has failed, so that the keys that did arrive
        // can be collected and wiped. Only the first failure is kept. Awaiting in creation order
        // is also what makes keys[i] belong to codes[i] below.
        for (Task<QByteArray>& derivation : derivations) {
            try {
                keys.push_back(co_await std::move(derivation));
            } catch (...) {
                if (!derivationFailure) {
                    derivationFailure = std::current_exception();
                }
            }
        }
        if (derivationFailure) {
            for (QByteArray& key : keys) {
                m_crypto->secureWipe(key);
            }
            // Still inside the outer try, so the handler below catches this and it leaves the
            // method wrapped as a RecoveryCodeException.
            std::rethrow_exception(derivationFailure);
        }
        Json rows = Json::array();
        for (size_t i = 0; i < codes.size(); ++i) {
            const EncryptedData sealed = m_crypto->encryptNow(dek, keys[i], false);
            rows.push_back(codeRow(userId, codes[i], sealed));
            // Each derived key is used for a single encryption and wiped right after it, before
            // the network request begins.
            m_crypto->secureWipe(keys[i]);
        }
        Task<void> storing
            = storeNewCodes(userId, codes, rows, QStringLiteral("recovery.generateBatch"));
        co_await storing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        throw RecoveryCodeException(QStringLiteral("Failed to generate recovery codes"),
            { .cause = ErrorCause::of(failure), .recoveryOperation = QStringLiteral("generate") });
    }
    co_return codes;
}

// Lists the old ids, stores a new set, then deletes just the listed ids. If that deletion fails,
// the new set is withdrawn and the deletion's own exception is rethrown. The caller therefore gets
// either the new codes or an exception.
Task<std::vector<RecoveryCode>> RecoveryCodeService::regenerateRecoveryCodes(
    const KeyManager& keyManager)
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        throw RecoveryCodeException(
            QStringLiteral("Cannot regenerate recovery codes: not authenticated"));
    }
    if (!keyManager.hasActiveDek()) {
        throw RecoveryCodeException(
            QStringLiteral("Cannot regenerate recovery codes: DEK not available"));
    }
    // Copied into a local before the awaits below; keyManager is not read again after this line.
    const QByteArray dek = keyManager.getActiveDek();
    BackendClient* client = &m_client;
    // The new set exists before the old rows go, so a failed creation leaves the old codes.
    Task<RestResult> listing = run<RestResult>(
        [client, userId] {
            return client->from(kRecoveryCodesTable)
                .select(QStringLiteral("id"))
                .eq(QStringLiteral("user_id"), userId.toStdString())
                .execute();
        },
        QStringLiteral("recovery.listOld"));
    // The ids must be read before the new codes are inserted, or the later deletion would take the
    // new rows as well. The query does not filter on used_at, so rows of used codes are cleared
    // too.
    const RestResult old = co_await listing;
    Json oldIds = Json::array();
    for (const Json& row : old.rows) {
        if (row.contains("id"))
            oldIds.push_back(row["id"]);
    }
    Task<std::vector<RecoveryCode>> generating = generateRecoveryCodes(dek);
    std::vector<RecoveryCode> codes = co_await generating;
    if (oldIds.empty())
        co_return codes;
    // C++ forbids co_await inside a catch block, so the exception is parked here and the
    // withdrawal runs after the handler. The same pattern appears in storeNewCodes.
    std::exception_ptr failure;
    try {
        Task<void> deleting = removeRows(
            userId, QStringLiteral("id"), oldIds, QStringLiteral("recovery.deleteAll"));
        co_await deleting;
        co_return codes;
    } catch (...) {
        failure = std::current_exception();
    }
    // The caller hears of a failure and never sees the new codes: they must not stay valid
    // beside the old ones.
    Task<void> withdrawing = withdrawCodes(userId, codes);
    co_await withdrawing;
    std::rethrow_exception(failure);
}

// Finds the rows by code hash, since the ids of rows whose insert went unanswered are unknown. If
// the lookup finds none, nothing is deleted; if it finds some, or fails itself, the deletion is
// tried. Because failures end here, callers can go on to rethrow their own.
Task<void> RecoveryCodeService::withdrawCodes(QString userId, std::vector<RecoveryCode> codes)
{
    Json hashes = Json::array();
    for (const RecoveryCode& code : codes)
        hashes.push_back(CryptoService::sha256HashString(code.text()).toStdString());
    BackendClient* client = &m_client;
    try {
        // Asked first, so that a set the backend refused outright deletes nothing.
        Task<RestResult> finding = run<RestResult>(
            [client, userId, hashes] {
                return client->from(kRecoveryCodesTable)
                    .select(QStringLiteral("id"))
                    .eq(QStringLiteral("user_id"), userId.toStdString())
                    .in(QStringLiteral("code_hash"), hashes)
                    .execute();
            },
            QStringLiteral("recovery.findUnseen"));
        const RestResult stored = co_await finding;
        if (stored.rows.empty())
            co_return;
    } catch (...) {
        // Unknown whether they landed: withdraw them all the same.
    }
    try {
        Task<void> withdrawing = removeRows(
            userId, QStringLiteral("code_hash"), hashes, QStringLiteral("recovery.withdrawNew"));
        co_await withdrawing;
    } catch (...) {
        // The failure the caller hears of is the one that made the codes unseen.
    }
}

// The codes are passed beside the finished rows only for the failure path, where withdrawCodes
// needs their text to recompute the hashes.
Task<void> RecoveryCodeService::storeNewCodes(
    QString userId, std::vector<RecoveryCode> codes, Json rows, QString operation)
{
    BackendClient* client = &m_client;
    std::exception_ptr failure;
    try {
        Task<RestResult> inserting = run<RestResult>(
            [client, rows] { return client->from(kRecoveryCodesTable).insert(rows).execute(); },
            operation, kUpload);
        co_await inserting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // An insert whose answer was lost may have stored the codes all the same.
        Task<void> withdrawing = withdrawCodes(userId, std::move(codes));
        co_await withdrawing;
        std::rethrow_exception(failure);
    }
}

// The user filter is added to the value filter, so a listed id or hash that belongs to another
// user's row is left alone. Callers pass a non-empty array.
Task<void> RecoveryCodeService::removeRows(
    QString userId, QString column, Json values, QString operation)
{
    BackendClient* client = &m_client;
    Task<RestResult> removing = run<RestResult>(
        [client, userId, column, values] {
            return client->from(kRecoveryCodesTable)
                .remove()
                .eq(QStringLiteral("user_id"), userId.toStdString())
                .in(column, values)
                .execute();
        },
        operation, kUpload);
    co_await removing;
}

// Normalizes and checks the text, finds an unused row by hash, derives the key, unwraps the data
// key, marks the row used and then tries to store a replacement. Malformed text or a missing user
// returns before any backend call. Once the row is looked up, an absent row or a failed unwrap
// becomes a failed result, while backend and derivation errors become an exception.
Task<RecoveryVerifyResult> RecoveryCodeService::verifyAndUseCode(QString code)
{
    const QString normalized = normalizeCode(code);
    if (!isValidCodeFormat(normalized)) {
        co_return RecoveryVerifyResult::failed(QStringLiteral("Invalid recovery code format"));
    }
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return RecoveryVerifyResult::failed(QStringLiteral("Not authenticated"));
    }
    std::exception_ptr failure;
    std::optional<RecoveryVerifyResult> outcome;
    try {
        BackendClient* client = &m_client;
        const std::string hash = CryptoService::sha256HashString(normalized).toStdString();
        Task<Json> pending3 = run<Json>(
            [client, userId, hash] {
                return client->from(kRecoveryCodesTable)
                    .select()
                    .eq(QStringLiteral("user_id"), userId.toStdString())
                    .eq(QStringLiteral("code_hash"), hash)
                    .is(QStringLiteral("used_at"), nullptr)
                    .maybeSingle();
            },
            QStringLiteral("recovery.findCode"));
        const Json row = co_await pending3;
        if (!row.is_object()) {
            outcome = RecoveryVerifyResult::failed(
                QStringLiteral("Invalid or already used recovery code"));
        } else {
            // Must use the same text and user id as generation did, or a different key results and
            // the sealed copy does not open. The call sits outside the inner try, so a derivation
            // error is reported as an exception and not as a wrong code.
            Task<QByteArray> deriving = m_crypto->deriveKeyFromPassword(normalized, userId);
            QByteArray key = co_await std::move(deriving);
            std::optional<QByteArray> dek;
            try {
                const QByteArray packed
                    = readByteColumn(row.value("encrypted_dek_recovery", Json()));
                const QByteArray nonce = readByteColumn(row.value("recovery_nonce", Json()));
                // unpackBase64 takes base64 text, the form in which codeRow wrote both values, so
                // the decoded bytes are encoded once more.
                const EncryptedData sealed = EncryptedData::unpackBase64(
                    QString::fromLatin1(packed.toBase64()), QString::fromLatin1(nonce.toBase64()));
                dek = m_crypto->decryptNow(sealed, key);
            } catch (const std::exception&) {
                dek.reset();
            }
            // Reached whether or not the decryption threw, because the handler above only clears
            // dek; the derived key is wiped on both paths.
            m_crypto->secureWipe(key);
            if (!dek) {
                outcome = RecoveryVerifyResult::failed(
                    QStringLiteral("Recovery code verification failed"));
            } else {
                const Json id = row.value("id", Json());
                // The row is kept with used_at set. The lookup above and getRemainingCodeCount
                // both ask for a null used_at, so from then on neither sees it.
                const Json used { { "used_at", DateTime::nowUtc().toIso8601().toStdString() },
                    { "encrypted_dek_recovery", "" }, { "recovery_nonce", "" } };
                Task<RestResult> pending4 = run<RestResult>(
                    [client, id, used] {
                        return client->from(kRecoveryCodesTable)
                            .update(used)
                            .eq(QStringLiteral("id"), id)
                            .execute();
                    },
                    QStringLiteral("recovery.markUsed"), kUpload);
                // This update has to succeed before the data key is handed out. If it fails, the
                // outer handler turns it into an exception and the caller gets no key.
                co_await pending4;
                std::optional<RecoveryCode> replacement;
                try {
                    // Runs after the old code is marked. With three unused codes, using one leaves
                    // two and this brings the count back to three; if it fails, the result is
                    // still a success and the count stays at two.
                    Task<RecoveryCode> replenishing = replenishOneCode(*dek, userId);
                    replacement = co_await replenishing;
                } catch (...) {
                    replacement.reset(); // the user still holds the other codes
                }
                outcome = RecoveryVerifyResult::succeeded(*dek, std::move(replacement));
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        throw RecoveryCodeException(QStringLiteral("Recovery code verification failed"),
            { .cause = ErrorCause::of(failure), .recoveryOperation = QStringLiteral("verify") });
    }
    // Every path through the try block that did not throw has set outcome, so the dereference is
    // valid here.
    co_return *outcome;
}

// The single-code counterpart of generateRecoveryCodes, which passes one row object in place of an
// array. Its exceptions are not wrapped, as verifyAndUseCode catches them and continues without a
// new code.
Task<RecoveryCode> RecoveryCodeService::replenishOneCode(QByteArray dek, QString userId)
{
    const RecoveryCode code = makeCode();
    Task<QByteArray> deriving = m_crypto->deriveKeyFromPassword(code.text(), userId);
    QByteArray key = co_await std::move(deriving);
    std::optional<Json> row;
    std::exception_ptr failure;
    try {
        row = codeRow(userId, code, m_crypto->encryptNow(dek, key, false));
    } catch (...) {
        failure = std::current_exception();
    }
    // The wipe comes before the rethrow, so the derived key is cleared whether or not the
    // encryption succeeded.
    m_crypto->secureWipe(key);
    if (failure)
        std::rethrow_exception(failure);
    Task<void> storing
        = storeNewCodes(userId, { code }, *row, QStringLiteral("recovery.replenishCode"));
    co_await storing;
    co_return code;
}

// Counts the returned rows, asking for the id column alone. A backend failure propagates, so a
// result of 0 means no unused codes or no user, not a failed query.
Task<int> RecoveryCodeService::getRemainingCodeCount()
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        co_return 0;
    }
    BackendClient* client = &m_client;
    Task<RestResult> pending6 = run<RestResult>(
        [client, userId] {
            return client->from(kRecoveryCodesTable)
                .select(QStringLiteral("id"))
                .eq(QStringLiteral("user_id"), userId.toStdString())
                .is(QStringLiteral("used_at"), nullptr)
                .execute();
        },
        QStringLiteral("recovery.getRemainingCount"));
    const RestResult result = co_await pending6;
    co_return static_cast<int>(result.rows.size());
}

// Passes on the exceptions of getRemainingCodeCount; a failed request is therefore not reported as
// false.
Task<bool> RecoveryCodeService::hasRecoveryCodes()
{
    Task<int> counting = getRemainingCodeCount();
    const int remaining = co_await counting;
    co_return remaining > 0;
}

} // namespace velmora
