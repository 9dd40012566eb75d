/*
 * Checks the achievement gallery, the leaderboard and their dialogs and cards through what they
 * show: label texts, body states, colours and pixels. The fixture's hold methods replace the
 * profile, board and user id providers, and are called before openAsCoach() opens the page that
 * reads them. Free functions build the domain records, and badge() and dialog() find the widgets
 * on screen. The compact leaderboard card is built directly, without opening a screen. Where a
 * test opens a page in a loop, each pass ends by closing the window and dropping the container.
 */
#include "presentation/screens/gamification/achievement_gallery_screen.h"
#include "presentation/screens/gamification/leaderboard_screen.h"
#include "presentation/screens/settings/settings_fixture.h"
#include "presentation/widgets/gamification/achievement_widgets.h"
#include "presentation/widgets/gamification/leaderboard_widgets.h"

#include "data/providers/gamification/gamification_state.h"

#include "domain/services/gamification/achievement_definitions.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/drawn_contrast.h"
#include "support/drawn_rule.h"
#include "support/high_contrast_look.h"
#include "support/scoped_time_zone.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace velmora::testing {
namespace {

using gamification::AchievementBadge;
using gamification::AchievementDefinition;
using gamification::AchievementId;

// The stored profile the test hands in: none (signed out), a profile, or a failure.
class HeldProfile final : public PlayerProfileNotifier {
public:
    explicit HeldProfile(std::shared_ptr<std::optional<std::optional<PlayerProfile>>> held)
        : m_held(std::move(held))
    {
    }
    // The outer optional tells success from failure and the inner one tells whether there is a
    // profile: an empty outer value fails with a StateError, a filled outer with an empty inner is
    // a signed-out player, and both filled give the profile.
    Task<std::optional<PlayerProfile>> build() override
    {
        if (!*m_held)
            return Task<std::optional<PlayerProfile>>::failed(
                std::make_exception_ptr(StateError(QStringLiteral("box locked"))));
        return Task<std::optional<PlayerProfile>>::ready(**m_held);
    }

private:
    std::shared_ptr<std::optional<std::optional<PlayerProfile>>> m_held;
};

DateTime localDay(int year, int month, int day)
{
    // Noon in the local zone, so the moment stays on the named day when it is read back as local
    // time.
    return DateTime::fromMillisecondsSinceEpoch(
        QDateTime(QDate(year, month, day), QTime(12, 0)).toMSecsSinceEpoch());
}

AchievementRecord record(const char* id, DateTime at)
{
    return AchievementRecord(AchievementRecord::Fields {
        .achievementId = QString::fromLatin1(id), .unlockedAt = at, .progress = 1, .target = 1 });
}

AchievementDefinition definition(AchievementId id)
{
    return *gamification::getAchievementDefByStringId(enumName(id));
}

LeaderboardEntry leaderboardEntry(
    const char* userId, int64_t rank, int64_t points, std::optional<QString> name = std::nullopt)
{
    // Viewed and completed counts are derived from the rank and differ by one, so a label that
    // mixed them up would show: rank 5 gives 6 viewed and 5 completed. An absent name leaves
    // displayName empty, which the widgets replace with part of the user id.
    return LeaderboardEntry(LeaderboardEntry::Fields { .userId = QString::fromLatin1(userId),
        .displayName = std::move(name),
        .points = points,
        .strategiesViewed = rank + 1,
        .completedCount = rank,
        .rank = rank });
}

LeaderboardData boardOf(std::vector<LeaderboardEntry> rankings)
{
    return LeaderboardData(LeaderboardData::Fields { .teamId = QStringLiteral("team-1"),
        .weekStart = *DateTime::tryParse(u"2025-02-03T00:00:00Z"),
        .weekEnd = *DateTime::tryParse(u"2025-02-10T00:00:00Z"),
        .rankings = std::move(rankings) });
}

class GamificationScreens : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        AchievementGalleryScreen::registerRoutes();
    }
    void holdProfile(std::optional<std::optional<PlayerProfile>> profile)
    {
        auto held = std::make_shared<std::optional<std::optional<PlayerProfile>>>(profile);
        overrideWith(playerProfileProvider.overrideWith(
            [held] { return std::make_shared<HeldProfile>(held); }));
    }
    void holdBoard(std::shared_ptr<std::optional<LeaderboardData>> board)
    {
        // The board is read through the pointer on each build of the provider, so a test can
        // assign a new board and press refresh to see it. An empty optional stands for a
        // leaderboard that is not turned on. The user id is fixed as well, and an entry with the
        // same id counts as the user's own.
        overrideWith(teamLeaderboardProvider.overrideWith(
            [board](state::Ref&) { return Task<std::optional<LeaderboardData>>::ready(*board); }));
        overrideWith(currentUserIdProvider.overrideWithValue(
            std::optional<QString>(QStringLiteral("me-45678901"))));
    }
    AchievementBadge* badge(AchievementId id) const
    {
        for (AchievementBadge* each : findWidgets<AchievementBadge>(topPage())) {
            if (each->content().definition->id() == id)
                return each;
        }
        return nullptr;
    }
    // Hidden frames are passed over, so null means that no such dialog is showing, even if a
    // closed one has not yet been deleted.
    BrowserDialogFrame* dialog(const char* name) const
    {
        for (auto* frame : findWidgets<BrowserDialogFrame>(host.get())) {
            if (frame->isVisible() && frame->objectName() == QLatin1String(name))
                return frame;
        }
        return nullptr;
    }
};

TEST_F(GamificationScreens, TheGalleryFollowsTheProfile)
{
    const struct {
        const char* name;
        // The two empty forms differ: an empty optional of PlayerProfile fills the outer optional
        // with an empty inner one and means signed out, while std::nullopt empties the outer one
        // and makes the build fail.
        std::optional<std::optional<PlayerProfile>> profile;
        AchievementGalleryScreen::Body body;
        const char* text;
    } cases[] = {
        { "signed out", std::optional<PlayerProfile>(), AchievementGalleryScreen::Body::signedOut,
            "Sign in to track achievements" },
        { "failed", std::nullopt, AchievementGalleryScreen::Body::failed, "Error: box locked" },
        { "new player", PlayerProfile::empty(QStringLiteral("me")),
            AchievementGalleryScreen::Body::gallery, "Achievements (0/17)" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        holdProfile(each.profile);
        // The auth state is signed out in every case, so the held profile alone decides which body
        // appears.
        openAsCoach(AuthState::signedOut(), QStringLiteral("/achievements"));
        auto* screen = dynamic_cast<AchievementGalleryScreen*>(topPage());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->body(), each.body);
        EXPECT_TRUE(shownTexts(screen).contains(QString::fromUtf8(each.text)))
            << shownTexts(screen).join(u'|').toStdString();
        // The container goes with the window, so the next case builds its providers anew from its
        // own override.
        closeWindow();
        dropContainer();
    }
}

// The points sit on a card: outlined in the card border and raised with high contrast only.
TEST_F(GamificationScreens, ThePointsCardIsRaisedAndOutlinedInHighContrastOnly)
{
    for (const bool highContrast : { false, true }) {
        SCOPED_TRACE(highContrast ? "high contrast" : "normal");
        // Set before the page is built and held until the end of the pass, so that building and
        // checking happen under the same contrast.
        const ScopedContrast scoped(highContrast);
        holdProfile(PlayerProfile::empty(QStringLiteral("me")));
        openAsCoach(AuthState::signedOut(), QStringLiteral("/achievements"));
        auto* card = topPage()->findChild<QFrame*>(QStringLiteral("pointsCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(outlinedAsCard(card), highContrast);
        EXPECT_EQ(raisedAsCard(card), highContrast);
        closeWindow();
        dropContainer();
    }
}

TEST_F(GamificationScreens, BadgesShowProgressUnlockDaysAndComingSoon)
{
    PlayerProfile::Fields fields = PlayerProfile::empty(QStringLiteral("me")).fields();
    fields.totalPoints = 35;
    fields.weeklyPoints = 12;
    fields.totalViews = 30; // above strategist25's target, not yet recorded
    fields.achievements = { record("firstSteps", localDay(2025, 2, 3)),
        record("teamPlayer", localDay(2025, 11, 21)), record("retiredBadge", localDay(2025, 1, 1)),
        record("noteTaker5", localDay(2025, 1, 1)) };
    holdProfile(PlayerProfile(fields));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/achievements"));
    auto* screen = dynamic_cast<AchievementGalleryScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    const QStringList texts = shownTexts(screen);
    // An unknown id and an inactive one count nowhere.
    EXPECT_TRUE(texts.contains("Achievements (2/17)"));
    EXPECT_TRUE(texts.contains("35"));
    EXPECT_TRUE(texts.contains("12"));
    // The gallery holds more badges than the 17 in the header, because inactive achievements such
    // as noteTaker5 are drawn yet left out of the count.
    EXPECT_EQ(findWidgets<AchievementBadge>(screen).size(), 25);

    // A record, not the progress, makes a badge unlocked: strategist25 stays locked at 30 of 25,
    // and its line does not cap the 30. Unlocked badges show the day and month of the record
    // instead, so 21 November reads 21/11.
    const struct {
        AchievementId id;
        bool unlocked;
        const char* line;
    } rows[] = {
        { AchievementId::firstSteps, true, "3/2" },
        { AchievementId::teamPlayer, true, "21/11" },
        { AchievementId::strategist25, false, "30/25" },
        { AchievementId::strategist50, false, "30/50" },
        { AchievementId::noteTaker5, true, "1/1" }, // inactive, but earned
        { AchievementId::bookmarker10, false, "Coming Soon" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(enumName(row.id).toStdString());
        AchievementBadge* shownBadge = badge(row.id);
        ASSERT_NE(shownBadge, nullptr);
        EXPECT_EQ(shownBadge->content().unlocked, row.unlocked);
        EXPECT_EQ(shownBadge->smallLine(), QString::fromUtf8(row.line));
    }
    // The fill is held between 0 and 1: 30 / 25 is 1.2 and becomes 1, a target of 0 gives 0 rather
    // than a division by zero, and -2 / 4 becomes 0.
    EXPECT_DOUBLE_EQ(gamification::progressFill(30, 25), 1.0);
    EXPECT_DOUBLE_EQ(gamification::progressFill(3, 0), 0.0);
    EXPECT_DOUBLE_EQ(gamification::progressFill(-2, 4), 0.0);
}

TEST_F(GamificationScreens, BadgeTapsOpenTheLockedOrTheUnlockedDialog)
{
    PlayerProfile::Fields fields = PlayerProfile::empty(QStringLiteral("me")).fields();
    fields.totalViews = 12;
    fields.achievements = { record("firstSteps", localDay(2025, 2, 3)) };
    holdProfile(PlayerProfile(fields));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/achievements"));

    click(badge(AchievementId::strategist25));
    BrowserDialogFrame* locked = dialog("lockedAchievementDialog");
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(shownTexts(locked).contains("12 / 25"));
    EXPECT_TRUE(shownTexts(locked).contains("+50 pts"));
    // The bar counts in thousandths: 12 / 25 is 0.48, which gives 480.
    EXPECT_EQ(locked->findChild<QProgressBar*>()->value(), 480);
    click(QStringLiteral("OK"));
    EXPECT_EQ(dialog("lockedAchievementDialog"), nullptr);

    // A coming-soon badge shows nothing done against its target.
    click(badge(AchievementId::bookmarker10));
    // Looked up again, since the first dialog has been closed and its pointer must not be used.
    locked = dialog("lockedAchievementDialog");
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(shownTexts(locked).contains("0 / 10"));
    EXPECT_EQ(locked->findChild<QProgressBar*>()->value(), 0);
    click(QStringLiteral("OK"));

    click(badge(AchievementId::firstSteps));
    BrowserDialogFrame* unlocked = dialog("achievementUnlockedDialog");
    ASSERT_NE(unlocked, nullptr);
    const QStringList texts = shownTexts(unlocked);
    EXPECT_TRUE(texts.contains("Achievement Unlocked!"));
    EXPECT_TRUE(texts.contains("+10 pts earned"));
    EXPECT_TRUE(texts.contains("Unlocked on 3/2/2025"));
    ASSERT_NE(findWidget<gamification::AchievementDisc>(unlocked), nullptr);
    click(QStringLiteral("Nice!"));
    EXPECT_EQ(dialog("achievementUnlockedDialog"), nullptr);
}

// Badges, the locked dialog and the celebration draw their glyph in the rounded form of the icon
// set, and the badge and its dialog tell the same day: the user's own, even for a time held in
// UTC.
TEST_F(GamificationScreens, BadgesDrawRoundedGlyphsAndTellTheLocalUnlockDay)
{
    // Ten hours ahead of UTC (a POSIX zone: no zone database needed).
    const testing::ScopedTimeZone zone("ZZZ-10");
    PlayerProfile::Fields fields = PlayerProfile::empty(QStringLiteral("me")).fields();
    // 20:00 UTC on 3 February is 06:00 on 4 February in this zone, so a day taken from the UTC
    // value would read 3/2 instead of the expected 4/2.
    fields.achievements = { record("firstSteps", *DateTime::tryParse(u"2025-02-03T20:00:00Z")) };
    holdProfile(PlayerProfile(fields));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/achievements"));
    for (AchievementBadge* each : findWidgets<AchievementBadge>(topPage())) {
        auto* disc = findWidget<gamification::AchievementDisc>(each);
        ASSERT_NE(disc, nullptr);
        EXPECT_EQ(formOf(disc->icon()), IconForm::rounded);
    }
    EXPECT_EQ(badge(AchievementId::firstSteps)->smallLine(), QStringLiteral("4/2"));
    click(badge(AchievementId::firstSteps));
    BrowserDialogFrame* unlocked = dialog("achievementUnlockedDialog");
    ASSERT_NE(unlocked, nullptr);
    EXPECT_TRUE(shownTexts(unlocked).contains("Unlocked on 4/2/2025"));
    click(QStringLiteral("Nice!"));
    click(badge(AchievementId::strategist25));
    BrowserDialogFrame* locked = dialog("lockedAchievementDialog");
    ASSERT_NE(locked, nullptr);
    IconLabel* icon = findWidget<IconLabel>(locked);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(formOf(icon->codePoint()), IconForm::rounded);
    click(QStringLiteral("OK"));

    // The rounded font is there: its glyph is not the filled one.
    const auto drawn = [](char32_t glyph) {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintIcon(painter, QRectF(0, 0, 48, 48), glyph, Qt::black, 48);
        return image;
    };
    // The checks above look only at code points, which would pass even if the font had no separate
    // rounded glyph. Comparing drawn pixels shows that the two code points give different shapes.
    EXPECT_NE(drawn(rounded(0xe037)), drawn(0xe037));
}

TEST_F(GamificationScreens, TheUnlockedDialogAnimatesInOverSixHundredMilliseconds)
{
    holdProfile(PlayerProfile::empty(QStringLiteral("me")));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/achievements"));
    // The task is not waited for, because the test goes on to inspect the dialog while it is open.
    gamification::AchievementUnlockedDialog::show(
        topPage(), definition(AchievementId::teamPlayer), std::nullopt)
        .then([](const Task<void>& done) { (void)done.error(); });
    settle();
    BrowserDialogFrame* shownDialog = dialog("achievementUnlockedDialog");
    ASSERT_NE(shownDialog, nullptr);
    // Without a time there is no "Unlocked on" line.
    for (const QString& text : shownTexts(shownDialog))
        EXPECT_FALSE(text.startsWith("Unlocked on"));
    // The title fades with the content: both under an opacity effect at the same value.
    QWidget* title = nullptr;
    // Labels are matched by text and the last match is kept, so title stays null when no label
    // carries the achievement's name.
    for (QLabel* label : shownDialog->findChildren<QLabel*>())
        title = label->text() == definition(AchievementId::teamPlayer).name() ? label : title;
    ASSERT_NE(title, nullptr);
    QWidget* content = nullptr;
    for (QLabel* label : shownDialog->findChildren<QLabel*>())
        content = label->text() == QStringLiteral("Achievement Unlocked!") ? label : content;
    ASSERT_NE(content, nullptr);
    // Climbs from the label to the nearest widget with an opacity effect, the label itself
    // included. Without any effect it returns -1, which the check for more than 0 halfway through
    // would catch.
    const auto opacity = [](const QWidget* widget) {
        for (; widget; widget = widget->parentWidget()) {
            if (auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
                return effect->opacity();
        }
        return -1.0;
    };
    EXPECT_LT(opacity(title), 0.5);
    EXPECT_EQ(opacity(title), opacity(content));
    // Halfway through the 600 ms, where the value must lie strictly between the ends. The later
    // step of 320 ms brings the total to 620 ms, just past the end, so both must then be fully
    // opaque.
    advance(std::chrono::milliseconds(300));
    const double halfway = opacity(title);
    EXPECT_GT(halfway, 0.0);
    EXPECT_LT(halfway, 1.0);
    EXPECT_EQ(opacity(content), halfway);
    advance(std::chrono::milliseconds(320));
    EXPECT_DOUBLE_EQ(opacity(title), 1.0);
    EXPECT_DOUBLE_EQ(opacity(content), 1.0);
    click(QStringLiteral("Nice!"));
}

TEST_F(GamificationScreens, QueuedCelebrationsShowOneAfterAnotherOnce)
{
    holdProfile(PlayerProfile::empty(QStringLiteral("me")));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/achievements"));
    auto queue = container().notifier(pendingCelebrationsProvider);
    queue->add({ definition(AchievementId::firstSteps), definition(AchievementId::teamPlayer),
        definition(AchievementId::strategist5) });
    auto* screen = dynamic_cast<HolderWidget*>(topPage());
    ASSERT_NE(screen, nullptr);
    // Showing takes the whole queue at once: the provider is already empty while the first dialog
    // is open, so a second call cannot show a celebration twice.
    gamification::AchievementCelebrationMixin::showPendingCelebrations(*screen);
    settle();
    EXPECT_TRUE(container().read(pendingCelebrationsProvider).empty());
    // A second screen looking now finds nothing.
    gamification::AchievementCelebrationMixin::showPendingCelebrations(*screen);
    QStringList titles;
    // Three celebrations need three rounds; the fourth finds no dialog and breaks, and would add a
    // title if one were shown twice.
    for (int i = 0; i < 4; ++i) {
        BrowserDialogFrame* shownDialog = dialog("achievementUnlockedDialog");
        if (!shownDialog)
            break;
        for (const QString& text : shownTexts(shownDialog)) {
            if (text == "First Steps" || text == "Team Player" || text == "Strategist")
                titles.append(text);
        }
        // One frame at a time: the next dialog opens only after the Nice! button has closed the
        // one before.
        EXPECT_EQ(findWidgets<BrowserDialogFrame>(host.get()).size(), 1);
        click(QStringLiteral("Nice!"));
        settle();
    }
    EXPECT_EQ(titles, (QStringList { "First Steps", "Team Player", "Strategist" }));
}

TEST_F(GamificationScreens, AClosedScreenShowsNoMoreCelebrations)
{
    holdProfile(PlayerProfile::empty(QStringLiteral("me")));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/achievements"));
    container()
        .notifier(pendingCelebrationsProvider)
        ->add({ definition(AchievementId::firstSteps), definition(AchievementId::teamPlayer),
            definition(AchievementId::strategist5) });
    gamification::AchievementCelebrationMixin::showPendingCelebrations(
        *dynamic_cast<HolderWidget*>(topPage()));
    settle();
    BrowserDialogFrame* first = dialog("achievementUnlockedDialog");
    ASSERT_NE(first, nullptr);
    // The window goes while the first dialog is open; that dialog is closed after.
    host->hide();
    // The pointer taken before hiding is used, since dialog() finds visible frames only.
    // QAbstractButton::click() works on a hidden button too, as long as it is enabled.
    first->button(QStringLiteral("Nice!"))->click();
    settle();
    // The host is shown again so that a further celebration would be visible and dialog() could
    // find it. Otherwise the null check would pass for the wrong reason.
    host->show();
    settle();
    EXPECT_EQ(dialog("achievementUnlockedDialog"), nullptr);
    // The two celebrations left are dropped, not returned to the queue.
    EXPECT_TRUE(container().read(pendingCelebrationsProvider).empty());
}

TEST_F(GamificationScreens, TheLeaderboardShowsItsStates)
{
    // The pointer starts with an empty optional, and the test then walks through three bodies: no
    // board gives off, a board without rankings gives empty, and one with rankings gives list.
    // Each change takes effect through a press of the refresh button.
    auto board = std::make_shared<std::optional<LeaderboardData>>();
    holdBoard(board);
    openAsCoach(AuthState::signedOut(), QStringLiteral("/leaderboard"));
    auto* screen = dynamic_cast<LeaderboardScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->body(), LeaderboardScreen::Body::off);
    EXPECT_TRUE(shownTexts(screen).contains("Your coach has not turned the leaderboard on."));

    *board = boardOf({});
    click(host->findChild<QWidget*>(QStringLiteral("refreshButton")));
    settle();
    EXPECT_EQ(screen->body(), LeaderboardScreen::Body::empty);
    EXPECT_TRUE(shownTexts(screen).contains("No activity this week"));
    EXPECT_TRUE(shownTexts(screen).contains("View team strategies to earn points!"));

    *board = boardOf({ leaderboardEntry("aa-12345678-x", 1, 90),
        leaderboardEntry("bb-1", 1, 90, QStringLiteral("Bea")), leaderboardEntry("cc-3", 3, 40),
        leaderboardEntry("dd-4", 4, 20),
        leaderboardEntry("me-45678901", 5, 12, QStringLiteral("Mo")) });
    click(host->findChild<QWidget*>(QStringLiteral("refreshButton")));
    settle();
    ASSERT_EQ(screen->body(), LeaderboardScreen::Body::list);
    const QStringList texts = shownTexts(screen);
    EXPECT_TRUE(texts.contains("Week of 3/2/2025"));
    // A player without a name is shown by the first eight characters of the user id, so
    // aa-12345678-x becomes Player aa-12345.
    EXPECT_TRUE(texts.contains("Player aa-12345"));
    EXPECT_TRUE(texts.contains("Bea"));
    EXPECT_TRUE(texts.contains("#4"));
    EXPECT_TRUE(texts.contains("6 strategies 5 completed"));
    EXPECT_TRUE(texts.contains("12 pts"));
    const auto tiles = findWidgets<gamification::LeaderboardTile>(screen);
    ASSERT_EQ(tiles.size(), 5);
    for (qsizetype i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(tiles[i]->isCurrentUser(), i == 4) << i;
    // The user's own tile: the primary-container colour at 30 % over the surface.
    const AppTheme& theme = currentTheme();
    const QImage own = tiles[4]->grab().toImage();
    // The pixel is taken 10 from the left edge at half height, where the tile is expected to show
    // bare background. QColor::name() gives the red, green and blue parts only, so alpha plays no
    // part.
    EXPECT_EQ(own.pixelColor(10, own.height() / 2).name(),
        Tones::blend(
            Tones::container(theme.scheme.primary, theme.baseSurface), 0.3, theme.baseSurface)
            .name());
}

// The compact leaderboard is a card: outlined and raised with high contrast, its divider drawn two
// thick; its own faint outline and a thin divider otherwise.
TEST_F(GamificationScreens, TheCompactCardIsOutlinedAndItsDividerThickInHighContrastOnly)
{
    const LeaderboardData five = boardOf(
        { leaderboardEntry("a", 1, 90), leaderboardEntry("b", 2, 80), leaderboardEntry("c", 3, 40),
            leaderboardEntry("d", 4, 20), leaderboardEntry("me-45678901", 5, 12) });
    for (const bool highContrast : { false, true }) {
        SCOPED_TRACE(highContrast ? "high contrast" : "normal");
        const ScopedContrast scoped(highContrast);
        gamification::LeaderboardCompact card(five, QStringLiteral("me-45678901"), {});
        card.resize(360, card.sizeHint().height());
        card.show();
        QApplication::processEvents();
        EXPECT_EQ(outlinedAsCard(&card), highContrast);
        const std::vector<QFrame*> rules = velmora::test::horizontalRules(&card);
        // The count is asserted first because front() needs at least one rule.
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ(velmora::test::drawnRuleRows(rules.front()), highContrast ? 2 : 1);
    }
}

// The ranks written in the medals' colours read on the card in every theme, and the full list's
// ranks below the medals on its page.
TEST_F(GamificationScreens, TheRanksReadOnTheirGroundInEveryTheme)
{
    const LeaderboardData five = boardOf(
        { leaderboardEntry("a", 1, 90), leaderboardEntry("b", 2, 80), leaderboardEntry("c", 3, 40),
            leaderboardEntry("d", 4, 20), leaderboardEntry("me-45678901", 5, 12) });
    // ThemeHost is one shared instance, so the present theme is kept and put back after the loop;
    // otherwise later tests would run in the last theme of the list.
    const AppTheme before = currentTheme();
    for (const NamedTheme& theme : everyTheme()) {
        SCOPED_TRACE(theme.name.toStdString());
        ThemeHost::instance().setTheme(theme.theme, false);
        QWidget page;
        QPalette palette = page.palette();
        // The page paints the theme's own scaffold colour, so the card and its ranks are measured
        // over the ground of the theme under test.
        palette.setColor(QPalette::Window, theme.theme.scaffoldBackground);
        page.setPalette(palette);
        page.setAutoFillBackground(true);
        page.resize(420, 300);
        auto* card
            = new gamification::LeaderboardCompact(five, QStringLiteral("me-45678901"), {}, &page);
        card->setGeometry(20, 20, 380, card->sizeHint().height());
        page.show();
        const QImage image = drawn(page);
        int ranks = 0;
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (!label->text().startsWith(u'#'))
                continue;
            // Counting guards the loop, which would otherwise pass with nothing measured: ranks 1,
            // 2 and 3 and the user's 5 make four.
            ++ranks;
            EXPECT_GE(drawnRatio(image, areaOf(label, &page)), 4.5) << label->text().toStdString();
        }
        EXPECT_EQ(ranks, 4) << "the top three and the user's own row";
    }
    ThemeHost::instance().setTheme(before, false);
}

TEST_F(GamificationScreens, TheCompactCardShowsTheTopThreeAndTheUsersOwnRow)
{
    const auto rowsOf = [](const gamification::LeaderboardCompact& card) {
        QStringList ids;
        for (const LeaderboardEntry& row : card.shownRows())
            ids.append(row.userId());
        return ids;
    };
    const LeaderboardData five = boardOf({ leaderboardEntry("123456789", 1, 90),
        leaderboardEntry("b", 2, 80), leaderboardEntry("c", 3, 40), leaderboardEntry("d", 4, 20),
        leaderboardEntry("me-45678901", 5, 12) });
    int viewAll = 0;
    gamification::LeaderboardCompact card(
        five, QStringLiteral("me-45678901"), [&viewAll] { ++viewAll; });
    // The user's rank 5 lies outside the top three, so that row is added as a fourth and rank 4 is
    // skipped.
    EXPECT_EQ(rowsOf(card), (QStringList { "123456789", "b", "c", "me-45678901" }));
    EXPECT_TRUE(card.hasOwnRowBelow());
    const auto dividers = card.findChildren<QFrame*>();
    // QLabel derives from QFrame, so the list holds labels as well, and the shape picks out the
    // divider.
    EXPECT_EQ(std::count_if(dividers.begin(), dividers.end(),
                  [](const QFrame* f) { return f->frameShape() == QFrame::HLine; }),
        1);
    QStringList names;
    for (QLabel* label : card.findChildren<QLabel*>())
        names.append(label->text());
    // The compact card cuts the id to six characters, against eight in the full list, and writes
    // You for the user's own row.
    EXPECT_TRUE(names.contains("Player 123456"));
    EXPECT_TRUE(names.contains("You"));
    EXPECT_TRUE(names.contains("#5"));
    card.findChild<QPushButton*>()->click();
    EXPECT_EQ(viewAll, 1);

    // Ties: a user ranked 3 below the first three rows gets no extra row.
    const LeaderboardData ties = boardOf({ leaderboardEntry("a", 1, 9), leaderboardEntry("b", 2, 8),
        leaderboardEntry("c", 3, 7), leaderboardEntry("me-45678901", 3, 7) });
    // The user stands fourth in the list but holds rank 3. The extra row goes by rank and not by
    // position, so none appears.
    gamification::LeaderboardCompact tied(ties, QStringLiteral("me-45678901"), {});
    EXPECT_EQ(rowsOf(tied), (QStringList { "a", "b", "c" }));
    EXPECT_FALSE(tied.hasOwnRowBelow());

    // With no rankings and no current user the card still builds, with a message in place of rows.
    gamification::LeaderboardCompact empty(boardOf({}), std::nullopt, {});
    EXPECT_TRUE(empty.shownRows().empty());
    QStringList emptyTexts;
    for (QLabel* label : empty.findChildren<QLabel*>())
        emptyTexts.append(label->text());
    EXPECT_TRUE(emptyTexts.contains("No activity this week"));

    const AppTheme& theme = currentTheme();
    // Ranks 1 to 3 have colours of their own; rank 4 takes the outline colour of the scheme.
    EXPECT_EQ(gamification::rankColour(1, theme), QColor::fromRgba(0xFFFFC107));
    EXPECT_EQ(gamification::rankColour(2, theme), QColor::fromRgba(0xFFBDBDBD));
    EXPECT_EQ(gamification::rankColour(3, theme), QColor::fromRgba(0xFFA1887F));
    EXPECT_EQ(gamification::rankColour(4, theme), theme.scheme.outline);
}

} // namespace
} // namespace velmora::testing
