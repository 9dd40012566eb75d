#include "data/services/export/export_temp_folder.h"
#include "settings_fixture.h"

#include "core/platform_errors.h"
#include "data/repositories/community/local_community_cache.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "core/app_version.h"
#include "core/platform_errors.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/biometric_providers.h"
#include "data/providers/consent_provider.h"
#include "data/providers/home/coach_home_markers.h"
#include "data/providers/home/player_home_markers.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/is_online_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/providers/update/app_update_controller.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/community/local_community_cache.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/repositories/storage/user_role.h"
#include "data/services/sync/offline_queue_service.h"
#include "i18n/locale_settings.h"
#include "presentation/screens/settings/delete_account_dialog.h"
#include "presentation/screens/settings/settings_about_views.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/settings/settings_screen.h"
#include "presentation/screens/settings/settings_sections.h"
#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_manager.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/widget_lookup.h"

#include <QImage>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

class SettingsPage : public SettingsScreenTest {
protected:
    // A coach with the library open, as the bottom bar's "Profile" finds them.
    void open(AuthState auth = AuthState::signedOut())
    {
        openAsCoach(std::move(auth), QStringLiteral("/settings"));
        ASSERT_NE(screen(), nullptr);
    }
    SettingsScreen* screen() const { return dynamic_cast<SettingsScreen*>(topPage()); }
    QStringList sectionTitles() const
    {
        QStringList titles;
        for (SettingsSectionCard* card : screen()->sections())
            titles.append(card->titleLabel()->text());
        return titles;
    }
    // The rows' titles of the card titled `title`.
    QStringList rowTitles(const QString& title) const
    {
        for (SettingsSectionCard* card : screen()->sections()) {
            if (card->titleLabel()->text() != title)
                continue;
            QStringList rows;
            for (SettingsRow* row : findWidgets<SettingsRow>(card))
                rows.append(row->titleLabel()->text());
            return rows;
        }
        return {};
    }
    SettingsRow* row(const QString& title) const
    {
        for (SettingsRow* row : findWidgets<SettingsRow>(host.get())) {
            if (row->isVisible() && row->titleLabel()->text() == title)
                return row;
        }
        return nullptr;
    }
    QString subtitle(const QString& title) const
    {
        SettingsRow* found = row(title);
        return found && found->subtitleLabel() ? found->subtitleLabel()->text() : QString();
    }
    BrowserDialogFrame* dialog() const { return findWidget<BrowserDialogFrame>(host.get()); }
    void choose(const QString& title)
    {
        BrowserDialogFrame* frame = dialog();
        ASSERT_NE(frame, nullptr);
        for (SettingsRow* choice : findWidgets<SettingsRow>(frame)) {
            if (choice->titleLabel()->text() == title) {
                click(choice);
                return;
            }
        }
        FAIL() << "no choice " << title.toStdString();
    }
    std::optional<QString> stored(const char* key)
    {
        return await(valueOf(storageRepositoryProvider)
                         ->metadata()
                         .getValue<QString>(QString::fromLatin1(key)));
    }
};

TEST_F(SettingsPage, ReplacesThePlainPageWithTheSectionsOverTheBottomBar)
{
    open();
    EXPECT_EQ(screen()->body(), SettingsScreen::Body::page);
    EXPECT_EQ(sectionTitles(),
        (QStringList { "Account", "General", "Appearance", "Accessibility", "Cloud Sync", "Privacy",
            "Data Management", "About" }));
    auto* bar = findWidget<AppBottomNav>(screen());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->currentIndex(), 4);
    // 600 wide, centred in the 1280 window's scroll view.
    QWidget* column = screen()->column();
    QWidget* view = screen()->scrollArea()->viewport();
    const QRect inView(column->mapTo(view, QPoint()), column->size());
    EXPECT_EQ(inView.width(), SettingsScreen::kMaxWidth);
    EXPECT_GE(view->width(), 1280 - 20);
    EXPECT_NEAR(inView.center().x(), view->width() / 2, 1);
    // No security section for a guest; the notifications row closes the general card.
    EXPECT_EQ(rowTitles("General"),
        (QStringList { "Role Mode", "Default Activity", "Language", "Notifications" }));
}

TEST_F(SettingsPage, ShowsOnlyProgressWhileTheThemeLoadsAndAMessageWhenItFailed)
{
    auto pending = std::make_shared<Completer<ThemeState>>();
    auto failing = std::make_shared<bool>(false);
    overrideWith(themeManagerProvider.overrideWith([pending, failing] {
        class Held final : public ThemeManager {
        public:
            Held(std::shared_ptr<Completer<ThemeState>> pending, std::shared_ptr<bool> failing)
                : m_pending(std::move(pending))
                , m_failing(std::move(failing))
            {
            }
            Task<ThemeState> build() override
            {
                if (*m_failing)
                    return Task<ThemeState>::failed(
                        std::make_exception_ptr(std::runtime_error("unreadable")));
                return m_pending->task();
            }
            std::shared_ptr<Completer<ThemeState>> m_pending;
            std::shared_ptr<bool> m_failing;
        };
        return std::make_shared<Held>(pending, failing);
    }));
    open();
    EXPECT_EQ(screen()->body(), SettingsScreen::Body::loading);
    EXPECT_EQ(findWidget<AppBottomNav>(screen()), nullptr);
    EXPECT_TRUE(screen()->sections().isEmpty());

    *failing = true;
    container().invalidate(themeManagerProvider);
    settle();
    EXPECT_EQ(screen()->body(), SettingsScreen::Body::failed);
    EXPECT_TRUE(shownTexts(screen()).contains("Failed to load theme settings"));
    EXPECT_EQ(findWidget<AppBottomNav>(screen()), nullptr);
    // The first build's answer, long overtaken, lets its holder go.
    pending->complete(ThemeState {});
    settle();
}

TEST_F(SettingsPage, AccountRowsFollowTheAuthenticationState)
{
    open();
    const struct {
        AuthState state;
        QStringList rows;
        QString avatar;
    } cases[] = {
        { AuthState::signedOut(), { "Guest User", "Sign In or Create Account" }, "" },
        { [] {
             AuthState anonymous;
             anonymous.status = AuthStatus::anonymous;
             return anonymous;
         }(),
            { "Guest User", "Sign In or Create Account" }, "" },
        { signedIn(AuthStatus::unverified, "ann@example.com"),
            { "User", "Verify Email", "My Community Profile", "Sign Out", "Delete Account" }, "A" },
        { signedIn(AuthStatus::authenticated, "", QStringLiteral("Coach Ann")),
            { "Coach Ann", "My Community Profile", "Sign Out", "Delete Account" }, "U" },
    };
    for (const auto& each : cases) {
        publishAuth(each.state);
        SCOPED_TRACE(each.rows.join(", ").toStdString());
        EXPECT_EQ(rowTitles("Account"), each.rows);
        if (!each.avatar.isEmpty()) {
            auto* avatar = host->findChild<QLabel*>(QStringLiteral("avatar"));
            ASSERT_NE(avatar, nullptr);
            EXPECT_EQ(avatar->text(), each.avatar);
        }
    }
    publishAuth(signedIn(AuthStatus::unverified, "ann@example.com"));
    EXPECT_TRUE(shownTexts(screen()).contains("Email not verified"));
    EXPECT_EQ(subtitle("User"), "ann@example.com");
    // Loading, then a failure with its text and the way to sign in.
    container().notifier(authProvider)->setState(state::AsyncValue<AuthState>::loading());
    settle();
    EXPECT_EQ(rowTitles("Account"), (QStringList { "Loading..." }));
    container()
        .notifier(authProvider)
        ->setState(state::AsyncValue<AuthState>::failed(
            std::make_exception_ptr(std::runtime_error("session store unreadable"))));
    settle();
    EXPECT_EQ(rowTitles("Account"),
        (QStringList { "Error loading account", "Sign In or Create Account" }));
    EXPECT_TRUE(subtitle("Error loading account").contains("System error occurred."));
}

TEST_F(SettingsPage, SignInComesBackToTheSettings)
{
    open();
    click(QStringLiteral("Sign In"));
    EXPECT_EQ(location(), "/auth?return=%2Fsettings");
    EXPECT_TRUE(router->canPop());
}

TEST_F(SettingsPage, DisplayNameDialogKeepsBlankNamesAndEnterSavesNothing)
{
    open(signedIn(AuthStatus::authenticated, "ann@example.com"));
    click(host->findChild<QWidget*>(QStringLiteral("editDisplayName")));
    auto* field = host->findChild<QLineEdit*>(QStringLiteral("displayNameField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "");
    field->setText(QStringLiteral("   "));
    click(QStringLiteral("Save"));
    EXPECT_EQ(snackText(), "Display name cannot be empty");
    ASSERT_NE(dialog(), nullptr);
    // Enter closes the dialog and saves nothing.
    field->setText(QStringLiteral("  Ann  "));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &enter);
    settle();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(snackText(), "Display name cannot be empty");
    // Without a backend the update fails and says so.
    click(host->findChild<QWidget*>(QStringLiteral("editDisplayName")));
    host->findChild<QLineEdit*>(QStringLiteral("displayNameField"))->setText("  Ann  ");
    click(QStringLiteral("Save"));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(snackText(), "Failed to update display name");
}

TEST_F(SettingsPage, SignOutAsksFirstAndReportsAFailure)
{
    open(signedIn(AuthStatus::authenticated, "ann@example.com"));
    click(row(QStringLiteral("Sign Out")));
    // Nothing waits to be sent: the question promises nothing and warns of nothing.
    EXPECT_TRUE(shownTexts(host.get()).contains("Are you sure you want to sign out?"));
    EXPECT_FALSE(shownTexts(host.get()).join(' ').contains("will be lost"));
    click(QStringLiteral("Cancel"));
    EXPECT_EQ(snackText(), "");
    EXPECT_EQ(rowTitles("Account").last(), "Delete Account");
    click(row(QStringLiteral("Sign Out")));
    // The confirm button of the dialog (the row below it reads the same).
    click(QStringLiteral("Sign Out"));
    EXPECT_TRUE(snackText().startsWith("Sign out failed: ")) << snackText().toStdString();
}

// Without an engine to send them (the keys are locked here), the changes in the queue are named
// in the confirmation, in their plural form, in every language.
TEST_F(SettingsPage, SignOutNamesTheChangesThatCannotBeSent)
{
    useAuth(signedIn(AuthStatus::authenticated, "ann@example.com"));
    const auto queue
        = std::make_shared<OfflineQueueService>(std::make_shared<const BoxOpener>(opener()));
    await(queue->initialize());
    container().notifier(offlineQueueProvider)->setState(queue);
    openAsCoach(std::nullopt, QStringLiteral("/settings"));
    // The queue only grows from case to case.
    struct Case {
        int queued;
        const char* locale;
        const char* warning;
    };
    const Case cases[] = {
        { 1, "en", "1 change has not reached the cloud and will be lost." },
        { 1, "de", "1 Änderung hat die Cloud nicht erreicht und geht verloren." },
        { 2, "en", "2 changes have not reached the cloud and will be lost." },
        { 3, "fr", "3 modifications n’ont pas atteint le cloud et seront perdues." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        while (queue->pendingCount() < c.queued)
            await(queue->enqueue(
                SyncOperation::create(QStringLiteral("strategy_%1").arg(queue->pendingCount()),
                    SyncEntityType::strategy, SyncOperationType::update, 1)));
        await(container()
                  .notifier(localePreferenceProvider)
                  ->setLocale(QString::fromLatin1(c.locale)));
        settle();
        click(row(settingsText("settings.account.signOut")));
        EXPECT_TRUE(shownTexts(host.get()).contains(QString::fromUtf8(c.warning)))
            << shownTexts(host.get()).join(" | ").toStdString();
        click(settingsText("general.cancel"));
        EXPECT_EQ(queue->pendingCount(), c.queued) << "Cancel keeps them";
    }
    await(container().notifier(localePreferenceProvider)->setLocale(std::nullopt));
    await(queue->dispose());
}

TEST_F(SettingsPage, RoleDialogSwitchesTheHomeAndIgnoresTheCurrentRole)
{
    open();
    EXPECT_EQ(subtitle("Role Mode"), "Coach");
    click(row(QStringLiteral("Role Mode")));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(shownTexts(dialog()).contains("Create, edit, and manage strategies"));
    choose(QStringLiteral("Coach"));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(stored("last_role_update"), std::nullopt);

    click(row(QStringLiteral("Role Mode")));
    choose(QStringLiteral("Player"));
    advance(1100ms);
    EXPECT_EQ(stored("user_role"), "player");
    EXPECT_EQ(subtitle("Role Mode"), "Player");
    EXPECT_EQ(location(), "/settings");
    auto* bar = findWidget<AppBottomNav>(screen());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->routeWithTab(QStringLiteral("/player")), "/player");
    EXPECT_EQ(AppBottomNav::playerDestinations().front().route, "/player");
}

TEST_F(SettingsPage, ActivityRowShowsTheChoiceOrNotSelected)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    open();
    EXPECT_EQ(subtitle("Default Activity"), "Not selected");
    click(row(QStringLiteral("Default Activity")));
    ASSERT_NE(dialog(), nullptr);
    // A row per registered sport. Nothing leaves the process-wide registry, so a sport a test
    // registered for itself is listed too.
    EXPECT_EQ(findWidgets<SettingsRow>(dialog()).size(), ActivityRegistry::instance().count());
    // The list never takes more than 60 % of the window's height.
    auto* list = dialog()->findChild<QScrollArea*>();
    ASSERT_NE(list, nullptr);
    EXPECT_LE(list->height(), 800 * 6 / 10);
    choose(QStringLiteral("Soccer"));
    EXPECT_EQ(stored("selected_activity"), "soccer");
    EXPECT_EQ(subtitle("Default Activity"), "Soccer");
}

TEST_F(SettingsPage, LanguageSwitchesTheTextsAtOnceAndBack)
{
    open();
    EXPECT_EQ(subtitle("Language"), "System Default");
    click(row(QStringLiteral("Language")));
    choose(QStringLiteral("Deutsch"));
    advance(10ms);
    EXPECT_EQ(stored("locale_preference"), "de");
    EXPECT_EQ(sectionTitles().front(), settingsText("settings.account.title"));
    EXPECT_NE(sectionTitles().front(), "Account");
    EXPECT_EQ(subtitle(settingsText("settings.generalSection.language")), "Deutsch");
    click(row(settingsText("settings.generalSection.language")));
    choose(settingsText("settings.generalSection.systemDefault"));
    advance(10ms);
    EXPECT_EQ(stored("locale_preference"), std::nullopt);
}

TEST_F(SettingsPage, AppearanceRowsShowAndStoreTheThemeChoices)
{
    open();
    await(valueOf(storageRepositoryProvider)
              ->metadata()
              .setValue(QStringLiteral("theme_mode"), QStringLiteral("system")));
    container().invalidate(themeManagerProvider);
    settle();
    EXPECT_EQ(subtitle("Theme"), "Light theme");
    auto* modes = host->findChild<QComboBox*>(QStringLiteral("themeModeBox"));
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->currentText(), "Light");
    // Picking the entry shown stores it all the same.
    modes->activated(0);
    settle();
    EXPECT_EQ(stored("theme_mode"), "light");
    modes = host->findChild<QComboBox*>(QStringLiteral("themeModeBox"));
    modes->activated(1);
    settle();
    EXPECT_EQ(stored("theme_mode"), "dark");
    EXPECT_EQ(subtitle("Theme"), "Dark theme");

    EXPECT_EQ(subtitle("Theme Style"), "Nordic Cool");
    click(row(QStringLiteral("Theme Style")));
    EXPECT_TRUE(
        shownTexts(dialog()).contains("Traditional sports palette with pitch green and navy"));
    choose(QStringLiteral("Classic Rugby"));
    EXPECT_EQ(subtitle("Theme Style"), "Classic Rugby");
    EXPECT_EQ(stored("theme_variant"), "classicRugby");

    for (const bool on : { true, false }) {
        auto* toggle
            = dynamic_cast<QAbstractButton*>(row(QStringLiteral("Reduce Motion"))->trailing());
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->isChecked(), !on);
        click(toggle);
        EXPECT_EQ(container().read(themeManagerProvider).value()->preferences.reduceMotion, on);
    }
}

// The palettes' list holds its wrapped rows in full in a tall window, and scrolls, no higher than
// 60 % of the window, only in one too low for them.
TEST_F(SettingsPage, ThePaletteListScrollsOnlyWhenItsRowsDoNotFit)
{
    open();
    struct Case {
        int windowHeight;
        bool scrolls;
    };
    for (const Case& shape : { Case { 800, false }, Case { 360, true } }) {
        host->resize(1280, shape.windowHeight);
        router->navigator(host.get())->resize(1280, shape.windowHeight);
        settle();
        click(row(QStringLiteral("Theme Style")));
        settle();
        ASSERT_NE(dialog(), nullptr);
        auto* list = findWidget<QScrollArea>(dialog());
        ASSERT_NE(list, nullptr);
        settle();
        EXPECT_LE(list->height(), shape.windowHeight * 6 / 10);
        EXPECT_EQ(list->verticalScrollBar()->maximum() > 0, shape.scrolls) << shape.windowHeight;
        if (!shape.scrolls) {
            // The last row is whole inside the list's view.
            const QList<SettingsRow*> choices = findWidgets<SettingsRow>(list);
            ASSERT_FALSE(choices.isEmpty());
            SettingsRow* last = choices.back();
            const QRect inView(last->mapTo(list->viewport(), QPoint()), last->size());
            EXPECT_TRUE(list->viewport()->rect().contains(inView)) << inView.bottom();
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog(), &escape);
        settle();
        ASSERT_EQ(dialog(), nullptr);
    }
}

// The cards and rows take the theme's colours when made: a new theme remakes them in its own,
// once, where the page was scrolled to.
TEST_F(SettingsPage, ANewThemeRemakesTheCardsInItsColours)
{
    open();
    const AppTheme light = currentTheme();
    for (const AppTheme& theme : { AppTheme::getDarkTheme(), light }) {
        ThemeHost::instance().setTheme(theme, false);
        settle();
        const QList<SettingsSectionCard*> cards = screen()->sections();
        ASSERT_FALSE(cards.isEmpty());
        for (SettingsSectionCard* card : cards) {
            EXPECT_EQ(card->surface(), theme.scheme.surfaceContainer);
            // Painted in it: a point inside the rounded corners, left of the rows' content.
            const QImage drawn = card->grab().toImage();
            EXPECT_EQ(QColor(drawn.pixel(4, drawn.height() / 2)).rgb(),
                theme.scheme.surfaceContainer.rgb());
        }
    }
}

// The section cards are the theme's cards: outlined in the outline colour with high contrast,
// without an outline otherwise, in light and dark.
TEST_F(SettingsPage, TheCardsAreOutlinedInHighContrastOnly)
{
    open();
    const AppTheme before = currentTheme();
    for (const bool dark : { false, true }) {
        for (const bool contrast : { false, true }) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (contrast ? " hc" : ""));
            ThemePreferences preferences;
            preferences.highContrast = contrast;
            const AppTheme theme
                = dark ? AppTheme::getDarkTheme(preferences) : AppTheme::getLightTheme(preferences);
            ThemeHost::instance().setTheme(theme, false);
            settle();
            SettingsSectionCard* card = screen()->sections().front();
            const QImage drawn = card->grab().toImage();
            // The card's left edge, half way down, past the shadow's room.
            const int room = themeCardShadowRoom(theme);
            const QColor edge(drawn.pixel(room, drawn.height() / 2));
            if (contrast)
                EXPECT_EQ(edge.rgb(), theme.scheme.outline.rgb());
            else
                EXPECT_EQ(edge.rgb(), theme.scheme.surfaceContainer.rgb());
        }
    }
    ThemeHost::instance().setTheme(before, false);
    settle();
}

TEST_F(SettingsPage, HelpCentreRowOpensTheAccountTopicAndVersionShowsTheBuild)
{
    open();
    EXPECT_TRUE(subtitle("Version").contains(QStringLiteral(" (Build ")));
    click(row(QStringLiteral("Help Center")));
    EXPECT_EQ(location(), "/help-centre?topic=account");
    EXPECT_NE(std::find(events.begin(), events.end(),
                  R"(help_centre_opened {"source":"settings","topic":"account"})"),
        events.end());
}

TEST_F(SettingsPage, TheBottomBarNamesItsPaintedDestinations)
{
    open();
    auto* bar = findWidget<AppBottomNav>(screen());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(face, nullptr);
    QStringList names;
    for (int i = 0; i < face->childCount(); ++i)
        names.append(face->child(i)->text(QAccessible::Name));
    EXPECT_EQ(names, (QStringList { "Home", "Playbook", "Create", "Discover", "Profile" }));
    const QRect profile = face->child(4)->rect();
    EXPECT_EQ(
        QRect(bar->mapFromGlobal(profile.topLeft()), profile.size()), bar->destinationRect(4));
}

TEST_F(SettingsPage, TheDeletionWordIsTheLanguagesOwnWithSpacesAround)
{
    open();
    const struct {
        const char* language;
        const char* typed;
        bool confirms;
    } cases[] = {
        { "en", "DELETE", true },
        { "en", "  DELETE \t", true },
        { "en", "delete", false },
        { "en", "DELETEx", false },
        { "en", "", false },
        { "de", "LÖSCHEN", true },
        { "de", "DELETE", false },
        { "fr", "SUPPRIMER", true },
    };
    for (const auto& each : cases) {
        await(container()
                  .notifier(localePreferenceProvider)
                  ->setLocale(QString::fromLatin1(each.language)));
        settle();
        SCOPED_TRACE(std::string(each.language) + " " + each.typed);
        EXPECT_EQ(DeleteAccountDialog::confirms(QString::fromUtf8(each.typed)), each.confirms);
        DeleteAccountDialog dialog({});
        dialog.confirmField()->setText(QString::fromUtf8(each.typed));
        EXPECT_EQ(dialog.proceedButton()->isEnabled(), each.confirms);
    }
    await(container().notifier(localePreferenceProvider)->setLocale(std::nullopt));
}

TEST_F(SettingsPage, TheDeletionDialogFollowsPostsAndOwnedTeams)
{
    open(signedIn(AuthStatus::authenticated, "ann@example.com"));
    {
        DeleteAccountDialog plain({});
        EXPECT_EQ(plain.unpublishSwitch(), nullptr);
        EXPECT_EQ(plain.findChild<QWidget*>(QStringLiteral("teamOwnerWarning")), nullptr);
        EXPECT_EQ(plain.communityBullet()->text(),
            "• Your community profile and posts (unpublished now, erased after 30 days)");
    }
    auto* dialog = new DeleteAccountDialog({ .ownedTeamCount = 2, .communityPostCount = 3 });
    ASSERT_NE(dialog->unpublishSwitch(), nullptr);
    EXPECT_EQ(dialog->unpublishSwitch()->accessibleName(), "Also unpublish my community posts (3)");
    Task<std::any> shown = router->navigator()->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("delete-account"), dialog, false);
    settle();
    // Its content scrolls down only: no side bar edges cut under the team box.
    for (QScrollArea* area : dialog->findChildren<QScrollArea*>()) {
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_EQ(area->frameShape(), QFrame::NoFrame);
    }
    click(dialog->unpublishSwitch());
    EXPECT_FALSE(dialog->unpublishPosts());
    EXPECT_EQ(
        dialog->communityBullet()->text(), "• Your community profile (posts will be anonymized)");
    dialog->confirmField()->setText(QStringLiteral("DELETE"));
    click(dialog->proceedButton());
    ASSERT_TRUE(shown.isReady());
    const std::any answer = shown.result();
    ASSERT_NE(std::any_cast<DeletionChoice>(&answer), nullptr);
    EXPECT_FALSE(std::any_cast<DeletionChoice>(answer).unpublishPosts);

    // "Transfer ownership" closes without a choice and leads to the team's management.
    dialog = new DeleteAccountDialog({ .ownedTeamCount = 1, .communityPostCount = 0 });
    shown = router->navigator()->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("delete-account"), dialog, false);
    settle();
    click(QStringLiteral("Transfer ownership"));
    ASSERT_TRUE(shown.isReady());
    const std::any transfer = shown.result();
    EXPECT_NE(std::any_cast<DeleteAccountDialog::TransferRequested>(&transfer), nullptr);
}

TEST_F(SettingsPage, AFailedDeletionSaysSoOnTwoLinesAndStaysSignedIn)
{
    open(signedIn(AuthStatus::authenticated, "ann@example.com"));
    click(row(QStringLiteral("Delete Account")));
    auto* field = host->findChild<QLineEdit*>(QStringLiteral("deleteConfirmField"));
    ASSERT_NE(field, nullptr);
    auto* proceed = host->findChild<QPushButton*>(QStringLiteral("deleteProceed"));
    ASSERT_NE(proceed, nullptr);
    EXPECT_FALSE(proceed->isEnabled());
    field->setText(QStringLiteral(" DELETE "));
    settle();
    EXPECT_TRUE(proceed->isEnabled());
    click(proceed);
    const QStringList lines = snackText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << snackText().toStdString();
    EXPECT_TRUE(lines[0].startsWith("Failed to delete account: ")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Your account still exists and nothing was removed from this device.");
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("settingsProgress")), nullptr);
    EXPECT_EQ(rowTitles("Account").last(), "Delete Account");
}

TEST_F(SettingsPage, PrivacyRowsFollowTheUserAndTheSwitchesStoreTheConsent)
{
    open();
    EXPECT_EQ(rowTitles("Privacy"),
        (QStringList { "Usage statistics", "Crash Reporting", "View Privacy Policy",
            "View Terms of Service" }));
    for (const bool on : { true, false }) {
        auto* toggle
            = dynamic_cast<QAbstractButton*>(row(QStringLiteral("Usage statistics"))->trailing());
        ASSERT_NE(toggle, nullptr);
        click(toggle);
        const auto consent = container().read(analyticsConsentManagerProvider);
        ASSERT_TRUE(consent.hasValue());
        EXPECT_EQ(consent.value()->analytics, on);
        EXPECT_FALSE(consent.value()->crashlytics);
    }
    publishAuth(signedIn(AuthStatus::authenticated, "ann@example.com"));
    EXPECT_EQ(rowTitles("Privacy"),
        (QStringList { "Usage statistics", "Crash Reporting", "Blocked accounts", "My reports",
            "View Privacy Policy", "View Terms of Service" }));
    for (const char* language : { "fr", "de", "es", "pt", "en" }) {
        EXPECT_EQ(
            SettingsPrivacySection::documentPath(
                SettingsPrivacySection::Document::privacyPolicy, QString::fromLatin1(language)),
            QString::fromLatin1(language) == QStringLiteral("fr") ? "assets/privacy_policy_fr.md"
                                                                  : "assets/privacy_policy.md");
    }
    click(row(QStringLiteral("View Terms of Service")));
    auto* policy = host->findChild<QWidget*>(QStringLiteral("policyText"));
    ASSERT_NE(policy, nullptr);
    click(QStringLiteral("OK"));
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("policyText")), nullptr);
    click(row(QStringLiteral("Blocked accounts")));
    EXPECT_EQ(location(), "/settings/blocked-accounts");
}

TEST_F(SettingsPage, ClearCacheEmptiesOnlyWhatIsRebuiltOnDemand)
{
    open();
    // The export's own temporary folder is emptied; the shared one is never listed.
    const QString preview = exportTempFolder() + QStringLiteral("/share_preview_settings.png");
    const QString exported = exportTempFolder() + QStringLiteral("/export_settings.mp4");
    const QString shared
        = QDir::temp().filePath(QStringLiteral("share_preview_settings_shared.png"));
    for (const QString& path : { preview, exported, shared }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    EXPECT_EQ(rowTitles("Data Management"),
        (QStringList { "Backup Data", "Restore Backup", "Clear Cache", "Reset App" }))
        << "the achievements and the leaderboard are the team hub's";
    click(row(QStringLiteral("Clear Cache")));
    click(QStringLiteral("Cancel"));
    EXPECT_TRUE(QFile::exists(preview));
    click(row(QStringLiteral("Clear Cache")));
    click(QStringLiteral("Clear"));
    EXPECT_EQ(snackText(), "Cache cleared successfully");
    EXPECT_FALSE(QFile::exists(preview));
    EXPECT_FALSE(QFile::exists(exported));
    EXPECT_TRUE(QFile::exists(shared));
    QFile::remove(shared);
    EXPECT_EQ(stored("user_role"), "coach");
}

TEST_F(SettingsPage, ResetAppEmptiesTheLibraryAndReportsAStepThatFailed)
{
    overrideWith(localCommunityCacheProvider.overrideWith([](state::Ref&) {
        return Task<std::shared_ptr<LocalCommunityCache>>::failed(
            std::make_exception_ptr(StateError(QStringLiteral("The community cache is locked"))));
    }));
    open();
    await(valueOf(storageRepositoryProvider)
              ->metadata()
              .setValue(QStringLiteral("selected_activity"), QStringLiteral("soccer")));
    click(row(QStringLiteral("Reset App")));
    EXPECT_TRUE(shownTexts(dialog()).contains("This action cannot be undone!"));
    click(QStringLiteral("Cancel"));
    EXPECT_EQ(stored("user_role"), "coach");
    click(row(QStringLiteral("Reset App")));
    click(QStringLiteral("Reset Everything"));
    // The library goes first; the community cache cannot open, so the sequence stops there,
    // says so and stays on the page, what was done staying done.
    EXPECT_EQ(stored("user_role"), std::nullopt);
    EXPECT_EQ(stored("selected_activity"), std::nullopt);
    EXPECT_TRUE(snackText().startsWith("Reset failed: ")) << snackText().toStdString();
    EXPECT_EQ(location(), "/settings");
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("settingsProgress")), nullptr);
}

// Left while a step still runs, the reset goes on to its end, and then neither says so nor moves
// the user, who is elsewhere by then.
TEST_F(SettingsPage, AResetLeftMidwayRunsItsStepsAndThenNeitherSaysSoNorMoves)
{
    auto gate = std::make_shared<Completer<void>>();
    overrideWith(localCommunityCacheProvider.overrideWith(
        [gate](state::Ref& ref) -> Task<std::shared_ptr<LocalCommunityCache>> {
            const std::shared_ptr<Completer<void>> held = gate;
            Task<AppReady> ready = ref.readFuture(appInitializationProvider);
            Task<void> opened = held->task();
            co_await opened;
            const AppReady app = co_await ready;
            co_return std::make_shared<LocalCommunityCache>(app.boxOpener);
        }));
    open();
    click(row(QStringLiteral("Reset App")));
    click(QStringLiteral("Reset Everything"));
    EXPECT_EQ(stored("user_role"), std::nullopt) << "the library went before the wait";
    {
        const auto role = container().read(userRoleManagerProvider);
        ASSERT_TRUE(role.value());
        EXPECT_EQ(*role.value(), UserRole::coach) << "not forgotten yet";
    }
    router->go(QStringLiteral("/coach"));
    settle();
    ASSERT_EQ(screen(), nullptr);
    gate->complete();
    settle();
    const auto role = container().read(userRoleManagerProvider);
    ASSERT_TRUE(role.value());
    EXPECT_EQ(*role.value(), std::nullopt) << "the steps after the wait ran";
    EXPECT_NE(snackText(), "App reset complete");
    EXPECT_NE(location(), "/init");
}

TEST_F(SettingsPage, AfterAResetTheThemeAndTheLanguageAreTheDesktopsAgain)
{
    open();
    await(container().notifier(themeManagerProvider)->setThemeMode(AppThemeMode::dark));
    await(container().notifier(themeManagerProvider)->setHighContrast(true));
    await(container().notifier(localePreferenceProvider)->setLocale(QStringLiteral("de")));
    settle();
    ASSERT_EQ(
        container().read(themeManagerProvider).value()->effectiveThemeMode, AppThemeMode::dark);
    click(row(settingsText("settings.dataSection.resetApp")));
    click(settingsText("settings.dataSection.resetEverything"));
    settle();
    EXPECT_EQ(location(), "/init");
    const auto theme = container().read(themeManagerProvider);
    ASSERT_TRUE(theme.value());
    EXPECT_NE(theme.value()->effectiveThemeMode, AppThemeMode::dark);
    EXPECT_FALSE(theme.value()->preferences.highContrast);
    EXPECT_EQ(stored("theme_mode"), std::nullopt);
    EXPECT_EQ(stored("locale_preference"), std::nullopt);
    EXPECT_EQ(settingsText("settings.dataSection.resetApp"), "Reset App") << "English again";
}

TEST_F(SettingsPage, AboutShowsTheVersionAndItsViews)
{
    AppVersion::set(QStringLiteral("2.3.0"), QStringLiteral("41"));
    open();
    EXPECT_EQ(subtitle("Version"), "2.3.0 (Build 41)");
    EXPECT_EQ(rowTitles("About"),
        (QStringList { "Version", "Reset Onboarding", "Reset Tutorial", "Help Center",
            "Open Source Licenses", "Contact Support" }));
    click(row(QStringLiteral("Version")));
    auto* version = host->findChild<QLabel*>(QStringLiteral("aboutVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "2.3.0+41");
    // Under it only the description: nothing names another build or a fixed date.
    QStringList body;
    for (QLabel* label : version->parentWidget()->findChildren<QLabel*>())
        if (label != version && label->isVisible() && !label->text().isEmpty())
            body << label->text();
    EXPECT_TRUE(
        body.contains("Professional strategy creation and animation tool for coaches and teams."));
    for (const QString& text : body)
        EXPECT_FALSE(text.startsWith("Build") || text.startsWith("Release")) << text.toStdString();
    click(QStringLiteral("Close"));
    click(row(QStringLiteral("Open Source Licenses")));
    auto* names = host->findChild<QListWidget*>(QStringLiteral("licenceNames"));
    ASSERT_NE(names, nullptr);
    EXPECT_GE(names->count(), 10);
    EXPECT_EQ(names->item(0)->text(), "Qt 6");
    AppVersion::reset();
}

TEST_F(SettingsPage, ResetOnboardingForgetsTheToursOfBothRolesOnlyWhenConfirmed)
{
    open();
    auto& metadata = valueOf(storageRepositoryProvider)->metadata();
    for (const char* key : { "onboarding_coach_completed", "onboarding_player_browser" })
        await(metadata.setValue(QString::fromLatin1(key), true));
    await(metadata.setValue(QStringLiteral("onboarding_version"), QStringLiteral("1.0.0")));
    click(row(QStringLiteral("Reset Onboarding")));
    click(QStringLiteral("Cancel"));
    EXPECT_EQ(stored("onboarding_version"), "1.0.0");
    click(row(QStringLiteral("Reset Onboarding")));
    click(QStringLiteral("Reset"));
    EXPECT_EQ(snackText(), "Onboarding reset successfully");
    for (const char* key : { "onboarding_coach_completed", "onboarding_player_browser" })
        EXPECT_EQ(await(metadata.getValue<bool>(QString::fromLatin1(key))), std::nullopt) << key;
    EXPECT_EQ(stored("onboarding_version"), std::nullopt);
}

// Both resets give the homes their lessons back (the skipped markers of both roles); the
// onboarding reset also forgets the in-app messages' marks and their last fetch.
TEST_F(SettingsPage, TheResetsRestoreBothHomesLessonsAndTheOnboardingOneTheMessages)
{
    open();
    auto& metadata = valueOf(storageRepositoryProvider)->metadata();
    const struct {
        const char* row;
        bool forgetsMessages;
    } resets[] = { { "Reset Onboarding", true }, { "Reset Tutorial", false } };
    for (const auto& reset : resets) {
        SCOPED_TRACE(reset.row);
        await(container().notifier(coachHomeMarkersManagerProvider)->skipTutorials());
        await(container().notifier(playerHomeMarkersManagerProvider)->skipTutorials());
        await(metadata.setValue(QStringLiteral("app_messages_marks"), QStringLiteral("{}")));
        click(row(QString::fromLatin1(reset.row)));
        click(QStringLiteral("Reset"));
        settle();
        for (const char* key : { "coach_tutorials_skipped", "player_tutorials_skipped" })
            EXPECT_NE(await(metadata.getValue<bool>(QString::fromLatin1(key))), true) << key;
        EXPECT_FALSE(valueOf(coachHomeMarkersManagerProvider).tutorialsSkipped);
        EXPECT_FALSE(valueOf(playerHomeMarkersManagerProvider).tutorialsSkipped);
        EXPECT_EQ(stored("app_messages_marks").has_value(), !reset.forgetsMessages);
        advance(4s);
    }
}

// A ready update puts a dot on the version row's chevron; a what's-new notice does not.
class SettingsVersionDot : public SettingsPage,
                           public ::testing::WithParamInterface<std::optional<UpdateNotice::Kind>> {
};

TEST_P(SettingsVersionDot, TheVersionRowWearsADotOnlyWhileAnUpdateIsReady)
{
    std::optional<UpdateNotice> notice;
    if (GetParam())
        notice = UpdateNotice { .kind = *GetParam(), .staged = {}, .whatsNew = {} };
    overrideWith(updateNoticeProvider.overrideWithValue(notice));
    open();
    SettingsRow* version = row(QStringLiteral("Version"));
    ASSERT_NE(version, nullptr);
    ASSERT_NE(version->findChild<QWidget*>(QStringLiteral("chevron")), nullptr);
    const bool ready = GetParam() == UpdateNotice::Kind::ready;
    EXPECT_EQ(version->findChild<QWidget*>(QStringLiteral("updateDot")) != nullptr, ready);
}

INSTANTIATE_TEST_SUITE_P(Notices, SettingsVersionDot,
    ::testing::Values(std::optional<UpdateNotice::Kind>(), UpdateNotice::Kind::ready,
        UpdateNotice::Kind::whatsNew));

TEST_F(SettingsPage, SecurityCardFollowsTheAccountAndItsKeys)
{
    overrideWith(canUseBiometricsProvider.overrideWithValue(true));
    open();
    EXPECT_FALSE(sectionTitles().contains("Security & Recovery"));
    AuthState locked = signedIn(AuthStatus::authenticated, "ann@example.com");
    AuthState unlocked = locked;
    unlocked.hasEncryptionKeys = true;
    AuthState quick = unlocked;
    quick.biometricAvailable = true;
    const struct {
        AuthState state;
        QStringList rows;
    } cases[] = {
        { locked, { "Trusted Devices" } },
        { unlocked, { "Change Password", "Quick Unlock", "Trusted Devices" } },
        { signedIn(AuthStatus::unverified, "ann@example.com"), {} },
    };
    for (const auto& each : cases) {
        publishAuth(each.state);
        SCOPED_TRACE(each.rows.join(", ").toStdString());
        EXPECT_EQ(sectionTitles().contains("Security & Recovery"),
            each.state.status == AuthStatus::authenticated);
        EXPECT_EQ(rowTitles("Security & Recovery"), each.rows);
    }
    // Turning quick unlock off asks first; Cancel leaves it on.
    publishAuth(quick);
    EXPECT_TRUE(subtitle("Quick Unlock").startsWith("On: sign in with "));
    auto* toggle = dynamic_cast<QAbstractButton*>(row(QStringLiteral("Quick Unlock"))->trailing());
    ASSERT_NE(toggle, nullptr);
    click(toggle);
    EXPECT_TRUE(shownTexts(dialog()).contains("Disable Quick Unlock?"));
    click(QStringLiteral("Cancel"));
    toggle = dynamic_cast<QAbstractButton*>(row(QStringLiteral("Quick Unlock"))->trailing());
    EXPECT_TRUE(toggle->isChecked());
    // Switching on leads to the set-up and leaves the switch to the authentication state.
    publishAuth(unlocked);
    toggle = dynamic_cast<QAbstractButton*>(row(QStringLiteral("Quick Unlock"))->trailing());
    click(toggle);
    EXPECT_EQ(location(), "/auth/biometric-setup?return=%2Fsettings");
}

// Each question's answering button is of its own kind: the grave ones red, the raised ones of
// the raised ("elevated") kind, drawn with their shadow under them.
TEST_F(SettingsPage, TheQuestionsAnsweringButtonsAreOfTheirKinds)
{
    overrideWith(canUseBiometricsProvider.overrideWithValue(true));
    AuthState quick = signedIn(AuthStatus::authenticated, "ann@example.com");
    quick.hasEncryptionKeys = true;
    quick.biometricAvailable = true;
    open(quick);
    const struct {
        const char* row;
        const char* button;
        const char* kind;
    } cases[] = {
        { "Clear Cache", "Clear", "elevated" },
        { "Reset App", "Reset Everything", "destructive" },
        { "Reset Onboarding", "Reset", "filled" },
        { "Reset Tutorial", "Reset", "elevated" },
        { "Delete Account", "Delete My Account", "destructive" },
        { "Quick Unlock", "Disable", "filled" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        SettingsRow* opening = row(QString::fromUtf8(c.row));
        ASSERT_NE(opening, nullptr);
        if (auto* toggle = dynamic_cast<QAbstractButton*>(opening->trailing()))
            click(toggle);
        else
            click(opening);
        auto* button = qobject_cast<QPushButton*>(shown(host.get(), QString::fromUtf8(c.button)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("buttonKind").toString(), QString::fromLatin1(c.kind));
        // A sheet of the button's own would keep the theme from drawing it raised, its shadow
        // included.
        EXPECT_EQ(button->styleSheet().isEmpty(), QByteArray(c.kind) == "elevated");
        auto* cancel = qobject_cast<QPushButton*>(shown(host.get(), QStringLiteral("Cancel")));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->property("buttonKind").toString(), "text");
        click(cancel);
    }
}

// With the keys unlocked the card's last two entries are the shares and the devices.
TEST_F(SettingsPage, TheUnlockedCloudSyncCardEndsWithTheSharesAndTheDevices)
{
    open();
    AuthState unlocked = signedIn(AuthStatus::authenticated, "ann@example.com");
    unlocked.hasEncryptionKeys = true;
    publishAuth(unlocked);
    const QStringList rows = rowTitles("Cloud Sync");
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.mid(rows.size() - 2), (QStringList { "Manage Shares", "Manage Devices" }))
        << rows.join(u'|').toStdString();
}

// A sync or a new theme remakes cards under the user's eyes; the page stays where it was scrolled
// to, also with the keyboard's focus on a control of a remade card (the one just pressed).
TEST_F(SettingsPage, ASyncOrANewThemeKeepsWhereThePageWasScrolledTo)
{
    open();
    AuthState unlocked = signedIn(AuthStatus::authenticated, "ann@example.com");
    unlocked.hasEncryptionKeys = true;
    publishAuth(unlocked);
    container().notifier(isOnlineProvider)->setState(true);
    settle();
    // The shown button named so (object or accessible name).
    const auto control = [&](const QString& name) -> QAbstractButton* {
        for (auto* button : screen()->findChildren<QAbstractButton*>()) {
            if (button->isVisible()
                && (button->objectName() == name || button->accessibleName() == name))
                return button;
        }
        return nullptr;
    };
    const AppTheme light = currentTheme();
    const QString sync = QStringLiteral("manualSync");
    const QString motion = QStringLiteral("Reduce Motion");
    const QString contrast = QStringLiteral("High Contrast");
    const struct {
        const char* name;
        QString focused;
        std::function<void()> change;
        bool wholePage = false;
    } changes[] = {
        { "syncing", sync,
            [&] { container().notifier(syncStatusProvider)->setState(SyncStatus::syncing()); } },
        { "synced", sync,
            [&] { container().notifier(syncStatusProvider)->setState(SyncStatus::synced()); } },
        { "reduce motion", motion, [&] { click(control(motion)); } },
        { "high contrast", contrast, [&] { click(control(contrast)); } },
        { "contrast off", contrast, [&] { click(control(contrast)); } },
        { "dark theme", motion,
            [] { ThemeHost::instance().setTheme(AppTheme::getDarkTheme(), false); }, true },
        { "light theme", sync, [&] { ThemeHost::instance().setTheme(light, false); }, true },
    };
    QApplication::setActiveWindow(host.get());
    for (const auto& each : changes) {
        SCOPED_TRACE(each.name);
        QAbstractButton* focused = control(each.focused);
        ASSERT_NE(focused, nullptr);
        QScrollBar* bar = screen()->scrollArea()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 200);
        // The control in view, near the top of the page's window.
        const int at = focused->mapTo(screen()->scrollArea()->widget(), QPoint()).y() - 40;
        bar->setValue(at);
        settle();
        ASSERT_EQ(bar->value(), at);
        focused->setFocus(Qt::MouseFocusReason);
        const bool hadFocus = QApplication::focusWidget() == focused;
        each.change();
        settle();
        EXPECT_EQ(screen()->scrollArea()->verticalScrollBar()->value(), at);
        // Within a remade card the keys go on from the remade control (a sync under way
        // disables its button); a new theme remakes the whole page.
        if (hadFocus && !each.wholePage && control(each.focused)->isEnabled()) {
            EXPECT_EQ(QApplication::focusWidget(), control(each.focused));
        }
    }
}

TEST(SettingsCloudSync, SyncTimesReadRelativeThenAsADate)
{
    const DateTime now = DateTime::parse(u"2026-03-12T12:00:00");
    const struct {
        int64_t secondsAgo;
        const char* text;
    } cases[] = {
        { -30, "Just now" },
        { 59, "Just now" },
        { 59 * 60 + 59, "59 minutes ago" },
        { 3 * 3600, "3 hours ago" },
        { 24 * 3600, "Yesterday" },
        { 47 * 3600, "Yesterday" },
        { 48 * 3600, "2 days ago" },
        { 7 * 86400, "3/5/2026" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.text);
        EXPECT_EQ(SettingsCloudSyncSection::formatSyncTime(
                      now.addMicroseconds(-each.secondsAgo * 1'000'000), now),
            QString::fromUtf8(each.text));
    }
}

TEST(SettingsCloudSync, StatusAndManualSyncTexts)
{
    SyncStatus failed = SyncStatus::error(QString());
    failed.errorMessage.reset();
    const struct {
        SyncStatus status;
        bool online;
        int64_t queued;
        const char* text;
    } statuses[] = {
        { SyncStatus {}, true, 0, "Ready to sync" },
        { SyncStatus {}, false, 0, "Offline" },
        { SyncStatus {}, false, 1, "Offline · 1 change waiting to sync" },
        { SyncStatus::synced(), false, 0, "All synced" },
        // Changes made since the last sync wait: "synced" would call them sent.
        { SyncStatus::synced(), false, 2, "Offline · 2 changes waiting to sync" },
        { SyncStatus::synced(), true, 0, "All synced" },
        { SyncStatus::syncing(), false, 2, "Syncing..." },
        { failed, true, 0, "Sync error" },
        { failed, false, 3, "Sync error" },
        { SyncStatus::error(QStringLiteral("Token expired")), true, 0, "Token expired" },
        { SyncStatus::partial(2, 0, 0), true, 0, "2 items still to sync — will retry" },
    };
    for (const auto& each : statuses) {
        SCOPED_TRACE(each.text);
        EXPECT_EQ(
            SettingsCloudSyncSection::statusDisplay(each.status, each.online, each.queued).text,
            QString::fromUtf8(each.text));
    }

    SyncResult nothing;
    nothing.success = true;
    const auto calm = SettingsCloudSyncSection::manualSyncOutcome(nothing, std::nullopt);
    EXPECT_EQ(calm.text, "Already up to date");
    EXPECT_EQ(calm.kind, AppSnackKind::success);
    SyncResult moved = nothing;
    moved.uploaded = 2;
    moved.deleted = 1;
    LibraryCheckReport report;
    report.strategies.missingOnDevice = QStringList { "a" };
    report.templates.missingInCloud = QStringList { "b", "c" };
    const auto uneasy = SettingsCloudSyncSection::manualSyncOutcome(moved, report);
    EXPECT_EQ(uneasy.text,
        "Synced 3 items · Library check: 1 missing on device, 2 missing in cloud (details in "
        "log)");
    EXPECT_EQ(uneasy.kind, AppSnackKind::warning);
    SyncResult refused;
    refused.errorMessage = QStringLiteral("Sync not available");
    EXPECT_EQ(SettingsCloudSyncSection::manualSyncOutcome(refused, std::nullopt).text,
        "Sync failed: Sync not available");
}

TEST_F(SettingsPage, CloudSyncTilesFollowTheAccountAndUnlockLeadsToSignIn)
{
    open();
    EXPECT_EQ(rowTitles("Cloud Sync"), (QStringList { "Sync Your Strategies" }));
    AuthState locked = signedIn(AuthStatus::authenticated, "ann@example.com");
    publishAuth(locked);
    EXPECT_EQ(rowTitles("Cloud Sync"), (QStringList { "Unlock to Sync", "Authorize via QR Code" }));
    EXPECT_EQ(subtitle("Unlock to Sync"), "Enter password to enable sync");
    events.clear();
    click(QStringLiteral("Unlock"));
    EXPECT_EQ(location(), "/auth?tab=signin&email=ann%40example.com&return=%2Fsettings");
    EXPECT_EQ(std::count(events.begin(), events.end(),
                  R"(sync_unlock {"source":"settings","stage":"prompted"})"),
        1);
}

TEST(ThirdPartyLicences, EntriesStartAtTheirMarkers)
{
    const auto entries = parseThirdPartyLicences(
        QStringLiteral("ignored\n@@ zlib\nLicense: Zlib\n\n@@ Inter (font)\nOFL\n"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "zlib");
    EXPECT_EQ(entries[0].text, "License: Zlib");
    EXPECT_EQ(entries[1].name, "Inter (font)");
    EXPECT_EQ(entries[1].text, "OFL");
}

} // namespace
} // namespace velmora::testing
