/*
 * Builds the analytics page of one team strategy in a scrolled column that is emptied and filled
 * again on each rebuild. The constructor subscribes to strategyAnalyticsProvider and starts
 * resolveName, which replaces the general title with the play's name on its own. rebuild reads the
 * provider's current value and shows an error with retry, a skeleton, or the figures,
 * clarification requests and viewers. Pulling, retrying and resolving a request all end in
 * refresh, which empties the repository's cache and invalidates the providers, so that new data
 * comes back through the subscription.
 */
#include "presentation/screens/team/strategy_detail_analytics_screen.h"

#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/still_shown.h"
#include "presentation/widgets/team/team_parts.h"

#include "data/models/team/team_analytics_models.h"
#include "data/providers/auth_provider.h"
#include "data/providers/team/team_analytics_data_provider.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_access.h"
#include "data/repositories/team_analytics/team_analytics_repository.h"
#include "data/services/team/team_analytics_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A fixed green outside the theme's scheme, shared by the done badge and the marks of resolved
// requests.
const QColor kSuccess = QColor::fromRgba(0xFF2E7D32);

QWidget* statItem(char32_t icon, const QString& value, const QString& label, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    return teamStatTile(
        icon, 20, value, theme.texts.titleMedium, label, theme.scheme.onSurfaceVariant, parent);
}

// The viewed look is the default, so a missing status and an unknown text both show as viewed;
// only the two texts compared below change it.
QWidget* statusBadge(const std::optional<QString>& status, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    QColor colour = theme.scheme.onSurfaceVariant;
    const char* label = "team.statusViewed";
    char32_t icon = ShellIcons::visibility;
    if (status == QStringLiteral("completed")) {
        colour = kSuccess;
        label = "team.statusDone";
        icon = ShellIcons::checkCircle;
    } else if (status == QStringLiteral("needs_clarification")) {
        colour = theme.scheme.error;
        label = "team.statusHelp";
        icon = ShellIcons::help;
    }
    // A pill tinted with the colour: its icon and label in the colour.
    auto* badge = new QWidget(parent);
    // The style rule below names this object, so the tint and the rounding apply to the pill and
    // not to the icon and label inside it.
    badge->setObjectName(QStringLiteral("viewStatusBadge"));
    badge->setFixedHeight(24);
    badge->setAttribute(Qt::WA_StyledBackground, true);
    QColor tint = colour;
    tint.setAlphaF(0.1);
    // The colour is written with its alpha (#AARRGGBB); the plain name would drop it and paint the
    // pill in the full colour, hiding the text of the same colour.
    badge->setStyleSheet(QStringLiteral("#viewStatusBadge { background: %1; border-radius: 12px; }")
                             .arg(tint.name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(badge);
    line->setContentsMargins(8, 3, 10, 3);
    line->setSpacing(4);
    auto* glyph = new IconLabel(icon, 14, badge);
    glyph->setColor(colour);
    line->addWidget(glyph);
    ThemeTextStyle style = theme.texts.labelSmall;
    style.weight = 600;
    line->addWidget(teamLabel(teamText(label), style, badge, colour, false));
    return badge;
}

// A circle 36 across in the primary's pale tint holding the name's first character, upper case.
QWidget* viewerAvatar(const QString& name, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* avatar = new QLabel(parent);
    avatar->setObjectName(QStringLiteral("viewerAvatar"));
    avatar->setFixedSize(36, 36);
    avatar->setAlignment(Qt::AlignCenter);
    // The first character is cut at a grapheme boundary, not after one UTF-16 unit: an "e"
    // followed by a combining accent gives end = 2, and an emoji made of a surrogate pair is not
    // split. For an empty name there is no next boundary, end is not positive, and the circle
    // stays blank.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    avatar->setText(end > 0 ? name.left(end).toUpper() : QString());
    QFont bold = theme.texts.titleSmall.font();
    bold.setBold(true);
    avatar->setFont(bold);
    // On the viewer's card.
    avatar->setStyleSheet(QStringLiteral("QLabel#viewerAvatar { %1 border-radius: 18px; }")
                              .arg(Tones::containerRules(Tones::containerOn(
                                  theme.scheme.primary, theme.scheme.surfaceContainer))));
    return avatar;
}

// Treats an absent and an empty name alike, so cards and avatars always get the general player
// text instead of a gap.
QString nameOr(const std::optional<QString>& name)
{
    return name && !name->isEmpty() ? *name : teamText("team.player");
}

} // namespace

StrategyDetailAnalyticsScreen::StrategyDetailAnalyticsScreen(state::ProviderContainer& container,
    routing::AppRouter& router, QString strategyId, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_id(std::move(strategyId))
{
    setObjectName(QStringLiteral("StrategyDetailAnalyticsScreen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    routing::AppRouter* at = m_router;
    m_titleBar = teamTitleBar(this, teamText("team.strategyAnalytics"),
        [at] { leaveScreen(*at, QStringLiteral("/team/analytics")); });
    outer->addWidget(m_titleBar);
    const TeamScrollPage body = teamScrollPage(
        this, QStringLiteral("strategyAnalyticsScroll"), [this] { return pulled(); });
    // rebuild fills this column, so it must be set before rebuildNow below.
    m_column = body.column;
    outer->addWidget(body.area, 1);
    ScrolledBarShadow::attach(m_titleBar)->follow(body.area);
    // The page's one subscription. rebuild only reads the provider, so clearing the watches there,
    // as screens that watch inside rebuild do, would end the updates.
    watch(strategyAnalyticsProvider(m_id));
    rebuildNow();
    // Taking the error here marks a failed look-up as seen; the general title then simply stays.
    resolveName().then([](const Task<void>& done) { (void)done.error(); });
}

Task<void> StrategyDetailAnalyticsScreen::resolveName()
{
    // Created before the first await and tested after each one: the screen can be closed
    // meanwhile, and then no member, m_id included, may be touched.
    const StillShown shown(this);
    Task<std::vector<TeamStrategy>> listing = container().readFuture(teamStrategiesProvider);
    const std::vector<TeamStrategy> plays = co_await listing;
    if (!shown)
        co_return;
    for (const TeamStrategy& play : plays) {
        if (play.id() != m_id)
            continue;
        // By the team's key, else by the local copy's name.
        Task<std::optional<QString>> naming
            = container().read(teamStrategyAccessProvider)->displayName(play);
        const std::optional<QString> name = co_await naming;
        // Without a name for the play the general title is kept.
        if (!shown || !name)
            co_return;
        if (auto* title = m_titleBar->findChild<QLabel*>(QStringLiteral("pageTitle")))
            title->setText(*name);
        co_return;
    }
}

// The task ends once refresh has invalidated the providers; it does not wait for the new figures,
// which arrive through rebuild.
Task<void> StrategyDetailAnalyticsScreen::pulled()
{
    refresh();
    co_return;
}

void StrategyDetailAnalyticsScreen::refresh()
{
    // The cache is emptied before anything is invalidated, so a reload set off below cannot be
    // answered from the old entries. Without a repository there is no cache to empty, and the
    // invalidations still run.
    if (const auto repository = container().read(teamAnalyticsRepositoryProvider))
        repository->clearCache();
    container().invalidate(strategyAnalyticsProvider(m_id));
    container().invalidate(analyticsAlertsProvider);
    container().invalidate(teamAnalyticsRepositoryProvider);
}

// The id is taken by value because the coroutine outlives the click that starts it; a reference
// could dangle after the first await.
Task<void> StrategyDetailAnalyticsScreen::resolveClarification(QString viewId)
{
    const std::optional<QString> userId = container().read(currentUserIdProvider);
    // Nobody signed in means nobody to record as the resolver, so nothing is sent and no message
    // appears.
    if (!userId)
        co_return;
    const StillShown shown(this);
    // Taken while the screen certainly exists, ahead of the await.
    AppSnack snack = AppSnack::of(this);
    bool resolved = false;
    try {
        Task<bool> resolving = container()
                                   .read(teamAnalyticsRepositoryProvider)
                                   ->resolveClarification(viewId, *userId);
        resolved = co_await resolving;
    } catch (...) {
        // An exception and a returned false end the same way, in the error message below.
        resolved = false;
    }
    if (!shown)
        co_return;
    // After a failure the list is not reloaded, so the card keeps its button and the user can try
    // again.
    if (!resolved) {
        snack.showOutcome(AppSnackKind::error, teamText("team.failedToResolveClarification"));
        co_return;
    }
    snack.show(AppSnackKind::success, teamText("team.clarificationResolved"));
    // The card moves to the resolved group only through the reload; nothing is changed on the page
    // by hand.
    refresh();
}

void StrategyDetailAnalyticsScreen::rebuild()
{
    // takeAt hands over the item, so it is deleted here. Its widget is hidden at once, to keep it
    // from showing beside the new content, and deleted later, because this build may have been set
    // off by a button inside it. Only an item's own widget is cleared away, so what is added to
    // m_column must be a widget or a stretch, never a bare layout.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget* page = m_column->parentWidget();
    const AppTheme& theme = currentTheme();
    const state::AsyncValue<StrategyAnalytics> loaded
        = container().read(strategyAnalyticsProvider(m_id));
    // The error view is only for a page with nothing to show: when a value is present, even
    // together with an error, the figures stay.
    if (!loaded.value() && loaded.hasError()) {
        m_column->addWidget(new ErrorStateView(
            teamText("team.failedToLoadAnalytics"), [this] { refresh(); },
            teamText("general.retry"), page));
        return;
    }
    // No value and no error means the first load is still running.
    if (!loaded.value()) {
        m_column->addWidget(new Skeleton({ .height = 56, .radius = 12, .lines = 5 }, page));
        return;
    }
    // A reference into loaded, which lives to the end of this function; whatever runs later, such
    // as a click handler, needs its own copies.
    const StrategyAnalytics& a = *loaded.value();
    // One moment for the whole build, so that all relative dates on the page are counted from the
    // same time.
    const DateTime now = DateTime::now();

    QFrame* stats = teamCard(page, QStringLiteral("strategyStats"));
    auto* statsLine = new QHBoxLayout(stats);
    statsLine->setContentsMargins(12, 14, 12, 14);
    // The four tiles have the same stretch of 1 and share the spare width evenly.
    statsLine->addWidget(statItem(ShellIcons::visibility, QString::number(a.totalViews()),
                             teamText("team.views"), stats),
        1);
    statsLine->addWidget(statItem(team_icons::people, QString::number(a.uniqueViewers()),
                             teamText("team.viewers"), stats),
        1);
    statsLine->addWidget(
        statItem(ShellIcons::doneAll, QString::number(completionPercent(a)) + QLatin1Char('%'),
            teamText("team.complete"), stats),
        1);
    statsLine->addWidget(statItem(ShellIcons::timer, watchTimeText(a.avgDurationSeconds()),
                             teamText("team.avgTime"), stats),
        1);
    m_column->addWidget(stats);

    if (!a.clarifications().empty()) {
        std::vector<ClarificationEntry> open;
        std::vector<ClarificationEntry> resolved;
        // The split rests on resolvedAt alone and keeps the given order within each group: A
        // resolved, B and C not, gives open = B, C and resolved = A.
        for (const ClarificationEntry& entry : a.clarifications())
            (entry.resolvedAt() ? resolved : open).push_back(entry);
        // The header is one widget, so that the next build takes it away whole (a bare layout
        // left its labels behind, and "1 open" stayed after the question was resolved).
        auto* header = new QWidget(page);
        header->setObjectName(QStringLiteral("clarificationHeader"));
        auto* head = new QHBoxLayout(header);
        head->setContentsMargins(0, 0, 0, 0);
        auto* glyph = new IconLabel(ShellIcons::help, 20, header);
        glyph->setColor(theme.scheme.error);
        head->addWidget(glyph);
        ThemeTextStyle title = theme.texts.titleSmall;
        title.weight = 600;
        // The stretch gives the title the spare width and pushes the pill to the right edge.
        head->addWidget(
            teamLabel(teamText("team.clarificationRequests"), title, header, theme.scheme.error),
            1);
        // With every request resolved there is no pill, rather than one that counts 0.
        if (!open.empty()) {
            // The error's container on the page, its text in the ink readable on it.
            const ContainerColours tone
                = Tones::containerOn(theme.scheme.error, theme.scaffoldBackground);
            ThemeTextStyle pillStyle = theme.texts.labelSmall;
            pillStyle.weight = 700;
            QLabel* pill = teamLabel(
                teamText("team.nOpen", { { QStringLiteral("n"), int64_t(open.size()) } }),
                pillStyle, header, tone.ink, false);
            pill->setObjectName(QStringLiteral("openPill"));
            pill->setStyleSheet(QStringLiteral("QLabel#openPill { %1 border-radius: 12px; "
                                               "padding: 0 10px; min-height: 24px; }")
                                    .arg(Tones::containerRules(tone)));
            head->addWidget(pill);
        }
        m_column->addWidget(header);
        const QString me = container().read(currentUserIdProvider).value_or(QString());
        // Captures by reference, which holds only because the lambda is used within this build.
        // isOpen must match the group the entry came from, since the resolved branch relies on it.
        const auto card = [&](const ClarificationEntry& entry, bool isOpen) {
            // For a resolved request the extra rule is appended to the card's own style sheet, so
            // the rest of the card's look is kept and the later background wins.
            QFrame* frame = teamCard(page, QStringLiteral("clarificationCard"));
            // A resolved request stands back on the low container colour.
            if (!isOpen)
                frame->setStyleSheet(frame->styleSheet()
                    + QStringLiteral("QFrame#clarificationCard { background: %1; }")
                          .arg(theme.scheme.surfaceContainer.name()));
            auto* column = new QVBoxLayout(frame);
            column->setContentsMargins(14, 10, 14, 10);
            column->setSpacing(6);
            auto* line = new QHBoxLayout;
            auto* mark
                = new IconLabel(isOpen ? ShellIcons::help : ShellIcons::checkCircle, 16, frame);
            mark->setColor(theme.readableInk(isOpen ? theme.scheme.error : kSuccess));
            line->addWidget(mark);
            ThemeTextStyle name = theme.texts.bodyMedium;
            name.weight = 600;
            line->addWidget(teamLabel(nameOr(entry.displayName()), name, frame,
                                isOpen ? QColor() : theme.scheme.onSurfaceVariant, false),
                1);
            if (entry.feedbackAt())
                line->addWidget(teamLabel(relativeDayText(*entry.feedbackAt(), now, false),
                    theme.texts.bodySmall, frame, theme.scheme.onSurfaceVariant, false));
            column->addLayout(line);
            // An absent text and an empty one both leave the box out, so the card has no blank
            // panel.
            if (entry.feedbackText() && !entry.feedbackText()->isEmpty()) {
                auto* box = new QFrame(frame);
                box->setObjectName(QStringLiteral("feedbackBox"));
                box->setStyleSheet(
                    QStringLiteral("QFrame#feedbackBox { background: %1; border-radius: 8px; }")
                        .arg(theme.scheme.surfaceContainerHigh.name()));
                auto* inBox = new QVBoxLayout(box);
                inBox->setContentsMargins(10, 8, 10, 8);
                QLabel* said = teamBodyLabel(*entry.feedbackText(), theme.texts.bodySmall, box);
                QFont italic = said->font();
                italic.setItalic(true);
                said->setFont(italic);
                inBox->addWidget(said);
                column->addWidget(box);
            }
            // An open request this user may not resolve gets neither the button nor a date line.
            if (isOpen && entry.resolvableBy(me)) {
                QPushButton* resolve
                    = SharingParts::tonalButton(teamText("team.markResolved"), 0, frame);
                // Copied for the click handler: the entry belongs to data that is gone once this
                // build returns.
                const QString viewId = entry.viewId();
                // The screen is the connection's context, so the handler cannot run after the
                // screen is destroyed.
                QObject::connect(resolve, &QPushButton::clicked, this,
                    [this, viewId] { runTeamAction(resolveClarification(viewId)); });
                column->addWidget(resolve, 0, Qt::AlignRight);
            } else if (!isOpen) {
                // resolvedAt is dereferenced without a test because only entries that have it were
                // put in the resolved group.
                column->addWidget(
                    teamLabel(teamText("team.resolvedDate",
                                  { { QStringLiteral("date"),
                                      relativeDayText(*entry.resolvedAt(), now, false) } }),
                        theme.texts.bodySmall, frame, kSuccess));
            }
            m_column->addWidget(frame);
        };
        // Open requests come first, whatever their place in the data; the resolved ones follow
        // under a small heading of their own.
        for (const ClarificationEntry& entry : open)
            card(entry, true);
        if (!resolved.empty()) {
            m_column->addWidget(teamLabel(teamText("team.resolved"), theme.texts.labelSmall, page,
                theme.scheme.onSurfaceVariant));
            for (const ClarificationEntry& entry : resolved)
                card(entry, false);
        }
    }

    m_column->addWidget(teamSectionTitle(teamText("team.viewerBreakdown"), page));
    // The heading above stays even without viewers, and this card explains the gap. The loop after
    // it then runs zero times, so no else is needed.
    if (a.viewerBreakdown().empty()) {
        QFrame* none = teamCard(page, QStringLiteral("noViews"));
        auto* line = new QVBoxLayout(none);
        line->setContentsMargins(16, 24, 16, 24);
        QLabel* text = teamLabel(teamText("team.noViewsYet"), theme.texts.bodyMedium, none,
            theme.scheme.onSurfaceVariant);
        text->setAlignment(Qt::AlignCenter);
        line->addWidget(text);
        m_column->addWidget(none);
    }
    for (const PlayerViewSummary& viewer : a.viewerBreakdown()) {
        QFrame* frame = teamCard(page, QStringLiteral("viewerCard"));
        auto* line = new QHBoxLayout(frame);
        line->setContentsMargins(14, 10, 14, 10);
        line->setSpacing(12);
        // The avatar gets the same fallback as the text beside it, so an unnamed viewer's initial
        // is that of the general player text.
        line->addWidget(viewerAvatar(nameOr(viewer.displayName()), frame));
        auto* texts = new QVBoxLayout;
        ThemeTextStyle name = theme.texts.bodyMedium;
        name.weight = 600;
        texts->addWidget(teamLabel(nameOr(viewer.displayName()), name, frame, {}, false));
        QString sub = teamText("team.nViews", { { QStringLiteral("n"), viewer.viewCount() } });
        // The date part, with its separating dot, is added only when a last view is known;
        // otherwise the line holds just the view count.
        if (viewer.lastViewed())
            sub += QStringLiteral("  ·  ")
                + teamText("team.lastDate",
                    { { QStringLiteral("date"),
                        relativeDayText(*viewer.lastViewed(), now, true) } });
        texts->addWidget(
            teamLabel(sub, theme.texts.bodySmall, frame, theme.scheme.onSurfaceVariant, false));
        line->addLayout(texts, 1);
        // The badge shows the viewer's latest status only, so an earlier one is not visible here.
        line->addWidget(statusBadge(viewer.latestStatus(), frame), 0, Qt::AlignVCenter);
        m_column->addWidget(frame);
    }
    // Takes up the spare height so that a short page keeps its cards at the top. It has no widget,
    // and the loop at the start of the next build deletes it as a plain item.
    m_column->addStretch(1);
}

} // namespace velmora
