#include "core/async/microtask_queue.h"
#include "core/errors/auth_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/errors/security_exceptions.h"
#include "core/errors/validation_exceptions.h"
#include "core/platform/local_authentication.h"
#include "data/services/auth/auth_service.h"
#include "data/services/auth/biometric_service.h"
#include "data/services/auth/password_validation_service.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"

#include "../../repositories/remote/standin_backend.h"
#include "data/services/startup_test_support.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace velmora::testing {
namespace {

// At 21 characters it passes the minimum of 14 that sign-up enforces, so cases using it fail or
// succeed for other reasons than length.
const QString kPassword = QStringLiteral("correct-horse-battery");

// The prompt as the user answers it.
class ScriptedPrompt final : public LocalAuthentication {
public:
    // The flags are read when a question is asked, and the service shares this object, so a test
    // can change an answer between two sign-ins.
    bool available = true;
    bool verdict = true;
    int prompts = 0;

    Task<bool> canCheckBiometrics() override { return Task<bool>::ready(available); }
    Task<bool> isDeviceSupported() override { return Task<bool>::ready(available); }
    Task<std::vector<QString>> getAvailableBiometrics() override
    {
        return Task<std::vector<QString>>::ready({ QStringLiteral("fingerprint") });
    }
    Task<bool> authenticate(QString, LocalAuthOptions) override
    {
        ++prompts;
        return Task<bool>::ready(verdict);
    }
};

// One installation: its own backend client, secure store, key manager and service.
struct Installation {
    // Members are destroyed in reverse order, so the order here matters: service and keys hold the
    // raw client pointer and must go before client, which in turn must go before http.
    ResilientHttpClient http;
    // Shared by the key manager and the service. Tests read its entries directly to see what was
    // stored on the device.
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::unique_ptr<BackendClient> client;
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    std::shared_ptr<KeyManager> keys;
    std::shared_ptr<ScriptedPrompt> prompt = std::make_shared<ScriptedPrompt>();
    std::unique_ptr<AuthService> service;

    Installation(const test::StandinProcess& standin)
    {
        // The client has to exist before the next two lines, which pass client.get() on.
        client = std::make_unique<BackendClient>(QUrl(standin.baseUrl()), standin.anonKey(), http);
        keys = std::make_shared<KeyManager>(crypto, client.get(), storage);
        service = std::make_unique<AuthService>(client.get(), crypto, keys,
            std::make_shared<PasswordValidationService>(standin.baseUrl() + "/breach"), nullptr,
            std::make_shared<BiometricService>(prompt), storage);
    }
    // Needs a current session, because the result of currentSession() is dereferenced directly.
    // Call it after a sign-in.
    QString userId() const { return client->auth().currentSession()->userId(); }
};

class AuthServiceTest : public StandinBackendTest {
protected:
    std::unique_ptr<Installation> install() { return std::make_unique<Installation>(*s_standin); }
    QString freshAddress()
    {
        return QStringLiteral("auth-%1-%2@example.test")
            .arg(QCoreApplication::applicationPid())
            .arg(++s_counter);
    }
    void settings(const Json& values) { control("PUT", "/settings", values); }

    // "Type: message [code]" of the error a task failed with.
    template<typename T> std::string failureText(Task<T> task)
    {
        // EXPECT and not ASSERT, since ASSERT returns without a value and would not compile in a
        // function that returns one.
        EXPECT_TRUE(pumpUntilReady(task, 60000));
        try {
            task.result();
        } catch (const AppException& e) {
            // An error without a code shows "-" in the brackets, so expected texts also pin down
            // that no code was set.
            return (e.typeName() + ": " + e.message() + " [" + e.code().value_or("-") + "]")
                .toStdString();
        } catch (const std::exception& e) {
            return std::string("other: ") + e.what();
        }
        // Returned as ordinary text, so an unexpected success shows up as a readable mismatch in
        // the caller's comparison.
        return "no error";
    }
    template<typename T> T done(Task<T> task)
    {
        EXPECT_TRUE(pumpUntilReady(task, 60000));
        try {
            return task.result();
        } catch (const AppException& e) {
            // Records the error with its cause first, then rethrows: there is no T to return, and
            // the test should not continue without the value.
            ADD_FAILURE() << e.toString().toStdString() << " caused by "
                          << (e.cause() ? e.cause()->text().toStdString() : std::string("-"));
            throw;
        }
    }
    // The query names no user, so the installation must be signed in as the account whose row is
    // wanted.
    Json encryptionRow(Installation& at)
    {
        return done(at.client->from("user_encryption").select().maybeSingle());
    }
    // The DEK a row holds, opened with the key of `password` as the row says to derive it.
    QByteArray dekOf(Installation& at, const QString& password)
    {
        const Json row = encryptionRow(at);
        const QByteArray salt = AuthService::decodeBytea(row["kdf_salt"]);
        const QByteArray mek = done(at.crypto->deriveKeyWithSalt(password, salt));
        // A separate key manager without client or storage, so the DEK in at.keys is neither
        // changed nor able to leak into the result. What comes back was opened from the row alone.
        KeyManager opener(at.crypto);
        // The nonce goes before the encrypted DEK. unlockWithBiometric takes its two arguments in
        // the same order.
        done(opener.unlockDek(AuthService::decodeBytea(row["dek_nonce"]),
            AuthService::decodeBytea(row["encrypted_dek"]), mek));
        return opener.getActiveDek();
    }
};

// The address is given upper-cased and padded, and the password with a space before it at sign-up
// and after it at sign-in. Both sides must trim alike, or the second device would derive another
// key than the one that wrapped the DEK.
TEST_F(AuthServiceTest, SignUpMakesTheKeyRowAndAnotherDeviceUnlocksTheSameDek)
{
    const QString address = freshAddress();
    auto first = install();
    const AuthResult created = done(first->service->signUpWithEmail(QStringLiteral("Ann"),
        QStringLiteral("  ") + address.toUpper() + QStringLiteral(" "), std::nullopt,
        QStringLiteral(" ") + kPassword));
    ASSERT_TRUE(created.isSuccess());
    ASSERT_TRUE(created.session);
    EXPECT_EQ(created.session->email(), address) << "trimmed and lower-cased";
    EXPECT_EQ(created.user["user_metadata"]["display_name"], "Ann");
    const Json row = encryptionRow(*first);
    // The derivation settings are written out as literals, so changing them in the service means
    // changing them here too, a reminder that existing rows carry the values they were made with.
    EXPECT_EQ(row["kdf_version"], 2);
    EXPECT_EQ(row["argon2_memory"], 65536);
    EXPECT_EQ(row["argon2_iterations"], 3);
    EXPECT_EQ(row["argon2_parallelism"], 4);
    EXPECT_EQ(row["key_version"], 1);
    EXPECT_EQ(AuthService::decodeBytea(row["kdf_salt"]).size(), 32);
    const QByteArray dek = first->keys->getActiveDek();
    // Opened with the untouched kPassword although sign-up got it with a leading space, so the key
    // must have been derived from the trimmed text.
    EXPECT_EQ(dekOf(*first, kPassword), dek);
    // The store holds text, hence the string "false" and not a boolean.
    EXPECT_EQ(first->storage->entries["user_id"], first->userId());
    EXPECT_EQ(first->storage->entries["is_anonymous"], "false");
    EXPECT_EQ(first->storage->entries["refresh_token"], created.session->refreshToken);

    // The second device starts with an empty store and no keys, so an equal DEK can only have come
    // from the row on the backend.
    auto second = install();
    const AuthResult signedIn = done(second->service->signInWithEmail(address, kPassword + " "));
    ASSERT_TRUE(signedIn.isSuccess());
    EXPECT_EQ(second->keys->getActiveDek(), dek);
    EXPECT_EQ(second->userId(), first->userId());

    struct Case {
        const char* name;
        std::function<Task<AuthResult>(AuthService&)> call;
        std::string text;
    };
    // All cases run on the second device while it is signed in with an e-mail account, which is
    // what makes the upgrade fail. "short" has 5 characters and stops at the length rule, while
    // "Velmora breached password" has 25 and gets past it, so the breach lookup decides.
    const Case cases[] = {
        { "wrong password",
            [&](AuthService& s) { return s.signInWithEmail(address, "wrong-horse-battery"); },
            "AuthenticationException: Invalid login credentials [400]" },
        { "short password at sign-up",
            [&](AuthService& s) {
                return s.signUpWithEmail(std::nullopt, freshAddress(), std::nullopt, "short");
            },
            "ValidationException: Password must be at least 14 characters [-]" },
        { "breached password",
            [&](AuthService& s) {
                return s.signUpWithEmail(
                    std::nullopt, freshAddress(), std::nullopt, "Velmora breached password");
            },
            "ValidationException: This password has been found in data breaches. Please choose a "
            "different password. [-]" },
        { "upgrade of an e-mail account",
            [&](AuthService& s) {
                return s.upgradeAnonymousToEmail(
                    std::nullopt, freshAddress(), std::nullopt, kPassword);
            },
            "AuthenticationException: User is not anonymous, cannot upgrade [NOT_ANONYMOUS]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureText(c.call(*second->service)), c.text);
    }
    EXPECT_EQ(second->keys->getActiveDek(), dek) << "a refused sign-in keeps the unlocked DEK";
}

// Sign-up names only what was given: a name, a handle, both, or no metadata at all.
TEST_F(AuthServiceTest, SignUpSendsOnlyTheMetadataGiven)
{
    struct Case {
        std::optional<QString> name;
        std::optional<QString> handle;
        Json expected;
    };
    // The null Json in the last case stands for a request without a "data" member.
    const std::vector<Case> cases {
        { QStringLiteral("Ann"), std::nullopt, Json { { "display_name", "Ann" } } },
        { std::nullopt, QStringLiteral("coach_k"), Json { { "pending_handle", "coach_k" } } },
        { QStringLiteral("Ann"), QStringLiteral("coach_k"),
            Json { { "display_name", "Ann" }, { "pending_handle", "coach_k" } } },
        { std::nullopt, std::nullopt, Json() },
    };
    for (const Case& c : cases) {
        // A new installation for each case, so no session or stored value from an earlier sign-up
        // can influence the next request.
        auto at = install();
        std::optional<Json> sent;
        // One sign-up can send several requests through this client, so the observer picks out the
        // one whose path ends in /signup.
        at->http.setSendObserver([&sent](const HttpRequest& request) {
            if (request.url.path().endsWith(QStringLiteral("/signup")))
                sent = Json::parse(request.body.toStdString(), nullptr, false);
        });
        ASSERT_TRUE(done(at->service->signUpWithEmail(c.name, freshAddress(), c.handle, kPassword))
                        .isSuccess());
        // Parsing runs with exceptions off and gives a discarded value for a malformed body. That
        // is not an object, so it fails here, as does a request that was never seen.
        ASSERT_TRUE(sent && sent->is_object());
        // value() falls back to null when "data" is absent, which lets the case without metadata
        // use the same comparison as the others.
        EXPECT_EQ(sent->value("data", Json()), c.expected) << sent->dump();
    }
}

// With confirmation pending, sign-up succeeds but yields no session, so neither key row nor handle
// can be written for the user yet. Both are put off to the first password sign-in, and this test
// follows them there.
TEST_F(AuthServiceTest, AConfirmedSignUpGetsItsKeyRowAtTheFirstSignIn)
{
    settings({ { "autoconfirm", false } });
    const QString address = freshAddress();
    auto at = install();
    const AuthResult waiting = done(
        at->service->signUpWithEmail(std::nullopt, address, QStringLiteral("coach_k"), kPassword));
    EXPECT_TRUE(waiting.isSuccess());
    EXPECT_FALSE(waiting.session);
    EXPECT_FALSE(at->keys->hasActiveDek());
    // Nothing about the account may be stored on the device before there is a session.
    EXPECT_TRUE(at->storage->entries.empty());
    EXPECT_FALSE(done(at->service->checkEmailVerified(address)));

    // The mailed link, opened as a mail client opens it.
    const Json mails = control("GET", ("/outbox?email=" + address).toUtf8().constData());
    ASSERT_FALSE(mails.empty());
    HttpRequest open;
    open.method = "GET";
    open.url = QUrl(QString::fromStdString(mails.back()["link"].get<std::string>()));
    // Only the visit counts, as it confirms the address on the backend. The check after it reads
    // the effect, so the response itself is not examined.
    Task<HttpResponse> opening = at->http.send(open);
    ASSERT_TRUE(pumpUntilReady(opening));
    EXPECT_TRUE(done(at->service->checkEmailVerified(address)));
    // A confirmed address answers a new sign-up without session and identities.
    auto stranger = install();
    EXPECT_EQ(failureText(stranger->service->signUpWithEmail(
                  std::nullopt, address, std::nullopt, kPassword)),
        "AuthenticationException: An account with this email already exists [EMAIL_EXISTS]");
    settings({ { "autoconfirm", true } });

    // Clears the record of earlier requests, so the counts below cover only what the sign-ins from
    // here on send.
    control("DELETE", "/journal");
    const AuthResult signedIn = done(at->service->signInWithEmail(address, kPassword));
    ASSERT_TRUE(signedIn.isSuccess());
    EXPECT_EQ(journal("/rest/v1/user_encryption", "POST").size(), 1u) << "the row is made now";
    EXPECT_EQ(dekOf(*at, kPassword), at->keys->getActiveDek());
    EXPECT_EQ(done(at->service->fetchUserHandle(at->userId())), "coach_k")
        << "the handle chosen at sign-up is set at the first sign-in";
    // The pending handle must be gone from the metadata once it is set, otherwise the next sign-in
    // would find it and try again.
    EXPECT_TRUE(at->client->auth().currentUser()["user_metadata"]["pending_handle"].is_null());

    auto elsewhere = install();
    done(elsewhere->service->signInWithEmail(address, kPassword));
    // The journal was not cleared between the two sign-ins, so one call in total means that the
    // second device sent none.
    EXPECT_EQ(journal("/rest/v1/rpc/set_user_handle").size(), 1u) << "set once";
}

// The code exchange alone has to yield a passwordRecovery event although the client that asked for
// the mail is gone. The storage passed to both clients is the only thing on the device that links
// them.
TEST_F(AuthServiceTest, ARecoveryLinkOpenedAfterARestartStillSignsInAsARecovery)
{
    settings({ { "autoconfirm", true } });
    auto storage = std::make_shared<MemorySecureStorage>();
    ResilientHttpClient http;
    {
        // The inner scope destroys this client before the link is opened, which stands for the
        // application being closed.
        BackendClient before(QUrl(s_standin->baseUrl()), s_standin->anonKey(), http, storage);
        done(before.auth().resetPasswordForEmail(email, QStringLiteral("velmora://auth/callback")));
    }
    const Json mails = control("GET", ("/outbox?email=" + email).toUtf8().constData());
    ASSERT_FALSE(mails.empty());
    // Opened as a browser would, without following the redirect to the application.
    QNetworkAccessManager browser;
    QNetworkRequest open(QUrl(QString::fromStdString(mails.back()["link"].get<std::string>())));
    open.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = browser.get(open);
    // Waits 20 seconds at most. If the reply has not come by then, the header is empty, so is the
    // code, and the assertion below ends the test.
    const QDeadlineTimer limit(20000);
    while (!reply->isFinished() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QUrl target(QString::fromUtf8(reply->rawHeader("Location")));
    reply->deleteLater();
    const QString code = QUrlQuery(target).queryItemValue(QStringLiteral("code"));
    ASSERT_FALSE(code.isEmpty()) << target.toString().toStdString();

    // A new start of the application: nothing of the request lives in memory.
    BackendClient after(QUrl(s_standin->baseUrl()), s_standin->anonKey(), http, storage);
    std::vector<AuthChangeEvent> events;
    // Subscribed before the exchange, so the event it triggers cannot pass unheard.
    auto listening = after.auth().onAuthStateChange().listen(
        [&events](const AuthStateChange& change) { events.push_back(change.event); });
    done(after.auth().exchangeCodeForSession(code));
    // The event may be delivered after the exchange task is done. Up to 50 rounds of microtasks
    // and Qt events let it arrive, and the loop ends as soon as one is there.
    for (int i = 0; i < 50 && events.empty(); ++i) {
        drainMicrotasks();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_NE(
        std::find(events.begin(), events.end(), AuthChangeEvent::passwordRecovery), events.end());
    EXPECT_FALSE(done(storage->read(AuthClient::kRecoveryKey)).has_value()) << "used once";
}

TEST_F(AuthServiceTest, ALegacyRowIsRewrappedWithARandomSaltAtSignIn)
{
    // The fixture's account, with a row as the first releases wrote it: no salt of its own.
    auto at = install();
    const QString userId = device->userId;
    const QByteArray dek = at->crypto->generateKey();
    // The old scheme derives from the password and the user id, where the current one takes a
    // random salt kept in the row.
    const QByteArray legacyMek = done(at->crypto->deriveKeyFromPassword("correct-horse-9", userId));
    const EncryptedData wrapped = at->crypto->encryptNow(dek, legacyMek, false);
    // The row names neither kdf_salt nor kdf_version, which is how the service can tell that it
    // needs rewrapping.
    done(device->client->from("user_encryption")
             .insert(Json { { "user_id", userId.toStdString() },
                 { "encrypted_dek", wrapped.packBase64().toStdString() },
                 { "dek_nonce", wrapped.nonceBase64().toStdString() } })
             .execute());
    // Signs in through the client and not the service, so the legacy row is still untouched while
    // the old quick unlock key is set up.
    done(at->client->auth().signInWithPassword(email, "correct-horse-9"));
    at->keys->setActiveDek(dek);
    done(at->keys->setupConvenienceKey(legacyMek));
    const QString oldCache = at->storage->entries["encrypted_mek_cache_" + userId];
    // Drops the DEK from memory, so the sign-in below has to unlock the legacy row. The old cache
    // entry is read first, to be compared later.
    at->keys->clearKeys();

    ASSERT_TRUE(done(at->service->signInWithEmail(email, "correct-horse-9")).isSuccess());
    EXPECT_EQ(at->keys->getActiveDek(), dek);
    const Json row = encryptionRow(*at);
    EXPECT_EQ(row["kdf_version"], 2);
    EXPECT_EQ(dekOf(*at, "correct-horse-9"), dek) << "the same DEK under the new salt";
    EXPECT_NE(at->storage->entries["encrypted_mek_cache_" + userId], oldCache)
        << "quick unlock follows the new key";
    at->keys->clearKeys();
    // Quick unlock is tried on the rewrapped row. A cached key left over from the old derivation
    // could not open it.
    done(at->keys->unlockWithBiometric(AuthService::decodeBytea(row["dek_nonce"]),
        AuthService::decodeBytea(row["encrypted_dek"])));
    EXPECT_EQ(at->keys->getActiveDek(), dek);
}

// Rewrapping changes the key around the DEK and never the DEK itself, so data encrypted earlier
// stays readable. The row, quick unlock and a second device must all arrive at the same bytes.
TEST_F(AuthServiceTest, APasswordChangeRewrapsTheDekAndKeepsQuickUnlock)
{
    const QString address = freshAddress();
    auto at = install();
    done(at->service->signUpWithEmail(std::nullopt, address, std::nullopt, kPassword));
    const QByteArray dek = at->keys->getActiveDek();
    done(at->service->enableBiometricWithPassword(kPassword));
    EXPECT_EQ(failureText(at->service->verifyCurrentPassword("wrong-horse-battery")),
        "AuthenticationException: Incorrect password [400]");
    done(at->service->verifyCurrentPassword(kPassword));

    const QString newPassword = QStringLiteral("new-horse-battery-staple");
    done(at->service->updatePassword(newPassword));
    EXPECT_EQ(dekOf(*at, newPassword), dek);
    // Without this the DEK would still be in memory, and the biometric sign-in would prove nothing
    // about the cached key.
    at->keys->clearKeys();
    const AuthResult quick = done(at->service->signInWithBiometric());
    ASSERT_TRUE(quick.isSuccess()) << quick.error.value_or("").toStdString();
    EXPECT_EQ(at->keys->getActiveDek(), dek) << "the cached key is the new password's";

    auto elsewhere = install();
    EXPECT_EQ(failureText(elsewhere->service->signInWithEmail(address, kPassword)),
        "AuthenticationException: Invalid login credentials [400]");
    done(elsewhere->service->signInWithEmail(address, newPassword));
    EXPECT_EQ(elsewhere->keys->getActiveDek(), dek);

    // With the DEK locked nothing changes, not even the backend password.
    at->keys->clearKeys();
    EXPECT_EQ(failureText(at->service->updatePassword("third-horse-battery")),
        "DekException: Cannot re-encrypt: DEK not available in memory [-]");
    // The refusal must come before the backend password is touched. Had the password changed
    // first, the row would stay wrapped under a key that the new password cannot derive. That
    // newPassword still signs in shows the order is kept.
    done(elsewhere->service->signInWithEmail(address, newPassword));
}

// Refusals of the biometric sign-in come back as a result with an error text, not as exceptions,
// so they are read through done. Only enabling it with a wrong password raises.
TEST_F(AuthServiceTest, BiometricSignInAnswersItsRefusals)
{
    const QString address = freshAddress();
    auto at = install();
    EXPECT_EQ(done(at->service->signInWithBiometric()).error,
        "No active session. Please sign in with password.");
    done(at->service->signUpWithEmail(std::nullopt, address, std::nullopt, kPassword));
    // Carries no code, unlike verifyCurrentPassword, which reports the same message with 400. A
    // wrong password must also leave no quick unlock key behind, as the next check shows.
    EXPECT_EQ(failureText(at->service->enableBiometricWithPassword("wrong-horse-battery")),
        "AuthenticationException: Incorrect password [-]");
    EXPECT_FALSE(done(at->keys->hasConvenienceKey()));
    done(at->service->enableBiometricWithPassword(kPassword));
    const QByteArray dek = at->keys->getActiveDek();

    at->prompt->available = false;
    EXPECT_EQ(done(at->service->signInWithBiometric()).error, "Biometric not available");
    at->prompt->available = true;
    at->prompt->verdict = false;
    EXPECT_EQ(done(at->service->signInWithBiometric()).error, "Biometric authentication cancelled");
    at->prompt->verdict = true;

    // The password changed on another device: the cached key no longer opens the row.
    auto elsewhere = install();
    done(elsewhere->service->signInWithEmail(address, kPassword));
    // Rewraps the row under a new key while the first device still caches the old one and keeps
    // its session.
    done(elsewhere->service->updatePassword("other-horse-battery"));
    // Forces the unlock to go through the cached key, which is now stale.
    at->keys->clearKeys();
    EXPECT_EQ(done(at->service->signInWithBiometric()).error,
        "Biometric unlock needs a refresh. Please sign in with your password once to re-enable "
        "biometric unlock.");
    // The stale key is removed and not kept for another try, since it can no longer open the row.
    EXPECT_FALSE(done(at->keys->hasConvenienceKey()));
    EXPECT_FALSE(at->keys->hasActiveDek());
    done(at->service->signInWithEmail(address, "other-horse-battery"));
    EXPECT_TRUE(done(at->keys->hasConvenienceKey())) << "re-enabled by the password sign-in";
    at->keys->clearKeys();
    ASSERT_TRUE(done(at->service->signInWithBiometric()).isSuccess());
    EXPECT_EQ(at->keys->getActiveDek(), dek);
}

TEST_F(AuthServiceTest, AnAnonymousAccountKeepsItsIdWhenUpgraded)
{
    auto at = install();
    // Signed in through the client, so the account starts out anonymous and the upgrade is the
    // first call that goes through the service.
    done(at->client->auth().signInAnonymously());
    EXPECT_TRUE(at->service->isAnonymous());
    const QString anonymousId = at->userId();
    const AuthResult upgraded = done(at->service->upgradeAnonymousToEmail(
        QStringLiteral("Bo"), freshAddress(), QStringLiteral("coach_bo"), kPassword));
    ASSERT_TRUE(upgraded.isSuccess());
    // The upgrade must convert the account in place: with a new id, whatever is stored under the
    // old one would no longer belong to the user.
    EXPECT_EQ(at->userId(), anonymousId);
    EXPECT_FALSE(at->service->isAnonymous());
    EXPECT_EQ(dekOf(*at, kPassword), at->keys->getActiveDek());
    EXPECT_EQ(done(at->service->fetchUserHandle(anonymousId)), "coach_bo");
    EXPECT_EQ(at->storage->entries["is_anonymous"], "false");
    done(at->service->updateDisplayName(QStringLiteral("Coach Bo")));
    EXPECT_EQ(at->client->auth().currentUser()["user_metadata"]["display_name"], "Coach Bo");
    // The fixture's own account has set no handle, and that is answered with an empty optional,
    // not an error.
    EXPECT_EQ(done(at->service->fetchUserHandle(device->userId)), std::nullopt);
    EXPECT_TRUE(done(at->service->checkHandleAvailable(QStringLiteral("coach_bo"))))
        << "one's own handle is free for oneself";

    control("PUT", "/offline", Json { { "offline", true } });
    EXPECT_FALSE(done(at->service->checkEmailVerified(QStringLiteral("x@example.test"))));
    control("PUT", "/offline", Json { { "offline", false } });
}

TEST(AuthServiceKeyColumns, HexAndBase64FormsDecodeAlike)
{
    // The six bytes are AP8QIDBA in base64. The second form is the hex of that text behind \x, so
    // \x4150385149444241 must first become the eight characters again and then the six bytes.
    const QByteArray bytes = QByteArray::fromHex("00ff10203040");
    const std::string b64 = bytes.toBase64().toStdString();
    EXPECT_EQ(AuthService::decodeBytea(b64), bytes);
    EXPECT_EQ(
        AuthService::decodeBytea("\\x" + QByteArray::fromStdString(b64).toHex().toStdString()),
        bytes);
    // Only the failure is fixed here, not its type, while the next two lines demand a FormatError
    // for non-hex digits and for a value that is no string.
    EXPECT_ANY_THROW(AuthService::decodeBytea("\\x4")) << "odd digits";
    EXPECT_THROW(AuthService::decodeBytea("\\xzz"), FormatError);
    EXPECT_THROW(AuthService::decodeBytea(Json(5)), FormatError);
    // Tabs and line breaks are trimmed as well as spaces.
    EXPECT_EQ(AuthService::normalizeEmail(QStringLiteral("\t A@B.Test \n")), "a@b.test");
}

} // namespace
} // namespace velmora::testing
