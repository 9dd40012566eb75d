/*
 * Shows the team's ranking for the week as a list of tiles, with a refresh button in the title
 * bar. The constructor adds the button to the title row and watches the locale, the user id and
 * the leaderboard. The button merely invalidates the leaderboard provider; the new result reaches
 * the page through that watch. rebuild() turns the provider's state into exactly one body and
 * records which one in m_body.
 */
#include "presentation/screens/gamification/leaderboard_screen.h"

#include "core/network/error_text.h"
#include "presentation/routing/app_router.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/gamification/leaderboard_widgets.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "data/providers/auth_provider.h"
#include "data/providers/gamification/gamification_state.h"
#include "data/providers/locale_preference_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

LeaderboardScreen::LeaderboardScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSubpage(container, router, QStringLiteral("LeaderboardScreen"),
        browserText("gamification.leaderboard"), parent)
{
    // The refresh button sits at the end of the title bar.
    if (auto* title = findChild<QLabel*>(QStringLiteral("pageTitle"))) {
        // The button is added only if the title label is found and sits in a horizontal row;
        // otherwise the page works without it.
        if (auto* line = qobject_cast<QHBoxLayout*>(title->parentWidget()->layout())) {
            auto* refresh = new QToolButton(title->parentWidget());
            refresh->setObjectName(QStringLiteral("refreshButton"));
            refresh->setFont(iconFont(24));
            // Passes a single code point, not a terminated string, so the length of 1 is required.
            refresh->setText(QString::fromUcs4(&ShellIcons::refresh, 1));
            refresh->setAccessibleName(browserText("general.refresh"));
            refresh->setToolTip(browserText("general.refresh"));
            refresh->setAutoRaise(true);
            // The click handler keeps a pointer to the container and not to the screen, so the
            // container has to outlive the button. With the button as context object, the
            // connection ends when the button is destroyed.
            state::ProviderContainer* held = &container;
            QObject::connect(refresh, &QToolButton::clicked, refresh,
                [held] { held->invalidate(teamLeaderboardProvider); });
            line->addWidget(refresh);
        }
    }
    watch(localePreferenceProvider);
    watch(currentUserIdProvider);
    watch(teamLeaderboardProvider);
    rebuildNow();
}

void LeaderboardScreen::rebuild()
{
    const state::AsyncValue<std::optional<LeaderboardData>> board
        = container().read(teamLeaderboardProvider);
    const std::optional<QString> userId = container().read(currentUserIdProvider);
    const AppTheme& theme = currentTheme();
    // A reload that still carries the previous ranking skips this branch, so the list stays
    // visible while new data is fetched.
    if (board.isLoading() && !board.hasValue()) {
        m_body = Body::loading;
        auto* spinner = new ProgressMark(36);
        spinner->setRunning(true);
        setBody(centred(spinner));
        return;
    }
    // Reached when loading is over without a value. An error that arrives together with an older
    // ranking does not come here; the older ranking is shown.
    if (!board.hasValue()) {
        m_body = Body::failed;
        auto* text = new QLabel(browserText(
            "gamification.errorLoadingLeaderboard", { { "error", userErrorText(board.error()) } }));
        // Keeps an error message containing markup characters from being rendered as rich text.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        setBody(centred(text));
        return;
    }
    // The load succeeded but delivered no leaderboard, which is a different case from a
    // leaderboard without entries, handled next.
    if (!board.value()->has_value()) {
        m_body = Body::off;
        setBody(new EmptyState({ .icon = ShellIcons::leaderboard,
            .title = browserText("gamification.leaderboardOff") }));
        return;
    }
    // Refers into the local `board`, so it is valid only within this call.
    const LeaderboardData& data = **board.value();
    if (data.rankings().empty()) {
        m_body = Body::empty;
        setBody(new EmptyState({ .icon = ShellIcons::leaderboard,
            .title = browserText("gamification.noActivityThisWeek"),
            .message = browserText("gamification.viewStrategiesToEarnPoints") }));
        return;
    }
    m_body = Body::list;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("leaderboardList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Clears the background of the scroll area and of the list widget, which lies two levels down
    // inside the viewport.
    scroll->setStyleSheet(QStringLiteral(
        "#leaderboardList, #leaderboardList > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 8, 8, 16);
    rows->setSpacing(4);
    auto* week = new QLabel(gamification::weekLine(data));
    week->setObjectName(QStringLiteral("weekLine"));
    week->setFont(theme.texts.titleSmall.font());
    week->setStyleSheet(
        QStringLiteral("color: %1; padding: 4px 16px;").arg(theme.scheme.onSurfaceVariant.name()));
    rows->addWidget(week);
    // Tiles keep the order of the rankings; nothing is sorted here. The flag marks the user's own
    // entry, and without a user id it is false for every tile.
    for (const LeaderboardEntry& entry : data.rankings())
        rows->addWidget(
            new gamification::LeaderboardTile(entry, userId && entry.userId() == *userId, list));
    // Takes up the spare height so that a short ranking stays at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    setBody(scroll);
}

void LeaderboardScreen::registerRoute()
{
    // Called from AchievementGalleryScreen::registerRoutes(), which sets up both pages together.
    routing::AppRouter::setScreenFactory(QStringLiteral("leaderboard"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new LeaderboardScreen(router.container(), router, parent);
        });
}

} // namespace velmora
