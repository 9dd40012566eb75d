#include "settings_fixture.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/repositories/storage/user_role.h"
#include "i18n/locale_settings.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/settings/settings_screen.h"
#include "presentation/screens/settings/settings_sections.h"
#include "presentation/theme/theme_manager.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/widget_lookup.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>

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
        (QStringList { "Account", "General", "Appearance", "Accessibility", "About" }));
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
            { "User", "Verify Email", "My Community Profile", "Sign Out" }, "A" },
        { signedIn(AuthStatus::authenticated, "", QStringLiteral("Coach Ann")),
            { "Coach Ann", "My Community Profile", "Sign Out" }, "U" },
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
    EXPECT_TRUE(subtitle("Error loading account").contains("session store unreadable"));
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
    EXPECT_TRUE(shownTexts(host.get())
                    .contains("Are you sure you want to sign out? Any unsynced changes will remain "
                              "on this device."));
    click(QStringLiteral("Cancel"));
    EXPECT_EQ(snackText(), "");
    EXPECT_EQ(rowTitles("Account").last(), "Sign Out");
    click(row(QStringLiteral("Sign Out")));
    // The confirm button of the dialog (the row below it reads the same).
    click(QStringLiteral("Sign Out"));
    EXPECT_TRUE(snackText().startsWith("Sign out failed: ")) << snackText().toStdString();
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
    EXPECT_EQ(findWidgets<SettingsRow>(dialog()).size(), 16);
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

} // namespace
} // namespace velmora::testing
