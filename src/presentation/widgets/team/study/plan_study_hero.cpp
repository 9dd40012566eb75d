/*
 * Draws the player's study card for one plan and the strip of sessions that follow it. The card is
 * a snapshot: PlanStudyHeroValues::of turns plan, standing and time into texts and numbers once,
 * the constructor lays them out, and a click, a key or the button all end in the same callback.
 * The strip is live: it watches the current team and its plans, and each rebuild selects the
 * sessions again and makes new chips. Both share one rule for what is still upcoming, a start no
 * more than about six hours ago.
 */
#include "presentation/widgets/team/study/plan_study_hero.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/lines_label.h"

#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/routing/route_location.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/team/team_parts.h"
#include "presentation/widgets/tutorial/progress_ring.h"

#include "i18n/date_skeleton.h"

#include "data/providers/team/current_team.h"
#include "data/providers/team/training_plans_provider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr char32_t bookGlyph = 0xE865;
// The first factor is widened to 64 bits because the product, 21,600,000,000 microseconds, doesn't
// fit in 32.
constexpr int64_t sixHoursUs = int64_t(6) * 3600 * 1000 * 1000;

// A session stays upcoming for six hours after its start. At 18:00 the limit is 12:00: a start at
// 12:01 passes, one at exactly 12:00 doesn't. A plan without a time never passes, and there is no
// limit on how far ahead it may lie.
bool laterThanSixHoursBefore(const std::optional<DateTime>& at, DateTime now)
{
    return at && at->isAfter(now.addMicroseconds(-sixHoursUs));
}

QString nameOf(const TrainingPlan& plan)
{
    return plan.name().isEmpty() ? teamText("training.trainingPlan") : plan.name();
}

// A press on the tile opens the session.
class SessionChip : public PressFrame {
public:
    // The plan must have a scheduled time, since it is dereferenced below; selectUpcoming lets
    // only such plans through.
    SessionChip(const TrainingPlan& plan, std::function<void()> onOpen, QWidget* parent)
        : PressFrame(std::move(onOpen), parent)
    {
        const AppTheme& theme = currentTheme();
        setObjectName(QStringLiteral("session-chip"));
        setStyleSheet(QStringLiteral("QFrame#session-chip { background: %1; border-radius: 12px; }")
                          .arg(theme.scheme.surfaceContainerHigh.name(QColor::HexArgb)));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 8, 12, 8);
        column->setSpacing(2);
        const QString date = i18n::formatDateSkeleton(*plan.scheduledAt(), u"MMMEd");
        ThemeTextStyle bold = theme.texts.labelLarge;
        bold.weight = 700;
        column->addWidget(teamLabel(date, bold, this, {}, false));
        const QString type = displayName(plan.type());
        column->addWidget(
            teamLabel(type, theme.texts.bodySmall, this, theme.scheme.onSurfaceVariant, false));
        // The chip shows just date and type, so the plan's name reaches screen reader users here
        // although it isn't drawn.
        setAccessibleName(nameOf(plan) + QStringLiteral(", ") + type + QStringLiteral(", ") + date);
    }
};

} // namespace

// Without a standing the plan counts as not begun: five items give 0 of 5 and the action for
// toStudy. With a standing its own counts win over the item list, so 3 of 8 gives a progress of
// 0.375.
PlanStudyHeroValues PlanStudyHeroValues::of(
    const TrainingPlan& plan, const std::optional<StudyStanding>& standing, DateTime now)
{
    PlanStudyHeroValues v;
    v.total = standing ? standing->total : static_cast<int64_t>(plan.items().size());
    v.done = standing ? standing->done : 0;
    // The test on total keeps an empty plan from dividing by zero; its progress is 0.
    v.progress = standing && v.total > 0 ? double(v.done) / double(v.total) : 0.0;
    v.upcoming = laterThanSixHoursBefore(plan.scheduledAt(), now);
    v.kicker = teamText(v.upcoming ? "study.upNext" : "study.latestPlan");
    v.name = nameOf(plan);
    v.action = StudyStageCopy::action(standing ? standing->stage : StudyStage::toStudy);
    v.progressText = teamText("study.itemsCompleted",
        { { QStringLiteral("done"), v.done }, { QStringLiteral("total"), v.total } });
    if (plan.scheduledAt())
        v.date = i18n::formatDateSkeleton(*plan.scheduledAt(), u"MMMEd");
    return v;
}

// The values are computed once from the arguments and not updated afterwards, so a new standing or
// a later time needs a new card.
PlanStudyHero::PlanStudyHero(const TrainingPlan& plan, const std::optional<StudyStanding>& standing,
    std::function<void()> onOpen, DateTime now, QWidget* parent)
    : QWidget(parent)
    , m_values(PlanStudyHeroValues::of(plan, standing, now))
    , m_onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("plan-study-hero"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const AppTheme& theme = currentTheme();
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto* kickerRow = new QHBoxLayout;
    kickerRow->setSpacing(6);
    auto* book = new IconLabel(bookGlyph, 16, this);
    book->setColor(muted);
    kickerRow->addWidget(book);
    ThemeTextStyle kickerStyle = theme.texts.labelMedium;
    kickerStyle.letterSpacing = 0.4;
    kickerRow->addWidget(teamLabel(m_values.kicker, kickerStyle, this, muted, false));
    kickerRow->addStretch(1);
    if (!m_values.date.isEmpty())
        kickerRow->addWidget(teamLabel(m_values.date, kickerStyle, this, muted, false));
    column->addLayout(kickerRow);
    column->addSpacing(10);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(12);
    // The ring takes int, so the 64-bit counts are narrowed, and a negative total is raised to 0.
    auto* ring = new ProgressRing(static_cast<int>(m_values.done),
        static_cast<int>(std::max<int64_t>(m_values.total, 0)), QString(), 48, 4.0, this);
    ring->setObjectName(QStringLiteral("plan-study-ring"));
    middle->addWidget(ring, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    ThemeTextStyle title = theme.texts.titleMedium;
    title.weight = 700;
    QLabel* name = linesLabelLike(teamLabel(m_values.name, title, this), 2);
    name->setObjectName(QStringLiteral("plan-study-hero-name"));
    texts->addWidget(name);
    texts->addWidget(teamLabel(m_values.progressText, theme.texts.bodySmall, this, muted));
    middle->addLayout(texts, 1);
    column->addLayout(middle);
    column->addSpacing(12);

    m_button = teamButton(m_values.action, "filled", this);
    m_button->setObjectName(QStringLiteral("plan-study-hero-action"));
    m_button->setIcon(iconOfGlyph(ShellIcons::playArrow, theme.scheme.onPrimary, 18));
    m_button->setAccessibleName(m_values.action);
    // The card itself takes the keyboard focus and handles the keys, so the button is left out to
    // make one tab stop instead of two.
    m_button->setFocusPolicy(Qt::NoFocus);
    // The button accepts its own left click, which therefore doesn't reach the card's
    // mouseReleaseEvent, and one click opens the plan once.
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_onOpen)
            m_onOpen();
    });
    column->addWidget(m_button);

    // Joined into the card's accessible name in the order shown here; an unscheduled plan leaves
    // its date out so that no empty part is read between the commas.
    QStringList spoken { m_values.kicker, m_values.name };
    if (!m_values.date.isEmpty())
        spoken << m_values.date;
    spoken << m_values.progressText << m_values.action;
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    // Its button does what the card does: the card alone is read.
    markAsOneButton(
        this,
        [this] {
            if (m_onOpen)
                m_onOpen();
        },
        true);
}

// Opens on release and only while the pointer is still over the card, so a press can be cancelled
// by dragging off it.
void PlanStudyHero::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_onOpen)
        m_onOpen();
    QWidget::mouseReleaseEvent(event);
}

// A key that opened the plan stops here; other keys, or any key when there is no callback, go on
// to the base class and from there to the parent.
void PlanStudyHero::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && m_onOpen) {
        m_onOpen();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlanStudyHero::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor fill = currentTheme().scheme.surfaceContainerHigh;
    // When paintContrastCard returns true the painting is done; otherwise the plain rounded card
    // is drawn. The fill is read from the theme on each paint, unlike the label colours set in the
    // constructor.
    if (paintContrastCard(p, QRectF(rect()), fill, 20))
        return;
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 20, 20);
}

UpcomingSessionsStrip::UpcomingSessionsStrip(state::ProviderContainer& container,
    std::function<void(const QString&)> onOpen, QWidget* parent)
    : HolderWidget(container, parent)
    , m_onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("upcoming-sessions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    watch(currentTeamProvider);
    watch(trainingPlansProvider);
    rebuildNow();
}

// Filters, sorts by start and drops the earliest. Of six matching plans the 2nd, 3rd and 4th come
// back, of two just the 2nd, of one none.
std::vector<TrainingPlan> UpcomingSessionsStrip::selectUpcoming(
    const std::vector<TrainingPlan>& plans, DateTime now)
{
    std::vector<TrainingPlan> kept;
    // Passing the time test also proves that scheduledAt() is set, which the sort below relies on
    // when it dereferences it.
    for (const TrainingPlan& plan : plans)
        if (plan.status() == TrainingPlanStatus::published
            && laterThanSixHoursBefore(plan.scheduledAt(), now))
            kept.push_back(plan);
    // A stable sort keeps plans with the same start in the order of the incoming list, so equal
    // times don't swap places between rebuilds.
    std::stable_sort(kept.begin(), kept.end(), [](const TrainingPlan& a, const TrainingPlan& b) {
        return a.scheduledAt()->isBefore(*b.scheduledAt());
    });
    // Also keeps begin() + 1 below from stepping past the end of an empty list.
    if (kept.size() <= 1)
        return {};
    const auto end = kept.begin() + std::min<std::ptrdiff_t>(4, std::ptrdiff_t(kept.size()));
    return std::vector<TrainingPlan>(kept.begin() + 1, end);
}

// Starts from nothing each time and ends in one of three states: hidden, a placeholder while the
// first list loads, or the chips. m_shown is cleared first, so shown() is empty in the first two.
void UpcomingSessionsStrip::rebuild()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    m_shown.clear();
    const auto team = container().read(currentTeamProvider);
    if (!team.hasValue() || !*team.value()) {
        hide();
        return;
    }
    const auto plans = container().read(trainingPlansProvider);
    const AppTheme& theme = currentTheme();
    // The placeholder is only for loading with no list to show; a list that is still held during a
    // reload keeps its chips. A failed load without a list falls through to the empty case and
    // hides the strip.
    if (!plans.hasValue() && plans.isLoading()) {
        auto* group = new SkeletonGroup(this);
        auto* inner = new QVBoxLayout(group);
        inner->setContentsMargins(0, 0, 0, 16);
        inner->addWidget(new Skeleton({ .height = 72, .radius = 8 }, group));
        m_content = group;
        layout()->addWidget(m_content);
        show();
        return;
    }
    // The time is taken at the rebuild, so a session that passes the six-hour limit stays in the
    // strip until the next one.
    if (plans.hasValue())
        m_shown = selectUpcoming(*plans.value(), DateTime::now());
    if (m_shown.empty()) {
        hide();
        return;
    }
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    column->addWidget(teamLabel(teamText("study.upcomingSessions"), theme.texts.labelLarge,
        m_content, theme.scheme.onSurfaceVariant, false));
    column->addSpacing(8);
    auto* scroll = new QScrollArea(m_content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* row = new QWidget(scroll);
    row->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* chips = new QHBoxLayout(row);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    for (const TrainingPlan& plan : m_shown) {
        // The id becomes one path segment, so it is encoded; a slash in it would otherwise split
        // the route. The handler below keeps its own copy of the location, as it outlives this
        // loop.
        const QString location
            = QStringLiteral("/training-plans/") + routing::encodeComponent(plan.id());
        chips->addWidget(new SessionChip(
            plan,
            [this, location] {
                if (m_onOpen)
                    m_onOpen(location);
            },
            row));
    }
    // Takes up the spare width, so a few chips stay at their own size on the leading side instead
    // of being spread out.
    chips->addStretch(1);
    scroll->setWidget(row);
    // The height comes from the finished row, so this must follow the adding of the chips.
    scroll->setFixedHeight(row->sizeHint().height() + 4);
    column->addWidget(scroll);
    layout()->addWidget(m_content);
    show();
}

} // namespace velmora
