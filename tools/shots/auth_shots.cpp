// The "auth" group: every authentication page in its telling states, and the role pictures.
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/auth_exceptions.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "i18n/error_texts.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/auth/auth_screen.h"
#include "presentation/screens/auth/biometric_setup_screen.h"
#include "presentation/screens/auth/change_password_screen.h"
#include "presentation/screens/auth/email_verification_screen.h"
#include "presentation/screens/auth/handle_setup_screen.h"
#include "presentation/screens/auth/new_password_screen.h"
#include "presentation/screens/auth/password_reset_screen.h"
#include "presentation/screens/auth/recovery_codes_screen.h"
#include "presentation/screens/auth/sign_up_form.h"
#include "presentation/screens/role_selection_screen.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/auth/handle_field.h"
#include "presentation/widgets/auth/password_strength_indicator.h"
#include "presentation/widgets/auth/user_presence_dialog.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/widget_lookup.h"

#include "scene_auth.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>

namespace velmora {

namespace auth_shots {

struct Scene {
    // Also the picture's file name without its suffix, so two rows with one name would overwrite
    // each other.
    const char* name;
    // Query values are percent-encoded: %2Fsettings stands for /settings and %40 for the @ of the
    // address.
    const char* location;
};

// Rows that share a location open the same page and differ in what sceneState, arrange and
// startRequest do for their names.
const Scene kScenes[] = {
    { "sign-in", "/auth?return=%2Fsettings" },
    { "sign-in-error", "/auth?return=%2Fsettings" },
    { "sign-in-quick-unlock", "/auth?return=%2Fsettings" },
    { "sign-in-fingerprint", "/auth?return=%2Fsettings" },
    { "sign-up", "/auth?tab=sign-up&return=%2Fsettings" },
    { "sign-up-weak", "/auth?tab=sign-up&return=%2Fsettings" },
    { "legal-document", "/auth?tab=sign-up&return=%2Fsettings" },
    { "verify-email", "/auth/verify-email?email=ann.coach%40club.org&return=%2Fsettings" },
    { "reset-form", "/auth/reset-password?email=ann.coach%40club.org" },
    { "reset-sent", "/auth/reset-password?email=ann.coach%40club.org" },
    { "change-password", "/auth/change-password" },
    { "change-password-done", "/auth/change-password" },
    { "new-password-device", "/auth/new-password" },
    { "new-password-code", "/auth/new-password" },
    { "new-password-loss", "/auth/new-password" },
    { "replacement-code", "/auth/new-password" },
    { "recovery-codes", "/auth/recovery-codes" },
    { "recovery-error", "/auth/recovery-codes" },
    { "handle-available", "/auth/handle-setup" },
    { "handle-taken", "/auth/handle-setup" },
    { "quick-unlock-choice", "/auth/biometric-setup?return=%2Fsettings" },
    { "quick-unlock-password", "/auth/biometric-setup?return=%2Fsettings" },
    { "quick-unlock-on", "/auth/biometric-setup?return=%2Fsettings" },
    { "role-pictures", "/" },
    // Each button of a request under way, caught before the request answers.
    { "sign-in-busy", "/auth?return=%2Fsettings" },
    { "sign-up-busy", "/auth?tab=sign-up&return=%2Fsettings" },
    { "verify-email-busy", "/auth/verify-email?email=ann.coach%40club.org&return=%2Fsettings" },
    { "reset-busy", "/auth/reset-password?email=ann.coach%40club.org" },
    { "new-password-busy", "/auth/new-password" },
    { "handle-busy", "/auth/handle-setup" },
};

// The recovery-codes scene shows the whole list, while replacement-code shows the entry at index 1
// alone, so at least two entries must remain.
const QStringList kCodes { QStringLiteral("orbit canvas lemon harbor velvet drift maple quiz"),
    QStringLiteral("silent rocket border amber tunnel pilot frost crane"),
    QStringLiteral("meadow copper lyric anchor ribbon glide cactus noble") };

// Builds the auth state a page finds when it opens. The "sign-" scenes and the role pictures are
// signed out; the others get a confirmed, non-anonymous user.
AuthState sceneState(const QString& scene)
{
    AuthState auth = AuthState::signedOut();
    // sign-in-busy belongs here because startRequest clicks the quick-unlock button in that scene.
    auth.biometricAvailable = scene == QStringLiteral("sign-in-quick-unlock")
        || scene == QStringLiteral("sign-in-fingerprint")
        || scene == QStringLiteral("sign-in-busy");
    if (!scene.startsWith(QStringLiteral("sign-")) && scene != QStringLiteral("role-pictures")) {
        auth.status = AuthStatus::authenticated;
        auth.user = BackendUser { .id = QStringLiteral("user-1"),
            .email = QStringLiteral("ann.coach@club.org"),
            .displayName = QStringLiteral("Ann Coach"),
            .isAnonymous = false,
            .emailConfirmed = true };
    }
    return auth;
}

// Shows a "-busy" scene's request under way. Sign-in goes through a quick-unlock prompt that
// stays open; the other requests answer at once here (no backend), so their button is put into
// the busy state the page gives it while one runs.
void startRequest(const QString& scene, QMainWindow& window)
{
    if (scene == QStringLiteral("sign-in-busy")) {
        findWidget<AuthScreen>(&window)->signInForm()->quickUnlockButton()->click();
        return;
    }
    // The lookups below are not checked for null because arrange has already found the same page
    // for these scenes. A new "-busy" row needs its own branch here, or the button stays null.
    QPushButton* button = nullptr;
    if (scene == QStringLiteral("sign-up-busy"))
        button = findWidget<AuthScreen>(&window)->signUpForm()->createButton();
    else if (scene == QStringLiteral("verify-email-busy"))
        button = findWidget<EmailVerificationScreen>(&window)->resendButton();
    else if (scene == QStringLiteral("reset-busy"))
        button = findWidget<PasswordResetScreen>(&window)->sendButton();
    else if (scene == QStringLiteral("new-password-busy"))
        button = findWidget<NewPasswordScreen>(&window)->submitButton();
    else if (scene == QStringLiteral("handle-busy"))
        button = findWidget<HandleSetupScreen>(&window)->saveButton();
    setButtonBusy(button, true);
}

// Puts a page into the state its scene shows; false when the page is missing.
bool arrange(const QString& scene, QMainWindow& window, VirtualScheduler& scheduler)
{
    // Sets the text and then settles briefly, so that work started by the text change has run
    // before the caller sets a verdict by hand. In the other order that work could replace the
    // verdict.
    const auto typeInto = [&scheduler](QLineEdit* field, const QString& text) {
        field->setText(text);
        shots::settleScene(scheduler, 4);
    };
    // The branches from here on go by prefix, so one lookup serves a whole family of scenes. Names
    // without a special case, such as plain sign-in, leave the page as it opened and still return
    // true.
    if (scene.startsWith(QStringLiteral("sign-in"))) {
        auto* screen = findWidget<AuthScreen>(&window);
        if (!screen)
            return false;
        if (scene == QStringLiteral("sign-in-fingerprint")) {
            // The prompt a fingerprint check shows while the reader waits.
            static UserPresenceDialog prompt;
            // The dialog is static, so it outlives this call and is still open when the picture is
            // taken.
            prompt.open(i18n::currentText(QStringLiteral("auth.quickUnlock.prompt")), {});
        }
        if (scene == QStringLiteral("sign-in-error")) {
            SignInForm* form = screen->signInForm();
            form->emailField()->setText(QStringLiteral("ann.coach@club.org"));
            form->passwordField()->lineEdit()->setText(QStringLiteral("not-my-password"));
            // The banner gets the exception object directly, without a throw and without a request
            // that has to fail first.
            form->errorBanner()->setError(std::make_exception_ptr(
                AuthenticationException(QStringLiteral("Invalid login credentials"))));
        }
        return true;
    }
    if (scene.startsWith(QStringLiteral("sign-up")) || scene == QStringLiteral("legal-document")) {
        auto* screen = findWidget<AuthScreen>(&window);
        if (!screen)
            return false;
        SignUpForm* form = screen->signUpForm();
        typeInto(form->displayNameField(), QStringLiteral("Ann Coach"));
        // Gives the field its answer by hand, as no backend is there to look the handle up. True
        // shows the handle as free, false as taken.
        form->handleField()->applyAnswer(QStringLiteral("ann_coach"), true);
        form->emailField()->setText(QStringLiteral("ann.coach@club.org"));
        if (scene == QStringLiteral("sign-up-weak")) {
            typeInto(form->passwordField()->lineEdit(), QStringLiteral("password12"));
            // Set after the typed text has settled. The values fit the text: "password12" has 10
            // characters, below the 14 that the first suggestion asks for.
            form->strengthIndicator()->setInputs({ .strength = PasswordStrength::weak,
                .meetsMinLength = false,
                .isBreached = true,
                .suggestions = { QStringLiteral("Use at least 14 characters"),
                    QStringLiteral("Avoid common words and patterns") } });
        } else if (scene == QStringLiteral("legal-document")) {
            // The task is detached because waiting for it here would hold up the scene while the
            // document is open. runAuthGroup rejects the dialog once the picture is saved.
            runDetached(form->showLegalDocument(
                QStringLiteral("Terms of Service"), QStringLiteral("terms_of_service")));
        }
        return true;
    }
    // Both verify-email scenes need no preparation, so finding the page is the whole check. The
    // busy one is finished later by startRequest.
    if (scene.startsWith(QStringLiteral("verify-email")))
        return findWidget<EmailVerificationScreen>(&window) != nullptr;
    if (scene.startsWith(QStringLiteral("reset"))) {
        auto* screen = findWidget<PasswordResetScreen>(&window);
        if (!screen)
            return false;
        if (scene == QStringLiteral("reset-sent")) {
            screen->showSent(true);
        }
        return true;
    }
    if (scene.startsWith(QStringLiteral("change-password"))) {
        auto* screen = findWidget<ChangePasswordScreen>(&window);
        if (!screen)
            return false;
        if (scene == QStringLiteral("change-password-done")) {
            screen->showState(ChangePasswordScreen::State::success);
            return true;
        }
        // Needs no settling of its own: the typeInto call that follows settles both fields.
        screen->currentField()->lineEdit()->setText(QStringLiteral("old passphrase here"));
        typeInto(screen->newField()->lineEdit(), QStringLiteral("lantern harbor quietly 42"));
        screen->strengthIndicator()->setInputs({ .strength = PasswordStrength::good,
            .meetsMinLength = true,
            .isBreached = false,
            .suggestions = { QStringLiteral("Add a symbol to make it stronger") } });
        return true;
    }
    if (scene.startsWith(QStringLiteral("new-password"))
        || scene == QStringLiteral("replacement-code")) {
        auto* screen = findWidget<NewPasswordScreen>(&window);
        if (!screen)
            return false;
        // Only the device and loss scenes name their mode. The others, new-password-code,
        // new-password-busy and replacement-code, all fall through to recoveryCode.
        screen->applyMode(scene == QStringLiteral("new-password-device")
                ? RecoveryMode::trustedDevice
                : scene == QStringLiteral("new-password-loss") ? RecoveryMode::dataLoss
                                                               : RecoveryMode::recoveryCode);
        // Opens on top of the recovery-code page prepared above, and is detached for the same
        // reason as the legal document.
        if (scene == QStringLiteral("replacement-code"))
            runDetached(screen->showReplacementCodeDialog(kCodes[1]));
        return true;
    }
    if (scene.startsWith(QStringLiteral("recovery"))) {
        auto* screen = findWidget<RecoveryCodesScreen>(&window);
        if (!screen)
            return false;
        // recovery-error is given no codes, so its picture shows the state the page reached by
        // itself.
        if (scene == QStringLiteral("recovery-codes"))
            screen->showCodes(kCodes);
        return true;
    }
    if (scene.startsWith(QStringLiteral("handle"))) {
        auto* screen = findWidget<HandleSetupScreen>(&window);
        if (!screen)
            return false;
        // The busy scene starts from the free handle too; startRequest then changes the save
        // button alone. The else branch is left with handle-taken.
        if (scene == QStringLiteral("handle-available") || scene == QStringLiteral("handle-busy")) {
            screen->handleField()->applyAnswer(QStringLiteral("ann_coach"), true);
        } else {
            typeInto(screen->handleField()->lineEdit(), QStringLiteral("coach_ann"));
            screen->handleField()->applyAnswer(QStringLiteral("coach_ann"), false);
        }
        return true;
    }
    if (scene.startsWith(QStringLiteral("quick-unlock"))) {
        auto* screen = findWidget<BiometricSetupScreen>(&window);
        if (!screen)
            return false;
        // quick-unlock-choice matches neither test and keeps the step the page opens with.
        if (scene == QStringLiteral("quick-unlock-password")) {
            screen->showStep(BiometricSetupScreen::SetupStep::enterPassword);
            screen->passwordField()->lineEdit()->setText(QStringLiteral("my passphrase"));
        } else if (scene == QStringLiteral("quick-unlock-on")) {
            screen->showStep(BiometricSetupScreen::SetupStep::success);
        }
        return true;
    }
    // The role pictures end here, as does a name that no prefix above has caught, which then fails
    // unless that page is showing.
    return findWidget<RoleSelectionScreen>(&window) != nullptr;
}

// Runs the scenes one after another in one process. They share the theme, the route table, the box
// folder and the cipher; everything else is built anew in each pass of the loop.
int runAuthGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // Clearing comes first, so that screen factories registered earlier in the process do not mix
    // with the ones added here.
    routing::AppRouter::clearScreenFactoriesForTesting();
    AuthScreen::registerRoute();
    RoleSelectionScreen::registerRoute();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const QString safe = folder + QStringLiteral("/auth-safe");
    QDir().mkpath(safe);
    // One key of 32 bytes, the AES-256 size, serves all scenes. They open boxes in the same
    // folder, so a box written in one scene must still be readable in the next.
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'));
    for (const Scene& entry : kScenes) {
        const QString scene = QString::fromLatin1(entry.name);
        // Declared first in the loop body, so the scheduler is destroyed last and is still there
        // while the router, window and container are torn down.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        const AuthState auth = sceneState(scene);
        std::vector<state::Override> overrides;
        overrides.push_back(
            authProvider.overrideWith([auth, hangs = scene == QStringLiteral("sign-in-busy")] {
                return std::make_shared<shots::SceneAuth>(auth, hangs);
            }));
        state::ProviderContainer container(std::move(overrides));
        // Startup is completed and its follow-up work drained before the router exists, so pages
        // do not open in the middle of initialization.
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        router.go(QString::fromLatin1(entry.location));
        // The page has to be built before arrange can find its widgets.
        shots::settleScene(scheduler);
        if (!arrange(scene, window, scheduler)) {
            std::fprintf(stderr, "no page for %s\n", entry.name);
            return 1;
        }
        shots::settleScene(scheduler, 20);
        // Comes after the last settling, and the picture is taken without another one. Settling
        // again here would give the request time to move on.
        if (scene.endsWith(QStringLiteral("-busy")))
            startRequest(scene, window);
        QWidget* shown = &window;
        // Searches all levels below the window. If several dialogs are visible, the last one found
        // is shown.
        for (QDialog* dialog : window.findChildren<QDialog*>()) {
            if (dialog->isVisible())
                shown = dialog;
        }
        if (shown != &window) {
            // A dialog is its own window offscreen: the shot is the window with it on top.
            QImage picture = window.grab().toImage();
            QPainter painter(&picture);
            // Dims the page behind the dialog: 0x60 is 96 of 255, or about 38 percent black.
            painter.fillRect(picture.rect(), QColor(0, 0, 0, 0x60));
            const QImage top = shown->grab().toImage();
            // Centers the dialog: one 400 pixels wide in a picture of 1280 starts at x = 440.
            painter.drawImage(
                QPoint((picture.width() - top.width()) / 2, (picture.height() - top.height()) / 2),
                top);
            // The painter has to let go of the picture before it is saved.
            painter.end();
            const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
            if (!picture.save(path))
                return 1;
            std::printf("%s\n", qPrintable(path));
            // Closes the dialogs after the picture is written and before their page is deleted.
            for (QDialog* dialog : window.findChildren<QDialog*>())
                dialog->reject();
        } else if (!shots::writeShot(window, out, scene)) {
            return 1;
        }
        // takeCentralWidget passes ownership to the caller, hence the delete. The router is
        // declared after the window and so destroyed before it; left in place, the navigator would
        // outlive its router.
        delete window.takeCentralWidget();
        // Lets work left over from the deleted page run while the container and scheduler still
        // exist.
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

} // namespace auth_shots

VELMORA_SHOT_GROUP("auth", auth_shots::runAuthGroup);

} // namespace velmora
