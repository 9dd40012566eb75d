#include "settings_fixture.h"

#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/my_blocks_provider.h"
#include "data/providers/device_provider.h"
#include "data/providers/notification_preferences_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/team/settings_team_provider.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "presentation/screens/settings/blocked_accounts_screen.h"
#include "presentation/screens/settings/notification_settings_screen.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/user_profile_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/settings/manage_devices_tile.h"
#include "presentation/widgets/settings/manage_shares_tile.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/high_contrast_look.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace velmora::testing {
namespace {

BlockedUser blocked(const char* id, std::optional<QString> handle, std::optional<QString> name)
{
    return BlockedUser { .blockedId = QString::fromLatin1(id),
        .handle = std::move(handle),
        .displayName = std::move(name),
        .createdAt = DateTime::parse(u"2026-03-05T12:00:00") };
}

// The block list the test hands in, or a failure.
class HeldBlocks final : public MyBlocks {
public:
    explicit HeldBlocks(std::shared_ptr<std::optional<std::vector<BlockedUser>>> list)
        : m_list(std::move(list))
    {
    }
    Task<std::vector<BlockedUser>> build() override
    {
        if (!*m_list)
            return Task<std::vector<BlockedUser>>::failed(
                std::make_exception_ptr(std::runtime_error("offline")));
        return Task<std::vector<BlockedUser>>::ready(**m_list);
    }

private:
    std::shared_ptr<std::optional<std::vector<BlockedUser>>> m_list;
};

// No links until the test publishes some; signed out, a refresh asks no backend.
class HeldShares final : public Shares {
public:
    Task<ShareState> build() override { return Task<ShareState>::ready(ShareState {}); }
};

class HeldDevices final : public DeviceSessions {
public:
    Task<DeviceSessionsState> build() override
    {
        return Task<DeviceSessionsState>::ready(DeviceSessionsState {});
    }
};

DeviceSession device(int i, DeviceStatus status = DeviceStatus::active)
{
    DeviceSession session;
    session.id = QStringLiteral("row-%1").arg(i);
    session.deviceId = QStringLiteral("device-%1").arg(i);
    session.deviceName = QStringLiteral("Desk %1").arg(i);
    session.status = status;
    return session;
}

ShareInfo link(int i, bool live = true)
{
    ShareInfo share;
    share.id = QStringLiteral("row-%1").arg(i);
    share.shareId = QStringLiteral("pub%1").arg(i);
    share.strategyId = QStringLiteral("s%1").arg(i);
    share.createdAt = DateTime::now();
    share.isActive = live;
    return share;
}

class SettingsPages : public SettingsScreenTest {
protected:
    QStringList rowTitles() const
    {
        QStringList titles;
        for (SettingsRow* row : findWidgets<SettingsRow>(topPage())) {
            if (row->isVisible())
                titles.append(row->titleLabel()->text());
        }
        return titles;
    }
};

TEST_F(SettingsPages, BlockedMembersAreNamedByHandleNameOrAsFormerMembers)
{
    const struct {
        BlockedUser user;
        const char* name;
        const char* letter;
    } cases[] = {
        { blocked("a", QStringLiteral("coach_ann"), QStringLiteral("Ann")), "@coach_ann", "C" },
        { blocked("b", std::nullopt, QStringLiteral("élodie")), "élodie", "É" },
        { blocked("c", QString(), QString()), "Former member", "F" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const QString name = BlockedAccountsScreen::shownName(each.user);
        EXPECT_EQ(name, QString::fromUtf8(each.name));
        EXPECT_EQ(BlockedAccountsScreen::avatarLetter(name), QString::fromUtf8(each.letter));
    }
    EXPECT_EQ(BlockedAccountsScreen::avatarLetter(QStringLiteral("@")), "?");
    // The day in each language's own form, words and punctuation.
    const struct {
        i18n::AppLocale locale;
        const char* shown;
    } days[] = {
        { i18n::AppLocale::en, "Blocked Mar 5, 2026" },
        { i18n::AppLocale::de, "Blockiert am 5. März 2026" },
        { i18n::AppLocale::es, "Bloqueado el 5 mar 2026" },
        { i18n::AppLocale::fr, "Bloqué le 5 mars 2026" },
        { i18n::AppLocale::pt, "Bloqueado em 5 de mar. de 2026" },
    };
    for (const auto& day : days) {
        Task<i18n::AppLocale> switched = i18n::LocaleSettings::instance().setLocale(day.locale);
        for (int i = 0; i < 10 && !switched.isReady(); ++i)
            settle();
        ASSERT_TRUE(switched.isReady());
        EXPECT_EQ(BlockedAccountsScreen::blockedSince(cases[0].user), QString::fromUtf8(day.shown))
            << i18n::languageCode(day.locale).toStdString();
    }
    Task<i18n::AppLocale> back = i18n::LocaleSettings::instance().setLocale(i18n::AppLocale::en);
    for (int i = 0; i < 10 && !back.isReady(); ++i)
        settle();
}

TEST_F(SettingsPages, BlockedAccountsShowTheListTheEmptyMessageOrRetry)
{
    auto list = std::make_shared<std::optional<std::vector<BlockedUser>>>();
    overrideWith(
        myBlocksProvider.overrideWith([list] { return std::make_shared<HeldBlocks>(list); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings/blocked-accounts"));
    auto* screen = dynamic_cast<BlockedAccountsScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->body(), BlockedAccountsScreen::Body::failed);
    EXPECT_TRUE(shownTexts(screen).contains("Could not load. Check your connection."));
    EXPECT_EQ(shown(screen, QStringLiteral("Retry"))->property("buttonKind"), "tonal");
    *list = std::vector<BlockedUser> {};
    click(QStringLiteral("Retry"));
    EXPECT_EQ(screen->body(), BlockedAccountsScreen::Body::empty);
    EXPECT_TRUE(shownTexts(screen).contains("You haven't blocked anyone."));

    *list = std::vector<BlockedUser> { blocked("a", QStringLiteral("coach_ann"), std::nullopt),
        blocked("b", std::nullopt, std::nullopt) };
    container().invalidate(myBlocksProvider);
    settle();
    EXPECT_EQ(screen->body(), BlockedAccountsScreen::Body::list);
    EXPECT_EQ(rowTitles(), (QStringList { "@coach_ann", "Former member" }));
    // Without a backend the unblock fails: the member comes back and the failure is told.
    click(findWidgets<QPushButton>(screen).front());
    EXPECT_EQ(rowTitles(), (QStringList { "@coach_ann", "Former member" }));
    EXPECT_EQ(snackText(), "Could not unblock this account. Check your connection and try again.");
}

// With high contrast a settings page's bar casts the theme's scrolled elevation, eight, once its
// list scrolls under it, and the list's dividers are two thick.
TEST_F(SettingsPages, HighContrastDeepensTheBarsShadowAndThickensTheDividers)
{
    auto list = std::make_shared<std::optional<std::vector<BlockedUser>>>(
        std::vector<BlockedUser> { blocked("a", QStringLiteral("coach_ann"), std::nullopt),
            blocked("b", QStringLiteral("coach_bo"), std::nullopt),
            blocked("c", QStringLiteral("coach_cy"), std::nullopt) });
    overrideWith(
        myBlocksProvider.overrideWith([list] { return std::make_shared<HeldBlocks>(list); }));
    const ScopedContrast scoped(true);
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings/blocked-accounts"));
    host->resize(1280, 180);
    router->navigator()->resize(1280, 180);
    settle();
    auto* screen = dynamic_cast<BlockedAccountsScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->body(), BlockedAccountsScreen::Body::list);
    expectBarShadowFollows(screen, screen->findChild<QScrollArea*>());
    EXPECT_EQ(lineDividerWidths(screen), (std::vector<int> { 2, 2 }));
}

TEST_F(SettingsPages, NotificationsWaitForATeamAndPutAFailedSwitchBack)
{
    auto team = std::make_shared<std::optional<Team>>();
    overrideWith(settingsTeamProvider.overrideWith(
        [team](state::Ref&) { return Task<std::optional<Team>>::ready(*team); }));
    overrideWith(
        currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("user-1"))));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    click(QStringLiteral("Notifications"));
    EXPECT_EQ(location(), "/settings/notifications");
    auto* screen = dynamic_cast<NotificationSettingsScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->body(), NotificationSettingsScreen::Body::noTeam);
    EXPECT_TRUE(shownTexts(screen).contains("Join a team to configure team notifications."));

    *team = Team(Team::Fields { .id = QStringLiteral("team-1") });
    container().invalidate(settingsTeamProvider);
    settle();
    ASSERT_EQ(screen->body(), NotificationSettingsScreen::Body::switches);
    EXPECT_EQ(rowTitles(),
        (QStringList {
            "Training plans", "Team strategies", "Questions & replies", "Training reminders" }));
    auto* reminders
        = dynamic_cast<QAbstractButton*>(findWidgets<SettingsRow>(screen).back()->trailing());
    ASSERT_NE(reminders, nullptr);
    EXPECT_TRUE(reminders->isChecked());
    click(reminders);
    // Without a backend the write fails: the switch is on again and the snack says so.
    reminders = dynamic_cast<QAbstractButton*>(findWidgets<SettingsRow>(screen).back()->trailing());
    EXPECT_TRUE(reminders->isChecked());
    EXPECT_EQ(snackText(), "Could not save — try again.");
    // Leaving returns to the settings page.
    click(host->findChild<QWidget*>(QStringLiteral("backButton")));
    EXPECT_EQ(location(), "/settings");
}

TEST_F(SettingsPages, ProfileAreasFailOnTheirOwnAndOnlyOthersOfferBlocking)
{
    openAsCoach(
        signedIn(AuthStatus::authenticated, "ann@example.com"), QStringLiteral("/settings"));
    click(QStringLiteral("My Community Profile"));
    EXPECT_EQ(location(), "/community/profile/user-1");
    auto* own = dynamic_cast<UserProfileScreen*>(topPage());
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isOwn());
    // Without a backend both reads fail, each with its own message.
    EXPECT_EQ(own->profileArea(), UserProfileScreen::Area::failed);
    EXPECT_EQ(own->postsArea(), UserProfileScreen::Area::failed);
    EXPECT_TRUE(shownTexts(own).contains("Failed to load profile"));
    EXPECT_TRUE(shownTexts(own).contains("Failed to load posts"));
    EXPECT_FALSE(own->findChild<QWidget*>(QStringLiteral("moderationMenu"))->isVisible());

    router->push(QStringLiteral("/community/profile/coach_bob"));
    settle();
    auto* other = dynamic_cast<UserProfileScreen*>(topPage());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->isOwn());
    auto* menu = other->findChild<CommunityModerationMenu*>(QStringLiteral("moderationMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->items(),
        (std::vector {
            CommunityModerationMenu::Item::reportProfile, CommunityModerationMenu::Item::block }))
        << "another member can be reported and blocked";
    click(other->findChild<QWidget*>(QStringLiteral("backButton")));
    EXPECT_EQ(location(), "/community/profile/user-1");
}

// The member's menu shows only while it has something to offer: the user's own profile opened
// by handle offers nothing, so no reload of the page brings the button back.
TEST_F(SettingsPages, TheOwnProfileOpenedByHandleShowsNoMemberMenu)
{
    overrideWith(userProfileProvider.overrideWith(
        [](state::Ref&, const QString&) -> Task<std::optional<UserProfileData>> {
            return Task<std::optional<UserProfileData>>::ready(UserProfileData {
                .userId = QStringLiteral("user-1"), .handle = QStringLiteral("coach_ann") });
        }));
    openAsCoach(
        signedIn(AuthStatus::authenticated, "ann@example.com"), QStringLiteral("/settings"));
    router->push(QStringLiteral("/community/profile/coach_ann"));
    settle();
    auto* profile = dynamic_cast<UserProfileScreen*>(topPage());
    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(profile->isOwn());
    auto* menu = profile->findChild<CommunityModerationMenu*>(QStringLiteral("moderationMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->items().empty());
    EXPECT_FALSE(menu->isVisible());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(profile, &press);
    settle();
    EXPECT_EQ(profile->profileArea(), UserProfileScreen::Area::shown);
    EXPECT_FALSE(menu->isVisible()) << "a reload keeps the empty menu hidden";
}

// A profile without posts shows the outlined sports ball over its message, and only the own one
// offers to create a first play.
TEST_F(SettingsPages, AProfileWithoutPostsSaysSoUnderAnOutlinedBall)
{
    class NoPosts final : public UserPublishedPosts {
    public:
        using UserPublishedPosts::UserPublishedPosts;
        PublishedPostsState build() override
        {
            return PublishedPostsState::data(std::vector<CommunityPostMetadata> {});
        }
    };
    overrideWith(userPublishedPostsProvider.overrideWith(
        [](const QString& key) { return std::make_shared<NoPosts>(key); }));
    openAsCoach(
        signedIn(AuthStatus::authenticated, "ann@example.com"), QStringLiteral("/settings"));
    for (const char* userId : { "user-1", "coach_bob" }) {
        router->push(QStringLiteral("/community/profile/") + QLatin1String(userId));
        settle();
        auto* profile = dynamic_cast<UserProfileScreen*>(topPage());
        ASSERT_NE(profile, nullptr);
        SCOPED_TRACE(userId);
        EXPECT_EQ(profile->postsArea(), UserProfileScreen::Area::missing);
        QWidget* title = shown(profile,
            profile->isOwn() ? QStringLiteral("You haven't published yet")
                             : QStringLiteral("No strategies published yet"));
        ASSERT_NE(title, nullptr);
        auto* empty = dynamic_cast<EmptyState*>(title->parentWidget());
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->icon()->codePoint(), outlined(ShellIcons::sportsSoccer));
        EXPECT_EQ(shown(profile, QStringLiteral("Create your first strategy")) != nullptr,
            profile->isOwn());
    }
}

// F5 or a pull at the top reads the profile and its posts again.
TEST_F(SettingsPages, F5OrAPullReloadsTheProfile)
{
    const auto reads = std::make_shared<int>(0);
    overrideWith(userProfileProvider.overrideWith(
        [reads](state::Ref&, const QString&) -> Task<std::optional<UserProfileData>> {
            ++*reads;
            return Task<std::optional<UserProfileData>>::ready(std::nullopt);
        }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    router->push(QStringLiteral("/community/profile/coach_bob"));
    settle();
    auto* profile = dynamic_cast<UserProfileScreen*>(topPage());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->profileArea(), UserProfileScreen::Area::missing);
    const int before = *reads;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(profile, &press);
    settle();
    EXPECT_EQ(*reads, before + 1);
    EXPECT_EQ(profile->profileArea(), UserProfileScreen::Area::missing);
}

// The row under each share state: subtitle, badge, whether a press opens "/shares"; a
// refresh that ends on what the row already shows keeps the very same row.
TEST_F(SettingsPages, TheManageSharesRowCountsLiveLinksAndOutlivesARefreshOfTheSameList)
{
    overrideWith(sharesProvider.overrideWith([] { return std::make_shared<HeldShares>(); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    auto* tile = new ManageSharesTile(container(), *router, host.get());
    tile->setGeometry(0, 0, 600, 80);
    tile->show();
    tile->raise();
    settle();
    const auto publish = [this](state::AsyncValue<ShareState> value) {
        container().notifier(sharesProvider)->setState(std::move(value));
        settle();
    };
    const auto data = [](std::vector<ShareInfo> known, std::optional<QString> error = {}) {
        return state::AsyncValue<ShareState>::data(
            ShareState { .known = std::move(known), .error = std::move(error) });
    };
    const struct {
        const char* name;
        state::AsyncValue<ShareState> value;
        const char* subtitle;
        const char* badge; // "" for none
        bool opens;
    } cases[] = {
        { "none", data({}), "No active shares", "", true },
        { "one live, one revoked", data({ link(1), link(2, false) }), "1 active share", "1", true },
        { "three live", data({ link(1), link(2), link(3) }), "3 active shares", "3", true },
        { "failed with links known", data({ link(1) }, QStringLiteral("offline")), "1 active share",
            "1", true },
        { "failed with none known", data({}, QStringLiteral("offline")), "Unable to load shares",
            "", true },
        { "failed to build",
            state::AsyncValue<ShareState>::failed(
                std::make_exception_ptr(std::runtime_error("offline"))),
            "Unable to load shares", "", true },
        { "loading", state::AsyncValue<ShareState>::loading(), "Loading...", "", false },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        router->go(QStringLiteral("/settings"));
        settle();
        publish(each.value);
        SettingsRow* row = tile->row();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->titleLabel()->text(), "Manage Shares");
        EXPECT_EQ(row->subtitleLabel()->text(), QString::fromUtf8(each.subtitle));
        auto* badge = row->findChild<QLabel*>(QStringLiteral("badge"));
        EXPECT_EQ(badge ? badge->text() : QString(), QString::fromUtf8(each.badge));
        click(row);
        EXPECT_EQ(location(), each.opens ? "/shares" : "/settings");
    }

    // A refresh publishes "loading" or the list without its error first, then the list again.
    router->go(QStringLiteral("/settings"));
    publish(data({ link(1), link(2) }));
    QPointer<SettingsRow> kept = tile->row();
    publish(data({ link(1), link(2) }));
    publish(data({ link(3), link(4) }, QStringLiteral("offline")));
    EXPECT_EQ(tile->row(), kept.data()) << "the same count, shown again";
    publish(data({ link(1) }));
    EXPECT_NE(tile->row(), kept.data());
    EXPECT_EQ(tile->row()->subtitleLabel()->text(), "1 active share");
    kept = tile->row();
    // A different theme asks for the row in its colours even with the same count.
    ThemeHost::instance().setTheme(AppTheme::getDarkTheme(), false);
    publish(data({ link(5) }));
    EXPECT_NE(tile->row(), kept.data());
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
}

// The cloud sync card's devices tile: the active devices of the list, a failure that still leads
// to the device screen, and a wait without a way.
TEST_F(SettingsPages, TheManageDevicesRowCountsTheActiveDevices)
{
    overrideWith(
        deviceSessionsProvider.overrideWith([] { return std::make_shared<HeldDevices>(); }));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    auto* tile = new ManageDevicesTile(container(), *router, host.get());
    tile->setGeometry(0, 0, 600, 80);
    tile->show();
    tile->raise();
    settle();
    const auto data = [](std::vector<DeviceSession> devices, std::optional<QString> error = {}) {
        return state::AsyncValue<DeviceSessionsState>::data(
            DeviceSessionsState { .devices = std::move(devices), .error = std::move(error) });
    };
    const struct {
        const char* name;
        state::AsyncValue<DeviceSessionsState> value;
        const char* subtitle;
        const char* badge; // "" for none
        bool opens;
    } cases[] = {
        { "none", data({}), "No active devices", "", true },
        { "one active, one revoked", data({ device(1), device(2, DeviceStatus::revoked) }),
            "1 device connected", "1", true },
        { "three active", data({ device(1), device(2), device(3) }), "3 devices connected", "3",
            true },
        { "failed", data({}, QStringLiteral("offline")), "Unable to load devices", "", true },
        { "loading", state::AsyncValue<DeviceSessionsState>::loading(), "Loading...", "", false },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        router->go(QStringLiteral("/settings"));
        settle();
        container().notifier(deviceSessionsProvider)->setState(each.value);
        settle();
        SettingsRow* row = tile->row();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->titleLabel()->text(), "Manage Devices");
        EXPECT_EQ(row->subtitleLabel()->text(), QString::fromUtf8(each.subtitle));
        auto* badge = row->findChild<QLabel*>(QStringLiteral("badge"));
        EXPECT_EQ(badge ? badge->text() : QString(), QString::fromUtf8(each.badge));
        click(row);
        EXPECT_EQ(location(), each.opens ? "/devices" : "/settings");
    }
}

} // namespace
} // namespace velmora::testing
