/*
 * Shows a team's analytics as one scrolling column: the overview figures, the week's chart, the
 * alerts and a row per shared play. rebuild() empties that column and fills it again from the
 * watched providers. Most sections are made anew, but the play rows are only hidden and then taken
 * again through m_rows, since each loads its own name and figures when it is built. m_shownWeek
 * carries the last drawn counts over to the next chart, so its bars can move from them.
 * refreshAll() clears the repository's cache before it invalidates the providers that read from
 * it.
 */
#include "presentation/screens/team/team_analytics_screen.h"

#include "presentation/painters/weekly_engagement_painter.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/routing/route_location.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/team/team_parts.h"

#include "data/models/team/team_analytics_models.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_analytics_data_provider.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_access.h"
#include "data/repositories/team_analytics/team_analytics_repository.h"
#include "data/services/team/team_analytics_rules.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace velmora {

namespace {

QString plainCount(int64_t n)
{
    // Plain decimal, no digit grouping.
    return QString::number(n);
}

// The week's bars. A change of the counts moves the bars there linearly over 150 ms; hovering a
// bar shows its views above it, bold and centred, in the on-primary colour on the bars' primary
// (at full strength, where the on-primary reads).
class WeekChart : public QWidget {
public:
    // Equal counts start the progress at its end, so a chart rebuilt for another section's sake
    // stands still. Different counts start at 0 and run to 1, which moves the bars from `from` to
    // `counts`.
    WeekChart(
        const std::array<int64_t, 7>& from, const std::array<int64_t, 7>& counts, QWidget* parent)
        : QWidget(parent)
        , m_from(from)
        , m_counts(counts)
        , m_progress(from == counts ? 1.0 : 0.0, std::chrono::milliseconds(150), Curves::linear)
    {
        setObjectName(QStringLiteral("weeklyEngagementChart"));
        setFixedHeight(180);
        // Without tracking, Qt sends move events only while a button is held, and hovering would
        // show nothing.
        setMouseTracking(true);
        setAccessibleName(teamText(
            "team.weeklyEngagementSummary", { { QStringLiteral("n"), weekTotal(m_counts) } }));
        const AppTheme& theme = currentTheme();
        m_tip = new QLabel(this);
        m_tip->setObjectName(QStringLiteral("weekTooltip"));
        m_tip->setAlignment(Qt::AlignCenter);
        // The tip lies over the chart. Moves across it must reach the chart beneath, which picks
        // the bar by position.
        m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont bold = m_tip->font();
        bold.setBold(true);
        m_tip->setFont(bold);
        m_tip->setStyleSheet(QStringLiteral("QLabel#weekTooltip { color: %1; background: %2; "
                                            "border-radius: 4px; padding: 4px 8px; }")
                                 .arg(theme.scheme.onPrimary.name(), theme.scheme.primary.name()));
        m_tip->hide();
        m_progress.onChanged([this] { update(); });
        m_progress.animateTo(1.0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = currentTheme();
        QPainter painter(this);
        // The bars stand between the two sets of counts as far as the progress has come. The theme
        // is read at each paint, not kept.
        paintWeeklyEngagement(painter, QRectF(rect()), m_from, m_counts, m_progress.value(),
            today(), { theme.scheme.primary, theme.scheme.outline });
    }
    // Looks for the bar under the mouse and hides the tip when there is none. The places come from
    // the final counts, even while the bars are still moving.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        for (int i = 0; i < 7; ++i) {
            QRectF bar = weeklyEngagementBar(QRectF(rect()), m_counts, i);
            // Stretches the target up to the top edge while its bottom stays put: a bar from y 100
            // to 160 answers from 0 to 160, so a low bar is as easy to hit as a high one.
            bar.setTop(0);
            if (bar.contains(event->position())) {
                showTip(i);
                return;
            }
        }
        m_tip->hide();
    }
    void leaveEvent(QEvent*) override { m_tip->hide(); }

private:
    // Qt counts the weekdays from Monday as 1 to Sunday as 7; the counts are indexed from 0.
    // Monday gives 0 and Sunday gives 6.
    static int today() { return QDate::currentDate().dayOfWeek() - 1; }
    void showTip(int index)
    {
        m_tip->setText(
            teamText("team.nViewsTooltip", { { QStringLiteral("n"), m_counts[index] } }));
        // Has to follow the new text and precede the placing, which uses the tip's width and
        // height.
        m_tip->adjustSize();
        const QRectF bar = weeklyEngagementBar(QRectF(rect()), m_counts, index);
        // Centres the tip on the bar but keeps it inside the chart. In a chart 300 wide with a tip
        // of 80, a bar centred at 10 would give -30 and is set to 0, and one at 290 would give 250
        // and is set to 220. The inner max keeps the upper bound from falling below 0 when the tip
        // is wider than the chart, as std::clamp requires.
        const int x = std::clamp(
            int(bar.center().x()) - m_tip->width() / 2, 0, std::max(0, width() - m_tip->width()));
        // Leaves 4 between the tip and the bar unless the chart's top is in the way: a bar at 20
        // with a tip 24 high gives -8, so the tip sits at 0 and overlaps the bar.
        const int y = std::max(0, int(bar.top()) - m_tip->height() - 4);
        m_tip->move(x, y);
        m_tip->show();
        m_tip->raise();
    }

    // Where the bars start and where they end. The tip, the hover areas and the accessible name go
    // by the second.
    std::array<int64_t, 7> m_from;
    std::array<int64_t, 7> m_counts;
    Tweened<double> m_progress;
    QLabel* m_tip;
};

QWidget* statTile(char32_t icon, const QString& label, const QString& value, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    return teamStatTile(
        icon, 24, value, theme.texts.headlineSmall, label, theme.scheme.outline, parent);
}

// A small badge of a row: `fill` with corners of 12, holding `parts` in a line.
QFrame* rowBadge(const QString& name, QColor fill, QWidget* parent)
{
    auto* badge = new QFrame(parent);
    badge->setObjectName(name);
    // As high as twice its corners: a style sheet draws larger corners square.
    badge->setFixedHeight(24);
    // The rule is bound to the object name, so it paints the frame and not the labels put inside.
    // `name` therefore has to be usable as a style sheet selector. The fill is written with its
    // alpha.
    badge->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                             .arg(name, fill.name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(badge);
    line->setContentsMargins(8, 3, 8, 3);
    line->setSpacing(4);
    return badge;
}

QWidget* alertCard(const AnalyticsAlert& alert, std::function<void()> onPressed, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    QColor colour;
    char32_t icon = ShellIcons::warning;
    switch (alert.type()) {
    case AnalyticsAlertType::lowViewership:
        colour = QColor::fromRgba(0xFFFF9800);
        icon = ShellIcons::visibilityOff;
        break;
    case AnalyticsAlertType::clarificationNeeded:
        colour = QColor::fromRgba(0xFFF44336);
        icon = ShellIcons::help;
        break;
    case AnalyticsAlertType::inactivePlayer:
        colour = QColor::fromRgba(0xFF9E9E9E);
        icon = ShellIcons::personOff;
        break;
    case AnalyticsAlertType::planIncomplete:
        colour = QColor::fromRgba(0xFFF44336);
        icon = ShellIcons::warning;
        break;
    }
    auto* card = new PressFrame(std::move(onPressed), parent);
    card->setObjectName(QStringLiteral("analyticsAlert"));
    QColor tint = colour;
    // The same share is given to readableInkOnTint() for the title below. Change both together, or
    // the ink is chosen for another ground than the one painted.
    tint.setAlphaF(0.1);
    card->setStyleSheet(
        QStringLiteral("QFrame#analyticsAlert { background: %1; border-radius: 12px; }")
            .arg(tint.name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(12);
    // 20 across in the colour, on a circle of the colour at 20 %.
    line->addWidget(
        teamIconTile(icon, colour, 36, card, { .glyphSize = 20, .fillAlpha = 0.2, .round = true }));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    ThemeTextStyle title = theme.texts.titleSmall;
    title.weight = 600;
    // The title in the colour's shade that reads on the alert's tint.
    texts->addWidget(teamLabel(alert.title(), title, card, theme.readableInkOnTint(colour, 0.1)));
    texts->addWidget(teamLabel(alert.message(), theme.texts.bodySmall, card));
    line->addLayout(texts, 1);
    auto* chevron = new IconLabel(team_icons::chevronRight, 20, card);
    chevron->setColor(theme.scheme.onSurfaceVariant);
    line->addWidget(chevron);
    card->setAccessibleName(alert.title() + QStringLiteral(", ") + alert.message());
    return card;
}

// One shared play's row: its name once resolved and its figures once loaded.
class StrategyRow : public QFrame {
public:
    // Builds the row complete with a stand-by name and zero figures, then starts resolve() to
    // replace them. The row is usable at once, whatever the loads do.
    StrategyRow(state::ProviderContainer& container, routing::AppRouter& router,
        TeamStrategy record, int64_t activePlayers, QWidget* parent)
        : QFrame(parent)
        , m_container(&container)
        , m_record(std::move(record))
        , m_activePlayers(activePlayers)
    {
        styleTeamCard(this, QStringLiteral("strategyAnalyticsRow"));
        routing::AppRouter* at = &router;
        const QString id = m_record.id();
        // Holds the router and the id rather than the row, so the press needs nothing else from
        // it.
        m_press = [at, id] {
            pushTeamRoute(
                *at, QStringLiteral("/team/analytics/strategy/") + routing::encodeComponent(id));
        };
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(12);
        line->addWidget(
            teamIconTile(team_icons::sportsBall, currentTheme().scheme.primary, 40, this));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        ThemeTextStyle title = currentTheme().texts.titleSmall;
        title.weight = 600;
        // One line, cut with an ellipsis.
        m_name = linesLabelLike(teamLabel(strategyFallbackName(id), title, this, {}, false), 1);
        m_name->setObjectName(QStringLiteral("strategyRowName"));
        texts->addWidget(m_name);
        m_figures = teamLabel(QString(), currentTheme().texts.bodySmall, this,
            currentTheme().scheme.onSurfaceVariant, false);
        texts->addWidget(m_figures);
        line->addLayout(texts, 1);
        m_badges = new QHBoxLayout;
        m_badges->setSpacing(6);
        line->addLayout(m_badges);
        // Gives the row its text and accessible name before anything has loaded.
        StrategyAnalytics::Fields zero;
        zero.strategyId = id;
        show(StrategyAnalytics(zero));
        // Takes up a failure of the name's load and drops it: the row then keeps its fallback
        // name.
        resolve().then([](const Task<void>& done) { (void)done.error(); });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Opens on release, and only inside the row: a press dragged off it before letting go does
        // nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_press();
    }

private:
    // Draws one set of figures and remembers it, so that setActivePlayers() can draw the same set
    // again. It may run many times in a row's life, so the badges are removed and made anew each
    // time.
    void show(const StrategyAnalytics& analytics)
    {
        m_shown = analytics;
        const AppTheme& theme = currentTheme();
        m_figures->setText(teamText("team.viewersAndCompletion",
            { { QStringLiteral("viewers"), analytics.uniqueViewers() },
                { QStringLiteral("completion"), completionPercent(analytics) } }));
        while (QLayoutItem* item = m_badges->takeAt(0)) {
            // A layout item does not own its widget. The badge and the item have to be deleted
            // separately, or the old badges would stay on the row.
            if (QWidget* widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        // Depends on the number of active players as well as the viewers, which is why a change in
        // the members has to come back through here.
        if (hasLowReach(analytics.uniqueViewers(), m_activePlayers)) {
            // Orange 100 behind orange 700.
            QFrame* badge
                = rowBadge(QStringLiteral("lowReachBadge"), QColor::fromRgba(0xFFFFE0B2), this);
            auto* glyph = new IconLabel(ShellIcons::visibilityOff, 16, badge);
            glyph->setColor(QColor::fromRgba(0xFFF57C00));
            badge->layout()->addWidget(glyph);
            badge->setAccessibleName(QStringLiteral("low reach"));
            m_badges->addWidget(badge, 0, Qt::AlignVCenter);
        }
        if (analytics.needsClarificationCount() > 0) {
            // Red 100 behind red 700: the help icon and the count.
            const QColor dark = QColor::fromRgba(0xFFD32F2F);
            QFrame* badge = rowBadge(
                QStringLiteral("clarificationBadge"), QColor::fromRgba(0xFFFFCDD2), this);
            auto* glyph = new IconLabel(ShellIcons::help, 14, badge);
            glyph->setColor(dark);
            badge->layout()->addWidget(glyph);
            ThemeTextStyle bold = theme.texts.labelMedium;
            bold.weight = 700;
            bold.size = 12;
            QLabel* count = teamLabel(
                plainCount(analytics.needsClarificationCount()), bold, badge, dark, false);
            count->setObjectName(QStringLiteral("clarificationCount"));
            badge->layout()->addWidget(count);
            m_badges->addWidget(badge, 0, Qt::AlignVCenter);
        }
        // Read from the labels, so it has to follow the new text of the figures.
        setAccessibleName(m_name->fullText() + QStringLiteral(", ") + m_figures->text());
    }

    // The name and the figures load side by side: a name that waits for the team's key does not
    // hold back the figures.
    Task<void> resolve()
    {
        // The row's own labels only: a row built before its screen is in the window (figures
        // already held) must still show them, so the guard is the row's life, not the window.
        const QPointer<StrategyRow> shown(this);
        // Copies in the coroutine's frame: nothing after the wait depends on the members of a row
        // that may have been deleted by then.
        state::ProviderContainer* container = m_container;
        const TeamStrategy record = m_record;
        // Listened to while the row stands, so the load is not dropped as unwatched.
        m_kept = container->listen(
            strategyAnalyticsProvider(record.id()), [](const auto&, const auto&) {});
        Task<StrategyAnalytics> loading
            = container->readFuture(strategyAnalyticsProvider(record.id()));
        // Handled by a callback instead of a wait, so the name's load below starts without waiting
        // for it. A failed load, or a row deleted meanwhile, changes nothing: the figures already
        // shown stay.
        loading.then([shown](const Task<StrategyAnalytics>& done) {
            if (!done.error() && shown)
                shown->show(done.result());
        });
        Task<std::optional<QString>> naming
            = container->read(teamStrategyAccessProvider)->displayName(record);
        const std::optional<QString> name = co_await naming;
        // Two tests after the wait: the row must still exist, and the play must have a name to
        // show. Otherwise the fallback from the constructor remains.
        if (shown && name)
            m_name->setFullText(*name);
    }

public:
    // Members arrive and part after the row was built: its reach badge follows them.
    void setActivePlayers(int64_t activePlayers)
    {
        // Called for kept rows on each rebuild of the list, so an unchanged number must not cost a
        // rebuild of the badges.
        if (activePlayers == m_activePlayers)
            return;
        m_activePlayers = activePlayers;
        show(m_shown);
    }

private:
    state::ProviderContainer* m_container;
    // Held for as long as the row lives; dropping it would end the listening that keeps the
    // figures' provider in use.
    state::ProviderSubscription<state::AsyncValue<StrategyAnalytics>> m_kept;
    TeamStrategy m_record;
    int64_t m_activePlayers;
    // The figures last drawn, zero until the first load succeeds.
    StrategyAnalytics m_shown;
    std::function<void()> m_press;
    LinesLabel* m_name;
    QLabel* m_figures;
    QHBoxLayout* m_badges;
};

// Empties the column; the play rows are kept (hidden) for the next build to take again.
void clearColumn(QVBoxLayout* column)
{
    // takeAt() hands the item over to the caller, hence the delete at the end of each turn. Items
    // without a widget, such as the stretch, need nothing more.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A widget taken out of a layout is still a child of the page and would go on being
            // painted at its old place.
            widget->hide();
            // Tells the rows by the object name their constructor passes to styleTeamCard(). The
            // two strings must match, or the rows are deleted here and load again at the next
            // build. The others go with deleteLater(), so a button whose click led to this rebuild
            // can finish its handler.
            if (widget->objectName() != QStringLiteral("strategyAnalyticsRow"))
                widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

// Sets up the fixed frame, the title bar and the scroll area, and leaves the content to rebuild().
// m_column has to be set before rebuildNow(), which fills it. The members' provider is not among
// the watches here because it needs the team's id; activePlayers() adds it.
TeamAnalyticsScreen::TeamAnalyticsScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("TeamAnalyticsScreen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    routing::AppRouter* at = m_router;
    QWidget* bar = teamTitleBar(this, teamText("team.teamAnalytics"), [at] { leaveScreen(*at); });
    outer->addWidget(bar);
    const TeamScrollPage body
        = teamScrollPage(this, QStringLiteral("teamAnalyticsScroll"), [this] { return pulled(); });
    m_column = body.column;
    outer->addWidget(body.area, 1);
    ScrolledBarShadow::attach(bar)->follow(body.area);
    watch(teamOverviewStatsProvider);
    watch(weeklyViewDataProvider);
    watch(analyticsAlertsProvider);
    watch(teamStrategiesProvider);
    watch(currentTeamProvider);
    rebuildNow();
}

// Finishes at once: the pull starts the refresh but does not wait for the new figures.
Task<void> TeamAnalyticsScreen::pulled()
{
    refreshAll();
    co_return;
}

void TeamAnalyticsScreen::refreshAll()
{
    // Goes first, while the container still gives the repository in use: the providers invalidated
    // next should not be answered from its old entries. There may be no repository, and then there
    // is nothing to clear.
    if (const auto repository = container().read(teamAnalyticsRepositoryProvider))
        repository->clearCache();
    container().invalidate(teamOverviewStatsProvider);
    container().invalidate(weeklyViewDataProvider);
    container().invalidate(analyticsAlertsProvider);
    container().invalidate(teamAnalyticsRepositoryProvider);
}

// Counts the members who are both active and players. Of five members, three active players, one
// active in another role and one inactive player, it gives 3. It gives 0 while the team or its
// members are not loaded and when there is no team.
int64_t TeamAnalyticsScreen::activePlayers()
{
    const state::AsyncValue<std::optional<Team>> team = container().read(currentTeamProvider);
    // The outer value is missing until the team has loaded; the inner one is missing when it
    // loaded and there is no team.
    if (!team.value() || !*team.value())
        return 0;
    const QString id = (*team.value())->id();
    // Adds the watch once per team, though this runs on each rebuild. Without the set the watches
    // would pile up; with it, a switch to another team still gets its own.
    if (!m_watchedTeams.contains(id)) {
        m_watchedTeams.insert(id);
        watch(teamMembersProvider(id));
    }
    const state::AsyncValue<std::vector<TeamMember>> members
        = container().read(teamMembersProvider(id));
    if (!members.value())
        return 0;
    int64_t count = 0;
    for (const TeamMember& member : *members.value())
        count += member.status() == TeamMemberStatus::active && member.role() == TeamRole::player;
    return count;
}

// Returns exactly one widget in each state: the error, the skeleton or the card. rebuild() relies
// on that and adds the result untested.
QWidget* TeamAnalyticsScreen::overviewSection(QWidget* parent)
{
    const state::AsyncValue<TeamOverviewStats> overview
        = container().read(teamOverviewStatsProvider);
    // An error still held while a new load runs counts as loading, so a press on retry shows the
    // skeleton and not the same error again.
    if (overview.hasError() && !overview.isLoading())
        return new ErrorStateView(
            teamText("team.failedToLoadAnalytics"), [this] { refreshAll(); },
            teamText("general.retry"), parent);
    // A reload shows the skeleton too, even when older figures are still held.
    if (!overview.value() || overview.isLoading())
        return new Skeleton({ .height = 120, .radius = 16 }, parent);
    const TeamOverviewStats& stats = *overview.value();
    QFrame* card = teamCard(parent, QStringLiteral("analyticsOverview"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    ThemeTextStyle title = currentTheme().texts.titleMedium;
    title.weight = 600;
    column->addWidget(teamLabel(teamText("team.overview"), title, card));
    auto* tiles = new QHBoxLayout;
    tiles->addWidget(
        statTile(team_icons::sportsBall,
            teamText("team.strategies", { { QStringLiteral("n"), stats.totalStrategies() } }),
            plainCount(stats.totalStrategies()), card),
        1);
    tiles->addWidget(statTile(ShellIcons::doneAll, teamText("team.completion"),
                         averageCompletionText(stats.avgCompletionRate()), card),
        1);
    tiles->addWidget(statTile(team_icons::people, teamText("team.active"),
                         plainCount(stats.uniqueViewers()), card),
        1);
    tiles->addWidget(statTile(ShellIcons::visibility, teamText("team.totalViews"),
                         plainCount(stats.totalViews()), card),
        1);
    column->addLayout(tiles);
    return card;
}

// Returns null when the week's load has failed, and rebuild() then leaves the section out with no
// message of its own.
QWidget* TeamAnalyticsScreen::weekSection(QWidget* parent)
{
    const state::AsyncValue<WeeklyViewData> week = container().read(weeklyViewDataProvider);
    if (week.hasError() && !week.isLoading())
        return nullptr;
    if (!week.value() || week.isLoading())
        return new Skeleton({ .height = 200, .radius = 16 }, parent);
    QFrame* card = teamCard(parent, QStringLiteral("weeklyEngagement"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    ThemeTextStyle title = currentTheme().texts.titleMedium;
    title.weight = 600;
    column->addWidget(teamLabel(teamText("team.weeklyEngagement"), title, card));
    // A change of the counts moves the bars from those shown before.
    const std::array<int64_t, 7> counts = week.value()->dailyCounts();
    // The first chart has nothing shown before, so it starts from its own counts and stands still.
    // If Monday then goes from 3 to 5, the next chart starts that bar at 3.
    column->addWidget(new WeekChart(m_shownWeek.value_or(counts), counts, card));
    // Set only after the chart has been given the old counts. The skeleton's path does not touch
    // it, so after a refresh the bars still start from those seen before it.
    m_shownWeek = counts;
    return card;
}

// Adds the title and a card per alert. While the alerts load, after a failure and when there are
// none, it adds nothing, so no title stands over an empty section.
void TeamAnalyticsScreen::addAlerts()
{
    const state::AsyncValue<std::vector<AnalyticsAlert>> alerts
        = container().read(analyticsAlertsProvider);
    if (alerts.isLoading() || alerts.hasError() || !alerts.value() || alerts.value()->empty())
        return;
    QWidget* page = m_column->parentWidget();
    m_column->addWidget(teamSectionTitle(teamText("team.alerts"), page));
    routing::AppRouter* at = m_router;
    for (const AnalyticsAlert& alert : *alerts.value()) {
        // The handler gets its own copy, since the alert belongs to a list that ends with this
        // method.
        const QString id = alert.strategyId();
        m_column->addWidget(alertCard(
            alert,
            [at, id] {
                pushTeamRoute(*at,
                    QStringLiteral("/team/analytics/strategy/") + routing::encodeComponent(id));
            },
            page));
    }
}

// Fills the section with the plays, reusing the rows of the last build. The early returns leave
// m_rows alone: those rows stay hidden and are taken again if their plays come back.
void TeamAnalyticsScreen::addStrategyRows(int64_t players)
{
    QWidget* page = m_column->parentWidget();
    m_column->addWidget(teamSectionTitle(teamText("team.strategyPerformance"), page));
    const state::AsyncValue<std::vector<TeamStrategy>> plays
        = container().read(teamStrategiesProvider);
    // The error shows only when no plays are held. After a failed reload that still has the
    // earlier list, the rows stay.
    if (!plays.value() && plays.hasError()) {
        m_column->addWidget(new ErrorStateView(
            teamText("team.failedToLoadAnalytics"), [this] { refreshAll(); },
            teamText("general.retry"), page));
        return;
    }
    if (!plays.value()) {
        m_column->addWidget(new Skeleton({ .height = 56, .radius = 12, .lines = 5 }, page));
        return;
    }
    if (plays.value()->empty()) {
        QFrame* card = teamCard(page, QStringLiteral("noStrategiesShared"));
        auto* line = new QVBoxLayout(card);
        line->setContentsMargins(16, 24, 16, 24);
        QLabel* text = teamLabel(teamText("team.noStrategiesShared"),
            currentTheme().texts.bodyMedium, card, currentTheme().scheme.onSurfaceVariant);
        text->setAlignment(Qt::AlignCenter);
        line->addWidget(text);
        m_column->addWidget(card);
        return;
    }
    std::map<QString, QPointer<QWidget>> kept;
    for (const TeamStrategy& play : *plays.value()) {
        // A row holds what it loaded: a refresh of the other sections does not reload it.
        QPointer<QWidget> row = m_rows.count(play.id()) ? m_rows[play.id()] : nullptr;
        // Null for a new play and also for a row that has been deleted, because QPointer clears
        // itself. The cast is sound because nothing but a StrategyRow is put into the map.
        if (row)
            static_cast<StrategyRow*>(row.data())->setActivePlayers(players);
        else
            row = new StrategyRow(container(), *m_router, play, players, page);
        // clearColumn() has hidden the kept rows. Through the QWidget pointer this is Qt's own
        // show(); StrategyRow has a private show() for its figures that hides that name.
        row->show();
        m_column->addWidget(row);
        kept[play.id()] = row;
    }
    // Removes the rows of plays no longer listed. With rows for a and b and a new list of b and c,
    // b is reused, c is built and a is deleted. The map must be replaced only after this, as it is
    // the last hold on a.
    for (auto& [id, row] : m_rows) {
        if (row && !kept.count(id))
            row->deleteLater();
    }
    m_rows = std::move(kept);
}

// Refills the column from top to bottom; the order of the calls is the order on the page. The old
// content has to go first, because each section only appends.
void TeamAnalyticsScreen::rebuild()
{
    clearColumn(m_column);
    QWidget* page = m_column->parentWidget();
    m_column->addWidget(overviewSection(page));
    if (QWidget* week = weekSection(page))
        m_column->addWidget(week);
    addAlerts();
    // Counted anew each time, so that rows kept from an earlier build learn of members who came or
    // left.
    addStrategyRows(activePlayers());
    // Added on each build because clearColumn() takes the last one away with everything else. It
    // keeps a short page at the top.
    m_column->addStretch(1);
}

} // namespace velmora
