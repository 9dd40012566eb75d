/*
 * Shows the player's points and a grid of achievement badges, built afresh from the local profile
 * on each rebuild. rebuild() picks one body from the profile's state and records it in m_body,
 * while m_columns remembers the grid's layout so that resizeEvent() can tell when it no longer
 * fits. Pulling the list down runs pullToRefresh(), which holds m_refreshing across the server
 * call; that flag makes rebuild() draw an indicator and keep the present page in place of the
 * loading page. The final rebuild, after the flag is cleared, removes the indicator.
 */
#include "presentation/screens/gamification/achievement_gallery_screen.h"

#include "core/network/error_text.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/gamification/leaderboard_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/gamification/achievement_widgets.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "data/providers/gamification/gamification_state.h"
#include "data/providers/locale_preference_provider.h"

#include "domain/services/gamification/achievement_service.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <set>

namespace velmora {

using gamification::AchievementBadge;
using gamification::AchievementDefinition;

namespace {

constexpr char32_t trendingUpIcon = 0xE8E5;
// The grid and columnsFor() share these two sizes, so a change here moves the column breakpoints
// as well.
constexpr int tileWidth = 120;
constexpr int tileGap = 12;

// The figure of one total: its icon over the number in large bold type over the label.
QWidget* pointsStat(const QString& label, int64_t value, char32_t icon)
{
    // The returned widget has no parent; the caller takes it over by adding it to a layout. Theme
    // colours and fonts are copied in at this point, so a different theme shows only after a
    // rebuild.
    const AppTheme& theme = currentTheme();
    auto* stat = new QWidget;
    auto* column = new QVBoxLayout(stat);
    column->setSpacing(4);
    auto* glyph = new IconLabel(icon, 28);
    glyph->setColor(theme.accentText());
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    auto* number = new QLabel(QString::number(value));
    QFont big = theme.texts.headlineMedium.font();
    big.setWeight(QFont::Bold);
    number->setFont(big);
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    auto* caption = new QLabel(label);
    caption->setFont(theme.texts.bodyMedium.font());
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return stat;
}

} // namespace

AchievementGalleryScreen::AchievementGalleryScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSubpage(container, router, QStringLiteral("AchievementGalleryScreen"),
        browserText("team.achievements"), parent)
{
    watch(localePreferenceProvider);
    watch(playerProfileProvider);
    rebuildNow();
}

int AchievementGalleryScreen::columnsFor(int width) const
{
    // The 32 is the list's left and right margin of 16 each. N tiles need N * 120 + (N - 1) * 12
    // pixels, so one gap is added before dividing by 132: a width of 416 gives 396 / 132 = 3
    // columns, 415 gives 2. The minimum of 1 keeps the division and remainder in rebuild() valid
    // on very narrow windows.
    return std::max(1, (width - 32 + tileGap) / (tileWidth + tileGap));
}

void AchievementGalleryScreen::resizeEvent(QResizeEvent* event)
{
    SettingsSubpage::resizeEvent(event);
    // The other bodies have no grid, and rebuilding at each pixel of a resize would recreate all
    // badges for nothing. Going from 416 to 500 stays at 3 columns and changes nothing; 548 gives
    // 4 and rebuilds.
    if (m_body == Body::gallery && columnsFor(event->size().width()) != m_columns)
        rebuildNow();
}

void AchievementGalleryScreen::rebuild()
{
    const state::AsyncValue<std::optional<PlayerProfile>> profile
        = container().read(playerProfileProvider);
    const AppTheme& theme = currentTheme();
    // The full-page spinner is for a first load. With an earlier value the gallery stays up, and
    // during a pull the indicator in the list does this job.
    if (profile.isLoading() && !profile.hasValue() && !m_refreshing) {
        m_body = Body::loading;
        auto* spinner = new ProgressMark(36);
        spinner->setRunning(true);
        setBody(centred(spinner));
        return;
    }
    // An error is shown only when there is no value to fall back on; a failed reload that still
    // carries a profile goes on to the gallery.
    if (!profile.hasValue() && profile.hasError()) {
        m_body = Body::failed;
        auto* text = new QLabel(
            browserText("general.error") + QStringLiteral(": ") + userErrorText(profile.error()));
        // Error text may contain characters that QLabel would otherwise detect as rich text.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(theme.texts.bodyLarge.font());
        setBody(centred(text));
        return;
    }
    // Two levels of emptiness meet here: no value means the provider has nothing yet, while a
    // value holding an empty optional means there is no player profile.
    if (!profile.hasValue() || !profile.value()->has_value()) {
        if (!profile.hasValue())
            return; // a refresh's loading step: keep the gallery shown
        m_body = Body::signedOut;
        auto* text = new QLabel(browserText("gamification.signInToTrackAchievements"));
        text->setObjectName(QStringLiteral("signedOutText"));
        text->setFont(theme.texts.bodyLarge.font());
        setBody(centred(text));
        return;
    }
    m_body = Body::gallery;
    // Refers into the local `profile`, which therefore has to live until the badges are built.
    const PlayerProfile& player = **profile.value();

    auto* scroll = new PullRefreshArea([this] { return pullToRefresh(); }, this);
    scroll->setObjectName(QStringLiteral("achievementList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list widget is a grandchild of the scroll area, below its viewport, which is why the
    // second selector goes two levels down. Both are tied to the object name, so the badges
    // further down are not matched.
    scroll->setStyleSheet(QStringLiteral(
        "#achievementList, #achievementList > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(16);
    if (m_refreshing) {
        auto* spinner = new ProgressMark(28);
        spinner->setObjectName(QStringLiteral("refreshIndicator"));
        spinner->setRunning(true);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    }

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("pointsCard"));
    card->setStyleSheet(
        QStringLiteral("#pointsCard { background: %1; border: 1px solid %2; "
                       "border-radius: 12px;%3 }")
            .arg(theme.baseSurface.name(), theme.scheme.outlineVariant.name(), cardBorderRule()));
    raiseContrastCard(card);
    auto* figures = new QHBoxLayout(card);
    figures->setContentsMargins(16, 16, 16, 16);
    // Equal stretch factors split the card evenly between the two figures.
    figures->addWidget(
        pointsStat(browserText("gamification.totalPoints"), player.totalPoints(), ShellIcons::star),
        1);
    figures->addWidget(
        pointsStat(browserText("gamification.thisWeek"), player.weeklyPoints(), trendingUpIcon), 1);
    column->addWidget(card);

    // A set, so that an achievement recorded twice counts once.
    std::set<QString> unlockedIds;
    for (const AchievementRecord& record : player.achievements())
        unlockedIds.insert(record.achievementId());
    // The heading counts active achievements only, while the grid below walks the whole catalogue.
    // With 10 active, 4 of them unlocked, and one inactive also unlocked, it reads 4 of 10
    // although five badges appear unlocked.
    const std::vector<AchievementDefinition> active = gamification::activeAchievementDefinitions();
    const auto unlockedActive = std::count_if(active.begin(), active.end(),
        [&](const AchievementDefinition& d) { return unlockedIds.contains(d.idName()); });
    auto* heading = new QLabel(browserText("gamification.achievementsCount",
        { { "unlocked", QString::number(unlockedActive) },
            { "total", QString::number(active.size()) } }));
    QFont headingFont = theme.texts.titleMedium.font();
    headingFont.setWeight(QFont::Bold);
    heading->setFont(headingFont);
    column->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(tileGap);
    grid->setVerticalSpacing(tileGap);
    // Without a usable width yet, 1280 is assumed, which gives 1260 / 132 = 9 columns. The count
    // is stored for resizeEvent() to compare with.
    m_columns = columnsFor(width() > 0 ? width() : 1280);
    int index = 0;
    for (const AchievementDefinition& definition : gamification::achievementDefinitions()) {
        AchievementBadge::Content content;
        content.definition = definition;
        content.unlocked = unlockedIds.contains(definition.idName());
        // The progress rule alone: the gallery needs no backend.
        content.progress = gamification::counterFromProfile(player, definition.counterKey());
        content.target = definition.target();
        if (content.unlocked) {
            // The first matching record supplies the date if there are several.
            for (const AchievementRecord& record : player.achievements()) {
                if (record.achievementId() == definition.idName()) {
                    content.unlockedAt = record.unlockedAt();
                    break;
                }
            }
        }
        // An inactive achievement the player already holds keeps its unlocked look; one not held
        // is shown as coming soon with its progress set to zero.
        if (!definition.isActive() && !content.unlocked) {
            content.comingSoon = true;
            content.progress = 0;
            content.unlockedAt.reset();
        }
        auto* badge = new AchievementBadge(std::move(content));
        // The height follows from the aspect ratio: 120 / 0.85 = 141 after truncation.
        badge->setFixedSize(tileWidth, static_cast<int>(tileWidth / 0.85));
        // Fills row by row: with 3 columns, index 7 lands in row 2, column 1, both counted from 0.
        grid->addWidget(badge, index / m_columns, index % m_columns);
        ++index;
    }
    // The unused column after the last badge takes the spare width, which keeps the badges packed
    // to the left.
    grid->setColumnStretch(m_columns, 1);
    column->addLayout(grid);
    column->addStretch(1);
    scroll->setWidget(list);
    setBody(scroll);
}

Task<void> AchievementGalleryScreen::pullToRefresh()
{
    // A second pull while one is running ends at once, so there is one server request at a time.
    if (m_refreshing)
        co_return;
    // Taken before the suspension, because the screen may be gone when the coroutine resumes.
    // Members may be touched after the await only once this has been checked.
    const auto shown = stillShown();
    // Has to be set before the rebuild, which reads it to add the indicator.
    m_refreshing = true;
    rebuildNow();
    const auto notifier = container().notifier(playerProfileProvider);
    (void)co_await notifier->refreshFromServer();
    if (!shown)
        co_return;
    m_refreshing = false;
    rebuildNow();
}

void AchievementGalleryScreen::registerRoutes()
{
    // The factory builds a new screen at each call, with the container taken from the router that
    // opens it.
    routing::AppRouter::setScreenFactory(QStringLiteral("achievements"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new AchievementGalleryScreen(router.container(), router, parent);
        });
    LeaderboardScreen::registerRoute();
}

} // namespace velmora
