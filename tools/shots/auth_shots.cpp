// The "auth" group: the sign-in form at rest, after a refused sign-in, and with quick unlock
// offered.
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/auth_exceptions.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/auth/auth_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/widget_lookup.h"

#include "scene_auth.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>

#include <cstdio>

using namespace velmora;

namespace {

int runAuthGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    routing::AppRouter::clearScreenFactoriesForTesting();
    AuthScreen::registerRoute();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const QString safe = folder + QStringLiteral("/auth-safe");
    QDir().mkpath(safe);
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'));
    for (const char* name : { "sign-in", "sign-in-error", "sign-in-quick-unlock" }) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        AuthState auth = AuthState::signedOut();
        auth.biometricAvailable = scene == QStringLiteral("sign-in-quick-unlock");
        std::vector<state::Override> overrides;
        overrides.push_back(
            authProvider.overrideWith([auth] { return std::make_shared<shots::SceneAuth>(auth); }));
        state::ProviderContainer container(std::move(overrides));
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        router.go(QStringLiteral("/auth?return=%2Fsettings"));
        shots::settleScene(scheduler);
        auto* screen = findWidget<AuthScreen>(&window);
        if (!screen) {
            std::fprintf(stderr, "no auth screen\n");
            return 1;
        }
        SignInForm* form = screen->signInForm();
        if (scene == QStringLiteral("sign-in-error")) {
            form->emailField()->setText(QStringLiteral("ann.coach@club.org"));
            form->passwordField()->lineEdit()->setText(QStringLiteral("not-my-password"));
            form->errorBanner()->setError(std::make_exception_ptr(
                AuthenticationException(QStringLiteral("Invalid login credentials"))));
        }
        shots::settleScene(scheduler, 20);
        if (!shots::writeShot(window, out, scene))
            return 1;
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

} // namespace

VELMORA_SHOT_GROUP("auth", runAuthGroup);
