// The authentication screens against the bare work they cannot avoid, in the same run, on the
// real scheduler offscreen against a backend stand-in:
// (a) on the real sign-in form, a confirmed account with its key row, codes and handle: from
//     the "Sign In" press to the router showing "/settings" with the data key open (sign-out
//     untimed), against the password grant and the "user_encryption" select over a bare
//     keep-alive QNetworkAccessManager, the row's Argon2id derivation and one AES-256-GCM open
//     of the wrapped key; 30 pairs, each side started from the same settled form.
// (b) the recovery codes screen from its creation to three codes shown, against three code-key
//     derivations started at once on three threads, three AES-256-GCM seals and one insert of
//     the three rows over the bare client; 10 pairs.
// Medians of alternating pairs after warm-ups. Prints `ratio sign_in_vs_bare` and
// `ratio recovery_codes_vs_bare`.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/draining_application.h"
#include "core/async/microtask_queue.h"
#include "core/async/qt_scheduler.h"
#include "core/platform/secure_storage.h"
#include "core/state/state.h"
#include "data/memory_secure_storage.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/auth/auth_service.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/crypto/crypto_service.h"
#include "i18n/error_texts.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/auth/auth_screen.h"
#include "presentation/screens/auth/biometric_setup_screen.h"
#include "presentation/screens/auth/email_verification_screen.h"
#include "presentation/screens/auth/handle_setup_screen.h"
#include "presentation/screens/auth/recovery_codes_screen.h"
#include "presentation/screens/settings/settings_screen.h"
#include "presentation/theme/theme_manager.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/standin_process.h"

#include "../support/aes_gcm.h"
#include "../support/event_pump.h"
#include "../support/median_time.h"

#include <argon2.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace velmora;

namespace {

constexpr int kSignInPairs = 30;
constexpr int kCodePairs = 10;
constexpr int kWarmUps = 3;
// The quiet on the settled form before each timed start.
constexpr int kQuietMs = 50;
const QString kPassword = QStringLiteral("lantern harbor quietly 42");

// A minute at most for each wait.
template<typename Done> bool pumpUntil(Done done)
{
    return bench::pumpFrames(std::move(done), 60000);
}

// The pages of one kind the window holds, shown or not.
qsizetype pagesNamed(const QWidget& window, const QString& name)
{
    return window.findChildren<QWidget*>(name).size();
}

template<typename T> T await(Task<T> task)
{
    if (!pumpUntil([&] { return task.isReady(); }))
        throw std::runtime_error("timed out");
    return task.result();
}

// The bare client: one keep-alive manager, requests with the publishable key.
struct Bare {
    QNetworkAccessManager http;
    QString base;
    QByteArray key;

    nlohmann::json send(const QByteArray& verb, const QString& path, const QByteArray& token,
        const QByteArray& body = {}, const QByteArray& prefer = {})
    {
        QNetworkRequest request(QUrl(base + path));
        request.setRawHeader("apikey", key);
        request.setRawHeader("Authorization", "Bearer " + token);
        request.setRawHeader("Content-Type", "application/json");
        if (!prefer.isEmpty())
            request.setRawHeader("Prefer", prefer);
        QNetworkReply* reply = http.sendCustomRequest(request, verb, body);
        pumpUntil([reply] { return reply->isFinished(); });
        const QByteArray answer = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        if (status >= 300)
            throw std::runtime_error("bare request failed: " + answer.toStdString());
        return answer.isEmpty() ? nlohmann::json()
                                : nlohmann::json::parse(answer.toStdString(), nullptr, false);
    }
};

QByteArray argon2id(const QByteArray& secret, const QByteArray& salt)
{
    QByteArray key(32, '\0');
    if (argon2id_hash_raw(3, 65536, 4, secret.constData(), static_cast<size_t>(secret.size()),
            salt.constData(), static_cast<size_t>(salt.size()), key.data(), 32)
        != ARGON2_OK)
        throw std::runtime_error("argon2 failed");
    return key;
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// AES-256-GCM open of ciphertext with its tag appended; whether the tag held.
bool gcmOpen(const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed)
{
    if (sealed.size() < 16)
        return false;
    const QByteArray text = sealed.left(sealed.size() - 16);
    QByteArray tag = sealed.right(16);
    QByteArray plain(text.size(), '\0');
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    bool ok = EVP_DecryptInit_ex(context, bench::fetchedAesGcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, nonce.size(), nullptr) == 1
        && EVP_DecryptInit_ex(context, nullptr, nullptr, bytes(key), bytes(nonce)) == 1
        && EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plain.data()), &length,
               bytes(text), text.size())
            == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1
        && EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(plain.data()), &length)
            == 1;
    EVP_CIPHER_CTX_free(context);
    return ok;
}

QByteArray gcmSeal(const QByteArray& key, const QByteArray& plain)
{
    QByteArray nonce(12, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), 12);
    QByteArray out(plain.size() + 16, '\0');
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    EVP_EncryptInit_ex(context, bench::fetchedAesGcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_EncryptInit_ex(context, nullptr, nullptr, bytes(key), bytes(nonce));
    EVP_EncryptUpdate(
        context, reinterpret_cast<unsigned char*>(out.data()), &length, bytes(plain), plain.size());
    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + length, &length);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, out.data() + plain.size());
    EVP_CIPHER_CTX_free(context);
    return nonce + out;
}

QByteArray fromRow(const nlohmann::json& row, const char* column)
{
    return AuthService::decodeBytea(row.value(column, nlohmann::json()));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DrainingApplication<QApplication> application(argc, argv);
    QtScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    i18n::installErrorTexts();
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();

    test::StandinProcess standin;
    QString error;
    if (!standin.start(&error)) {
        std::fprintf(stderr, "cannot start the stand-in: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("SUPABASE_URL", standin.baseUrl().toUtf8());
    qputenv("SUPABASE_ANON_KEY", standin.anonKey().toUtf8());
    // No breach service: the sign-in measures the account's own roads.
    qputenv("VELMORA_BREACH_RANGE_URL", "");
    const auto storage = std::make_shared<testing::EntryStorage>();
    SecureStorage::setInstance(storage);
    // No local authentication facade: every quick-unlock question answers no at once.
    await(SupabaseClientService::initialize({ .connectivity = {}, .storage = storage }));

    QTemporaryDir folder;
    box_store::BoxStore engine;
    engine.init(folder.path());
    const QString safe = folder.path() + QStringLiteral("/safe");
    QDir().mkpath(safe);
    routing::AppRouter::clearScreenFactoriesForTesting();
    registerNavHostRoutes();
    SettingsScreen::registerRoute();
    AuthScreen::registerRoute();
    EmailVerificationScreen::registerRoute();
    RecoveryCodesScreen::registerRoute();
    HandleSetupScreen::registerRoute();
    BiometricSetupScreen::registerRoute();

    auto container = std::make_unique<state::ProviderContainer>();
    container->read(appStartupSignalProvider)
        ->complete(BoxOpener(
            engine, safe, std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'))));
    drainMicrotasks();
    const auto repository = await(container->readFuture(storageRepositoryProvider));
    await(repository->metadata().setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
    container->invalidate(userRoleManagerProvider);
    (void)await(container->readFuture(themeManagerProvider));
    (void)await(container->readFuture(authProvider));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(1280, 800);
    routing::AppRouter router(*container);
    layout->addWidget(router.navigator(&window));
    window.show();
    router.go(QStringLiteral("/settings"));
    const auto location = [&router] { return router.navigator()->currentLocation(); };

    // The account: signed up with a handle (confirmed at once by this stand-in), its codes
    // made, then signed out.
    const QString email = QStringLiteral("bench-auth-%1@example.test").arg(::getpid());
    const auto auth = container->notifier(authProvider);
    await(auth->signUpWithEmail(QStringLiteral("Ann Bench"), email,
        QStringLiteral("ann_bench_%1").arg(::getpid()), kPassword));
    const QString userId = container->read(currentUserIdProvider).value_or(QString());
    const auto showCodes = [&]() -> bool {
        auto* screen = new RecoveryCodesScreen(*container, router, std::nullopt, false);
        screen->resize(1280, 800);
        screen->show();
        const bool made = pumpUntil([&] { return screen->codes().size() == 3 || screen->error(); })
            && !screen->error();
        delete screen;
        return made;
    };
    if (!showCodes()) {
        std::fprintf(stderr, "no recovery codes\n");
        return 1;
    }
    // Signing out forgets the device's role, which a coach would pick again before the next
    // sign-in; without it the router shows the role choice instead of "/settings".
    const auto signOut = [&] {
        await(auth->signOut());
        await(container->notifier(userRoleDataProvider)->persistRole(UserRole::coach));
        container->invalidate(userRoleManagerProvider);
        (void)await(container->readFuture(userRoleManagerProvider));
    };
    signOut();

    const auto signInThroughTheForm = [&]() -> bool {
        router.go(QStringLiteral("/auth?return=%2Fsettings"));
        AuthScreen* screen = nullptr;
        pumpUntil([&] {
            screen = findWidget<AuthScreen>(&window);
            return screen && screen->isVisible();
        });
        if (!screen)
            return false;
        SignInForm* form = screen->signInForm();
        form->emailField()->setText(email);
        form->passwordField()->lineEdit()->setText(kPassword);
        drainMicrotasks();
        // A user presses on a form that has risen into place and been drawn with what was
        // typed, the page it replaced long gone: the entrance's frames and the old page's
        // deletion belong to the way to the form, not to the sign-in.
        pumpUntil([&] {
            return router.navigator()->isSettled(screen)
                && pagesNamed(window, QStringLiteral("SettingsScreen")) == 0;
        });
        bench::runFor(kQuietMs);
        return true;
    };
    const auto signedInOnSettings = [&] {
        return location() == QStringLiteral("/settings")
            && container->read(hasEncryptionKeysProvider);
    };
    // The first sign-in claims the handle; after it no page stands in the way.
    if (!signInThroughTheForm())
        return 1;
    findWidget<AuthScreen>(&window)->signInForm()->signInButton()->click();
    if (!pumpUntil(signedInOnSettings)) {
        std::fprintf(stderr, "the first sign-in ended on %s\n", qPrintable(location()));
        return 1;
    }
    signOut();

    double spent = 0;
    const auto measuredSignIn = [&]() -> double {
        if (!signInThroughTheForm())
            throw std::runtime_error("no sign-in form");
        QPushButton* press = findWidget<AuthScreen>(&window)->signInForm()->signInButton();
        const double ms = bench::milliseconds([&] {
            press->click();
            if (!pumpUntil(signedInOnSettings))
                throw std::runtime_error("not signed in: " + location().toStdString());
        });
        signOut();
        pumpUntil([&] { return !container->read(hasEncryptionKeysProvider); });
        // Each round must start from what a first sign-in meets: one settings page, no more.
        if (pagesNamed(window, QStringLiteral("SettingsScreen")) > 1
            || pagesNamed(window, QStringLiteral("AuthScreen")) > 1)
            throw std::runtime_error("replaced pages pile up in the window");
        return ms;
    };
    Bare bare;
    bare.base = standin.baseUrl();
    bare.key = standin.anonKey().toUtf8();
    const QByteArray grant = QByteArray::fromStdString(nlohmann::json {
        { "email", email.toStdString() },
        { "password", kPassword.toStdString() } }.dump());
    const auto bareSignIn = [&]() -> double {
        bool opened = false;
        // From where the press starts: on the settled form, the stand-in as long idle. Run
        // straight after the sign-out's traffic, its processes still awake, the floor's requests
        // were answered a tenth faster than the same requests after the form's entrance.
        if (!signInThroughTheForm())
            throw std::runtime_error("no sign-in form");
        const double ms = bench::milliseconds([&] {
            const nlohmann::json session = bare.send(
                "POST", QStringLiteral("/auth/v1/token?grant_type=password"), bare.key, grant);
            const QByteArray token
                = QByteArray::fromStdString(session.value("access_token", std::string()));
            const QString id = QString::fromStdString(session["user"].value("id", std::string()));
            const nlohmann::json rows = bare.send("GET",
                QStringLiteral("/rest/v1/user_encryption?select=encrypted_dek,dek_nonce,"
                               "encrypted_team_keys,team_keys_nonce,kdf_salt,kdf_version"
                               "&user_id=eq.")
                    + id,
                token);
            const nlohmann::json& row = rows.at(0);
            const QByteArray mek = argon2id(kPassword.toUtf8(), fromRow(row, "kdf_salt"));
            opened = gcmOpen(mek, fromRow(row, "dek_nonce"), fromRow(row, "encrypted_dek"));
        });
        if (!opened)
            std::fprintf(stderr, "warning: the bare open of the wrapped key failed\n");
        return ms;
    };

    std::vector<double> signInRatios;
    try {
        for (int i = 0; i < kWarmUps; ++i) {
            measuredSignIn();
            bareSignIn();
        }
        for (int i = 0; i < kSignInPairs; ++i) {
            const double measured = measuredSignIn();
            signInRatios.push_back(measured / bareSignIn());
            spent += measured;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sign-in: %s\n", e.what());
        return 1;
    }
    std::printf("ms sign_in_mean %.1f\n", spent / kSignInPairs);
    std::printf("ratio sign_in_vs_bare %.3f\n", bench::median(signInRatios));

    // (b) Signed in with the key open.
    if (!signInThroughTheForm())
        return 1;
    findWidget<AuthScreen>(&window)->signInForm()->signInButton()->click();
    if (!pumpUntil(signedInOnSettings))
        return 1;
    const QByteArray dek(32, '\x2a');
    const QByteArray codeSalt = CryptoService::sha256Hash(userId.toUtf8());
    const auto measuredCodes = [&]() -> double {
        return bench::milliseconds([&] {
            if (!showCodes())
                throw std::runtime_error("no codes");
        });
    };
    int round = 0;
    const QByteArray token = [&] {
        const nlohmann::json session = bare.send(
            "POST", QStringLiteral("/auth/v1/token?grant_type=password"), bare.key, grant);
        return QByteArray::fromStdString(session.value("access_token", std::string()));
    }();
    const auto bareCodes = [&]() -> double {
        ++round;
        const double ms = bench::milliseconds([&] {
            std::vector<QByteArray> texts;
            for (int i = 0; i < 3; ++i)
                texts.push_back(QStringLiteral("amber basin cedar delta ember fjord grove %1-%2")
                                    .arg(round)
                                    .arg(i)
                                    .toUtf8());
            std::vector<QByteArray> keys(3);
            std::vector<std::thread> workers;
            for (int i = 0; i < 3; ++i)
                workers.emplace_back(
                    [&keys, &texts, &codeSalt, i] { keys[i] = argon2id(texts[i], codeSalt); });
            for (std::thread& worker : workers)
                worker.join();
            nlohmann::json rows = nlohmann::json::array();
            for (int i = 0; i < 3; ++i) {
                const QByteArray sealed = gcmSeal(keys[i], dek);
                rows.push_back({ { "user_id", userId.toStdString() },
                    { "code_hash", CryptoService::sha256Hash(texts[i]).toHex().toStdString() },
                    { "encrypted_dek_recovery", sealed.mid(12).toBase64().toStdString() },
                    { "recovery_nonce", sealed.left(12).toBase64().toStdString() } });
            }
            bare.send("POST", QStringLiteral("/rest/v1/recovery_codes"), token,
                QByteArray::fromStdString(rows.dump()), "return=minimal");
        });
        return ms;
    };
    std::vector<double> codeRatios;
    try {
        for (int i = 0; i < kWarmUps; ++i) {
            measuredCodes();
            bareCodes();
        }
        for (int i = 0; i < kCodePairs; ++i) {
            const double measured = measuredCodes();
            codeRatios.push_back(measured / bareCodes());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "recovery codes: %s\n", e.what());
        return 1;
    }
    std::printf("ratio recovery_codes_vs_bare %.3f\n", bench::median(codeRatios));

    await(auth->signOut());
    container.reset();
    SupabaseClientService::shutdown();
    return 0;
}
