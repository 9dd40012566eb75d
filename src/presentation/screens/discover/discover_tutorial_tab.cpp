/*
 * Builds the tutorials page as one scrollable widget tree and swaps in a whole new tree when the
 * data behind it changes. rebuild() reads the role, the completion map and the progress from the
 * container, compares them with what the shown body was built from, and on a difference makes the
 * hero, the tour tile, both lesson sections and the help link anew. Taps on the hero and on the
 * lesson cards meet in open(). The hero chooses its tutorial at the moment of the tap, through
 * heroTutorial(), so it follows the progress of that moment.
 */
#include "presentation/screens/discover/discover_tutorial_tab.h"

#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/services/tutorial_completion.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/help_button.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_lesson_card.h"

#include "core/animation/animation_controller.h"
#include "core/animation/curves.h"
#include "core/state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = CommunityParts::Icons;

namespace {

// A block that runs `onTap` when clicked anywhere; its name is what a reader hears.
class TapBlock : public QWidget {
public:
    TapBlock(QString name, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setAccessibleName(std::move(name));
        setCursor(Qt::PointingHandCursor);
        // The hero's gradient and the tile's border come from style sheets; this attribute has
        // them drawn as the background of a QWidget subclass.
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    // The press is taken, so the release of the same click comes here too.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Both the rectangle and the position are in the block's own coordinates. A press that is
        // dragged off the block and let go outside runs nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    // Called without a test for empty, and an empty std::function throws when called, so a
    // callable must be passed in.
    std::function<void()> m_onTap;
};

} // namespace

// The hero's play icon: while tutorials are left it grows to 1.15 and back, 1.5 s each way, and
// stands still at its own size under Reduce Motion.
class DiscoverTutorialTab::PulsingPlayIcon : public QWidget {
public:
    // Reduce Motion and `animate` are looked at once, here. Without the repeat the controller is
    // never started by this class; a change of either shows when rebuild() makes a new icon.
    PulsingPlayIcon(QColor color, bool animate, QWidget* parent)
        : QWidget(parent)
        , m_color(std::move(color))
    {
        // The largest drawing is 48 * 1.15 = 55.2 px, which fits the 56 px box. A larger kGrown or
        // kSize needs a larger kBox, or the icon is cut at its peak.
        setFixedSize(kBox, kBox);
        m_changed = m_controller.addListener([this] { update(); });
        if (animate && !tween::motionReduced())
            m_controller.repeat(true);
    }
    double scale() const
    {
        // Maps the controller's 0 to 1 onto 1.0 to kGrown: 0 gives 1.0 and 1 gives 1.15.
        return 1.0 + (kGrown - 1.0) * Curves::easeInOut.transform(m_controller.value());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double side = kSize * scale();
        // Keeps the icon centred as it grows: at rest the margin is (56 - 48) / 2 = 4 px, at the
        // peak (56 - 55.2) / 2 = 0.4 px. The glyph size is a whole number, so 55.2 is passed on as
        // 55.
        const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        paintIcon(painter, box, Icons::playCircle, m_color, int(std::lround(side)));
    }

private:
    static constexpr int kSize = 48;
    static constexpr double kGrown = 1.15;
    // Room for the grown icon, so that the pulse moves nothing around it.
    static constexpr int kBox = 56;
    QColor m_color;
    AnimationController m_controller { std::chrono::milliseconds(1500) };
    // Declared after the controller, so it is destroyed before it; the listener captures `this`
    // and must not outlive the icon.
    Subscription m_changed;
};

// Before the first hero is built there is no icon, and the answer is the resting scale. Later it
// is the newest body's icon, since rebuild() replaces the pointer before it lets the old body go.
double DiscoverTutorialTab::heroIconScale() const
{
    return m_heroIcon ? m_heroIcon->scale() : 1.0;
}

DiscoverTutorialTab::DiscoverTutorialTab(
    state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("DiscoverTutorialTab"));
    // Must exist before rebuildNow(), because rebuild() adds the new body to it.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    watch(requireUserRoleProvider);
    watch(tutorialCompletionProvider);
    watch(tutorialProgressProvider);
    rebuildNow();
}

// A total of 0 counts as not done, so an empty list does not turn the hero into a review: 0 of 0
// is false, 4 of 5 is false, 5 of 5 is true.
bool DiscoverTutorialTab::allDone() const
{
    const TutorialProgress progress = container().read(tutorialProgressProvider);
    return progress.total >= 1 && progress.completed >= progress.total;
}

QString DiscoverTutorialTab::heroTutorial() const
{
    const TutorialProgress progress = container().read(tutorialProgressProvider);
    if (progress.suggestionId)
        return *progress.suggestionId;
    const bool player = container().read(requireUserRoleProvider) == UserRole::player;
    // value(0) gives an empty string, not a failed access, when the role has no tutorials.
    return tutorialIdsForRole(player).value(0);
}

// Without a router a tap does nothing.
void DiscoverTutorialTab::open(const QString& tutorialId)
{
    if (m_router)
        openTutorial(*m_router, this, tutorialId, TutorialSurface::discover);
}

void DiscoverTutorialTab::rebuild()
{
    const AppTheme& theme = currentTheme();
    const bool player = container().read(requireUserRoleProvider) == UserRole::player;
    const QMap<QString, bool> done = container().read(tutorialCompletionProvider);
    const QStringList ids = tutorialIdsForRole(player);
    const TutorialProgress progress = container().read(tutorialProgressProvider);
    // The order and the types must match m_shown in the header. The list of ids is left out
    // because it depends on `player` alone.
    const auto inputs
        = std::make_tuple(player, done, progress.completed, progress.total, progress.suggestionId);
    if (m_shown == inputs)
        return;
    m_shown = inputs;

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tutorialScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The child selectors reach the scroll area and the page, and stop there, so the hero, the
    // tile and the cards keep their own backgrounds.
    scroll->setStyleSheet(QStringLiteral(
        "#tutorialScroll, #tutorialScroll > QWidget > QWidget { background: transparent; }"));
    // Has no parent until setWidget() at the end hands it to the scroll area, which then owns it
    // with everything built on it.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(12);

    // A scheme may leave the tertiary colours unset, which shows as an invalid QColor; the
    // secondary ones stand in. The accent and the colour on it are decided separately.
    const QColor accent
        = theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
    const QColor onAccent
        = theme.scheme.onTertiary.isValid() ? theme.scheme.onTertiary : theme.scheme.onSecondary;
    const bool finished = allDone();
    const QString action
        = CommunityParts::text(finished ? "discover.reviewTutorials" : "discover.startTutorial");
    auto* hero = new TapBlock(
        action, [this] { open(heroTutorial()); }, page);
    hero->setObjectName(QStringLiteral("tutorialHero"));
    // The gradient runs from the full accent at the top left to the same colour at alpha 178 of
    // 255, about 70 percent, at the bottom right.
    hero->setStyleSheet(QStringLiteral("#tutorialHero { border-radius: 16px; background:"
                                       " qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1,"
                                       " stop:1 rgba(%2,%3,%4,178)); }")
                            .arg(accent.name())
                            .arg(accent.red())
                            .arg(accent.green())
                            .arg(accent.blue()));
    auto* heroColumn = new QVBoxLayout(hero);
    heroColumn->setContentsMargins(20, 18, 20, 18);
    auto* first = new QHBoxLayout;
    m_heroIcon = new PulsingPlayIcon(onAccent, !finished, hero);
    first->addWidget(m_heroIcon);
    first->addWidget(CommunityParts::plainLabel(action, onAccent, 18, 700, hero), 1);
    heroColumn->addLayout(first);
    heroColumn->addWidget(CommunityParts::plainLabel(
        CommunityParts::text("discover.learnTheBasics"), onAccent, 20, 700, hero));
    heroColumn->addWidget(CommunityParts::plainLabel(
        CommunityParts::text(
            player ? "discover.learnTheBasicsSubtitlePlayer" : "discover.learnTheBasicsSubtitle"),
        onAccent, 14, 400, hero));
    column->addWidget(hero);

    if (!player) {
        routing::AppRouter* router = m_router;
        auto* tile = new TapBlock(
            CommunityParts::text("discover.homeTour"),
            [router] {
                if (router)
                    router->go(QStringLiteral("/coach?tour=welcome"));
            },
            page);
        tile->setObjectName(QStringLiteral("homeTourTile"));
        tile->setStyleSheet(
            QStringLiteral("#homeTourTile { border: 1px solid %1; border-radius: 12px;%2 }")
                .arg(theme.scheme.outlineVariant.name(), cardBorderRule()));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(16, 12, 12, 12);
        auto* tour = new IconLabel(Icons::tour, 28, tile);
        tour->setColor(theme.accentText());
        row->addWidget(tour);
        auto* texts = new QVBoxLayout;
        texts->addWidget(CommunityParts::plainLabel(
            CommunityParts::text("discover.homeTour"), theme.scheme.onSurface, 15, 600, tile));
        texts->addWidget(CommunityParts::plainLabel(CommunityParts::text("discover.homeTourDesc"),
            theme.scheme.onSurfaceVariant, 13, 400, tile));
        row->addLayout(texts, 1);
        auto* chevron = new IconLabel(Icons::chevronRight, 24, tile);
        chevron->setColor(theme.scheme.onSurfaceVariant);
        row->addWidget(chevron);
        column->addWidget(tile);
    }

    // The ids are cut by position, so their order decides the section. With seven ids a coach gets
    // three and four, a player two and five. With no more ids than the split, the second section
    // is a heading without cards.
    const int split = player ? 2 : 3;
    const auto section = [&](const char* heading, const QStringList& part) {
        column->addWidget(CommunityParts::plainLabel(
            CommunityParts::text(heading), theme.scheme.onSurface, 17, 700, page));
        for (const QString& id : part) {
            // The tap handler takes its own copy of `id`, because the loop's reference is gone
            // long before a tap.
            auto* card = new TutorialLessonCard(
                id, done.value(id, false), [this, id] { open(id); }, page);
            column->addWidget(card);
        }
    };
    section("discover.gettingStarted", ids.mid(0, split));
    column->addSpacing(8);
    section(player ? "discover.skills" : "discover.advancedFeatures", ids.mid(split));

    auto* help = new QPushButton(CommunityParts::text("help.discoverLink"), page);
    help->setObjectName(QStringLiteral("discoverHelpLink"));
    help->setProperty("buttonKind", QStringLiteral("text"));
    help->setIcon(iconOfGlyph(ShellIcons::helpOutline, currentTheme().accentText(), 18));
    help->setIconSize(QSize(18, 18));
    help->setCursor(Qt::PointingHandCursor);
    routing::AppRouter* router = m_router;
    QObject::connect(help, &QPushButton::clicked, help, [router] {
        if (router)
            openHelpCentre(*router, HelpSource::discover);
    });
    column->addWidget(help, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(page);

    // The old body is hidden at once, so it takes no room beside the new one. Its deletion waits
    // for the event loop, since this rebuild may have been set off by a handler of a widget inside
    // it.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = scroll;
    m_column->addWidget(scroll);
}

} // namespace velmora
