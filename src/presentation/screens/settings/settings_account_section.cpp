/*
 * Builds the account card of the settings page and runs the actions behind its rows. rebuild()
 * reads the account state and lays out one of four forms: loading, failed, guest or signed in. The
 * signed-in rows start the coroutines further down as detached tasks, so a click returns at once.
 * Each coroutine takes a stillShown() token before its first wait, because the section can go away
 * while a dialog or a request is open. Outcomes reach the user through an AppSnack taken from the
 * section before the request is sent.
 */
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/settings/settings_sections.h"

#include "core/network/error_text.h"
#include "data/providers/account_deletion_provider.h"
#include "data/providers/auth_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/services/auth/auth_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/settings/delete_account_dialog.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/settings/badge_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr QRgb accountOrange = 0xFFFF9800;

// The 40 by 40 mark at the head of the account rows. The two helpers below call it with an empty
// letter and lay a child of their own over it at fixed positions, so a change of size here must be
// carried into both.
QLabel* avatar(const QString& letter, const QColor& background, const QColor& foreground)
{
    auto* mark = new BadgeLabel(letter, background, foreground, 20);
    mark->setObjectName(QStringLiteral("avatar"));
    mark->setFixedSize(40, 40);
    QFont font = currentTheme().texts.titleMedium.font();
    font.setBold(true);
    mark->setFont(font);
    return mark;
}

// Centres a 24 px glyph in the 40 px mark: (40 - 24) / 2 gives the offset of 8. The icon is a
// child of the circle and goes away with it.
QWidget* glyphAvatar(char32_t glyph, const QColor& background, const QColor& foreground)
{
    auto* circle = avatar(QString(), background, foreground);
    auto* icon = new IconLabel(glyph, 24, circle);
    icon->setColor(foreground);
    icon->setGeometry(8, 8, 24, 24);
    return circle;
}

// Centres a 20 px spinner in the mark, so the offset is (40 - 20) / 2 = 10. The background is
// passed as the foreground too, since there is no letter to paint.
QWidget* loadingAvatar(const QColor& background)
{
    auto* circle = avatar(QString(), background, background);
    auto* spinner = new ProgressMark(20, circle);
    spinner->setGeometry(10, 10, 20, 20);
    spinner->setRunning(true);
    return circle;
}

} // namespace

// The first build starts here and not in the base constructor: while the base is being
// constructed, a virtual call cannot reach this class's rebuild().
SettingsAccountSection::SettingsAccountSection(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSection(container, router, parent)
{
    rebuildNow();
}

// Drops the old watches and cards, then starts again from the current state. The watches are all
// set before the first early return, so the loading, failed and guest forms also follow a later
// change of the account.
void SettingsAccountSection::rebuild()
{
    clearWatches();
    // The value itself is not used. The texts are looked up while the rows are built, so a change
    // of language has to bring on a rebuild.
    watch(localePreferenceProvider);
    const state::AsyncValue<AuthState> auth = watch(authProvider);
    const std::optional<QString> userId = watch(currentUserIdProvider);
    clearCards();
    SettingsSectionCard* card
        = addCard(outlined(SettingsIcons::person), settingsText("settings.account.title"));
    const AppTheme& theme = currentTheme();

    // Makes a new button and row at each call, and is called only by the failed and guest forms;
    // the other forms never create them. The return path is percent-encoded because it sits inside
    // a query value: the location becomes "/auth?return=%2Fsettings".
    const auto signInRow = [this, card] {
        auto* button = new QPushButton(settingsText("auth.signIn"));
        button->setObjectName(QStringLiteral("signInButton"));
        button->setProperty("buttonKind", QStringLiteral("filled"));
        button->setCursor(Qt::PointingHandCursor);
        // The click comes long after this lambda has returned, so the handler holds its own copy
        // of the router's address.
        routing::AppRouter* shown = &router();
        QObject::connect(button, &QPushButton::clicked, button, [shown] {
            shown->push(QStringLiteral("/auth?return=")
                + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("/settings"))));
        });
        return new SettingsRow({ .icon = SettingsIcons::login,
                                   .title = settingsText("settings.account.signInOrCreate"),
                                   .subtitle = settingsText("settings.account.syncAcrossDevices"),
                                   .trailing = button },
            card);
    };

    // Only a first load without a value shows the spinner. A reload that still carries the earlier
    // value goes on to the forms below, so the account stays in view meanwhile.
    if (!auth.hasValue() && auth.isLoading()) {
        card->addRow({ .leading = loadingAvatar(theme.scheme.surfaceContainerHigh),
            .title = settingsText("settings.account.loadingAccount") });
        return;
    }
    // With loading ruled out above, a missing value here means failure. This return also guards
    // the dereference of auth.value() further down.
    if (!auth.hasValue()) {
        auto* row = new SettingsRow(
            { .leading = glyphAvatar(SettingsIcons::error, theme.scheme.error, Qt::white),
                .title = settingsText("settings.account.errorLoadingAccount"),
                .subtitle = userErrorText(auth.error()) },
            card);
        // An error text can be long and run over several lines. Only its first line is kept, then
        // cut with an ellipsis at 460 px, the same width as the label's maximum: "Timed out\nwhile
        // reading" shows "Timed out". value(0) yields an empty string if there is no such line.
        if (QLabel* subtitle = row->subtitleLabel()) {
            subtitle->setWordWrap(false);
            subtitle->setMaximumWidth(460);
            subtitle->setText(subtitle->fontMetrics().elidedText(
                subtitle->text().split(QLatin1Char('\n')).value(0), Qt::ElideRight, 460));
        }
        card->addRow(row);
        card->addRow(signInRow());
        return;
    }
    const AuthState& state = *auth.value();
    // Both statuses count as a guest. Any other one, unverified included, gets the signed-in rows
    // below.
    if (state.status == AuthStatus::anonymous || state.status == AuthStatus::unauthenticated) {
        card->addRow(
            { .leading = glyphAvatar(SettingsIcons::personOutline, QColor(0xFF9E9E9E), Qt::white),
                .title = settingsText("settings.account.guestUser"),
                .subtitle = settingsText("settings.account.createAccountToSync") });
        card->addRow(signInRow());
        return;
    }

    // The user record may be missing even for a signed-in status. The email is then empty, the
    // avatar falls back to "U" and the title to the general word for a user; an email starting
    // with "k" gives "K".
    const QString email = state.user ? state.user->email : QString();
    const std::optional<QString> name = state.user ? state.user->displayName : std::nullopt;
    const QString letter = email.isEmpty() ? QStringLiteral("U") : email.left(1).toUpper();
    auto* pencil = new QToolButton;
    pencil->setObjectName(QStringLiteral("editDisplayName"));
    pencil->setFont(iconFont(18));
    // The length of 1 is required: the glyph is a single code point, not a zero-terminated string.
    // fromUcs4 also handles code points that need two UTF-16 units.
    pencil->setText(QString::fromUcs4(&SettingsIcons::edit, 1));
    pencil->setToolTip(settingsText("settings.account.editDisplayName"));
    pencil->setAutoRaise(true);
    pencil->setCursor(Qt::PointingHandCursor);
    // Copied into the handler, so the dialog opens with the name as it was when this card was
    // built. An account without a name gives an empty field.
    const QString current = name.value_or(QString());
    QObject::connect(pencil, &QToolButton::clicked, this,
        [this, current] { runDetached(editDisplayName(current)); });
    // Decides two things that belong together: the orange second line in the user row and the
    // extra row with the resend button.
    const bool unverified = state.status == AuthStatus::unverified;
    auto* userRow
        = new SettingsRow({ .leading = avatar(letter, theme.scheme.primary, Qt::white),
                              .title = name.value_or(settingsText("settings.account.user")),
                              .titleAccessory = pencil,
                              .subtitle = email,
                              .secondLine = unverified
                                  ? std::optional(settingsText("settings.account.emailNotVerified"))
                                  : std::nullopt,
                              .secondLineColor = QColor(accountOrange) },
            card);
    userRow->setObjectName(QStringLiteral("userRow"));
    card->addRow(userRow);

    if (unverified) {
        auto* resend = new QPushButton(settingsText("settings.account.resend"));
        resend->setObjectName(QStringLiteral("resendButton"));
        resend->setProperty("buttonKind", QStringLiteral("text"));
        resend->setCursor(Qt::PointingHandCursor);
        QObject::connect(
            resend, &QPushButton::clicked, this, [this] { runDetached(resendVerification()); });
        card->addRow({ .icon = SettingsIcons::unreadMail,
            .title = settingsText("settings.account.verifyEmail"),
            .subtitle = settingsText("settings.account.checkInboxForLink"),
            .trailing = resend,
            .iconColor = QColor(accountOrange) });
    }
    // The id comes from its own provider and not from the user record, so it is tested separately;
    // without one the profile row is left out. The handler keeps copies of the id and the router's
    // address, as both locals end with this build.
    if (userId) {
        routing::AppRouter* shown = &router();
        const QString id = *userId;
        card->addRow({ .icon = SettingsIcons::groups,
            .title = settingsText("community.profile.myProfile"),
            .subtitle = settingsText("community.profile.myProfileDesc"),
            .chevron = true,
            .onTap = [shown, id] { shown->push(QStringLiteral("/community/profile/") + id); } });
    }
    card->addRow({ .icon = SettingsIcons::logout,
        .title = settingsText("settings.account.signOut"),
        .accent = theme.scheme.error,
        .onTap = [this] { runDetached(signOut()); } });
    card->addRow({ .icon = SettingsIcons::deleteForever,
        .title = settingsText("settings.account.deleteAccount"),
        .subtitle = settingsText("settings.account.deleteAccountDescription"),
        .accent = theme.scheme.error,
        .onTap = [this] { runDetached(deleteAccount()); } });
}

// Runs in a fixed order: fetch the counts, ask, delete, sign out. Leaving at any point before
// deleteAccount() on the manager changes nothing in the account.
Task<void> SettingsAccountSection::deleteAccount()
{
    const auto shown = stillShown();
    state::ProviderContainer& held = container();
    // Held in the coroutine's frame, so the last steps can run without going through the section.
    const auto manager = held.notifier(accountDeletionManagerProvider);
    // Counts that cannot be had are zero: the dialog then shows neither switch nor warning.
    AccountDeletionInfo info;
    try {
        info = co_await manager->checkRequirements();
    } catch (...) {
        info = {};
    }
    // The check may have taken a while; navigatorOf(this) must not be called on a section that is
    // gone.
    if (!shown)
        co_return;
    routing::Navigator* navigator = navigatorOf(this);
    if (!navigator)
        co_return;
    auto* dialog = new DeleteAccountDialog(info);
    dialog->adjustSize();
    routing::AppRouter* at = &router();
    // The answer's type tells what was chosen. TransferRequested leads to the team page,
    // DeletionChoice goes on with the deletion, and anything else, an empty answer included, ends
    // here. The pointer form of any_cast gives null on another type instead of throwing.
    const std::any answer = co_await navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("delete-account"), dialog, false);
    if (!shown)
        co_return;
    if (std::any_cast<DeleteAccountDialog::TransferRequested>(&answer)) {
        at->push(QStringLiteral("/team/manage"));
        co_return;
    }
    const auto* choice = std::any_cast<DeletionChoice>(&answer);
    if (!choice)
        co_return;
    const bool unpublish = choice->unpublishPosts;
    AppSnack snack = AppSnack::of(this);
    SettingsProgress progress(this, QStringLiteral("delete-progress"),
        settingsText("settings.account.deleteAccountInProgress"));
    try {
        co_await manager->deleteAccount(unpublish);
    } catch (...) {
        // Closed by hand on this path and on the successful one, before what comes next. The
        // object itself lives until the coroutine ends, which on success is after the sign-out.
        progress.close();
        snack.showOutcome(AppSnackKind::error,
            settingsText("settings.account.deleteAccountError", QStringLiteral("error"),
                userErrorText(std::current_exception()))
                + QLatin1Char('\n') + settingsText("settings.account.deleteAccountFailedIntact"));
        co_return;
    }
    progress.close();
    // Not tied to the stillShown() token: once the account is deleted the sign-out has to follow,
    // whether or not the page is still open.
    co_await manager->signOutAfterDeletion();
}

// The name is taken by value because a coroutine outlives its call: a reference would point at a
// string that may be gone after the first wait.
Task<void> SettingsAccountSection::editDisplayName(QString current)
{
    auto* dialog = new BrowserDialogFrame(settingsText("settings.account.editDisplayName"), 420);
    auto* label = new QLabel(settingsText("settings.account.displayNameLabel"));
    dialog->column()->addWidget(label);
    auto* field = new QLineEdit(current);
    field->setObjectName(QStringLiteral("displayNameField"));
    field->setPlaceholderText(settingsText("auth.displayNameHint"));
    field->setAccessibleName(settingsText("settings.account.displayNameLabel"));
    dialog->column()->addWidget(field);
    QPushButton* cancel = dialog->addButton(settingsText("general.cancel"));
    QPushButton* save = dialog->addButton(settingsText("general.save"), true);
    // Finishing without an argument leaves a result that holds no QString, which the code after
    // the wait reads as cancelled.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    // Enter closes without saving.
    QObject::connect(field, &QLineEdit::returnPressed, dialog, [dialog] { dialog->finish(); });
    // The name is trimmed before it is tested: "  Ann " is handed back as "Ann", while a field of
    // spaces gives a message and keeps the dialog open for another try.
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, field] {
        const QString name = field->text().trimmed();
        if (name.isEmpty()) {
            showAppSnackBar(
                dialog, AppSnackKind::info, settingsText("settings.account.displayNameEmpty"));
            return;
        }
        dialog->finish(name);
    });
    field->setFocus();
    const auto shown = stillShown();
    const std::any result
        = co_await showBrowserDialog(this, QStringLiteral("display-name"), dialog);
    const auto* name = std::any_cast<QString>(&result);
    if (!name)
        co_return;
    const QString chosen = *name;
    AppSnack snack = AppSnack::of(this);
    try {
        const auto auth = container().notifier(authProvider);
        // The throw lands in the handler below, so a missing service ends in the same failure
        // message as a refused update. That message carries no reason, so this text stays
        // internal.
        if (!auth->authService())
            throw std::runtime_error("Not authenticated");
        co_await auth->authService()->updateDisplayName(chosen);
        if (shown)
            snack.showOutcome(
                AppSnackKind::success, settingsText("settings.account.displayNameUpdated"));
    } catch (...) {
        if (shown)
            snack.showOutcome(
                AppSnackKind::error, settingsText("settings.account.displayNameUpdateFailed"));
    }
}

// Asks first, with a count of the changes that would be lost, then signs out. Success brings no
// message; the card follows authProvider, which rebuild() watches.
Task<void> SettingsAccountSection::signOut()
{
    const auto shown = stillShown();
    // A coroutine lambda reads its captures from the lambda object, not from its own frame. The
    // request holding it is a named local and so lives until the answer is in.
    state::ProviderContainer* holders = &container();
    // Sign-out empties the library and drops the queue: what waits is sent first, and what
    // still waits then is named before the user confirms.
    const auto question
        = ConfirmRequest { .title = settingsText("settings.account.signOutConfirmTitle"),
              .message = settingsText("settings.account.signOutConfirmMessage"),
              .confirmLabel = settingsText("settings.account.signOut"),
              .icon = SettingsIcons::logout,
              .isDestructive = true,
              .typeToConfirm = std::nullopt,
              .preparing = [holders]() -> Task<std::optional<QString>> {
                  Task<int64_t> sending = sendWaitingChanges(*holders);
                  const int64_t waiting = co_await sending;
                  // An empty result means there is nothing to warn about. If 3 changes could not
                  // be sent, the text names 3.
                  if (waiting <= 0)
                      co_return std::nullopt;
                  co_return settingsText("settings.account.signOutChangesLost",
                      QStringLiteral("count"), QString::number(waiting));
              } };
    const bool confirmed = co_await showConfirm(this, question);
    if (!confirmed || !shown)
        co_return;
    AppSnack snack = AppSnack::of(this);
    try {
        co_await container().notifier(authProvider)->signOut();
    } catch (...) {
        // The exception is read inside the handler, as current_exception() is null once it has
        // been left.
        snack.showOutcome(AppSnackKind::error,
            settingsText("settings.account.signOutFailed", QStringLiteral("error"),
                userErrorText(std::current_exception())));
    }
}

Task<void> SettingsAccountSection::resendVerification()
{
    const auto shown = stillShown();
    // Taken while the section is certainly there; after the wait it is used only if the token
    // still holds.
    AppSnack snack = AppSnack::of(this);
    try {
        co_await container().notifier(authProvider)->resendVerificationEmail();
        if (shown)
            snack.showOutcome(
                AppSnackKind::success, settingsText("settings.account.verificationEmailSent"));
    } catch (...) {
        if (shown)
            snack.showOutcome(AppSnackKind::error,
                settingsText("settings.account.failedToSendVerification", QStringLiteral("error"),
                    userErrorText(std::current_exception())));
    }
}

} // namespace velmora
