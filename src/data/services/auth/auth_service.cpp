/*
 * Carries out sign-up, sign-in, account upgrade, password change and biometric unlock, and keeps
 * the user_encryption row in step with the password. Password and salt give a MEK, the MEK wraps
 * the DEK held by the key manager, and the row stores the wrapped DEK with its nonce and salt, so
 * a new password or salt means wrapping the DEK again. Table and RPC requests go through the
 * inherited runner, while calls on auth() go straight to the client. Methods that hold a MEK catch
 * a failure first, wipe the MEK and only then report the failure.
 */
#include "data/services/auth/auth_service.h"

#include "core/date_time.h"
#include "core/env_config.h"
#include "core/errors/auth_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/errors/security_exceptions.h"
#include "core/errors/validation_exceptions.h"
#include "core/platform/local_authentication.h"
#include "core/platform/secure_storage.h"
#include "core/text.h"
#include "data/data_helpers.h"
#include "data/services/auth/biometric_service.h"
#include "data/services/auth/password_validation_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_errors.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "i18n/locale_settings.h"

namespace velmora {

namespace {

const QString kEncryptionTable = QStringLiteral("user_encryption");
const QString kUploadDirection = QStringLiteral("upload");
// Both kdf columns must stay in this list: deriveMekForRow reads a missing kdf_version as 1, so a
// version 2 row fetched without it would be opened with the wrong derivation.
const QString kSignInColumns = QStringLiteral(
    "encrypted_dek, dek_nonce, encrypted_team_keys, team_keys_nonce, kdf_salt, kdf_version");

// One mapping for every operation that talks to the authentication service: its errors become
// AuthenticationException, the system's own exceptions pass, anything else gets the
// operation's generic message.
[[noreturn]] void rethrowMapped(std::exception_ptr failure, const QString& generic)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthApiException& e) {
        // This one error gets a fixed text code, so a caller can tell a refused address from other
        // failures. The remaining service errors carry their status as text, for example "422", or
        // no code when there is no status.
        if (e.errorCode() == QStringLiteral("email_address_invalid")) {
            throw AuthenticationException(
                QStringLiteral("Email address rejected by the sign-up service"),
                { .code = QStringLiteral("EMAIL_ADDRESS_INVALID"), .cause = ErrorCause::of(e) });
        }
        std::optional<QString> code;
        if (e.statusCode()) {
            code = QString::number(*e.statusCode());
        }
        throw AuthenticationException(e.message(), { .code = code, .cause = ErrorCause::of(e) });
    } catch (const AppException&) {
        throw;
    } catch (const std::exception& e) {
        throw AuthenticationException(generic, { .cause = ErrorCause::of(e) });
    } catch (...) {
        // Something that is not a std::exception has no object to read here, so the exception
        // pointer itself becomes the cause.
        throw AuthenticationException(generic, { .cause = ErrorCause::of(failure) });
    }
}

// An absent value leaves its key out instead of sending null. The handle is only parked as
// pending_handle: signInWithEmail claims it once the user signs in, because a sign-up may end
// without a session to claim it with.
Json metadataOf(const std::optional<QString>& displayName, const std::optional<QString>& handle)
{
    Json data = Json::object();
    if (displayName) {
        data["display_name"] = displayName->toStdString();
    }
    if (handle) {
        data["pending_handle"] = handle->toStdString();
    }
    return data;
}

// The contains test has to come before the index, since reading a missing key of a const JSON
// object is undefined behaviour. A null column gives false, an empty string true.
bool hasText(const Json& row, const char* key)
{
    return row.is_object() && row.contains(key) && row[key].is_string();
}

// A missing or null version counts as 1, which deriveMekForRow and upgradeKdfIfLegacy treat as the
// legacy derivation.
int64_t kdfVersionOf(const Json& row)
{
    if (!row.is_object() || !row.contains("kdf_version") || row["kdf_version"].is_null()) {
        return 1;
    }
    return readInt(row["kdf_version"], "kdf_version");
}

bool nonEmptyList(const Json& user, const char* key)
{
    return user.is_object() && user.contains(key) && user[key].is_array() && !user[key].empty();
}

} // namespace

// Carries a refusal the caller is expected to show, such as a cancelled biometric prompt, without
// an exception. User and session stay at their defaults.
AuthResult AuthResult::failed(QString error)
{
    AuthResult result;
    result.error = std::move(error);
    return result;
}

// The password was accepted but a second factor is still due, so the result has a user and no
// session.
AuthResult AuthResult::mfaRequired(Json user)
{
    AuthResult result;
    result.user = std::move(user);
    result.requiresMfa = true;
    return result;
}

// The client is held as a plain pointer and is also copied into request closures, so it must
// outlive the service and the requests under way. A null biometric service or storage is replaced
// by one built on the platform's shared instance; the other arguments have no such fallback.
AuthService::AuthService(BackendClient* client, std::shared_ptr<CryptoService> crypto,
    std::shared_ptr<KeyManager> keys, std::shared_ptr<PasswordValidationService> passwords,
    std::shared_ptr<RequestExecutor> executor, std::shared_ptr<BiometricService> biometric,
    std::shared_ptr<SecureStorage> storage)
    : RepositoryRunner(std::move(executor))
    , m_client(client)
    , m_crypto(std::move(crypto))
    , m_keys(std::move(keys))
    , m_passwords(std::move(passwords))
    , m_biometric(biometric ? std::move(biometric)
                            : std::make_shared<BiometricService>(LocalAuthentication::instance()))
    , m_storage(storage ? std::move(storage) : SecureStorage::instance())
{
}

AuthService::~AuthService() = default;

// Sign-up, sign-in and upgrade all pass through here, so surrounding blanks or different capitals
// still lead to the same account.
QString AuthService::normalizeEmail(const QString& email)
{
    return trimText(email).toLower();
}

// Accepts a key column as plain base64 or in PostgreSQL's hex form, where the hex digits spell the
// base64 text and not the key bytes. So \x41413D3D first becomes the text AA== and then a single
// zero byte. Null, missing or malformed input throws FormatError instead of giving a shortened
// key.
QByteArray AuthService::decodeBytea(const Json& value)
{
    if (!value.is_string()) {
        throw FormatError(QStringLiteral("Key column is not text"));
    }
    QString text = QString::fromStdString(value.get<std::string>());
    if (text.startsWith(QStringLiteral("\\x"))) {
        text = QString::fromLatin1(CryptoService::fromPostgresBytea(text));
    }
    auto decoded
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw FormatError(QStringLiteral("Key column is not base64"));
    }
    return *decoded;
}

Json AuthService::currentUser() const
{
    return m_client->auth().currentUser();
}

QString AuthService::currentUserId() const
{
    const Json user = currentUser();
    return user.is_object() && user.contains("id") && user["id"].is_string()
        ? QString::fromStdString(user["id"].get<std::string>())
        : QString();
}

// Turns the empty id that currentUserId returns for a missing user into an exception, so that no
// row is requested or written for an empty user id.
QString AuthService::requireUserId() const
{
    const QString userId = currentUserId();
    if (userId.isEmpty()) {
        throw AuthenticationException(QStringLiteral("Not authenticated"));
    }
    return userId;
}

// No user, or a user without a boolean flag, also counts as anonymous. A true answer therefore
// does not prove that somebody is signed in, and upgradeAnonymousToEmail checks the user id
// separately.
bool AuthService::isAnonymous() const
{
    const Json user = currentUser();
    if (!user.is_object() || !user.contains("is_anonymous") || !user["is_anonymous"].is_boolean()) {
        return true;
    }
    return user["is_anonymous"].get<bool>();
}

// Draws a new salt on each call, so the same password gives a different MEK every time. The salt
// returned here must be stored together with the DEK wrapped under this MEK, or the password could
// not derive it again. Wiping the MEK is left to the caller.
Task<AuthService::MekMaterial> AuthService::freshMekMaterial(QString password)
{
    const QByteArray salt = m_crypto->generateKey();
    Task<QByteArray> deriving = m_crypto->deriveKeyWithSalt(password, salt);
    QByteArray mek = co_await std::move(deriving);
    co_return MekMaterial { std::move(mek), base64Text(salt) };
}

// Must repeat the derivation the row was wrapped with. Version 2 with a salt uses that salt;
// version 1, or a row whose salt is missing or null, uses the user id in its place. A wrong
// password raises no error at this point: it just gives a MEK that does not open the DEK.
Task<QByteArray> AuthService::deriveMekForRow(QString password, QString userId, Json row)
{
    if (kdfVersionOf(row) < 2 || !hasText(row, "kdf_salt")) {
        Task<QByteArray> legacy = m_crypto->deriveKeyFromPassword(password, userId);
        co_return co_await legacy;
    }
    const QByteArray salt = decodeBytea(row["kdf_salt"]);
    Task<QByteArray> deriving = m_crypto->deriveKeyWithSalt(password, salt);
    co_return co_await deriving;
}

// Creates a new DEK and inserts its first row. It is a plain insert and not an upsert, so an
// existing row is not overwritten and the DEK wrapped in it is not lost.
Task<void> AuthService::createKeyRow(QString password, QString userId, QString operation)
{
    Task<MekMaterial> deriving = freshMekMaterial(password);
    MekMaterial material = co_await std::move(deriving);
    std::exception_ptr failure;
    try {
        Task<EncryptedDekData> generating = m_keys->generateNewDek(material.mek);
        const EncryptedDekData wrapped = co_await generating;
        Json row { { "user_id", userId.toStdString() },
            { "encrypted_dek", base64Text(wrapped.encryptedDek).toStdString() },
            { "dek_nonce", base64Text(wrapped.nonce).toStdString() }, { "argon2_memory", 65536 },
            { "argon2_iterations", 3 }, { "argon2_parallelism", 4 }, { "key_version", 1 } };
        // The selects in this file leave out the argon2 columns; the derivation is later chosen
        // from kdf_version and kdf_salt alone. The salt merged in here has to be the one the MEK
        // above was derived with.
        row.update(CryptoService::kdfFields(material.saltBase64));
        // Copying the pointer lets the closure capture the client instead of `this`, so the
        // request does not reach back into the service.
        BackendClient* client = m_client;
        Task<RestResult> inserting = run<RestResult>(
            [client, row] { return client->from(kEncryptionTable).insert(row).execute(); },
            operation, { .direction = kUploadDirection });
        co_await inserting;
    } catch (...) {
        failure = std::current_exception();
    }
    // Both paths come through here: the failure was only saved above, so the MEK is wiped before
    // it is thrown on.
    m_crypto->secureWipe(material.mek);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Only the first broken rule is reported, and the others are dropped. If the list of errors were
// empty, value(0) would give an empty message instead of reading out of range.
Task<void> AuthService::validatePassword(QString password)
{
    Task<PasswordValidationResult> validating = m_passwords->validate(password);
    const PasswordValidationResult result = co_await validating;
    if (!result.isValid) {
        throw ValidationException(result.errors.value(0),
            { .field = QStringLiteral("password"), .rule = QStringLiteral("password_policy") });
    }
}

// A missing row comes back as a value that is not an object, while a failed request throws.
// signInWithEmail relies on the difference: it creates a new key row only when the row is really
// absent, not when the fetch went wrong.
Task<Json> AuthService::fetchOwnRow(
    QString table, QString userId, QString columns, QString operation)
{
    BackendClient* client = m_client;
    Task<Json> fetching = run<Json>(
        [client, table, userId, columns] {
            return client->from(table)
                .select(columns)
                .eq(QStringLiteral("user_id"), userId.toStdString())
                .maybeSingle();
        },
        operation);
    co_return co_await fetching;
}

// Takes the session by reference, so the caller must keep it alive until the task has finished;
// the callers here hold it in their own coroutine frame. Without a session or refresh token
// nothing is written and earlier entries stay as they are. The writes run one after the other, so
// a failure leaves the later entries untouched.
Task<void> AuthService::storeSessionEntries(const std::optional<AuthSession>& session)
{
    if (!session || session->refreshToken.isEmpty()) {
        co_return;
    }
    const QString refreshToken = session->refreshToken;
    const QString userId = session->userId();
    Task<void> first = m_storage->write(QStringLiteral("refresh_token"), refreshToken);
    co_await first;
    Task<void> second = m_storage->write(QStringLiteral("user_id"), userId);
    co_await second;
    Task<void> third = m_storage->write(QStringLiteral("is_anonymous"), QStringLiteral("false"));
    co_await third;
}

// With `upload` false the run options keep their default direction, which the two read-only checks
// in this file use.
Task<Json> AuthService::callRpc(QString name, Json params, QString operation, bool upload)
{
    BackendClient* client = m_client;
    RunOptions options;
    if (upload) {
        options.direction = kUploadDirection;
    }
    Task<Json> calling = run<Json>(
        [client, name, params] { return client->rpc(name, params); }, operation, options);
    co_return co_await calling;
}

// The DEK itself does not change, only its wrapping, so data encrypted with it stays readable.
// That needs the DEK to be unlocked already. Wrapped DEK, nonce and salt go out in a single
// update, because a row mixing old and new values could not be opened.
Task<void> AuthService::updateWrappedDek(
    QString userId, QByteArray mek, QString saltBase64, QString operation)
{
    Task<EncryptedDekData> rewrapping = m_keys->reEncryptDek(mek);
    const EncryptedDekData wrapped = co_await rewrapping;
    Json values { { "encrypted_dek", base64Text(wrapped.encryptedDek).toStdString() },
        { "dek_nonce", base64Text(wrapped.nonce).toStdString() } };
    values.update(CryptoService::kdfFields(saltBase64));
    // A timestamp column: sent in UTC, as a local time without zone would be read as UTC.
    values["updated_at"] = DateTime::nowUtc().toIso8601().toStdString();
    BackendClient* client = m_client;
    Task<RestResult> updating = run<RestResult>(
        [client, userId, values] {
            return client->from(kEncryptionTable)
                .update(values)
                .eq(QStringLiteral("user_id"), userId.toStdString())
                .execute();
        },
        operation, { .direction = kUploadDirection });
    co_await updating;
}

// Moves a version 1 row to a salted derivation while the password is at hand; a row of version 2
// or higher is left alone. It must run after unlockDek, since the DEK has to be open to be wrapped
// again. A failure is swallowed so that it cannot spoil a sign-in that has already succeeded.
Task<void> AuthService::upgradeKdfIfLegacy(QString password, Json row, QString userId)
{
    if (kdfVersionOf(row) >= 2) {
        co_return;
    }
    MekMaterial material;
    try {
        Task<MekMaterial> deriving = freshMekMaterial(password);
        material = co_await std::move(deriving);
        Task<void> updating = updateWrappedDek(
            userId, material.mek, material.saltBase64, QStringLiteral("auth.signIn.kdfUpgrade"));
        co_await updating;
        Task<bool> checking = m_keys->hasConvenienceKey();
        // A convenience key set up earlier belongs to the old MEK, which no longer opens the row
        // just written, so it is replaced. Users without one do not get one.
        if (co_await checking) {
            Task<void> clearing = m_keys->clearConvenienceKey();
            co_await clearing;
            Task<void> setting = m_keys->setupConvenienceKey(material.mek);
            co_await setting;
        }
    } catch (...) {
        // The row stays in its legacy form; the next sign-in tries again.
    }
    m_crypto->secureWipe(material.mek);
}

// Creates the account and, if the service opens a session at once, also the key row and the stored
// session entries. The password is trimmed here as in every other method that derives from it;
// otherwise a trailing blank typed once would give a different MEK at the next sign-in.
Task<AuthResult> AuthService::signUpWithEmail(std::optional<QString> displayName, QString email,
    std::optional<QString> handle, QString password)
{
    std::exception_ptr failure;
    try {
        email = normalizeEmail(email);
        password = trimText(password);
        Task<void> validating = validatePassword(password);
        co_await validating;
        Task<AuthResponse> signingUp = m_client->auth().signUp(
            email, password, metadataOf(displayName, handle), EnvConfig::authCallbackUrl());
        const AuthResponse response = co_await signingUp;
        const Json user = response.session ? response.session->user : response.user;
        if (!user.is_object()) {
            throw AuthenticationException(QStringLiteral("Failed to create user account"),
                { .code = QStringLiteral("SIGNUP_FAILED") });
        }
        // A user with neither a session nor an identity is how the service answers for an address
        // that is already registered, so this becomes EMAIL_EXISTS instead of a seeming success.
        if (!response.session && !nonEmptyList(user, "identities")) {
            throw AuthenticationException(
                QStringLiteral("An account with this email already exists"),
                { .code = QStringLiteral("EMAIL_EXISTS") });
        }
        // Without a session, as when the address must be confirmed first, no key row is written
        // yet. The first signInWithEmail finds none and creates it.
        if (response.session) {
            Task<void> creating = createKeyRow(password, response.session->userId(),
                QStringLiteral("auth.signUp.insertEncryption"));
            co_await creating;
            Task<void> storing = storeSessionEntries(response.session);
            co_await storing;
        }
        AuthResult result;
        result.user = user;
        result.session = response.session;
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    // rethrowMapped does not return, so the coroutine cannot run off its end without a result.
    rethrowMapped(failure, QStringLiteral("Registration failed"));
}

// Signs in, opens the DEK with the password and then does the follow-up work: team keys, KDF
// upgrade, session entries and a pending handle. Failures up to the opened DEK end the sign-in,
// while the optional steps have their own handlers and are skipped when they fail.
Task<AuthResult> AuthService::signInWithEmail(QString email, QString password)
{
    std::exception_ptr failure;
    // Declared outside the try block so that the failure path below can still wipe it.
    QByteArray mek;
    try {
        email = normalizeEmail(email);
        password = trimText(password);
        Task<AuthResponse> signingIn = m_client->auth().signInWithPassword(email, password);
        const AuthResponse response = co_await signingIn;
        const Json user = response.session ? response.session->user : response.user;
        // Returns before the key row is read: there is no session yet, and no MEK has been derived
        // that would need wiping.
        if (!response.session && nonEmptyList(user, "factors")) {
            co_return AuthResult::mfaRequired(user);
        }
        if (!user.is_object()) {
            throw AuthenticationException(QStringLiteral("Invalid email or password"),
                { .code = QStringLiteral("INVALID_CREDENTIALS") });
        }
        const QString userId = QString::fromStdString(user.value("id", std::string()));
        Task<Json> fetching = fetchOwnRow(kEncryptionTable, userId, kSignInColumns,
            QStringLiteral("auth.signIn.fetchEncryption"));
        const Json row = co_await fetching;
        if (!row.is_object()) {
            Task<void> creating
                = createKeyRow(password, userId, QStringLiteral("auth.signIn.insertEncryption"));
            co_await creating;
        } else {
            Task<QByteArray> deriving = deriveMekForRow(password, userId, row);
            mek = co_await std::move(deriving);
            // A missing column is read as null, which decodeBytea refuses, so an incomplete row
            // ends the sign-in here and does not reach the key manager.
            Task<void> unlocking = m_keys->unlockDek(decodeBytea(row.value("dek_nonce", Json())),
                decodeBytea(row.value("encrypted_dek", Json())), mek);
            co_await unlocking;
            // The two texts are passed on undecoded and without a key, so the key manager has to
            // use what it already holds. Keep this after unlockDek.
            if (hasText(row, "encrypted_team_keys") && hasText(row, "team_keys_nonce")) {
                try {
                    Task<int64_t> restoring = m_keys->restoreTeamKeypairs(
                        QString::fromStdString(row["encrypted_team_keys"].get<std::string>()),
                        QString::fromStdString(row["team_keys_nonce"].get<std::string>()));
                    co_await restoring;
                } catch (...) {
                    // The team code fetches what is missing when a team is opened.
                }
            }
            Task<void> upgrading = upgradeKdfIfLegacy(password, row, userId);
            co_await upgrading;
            try {
                Task<bool> consuming = m_keys->consumeConvenienceKeyStale();
                const bool stale = co_await consuming;
                Task<bool> checking = m_keys->hasConvenienceKey();
                if (stale && !co_await checking) {
                    Task<void> setting = m_keys->setupConvenienceKey(mek);
                    co_await setting;
                }
            } catch (...) {
                // Quick unlock stays off until it is turned on again.
            }
        }
        // Stored only after the key row was opened or created, so a sign-in that fails on the keys
        // leaves the earlier entries in place.
        Task<void> storing = storeSessionEntries(response.session);
        co_await storing;
        const Json metadata = user.value("user_metadata", Json::object());
        if (metadata.is_object() && metadata.contains("pending_handle")
            && metadata["pending_handle"].is_string()) {
            try {
                // The handle is claimed before the entry is removed. In the opposite order a
                // failed claim would lose the handle chosen at sign-up.
                Task<Json> setting = callRpc(QStringLiteral("set_user_handle"),
                    Json { { "p_handle", metadata["pending_handle"] } },
                    QStringLiteral("auth.firstSignIn.setPendingHandle"));
                co_await setting;
                Task<Json> clearing = m_client->auth().updateUser(
                    Json { { "data", { { "pending_handle", nullptr } } } });
                co_await clearing;
            } catch (...) {
                // The entry stays, so the next sign-in tries again.
            }
        }
        m_crypto->secureWipe(mek);
        AuthResult result;
        // Read again because updateUser above may have changed the metadata; the user from the
        // response is the fallback.
        result.user
            = m_client->auth().currentUser().is_object() ? m_client->auth().currentUser() : user;
        result.session = response.session;
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    m_crypto->secureWipe(mek);
    rethrowMapped(failure, QStringLiteral("Sign in failed"));
}

// Adds email and password to the user who is already signed in and creates the key row under the
// same user id. Unlike sign-up it needs no pending_handle, because a session exists and the handle
// can be set directly.
Task<AuthResult> AuthService::upgradeAnonymousToEmail(std::optional<QString> displayName,
    QString email, std::optional<QString> handle, QString password)
{
    std::exception_ptr failure;
    try {
        if (!isAnonymous()) {
            throw AuthenticationException(QStringLiteral("User is not anonymous, cannot upgrade"),
                { .code = QStringLiteral("NOT_ANONYMOUS") });
        }
        email = normalizeEmail(email);
        password = trimText(password);
        Task<void> validating = validatePassword(password);
        co_await validating;
        const QString userId = currentUserId();
        // Needed although isAnonymous passed, since that also answers true when there is no user
        // at all.
        if (userId.isEmpty()) {
            throw StateError(QStringLiteral("No current user to upgrade"));
        }
        Json attributes { { "email", email.toStdString() },
            { "password", password.toStdString() } };
        if (displayName) {
            attributes["data"] = Json { { "display_name", displayName->toStdString() } };
        }
        Task<Json> updating = m_client->auth().updateUser(attributes);
        const Json user = co_await updating;
        if (!user.is_object()) {
            throw AuthenticationException(QStringLiteral("Failed to upgrade account"),
                { .code = QStringLiteral("UPGRADE_FAILED") });
        }
        // Comes after updateUser, so a refused email or password leaves no key row behind.
        Task<void> creating
            = createKeyRow(password, userId, QStringLiteral("auth.upgrade.insertEncryption"));
        co_await creating;
        if (handle) {
            try {
                Task<Json> setting = callRpc(QStringLiteral("set_user_handle"),
                    Json { { "p_handle", handle->toStdString() } },
                    QStringLiteral("auth.upgrade.setHandle"));
                co_await setting;
            } catch (...) {
                // The handle screen asks again.
            }
        }
        // Only this entry is written; the user id stays the same through the upgrade.
        Task<void> marking
            = m_storage->write(QStringLiteral("is_anonymous"), QStringLiteral("false"));
        co_await marking;
        AuthResult result;
        result.user = user;
        result.session = m_client->auth().currentSession();
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowMapped(failure, QStringLiteral("Account upgrade failed"));
}

// False also covers a failed request and an answer that is not a boolean, so it means "not known
// to be verified" and the caller can simply ask again.
Task<bool> AuthService::checkEmailVerified(QString email)
{
    try {
        Task<Json> calling = callRpc(QStringLiteral("check_email_verified"),
            Json { { "check_email", email.toStdString() } },
            QStringLiteral("auth.checkEmailVerified"), false);
        const Json answer = co_await calling;
        co_return answer.is_boolean() && answer.get<bool>();
    } catch (...) {
        co_return false;
    }
}

// Checks the password by signing in again with the current user's email and ignores the response.
// Only an AuthApiException becomes "Incorrect password"; any other exception leaves unchanged, so
// it is not shown as a wrong password.
Task<void> AuthService::verifyCurrentPassword(QString password)
{
    password = trimText(password);
    const Json user = currentUser();
    const QString email = user.is_object() && user.contains("email") && user["email"].is_string()
        ? QString::fromStdString(user["email"].get<std::string>())
        : QString();
    if (email.isEmpty()) {
        throw AuthenticationException(QStringLiteral("Not authenticated"));
    }
    std::optional<AuthApiException> refused;
    try {
        Task<AuthResponse> signingIn = m_client->auth().signInWithPassword(email, password);
        co_await signingIn;
    } catch (const AuthApiException& e) {
        refused = e;
    }
    if (refused) {
        std::optional<QString> code;
        if (refused->statusCode()) {
            code = QString::number(*refused->statusCode());
        }
        throw AuthenticationException(QStringLiteral("Incorrect password"),
            { .code = code, .cause = ErrorCause::of(*refused) });
    }
}

// Changes the password at the authentication service and then wraps the same DEK under a MEK from
// the new password. The DEK must be unlocked; the old password is not asked for here, as
// verifyCurrentPassword is a separate call.
Task<void> AuthService::updatePassword(QString newPassword)
{
    std::exception_ptr failure;
    MekMaterial material;
    try {
        newPassword = trimText(newPassword);
        Task<void> validating = validatePassword(newPassword);
        co_await validating;
        const QString userId = requireUserId();
        // Derive and re-wrap before the backend takes the new password: with the DEK locked the
        // account must keep its old password, or the row could no longer be opened by either.
        Task<MekMaterial> deriving = freshMekMaterial(newPassword);
        material = co_await std::move(deriving);
        // The result is dropped on purpose: this call only shows whether the DEK can be wrapped
        // right now, and it throws before anything has been changed. updateWrappedDek wraps it
        // again with the same MEK and salt.
        Task<EncryptedDekData> probing = m_keys->reEncryptDek(material.mek);
        co_await probing;
        Task<Json> changing
            = m_client->auth().updateUser(Json { { "password", newPassword.toStdString() } });
        co_await changing;
        Task<void> updating = updateWrappedDek(userId, material.mek, material.saltBase64,
            QStringLiteral("auth.changePassword.updateEncryption"));
        co_await updating;
        // Must be asked before the clearing below, after which the answer would be no and quick
        // unlock would not be set up again.
        Task<bool> checking = m_keys->hasConvenienceKey();
        const bool hadConvenienceKey = co_await checking;
        Task<void> clearing = m_keys->clearConvenienceKey();
        co_await clearing;
        if (hadConvenienceKey) {
            Task<void> setting = m_keys->setupConvenienceKey(material.mek);
            co_await setting;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_crypto->secureWipe(material.mek);
    if (failure) {
        rethrowMapped(failure, QStringLiteral("Password update failed"));
    }
}

// Sets up the convenience key from a typed password. Nothing is sent to the authentication
// service: the password is checked by whether its MEK opens the DEK in the user's row.
Task<void> AuthService::enableBiometricWithPassword(QString password)
{
    std::exception_ptr failure;
    QByteArray mek;
    try {
        password = trimText(password);
        const QString userId = requireUserId();
        Task<Json> fetching = fetchOwnRow(kEncryptionTable, userId,
            QStringLiteral("encrypted_dek, dek_nonce, kdf_salt, kdf_version"),
            QStringLiteral("auth.enableBiometric.fetchEncryption"));
        const Json row = co_await fetching;
        if (!row.is_object()) {
            throw DekException(
                QStringLiteral("Encryption data not found; cannot enable biometric unlock"),
                { .dekOperation = QStringLiteral("verify") });
        }
        Task<QByteArray> deriving = deriveMekForRow(password, userId, row);
        mek = co_await std::move(deriving);
        Task<bool> verifying
            = m_keys->verifyMekUnlocksDek(decodeBytea(row.value("dek_nonce", Json())),
                decodeBytea(row.value("encrypted_dek", Json())), mek);
        // A wrong password still yields a MEK, so without this test a useless key would be stored
        // and the mistake would only show at the next biometric unlock.
        if (!co_await verifying) {
            throw AuthenticationException(QStringLiteral("Incorrect password"));
        }
        Task<void> setting = m_keys->setupConvenienceKey(mek);
        co_await setting;
    } catch (...) {
        failure = std::current_exception();
    }
    m_crypto->secureWipe(mek);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const AppException&) {
            // The "Incorrect password" and missing-row errors above keep their own message; other
            // exceptions get the generic one.
            throw;
        } catch (...) {
            throw AuthenticationException(
                QStringLiteral("Failed to enable biometric"), { .cause = ErrorCause::of(failure) });
        }
    }
}

// Does not open a new session: it needs one that is still there and uses the biometric prompt to
// unlock the DEK again. Expected refusals return AuthResult::failed, while unexpected errors are
// thrown through rethrowMapped.
Task<AuthResult> AuthService::signInWithBiometric()
{
    std::exception_ptr failure;
    try {
        const std::optional<AuthSession> session = m_client->auth().currentSession();
        const Json user = currentUser();
        if (!session || !user.is_object() || !user.contains("id")) {
            co_return AuthResult::failed(
                QStringLiteral("No active session. Please sign in with password."));
        }
        Task<bool> asking = m_biometric->canAuthenticate();
        if (!co_await asking) {
            co_return AuthResult::failed(QStringLiteral("Biometric not available"));
        }
        const QString reason = i18n::translationOrNull(u"auth.quickUnlock.prompt")
                                   .value_or(QStringLiteral("Unlock your strategies"));
        Task<bool> prompting = m_biometric->authenticate(reason);
        if (!co_await prompting) {
            co_return AuthResult::failed(QStringLiteral("Biometric authentication cancelled"));
        }
        const QString userId = QString::fromStdString(user["id"].get<std::string>());
        // The kdf columns are not fetched because no MEK is derived from a password on this path.
        Task<Json> fetching = fetchOwnRow(kEncryptionTable, userId,
            QStringLiteral("encrypted_dek, dek_nonce, encrypted_team_keys, team_keys_nonce"),
            QStringLiteral("auth.biometric.fetchEncryption"));
        const Json row = co_await fetching;
        if (!row.is_object()) {
            co_return AuthResult::failed(
                QStringLiteral("Encryption data not found. Please sign in with password."));
        }
        bool needsRefresh = false;
        try {
            Task<void> unlocking
                = m_keys->unlockWithBiometric(decodeBytea(row.value("dek_nonce", Json())),
                    decodeBytea(row.value("encrypted_dek", Json())));
            co_await unlocking;
        } catch (const AuthenticationException&) {
            needsRefresh = true;
        } catch (const DekException&) {
            needsRefresh = true;
        }
        if (needsRefresh) {
            // The mark is written before the key is cleared. The other way round, a failure
            // between the two steps would remove the key without leaving the mark that
            // signInWithEmail looks for.
            Task<void> marking = m_keys->markConvenienceKeyStale();
            co_await marking;
            Task<void> clearing = m_keys->clearConvenienceKey();
            co_await clearing;
            co_return AuthResult::failed(
                QStringLiteral("Biometric unlock needs a refresh. Please sign in with your "
                               "password once to re-enable biometric unlock."));
        }
        if (hasText(row, "encrypted_team_keys") && hasText(row, "team_keys_nonce")) {
            try {
                Task<int64_t> restoring = m_keys->restoreTeamKeypairs(
                    QString::fromStdString(row["encrypted_team_keys"].get<std::string>()),
                    QString::fromStdString(row["team_keys_nonce"].get<std::string>()));
                co_await restoring;
            } catch (...) {
                // The team code fetches what is missing when a team is opened.
            }
        }
        AuthResult result;
        result.user = currentUser();
        result.session = m_client->auth().currentSession();
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowMapped(failure, QStringLiteral("Biometric sign in failed"));
}

// A missing profile row and a null handle both give nullopt. A failed request throws, so "no
// handle yet" is not confused with "could not ask".
Task<std::optional<QString>> AuthService::fetchUserHandle(QString userId)
{
    Task<Json> fetching = fetchOwnRow(QStringLiteral("user_profiles"), userId,
        QStringLiteral("handle"), QStringLiteral("auth.fetchUserHandle"));
    const Json row = co_await fetching;
    if (!hasText(row, "handle")) {
        co_return std::nullopt;
    }
    co_return QString::fromStdString(row["handle"].get<std::string>());
}

Task<bool> AuthService::checkHandleAvailable(QString handle)
{
    Task<Json> calling = callRpc(QStringLiteral("check_handle_available"),
        Json { { "p_handle", handle.toStdString() } }, QStringLiteral("auth.checkHandleAvailable"),
        false);
    const Json answer = co_await calling;
    // An unexpected answer throws instead of counting as false, which would tell the user that the
    // handle is taken.
    if (!answer.is_boolean()) {
        throw FormatError(QStringLiteral("check_handle_available did not answer a boolean"));
    }
    co_return answer.get<bool>();
}

// A failure reaches the caller here, unlike in sign-in and upgrade, where setting the handle is
// optional.
Task<void> AuthService::setUserHandle(QString handle)
{
    Task<Json> setting = callRpc(QStringLiteral("set_user_handle"),
        Json { { "p_handle", handle.toStdString() } }, QStringLiteral("auth.setUserHandle"));
    co_await setting;
}

// The name is kept in two places, the user's metadata and whatever the RPC updates. The calls run
// in order, so if the first fails the second is not made.
Task<void> AuthService::updateDisplayName(QString displayName)
{
    Task<Json> updating = m_client->auth().updateUser(
        Json { { "data", { { "display_name", displayName.toStdString() } } } });
    co_await updating;
    Task<Json> calling = callRpc(QStringLiteral("update_display_name"),
        Json { { "p_display_name", displayName.toStdString() } },
        QStringLiteral("auth.updateDisplayName"));
    co_await calling;
}

} // namespace velmora
