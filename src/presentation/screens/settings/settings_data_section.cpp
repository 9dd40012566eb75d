/*
 * Fills two cards of the settings page, privacy and data management, and runs the work behind
 * their rows. Each section builds its card in rebuild(), which subscribes to providers with
 * watch() and makes the rows afresh. Taps start coroutines that show a dialog first; the two
 * deleting ones go on only after a confirmation. A section can vanish while a dialog or a storage
 * call is awaited, so those coroutines take a shown mark before the wait and test it before they
 * touch widgets again. Clearing the cache drops what can be remade, while the reset signs out,
 * empties the stores and routes to /init.
 */
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/settings/settings_sections.h"

#include "core/network/error_text.h"
#include "core/platform_errors.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_filter_providers.h"
#include "data/providers/consent_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/community/local_community_cache.h"
#include "data/repositories/storage/storage_repository.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "presentation/dialogs/backup/backup_dialog.h"
#include "presentation/dialogs/restore/restore_dialog.h"
#include "presentation/painting/thumbnail_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/settings/settings_screen.h"
#include "presentation/services/export/share_preview.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_manager.h"
#include "presentation/widgets/browser/browser_choices.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

namespace velmora {

namespace {

constexpr char32_t analyticsIcon = 0xE6E1;
constexpr char32_t backupIcon = 0xE864;
// Two rows draw this glyph, the one that restores a backup and the one that resets the app, so a
// change here shows on both.
constexpr char32_t restoreIcon = 0xE929;
constexpr char32_t clearAll = 0xE0B8;
constexpr char32_t storageIcon = 0xE1DB;
// Material icon "privacy_tip".
constexpr char32_t kPrivacyTip = 0xF0DC;
constexpr char32_t folderIcon = 0xE2C7;
constexpr char32_t policyIcon = 0xE8E8;

// Share clips and export leftovers live in the export's own temporary folder and are remade
// when needed; the shared temporary folder is never listed.
void deleteAllPreviews()
{
    (void)SharePreviewGenerator::deleteAllPreviews();
}

// The pictures of plays, drawn again the next time a list shows them.
void deleteThumbnailFiles()
{
    // The names are listed before the first removal, so deleting does not disturb the loop. Only
    // PNG files directly in the folder match; subfolders and other files stay. The result of a
    // removal is not looked at: a file that cannot be deleted is left behind and the loop goes on
    // with the next.
    QDir folder(ThumbnailService::defaultFolder());
    for (const QString& name : folder.entryList({ QStringLiteral("*.png") }, QDir::Files))
        QFile::remove(folder.filePath(name));
}

// Made without a parent: the dialog column it is added to takes it over. The label has the whole
// stretch, so the icon keeps its own width.
QWidget* warningLine(char32_t icon, const QString& text)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    row->addWidget(new IconLabel(icon, 20, line));
    row->addWidget(new QLabel(text, line), 1);
    return line;
}

} // namespace

SettingsPrivacySection::SettingsPrivacySection(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSection(container, router, parent)
{
    rebuildNow();
}

// Drops the old watches and cards before making new ones, so a second pass does not double the
// rows. The values read through watch() are plain copies or results of this pass; a later change
// reaches the card by another pass, not by updating a row.
void SettingsPrivacySection::rebuild()
{
    clearWatches();
    // The value is not used: the watch is there because the texts below come from settingsText()
    // and have to be fetched again after a change of language.
    watch(localePreferenceProvider);
    const state::AsyncValue<ConsentChoices> consent = watch(analyticsConsentManagerProvider);
    const std::optional<QString> userId = watch(currentUserIdProvider);
    clearCards();
    SettingsSectionCard* card
        = addCard(outlined(kPrivacyTip), settingsText("settings.privacy.title"));
    // While the consent is loading or has failed there is no value, and both switches show the
    // defaults of ConsentChoices instead of leaving the rows out.
    const ConsentChoices choices = consent.hasValue() ? *consent.value() : ConsentChoices {};
    // The switch handlers capture the container and not the section, so they need no member of
    // this object when they run.
    state::ProviderContainer* held = &container();
    const QString analytics = settingsText("settings.privacy.analyticsTitle");
    card->addRow({ .icon = analyticsIcon,
        .title = analytics,
        .subtitle = settingsText("settings.privacy.analyticsDescription"),
        .trailing = settingsSwitch(choices.analytics, analytics, [held](bool on) {
            // A toggle handler is a plain function and cannot await, so the task that stores the
            // choice is started detached. The crash switch below works the same way through its
            // own setter.
            runDetached(held->notifier(analyticsConsentManagerProvider)->setAnalyticsConsent(on));
        }) });
    const QString crashes = settingsText("settings.privacy.crashReportingTitle");
    card->addRow({ .icon = ShellIcons::bugReport,
        .title = crashes,
        .subtitle = settingsText("settings.privacy.crashReportingDescription"),
        .trailing = settingsSwitch(choices.crashlytics, crashes, [held](bool on) {
            runDetached(held->notifier(analyticsConsentManagerProvider)->setCrashlyticsConsent(on));
        }) });
    // Blocked accounts and own reports belong to a signed-in user. With no user id both rows are
    // left out; signing in changes the watched provider, and the next pass adds them.
    if (userId) {
        routing::AppRouter* at = &router();
        card->addRow({ .icon = ShellIcons::block,
            .title = settingsText("community.moderation.blockedAccountsTitle"),
            .subtitle = settingsText("community.moderation.blockedAccountsSubtitle"),
            .chevron = true,
            .onTap = [at] { at->push(QStringLiteral("/settings/blocked-accounts")); } });
        card->addRow({ .icon = ShellIcons::flag,
            .title = settingsText("community.moderation.myReportsTitle"),
            .subtitle = settingsText("community.moderation.myReportsSubtitle"),
            .chevron = true,
            .onTap = [at] { at->push(QStringLiteral("/community/my-reports")); } });
    }
    card->addRow({ .icon = policyIcon,
        .title = settingsText("settings.privacy.viewPrivacyPolicy"),
        .chevron = true,
        .onTap = [this] { runToGlobalHandler(showDocument(Document::privacyPolicy)); } });
    card->addRow({ .icon = ShellIcons::description,
        .title = settingsText("settings.privacy.viewTermsOfService"),
        .chevron = true,
        .onTap = [this] { runToGlobalHandler(showDocument(Document::termsOfService)); } });
}

// Only French has its own texts; every other code gets the file without a suffix. So the privacy
// policy is assets/privacy_policy_fr.md for "fr" and assets/privacy_policy.md for "de" as well as
// "en". Another translated document needs both the file and a case here.
QString SettingsPrivacySection::documentPath(Document document, const QString& languageCode)
{
    const QString name = document == Document::privacyPolicy ? QStringLiteral("privacy_policy")
                                                             : QStringLiteral("terms_of_service");
    const QString suffix = languageCode == QStringLiteral("fr") ? QStringLiteral("_fr") : QString();
    return QStringLiteral("assets/") + name + suffix + QStringLiteral(".md");
}

// Loads the text before it makes any widget, so a missing file throws with no half-built dialog
// left over. The error leaves through the task and ends at the handler that runToGlobalHandler()
// supplies in the rows' taps.
Task<void> SettingsPrivacySection::showDocument(Document document)
{
    const QString path = documentPath(
        document, i18n::languageCode(i18n::LocaleSettings::instance().currentLocale()));
    // The prefix ":/" makes Qt read from the resources built into the program, so the path has to
    // match an entry there and not a file on disk.
    QFile file(QStringLiteral(":/") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Could not load ") + path);
    const QString text = QString::fromUtf8(file.readAll());
    const QString title
        = settingsText(document == Document::privacyPolicy ? "settings.privacy.viewPrivacyPolicy"
                                                           : "settings.privacy.viewTermsOfService");
    auto* dialog = new BrowserDialogFrame(title, 640);
    dialog->setObjectName(QStringLiteral("policyDialog"));
    auto* view = new QTextBrowser;
    view->setObjectName(QStringLiteral("policyText"));
    view->setMarkdown(text);
    // A web link in the document is not handed to the desktop's browser.
    view->setOpenExternalLinks(false);
    // Six tenths of the window's height, in whole pixels: a window 900 high gives a view of 540,
    // and a longer text scrolls inside it. The height is taken once, so resizing the window later
    // does not change an open dialog.
    view->setFixedHeight(window() ? window()->height() * 6 / 10 : 460);
    dialog->column()->addWidget(view);
    QPushButton* ok = dialog->addButton(settingsText("general.ok"), true);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    (void)co_await showBrowserDialog(this, QStringLiteral("policy"), dialog);
}

SettingsDataSection::SettingsDataSection(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSection(container, router, parent)
{
    rebuildNow();
}

// Same order as in the privacy section: watches, then cards, then rows. Language is the only
// provider watched here, since no row shows stored data.
void SettingsDataSection::rebuild()
{
    clearWatches();
    watch(localePreferenceProvider);
    clearCards();
    SettingsSectionCard* card
        = addCard(outlined(storageIcon), settingsText("settings.dataManagement"));
    state::ProviderContainer* held = &container();
    // The dialogs get the window and not this section as their context. The window is looked up at
    // the tap, not when the row is built.
    card->addRow({ .icon = backupIcon,
        .title = settingsText("settings.dataSection.backupData"),
        .subtitle = settingsText("settings.dataSection.backupSubtitle"),
        .chevron = true,
        .onTap = [this, held] { runDetached(BackupDialog::show(*held, window())); } });
    card->addRow({ .icon = restoreIcon,
        .title = settingsText("settings.dataSection.restoreBackup"),
        .subtitle = settingsText("settings.dataSection.importFromBackup"),
        .chevron = true,
        .onTap = [this, held] { runDetached(RestoreDialog::show(*held, window())); } });
    card->addRow({ .icon = clearAll,
        .title = settingsText("settings.dataSection.clearCache"),
        .subtitle = settingsText("settings.dataSection.freeUpStorage"),
        .chevron = true,
        .onTap = [this] { runDetached(clearCache()); } });
    // The accent colours both the title and the icon of the reset row, as SettingsRow falls back
    // to it when no icon colour is given. It is read at build time, so a row keeps this colour
    // until the card is rebuilt.
    const QColor error = currentTheme().scheme.error;
    card->addRow({ .icon = restoreIcon,
        .title = settingsText("settings.dataSection.resetApp"),
        .subtitle = settingsText("settings.dataSection.deleteAllData"),
        .accent = error,
        .chevron = true,
        .onTap = [this] { runDetached(resetApp()); } });
}

// Asks first, then removes the repository's cache, the share previews and the thumbnails in that
// order. A throw from the repository skips both file deletions and shows the error text in place
// of the success message.
Task<void> SettingsDataSection::clearCache()
{
    auto* dialog
        = new BrowserDialogFrame(settingsText("settings.dataSection.clearCacheConfirmTitle"), 420);
    auto* message = new QLabel(settingsText("settings.dataSection.clearCacheConfirmMessage"));
    message->setWordWrap(true);
    dialog->column()->addWidget(message);
    QPushButton* cancel = dialog->addButton(settingsText("general.cancel"));
    QPushButton* clear = dialog->addRaisedButton(settingsText("settings.dataSection.clear"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    // Only this button finishes with a bool. Cancel finishes without a value, and that difference
    // is what the check after the wait relies on.
    QObject::connect(clear, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
    // Taken before the wait: once the coroutine resumes, the section may be gone, and asking it
    // then would already touch a dead object.
    const auto shown = stillShown();
    const std::any answer = co_await showBrowserDialog(this, QStringLiteral("clear-cache"), dialog);
    // The pointer form of any_cast gives null when the answer holds no bool, so cancelling ends
    // here without an exception. Only the type is tested, not the value: finish(false) would count
    // as a yes.
    if (!std::any_cast<bool>(&answer) || !shown)
        co_return;
    // Fetched while the section is known to be shown. The storage calls below wait again, and
    // afterwards this must not be used without a new test.
    AppSnack snack = AppSnack::of(this);
    // What is rebuilt on demand goes; the library and the preferences stay.
    try {
        const auto storage = co_await container().readFuture(storageRepositoryProvider);
        co_await storage->clearCache();
        deleteAllPreviews();
        deleteThumbnailFiles();
    } catch (...) {
        // The work runs to its end even when the page has been left; only the message depends on
        // the mark.
        if (shown)
            snack.showOutcome(AppSnackKind::error, userErrorText(std::current_exception()));
        co_return;
    }
    if (shown)
        snack.showOutcome(AppSnackKind::success, settingsText("settings.dataSection.cacheCleared"));
}

// Lists what will be lost and asks. Nothing is deleted in this method: only the confirming button
// leads on to performAppReset().
Task<void> SettingsDataSection::resetApp()
{
    const AppTheme& theme = currentTheme();
    auto* dialog
        = new BrowserDialogFrame(settingsText("settings.dataSection.resetAppConfirmTitle"), 440);
    // A fixed red, the same in light and dark themes, while the box further down takes the theme's
    // error colour.
    dialog->setTitleIcon(ShellIcons::warning, QColor(0xFFB71C1C));
    auto* lead = new QLabel(settingsText("settings.dataSection.willPermanentlyDelete"));
    QFont bold = lead->font();
    bold.setBold(true);
    lead->setFont(bold);
    dialog->column()->addWidget(lead);
    dialog->column()->addWidget(
        warningLine(ShellIcons::sportsSoccer, settingsText("settings.dataSection.allStrategies")));
    dialog->column()->addWidget(
        warningLine(ShellIcons::description, settingsText("settings.dataSection.allTemplates")));
    dialog->column()->addWidget(
        warningLine(folderIcon, settingsText("settings.dataSection.allFolders")));
    dialog->column()->addWidget(warningLine(
        SettingsIcons::settingsOutline, settingsText("settings.dataSection.appPreferences")));
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("cannotBeUndone"));
    // The rule is bound to the object name, so the border stays on the box and is not drawn around
    // the icon and the label inside it as well.
    box->setStyleSheet(QStringLiteral("#cannotBeUndone { border: 1px solid %1; border-radius: "
                                      "8px; }")
                           .arg(theme.scheme.error.name()));
    auto* boxLine = new QHBoxLayout(box);
    auto* mark = new IconLabel(SettingsIcons::error, 20, box);
    mark->setColor(theme.scheme.error);
    boxLine->addWidget(mark);
    auto* undone = new QLabel(settingsText("settings.dataSection.cannotBeUndone"), box);
    undone->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
    boxLine->addWidget(undone, 1);
    dialog->column()->addWidget(box);
    QPushButton* cancel = dialog->addButton(settingsText("general.cancel"));
    QPushButton* reset
        = dialog->addButton(settingsText("settings.dataSection.resetEverything"), true, true);
    // A dynamic property that style rules can select on; the text of the value has to match the
    // rule's exactly.
    reset->setProperty("buttonKind", QStringLiteral("destructive"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    QObject::connect(reset, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
    const auto shown = stillShown();
    const std::any answer = co_await showBrowserDialog(this, QStringLiteral("reset-app"), dialog);
    // The same test as for the cache: no bool means no consent, and a vanished section cannot
    // start the reset, because the next call reads its parents and members.
    if (!std::any_cast<bool>(&answer) || !shown)
        co_return;
    co_await performAppReset();
}

// Everything needed from the section is taken before the first wait: the page, the shown mark, the
// snack bar, the router and the container. After that no member is read, because the section may
// be replaced while the reset runs. New steps have to use these locals too.
Task<void> SettingsDataSection::performAppReset()
{
    // The page counts, not this card: emptying the library reloads the theme, and the page
    // rebuilds its cards meanwhile.
    QWidget* page = this;
    // Climbs from the section through its parents to the settings page. If there is none, the loop
    // ends with null and the section itself stands in, both for the mark and for the progress
    // dialog.
    while (page && !dynamic_cast<SettingsScreen*>(page))
        page = page->parentWidget();
    const StillShown shown(page ? page : this);
    AppSnack snack = AppSnack::of(this);
    routing::AppRouter* at = &router();
    // The container outlives the page: the steps run on when the page is left.
    state::ProviderContainer& held = container();
    SettingsProgress progress(page ? page : this, QStringLiteral("reset-progress"),
        settingsText("settings.dataSection.resettingApp"));
    try {
        const state::AsyncValue<AuthState> auth = held.read(authProvider);
        // Goes first, while the local data is still there: if signing out throws, nothing has been
        // deleted yet. With no loaded state or any other status it is skipped and the reset goes
        // on.
        if (auth.hasValue() && auth.value()->status == AuthStatus::authenticated)
            co_await held.notifier(authProvider)->signOut();
        const auto storage = co_await held.readFuture(storageRepositoryProvider);
        // The steps have no undo. If a later one throws, those before it stay done, the rest are
        // skipped and the failure message is shown. Emptying the stores has to come before the
        // invalidations below, or the providers would load the old choices again.
        co_await storage->resetAllData();
        deleteAllPreviews();
        const auto community = co_await held.readFuture(localCommunityCacheProvider);
        co_await community->clearAll();
        co_await held.notifier(userRoleManagerProvider)->clearRole();
        co_await held.notifier(activityPreferenceProvider)->clearSelection();
        // The filters loaded their stored choices once: they load them again from the emptied
        // boxes, so they follow the default activity as at first start.
        held.invalidate(strategyBrowserActivityFilterProvider);
        held.invalidate(communityActivityFilterProvider);
        held.invalidate(communitySortModeProvider);
        held.invalidate(communityContentTypeFilterProvider);
        // The appearance and the language were read from the boxes just emptied: they go back
        // to the desktop's now, not at the next start.
        held.invalidate(themeManagerProvider);
        // No value means following the system's language, the same thing the language dialog
        // stores for its system entry.
        co_await held.notifier(localePreferenceProvider)->setLocale(std::nullopt);
    } catch (...) {
        // With the page gone there is nobody to tell, and the failure ends quietly. Otherwise the
        // progress dialog goes before the message, so the message is not shown beneath it.
        if (shown) {
            progress.close();
            snack.showOutcome(AppSnackKind::error,
                settingsText("settings.dataSection.resetFailed", QStringLiteral("error"),
                    userErrorText(std::current_exception())));
        }
        co_return;
    }
    // The reset is complete at this point. Leaving the page meanwhile only skips the message and
    // the move to /init, so the user stays where they went.
    if (!shown)
        co_return;
    progress.close();
    snack.showOutcome(AppSnackKind::success, settingsText("settings.dataSection.appResetComplete"),
        ShellIcons::check);
    // Last, as the route change takes the settings page away. It uses the pointer kept from before
    // the waits and not the section's own router().
    at->go(QStringLiteral("/init"));
}

} // namespace velmora
