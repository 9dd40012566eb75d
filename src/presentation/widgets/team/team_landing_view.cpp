#include "presentation/widgets/team/team_landing_view.h"

#include "data/providers/user_role_provider.h"
#include "presentation/routing/app_router.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/animated_entrance.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/team/team_doors.h"
#include "presentation/widgets/team/team_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <span>

namespace velmora {

namespace {

// The banner on a diagonal gradient from the primary to the tertiary colour.
class LandingHero : public QWidget {
public:
    explicit LandingHero(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("teamHero"));
        const AppTheme& theme = currentTheme();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 32, 24, 32);
        column->setSpacing(12);
        auto* icon = new IconLabel(team_icons::groups, 56, this);
        icon->setColor(theme.scheme.onPrimary);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        ThemeTextStyle title = theme.texts.headlineMedium;
        title.weight = 700;
        QLabel* heading = teamLabel(teamText("team.teamUp"), title, this, theme.scheme.onPrimary);
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
        QLabel* description = teamLabel(teamText("team.teamUpDescription"), theme.texts.bodyLarge,
            this, theme.scheme.onPrimary);
        description->setAlignment(Qt::AlignCenter);
        column->addWidget(description);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = currentTheme().scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(4, 2, -4, -8);
        // A soft shadow in the primary colour below the banner.
        for (int ring = 3; ring >= 1; --ring) {
            QColor shade = scheme.primary;
            shade.setAlphaF(0.06);
            painter.setPen(Qt::NoPen);
            painter.setBrush(shade);
            painter.drawRoundedRect(
                area.translated(0, ring * 2).adjusted(-ring, 0, ring, 0), 24, 24);
        }
        QLinearGradient fill(area.topLeft(), area.bottomRight());
        fill.setColorAt(0, scheme.primary);
        fill.setColorAt(1, scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary);
        painter.setBrush(fill);
        painter.drawRoundedRect(area, 24, 24);
    }
};

struct Benefit {
    char32_t icon;
    const char* title;
    const char* description;
};

constexpr Benefit coachBenefits[] = {
    { team_icons::share, "team.liveStrategySharing", "team.shareWithEntireTeam" },
    { team_icons::analytics, "team.engagementAnalytics", "team.trackPlayerEngagement" },
    { team_icons::calendarMonth, "team.trainingPlans", "team.organizeIntoSessions" },
    { team_icons::people, "team.memberManagement", "team.inviteAndManageMembers" },
};
constexpr Benefit playerBenefits[] = {
    { team_icons::school, "team.structuredLearning", "team.accessCoachStrategies" },
    { team_icons::trophy, "team.achievements", "team.earnBadgesTrackProgress" },
    { team_icons::trendingUp, "team.progressTracking", "team.seeStatsOverTime" },
    { team_icons::leaderboard, "team.teamLeaderboard", "team.compareWithTeammates" },
};

QWidget* benefitRow(const Benefit& benefit, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(16);
    line->addWidget(teamIconTile(benefit.icon, theme.scheme.primary, 44, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    ThemeTextStyle title = theme.texts.titleMedium;
    title.weight = 600;
    texts->addWidget(teamLabel(teamText(benefit.title), title, row));
    texts->addWidget(teamLabel(teamText(benefit.description,
                                   { { QStringLiteral("count"), TeamLandingView::kMemberLimit } }),
        theme.texts.bodyMedium, row, theme.scheme.onSurfaceVariant));
    line->addLayout(texts, 1);
    return row;
}

} // namespace

TeamLandingView::TeamLandingView(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("TeamLandingView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("teamLandingScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "#teamLandingScroll, #teamLandingScroll > QWidget > QWidget { background: transparent; }"));
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(16, 24, 16, 24);
    m_page = new QWidget(holder);
    m_page->setMaximumWidth(560);
    m_column = new QVBoxLayout(m_page);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(24);
    centring->addWidget(m_page, 1, Qt::AlignTop);
    scroll->setWidget(holder);
    outer->addWidget(scroll);
    watch(requireUserRoleProvider);
    rebuildNow();
}

void TeamLandingView::rebuild()
{
    const bool coach = container().read(requireUserRoleProvider) == UserRole::coach;
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const AppTheme& theme = currentTheme();
    auto* hero = new LandingHero(m_page);

    auto* actions = new QWidget(m_page);
    auto* actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(8);
    routing::AppRouter* router = m_router;
    m_create = nullptr;
    if (coach) {
        m_create = teamButton(teamText("team.createTeam"), "filled", actions);
        m_create->setIcon(iconOfGlyph(team_icons::add, theme.scheme.onPrimary, 20));
        m_create->setMinimumHeight(48);
        QObject::connect(m_create, &QPushButton::clicked, this,
            [this, router] { runTeamAction(openTeamCreate(*router, this)); });
        actionColumn->addWidget(m_create);
    }
    m_join = teamButton(teamText("team.joinTeam"), coach ? "text" : "filled", actions);
    // A coach's Join is the lesser text button; a player's is the one filled action.
    if (!coach)
        m_join->setIcon(iconOfGlyph(team_icons::login, theme.scheme.onPrimary, 20));
    m_join->setMinimumHeight(48);
    QObject::connect(m_join, &QPushButton::clicked, this,
        [this, router] { runTeamAction(openTeamJoin(*router, this)); });
    actionColumn->addWidget(m_join);

    auto* benefits = new QWidget(m_page);
    auto* benefitColumn = new QVBoxLayout(benefits);
    benefitColumn->setContentsMargins(0, 0, 0, 0);
    benefitColumn->setSpacing(8);
    ThemeTextStyle heading = theme.texts.titleLarge;
    heading.weight = 600;
    benefitColumn->addWidget(teamLabel(teamText("team.whatYouGet"), heading, benefits));
    for (const Benefit& benefit :
        coach ? std::span<const Benefit>(coachBenefits) : std::span<const Benefit>(playerBenefits))
        benefitColumn->addWidget(benefitRow(benefit, benefits));
    // The three blocks come in one after the other.
    m_column->addWidget(new AnimatedEntrance({ hero, actions, benefits }, 24, true, m_page));
    m_column->addStretch(1);
}

} // namespace velmora
