#include "presentation/widgets/team/study/study_overview.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/lines_label.h"

#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/input_modality.h"
#include "presentation/widgets/plans/plan_outline_view.h"

#include "domain/planning/plan_outlines.h"

#include "i18n/date_skeleton.h"

#include "core/animation/curves.h"
#include "core/text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

int64_t doneCount(const StudyRoute& route, const PlanStudyProgress* progress)
{
    int64_t done = 0;
    for (const auto& step : route.steps())
        done += step->doneIn(progress) ? 1 : 0;
    return done;
}

QString stepsDone(const StudyRoute& route, const PlanStudyProgress* progress)
{
    return studyText("study.flow.stepsDone",
        { { QStringLiteral("done"), doneCount(route, progress) },
            { QStringLiteral("total"), int64_t(route.steps().size()) } });
}

} // namespace

StudyProgressBar::StudyProgressBar(StudyRoute route, std::optional<PlanStudyProgress> progress,
    const StudyStep* current, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("study-progress-bar"));
    setFixedHeight(4);
    setMinimumWidth(40);
    setState(std::move(route), std::move(progress), current);
}

void StudyProgressBar::setState(
    StudyRoute route, std::optional<PlanStudyProgress> progress, const StudyStep* current)
{
    m_route = std::move(route);
    m_progress = std::move(progress);
    m_current = current;
    setAccessibleName(stepsDone(m_route, m_progress ? &*m_progress : nullptr));
    update();
}

std::vector<QRectF> StudyProgressBar::segmentsFor(const StudyRoute& route, double width)
{
    const auto& steps = route.steps();
    std::vector<QRectF> segments;
    if (steps.empty())
        return segments;
    std::vector<double> gaps(steps.size(), 0.0);
    double gapTotal = 0.0;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const auto& a = steps[i - 1]->block();
        const auto& b = steps[i]->block();
        gaps[i] = a == b ? 3.0 : 9.0;
        gapTotal += gaps[i];
    }
    const double each = std::max(0.0, (width - gapTotal) / double(steps.size()));
    double x = 0.0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        x += gaps[i];
        segments.emplace_back(x, 0.0, each, 4.0);
        x += each;
    }
    return segments;
}

void StudyProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const auto segments = segmentsFor(m_route, width());
    const PlanStudyProgress* progress = m_progress ? &*m_progress : nullptr;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const StudyStep* step = m_route.steps()[i].get();
        QColor color = QColor::fromRgba(0x38FFFFFF); // white at 22 %
        if (step->doneIn(progress))
            color = QColor::fromRgba(StudyFlowTheme::accent);
        else if (step == m_current)
            color = Qt::white;
        p.setBrush(color);
        p.drawRoundedRect(segments[i].translated(0, (height() - 4) / 2.0), 2, 2);
    }
}

namespace {

QToolButton* arrowButton(char32_t glyph, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    setStudyIconFace(button, glyph, 24);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"
                       "QToolButton:disabled { color: rgba(255, 255, 255, 77); }"));
    return button;
}

} // namespace

StudyFeedNav::StudyFeedNav(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("study-feed-nav"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_up = arrowButton(StudyIcons::keyboardArrowUp, studyText("study.flow.previousPage"), this);
    m_down = arrowButton(StudyIcons::keyboardArrowDown, studyText("study.flow.nextPage"), this);
    row->addWidget(m_up);
    row->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] {
        if (m_previous)
            m_previous();
    });
    connect(m_down, &QToolButton::clicked, this, [this] {
        if (m_next)
            m_next();
    });
    m_pointer = InputModality::listen([this](PointerPrecision) { follow(); });
    follow();
}

void StudyFeedNav::setActions(std::function<void()> previous, std::function<void()> next)
{
    m_previous = std::move(previous);
    m_next = std::move(next);
    follow();
}

void StudyFeedNav::follow()
{
    const bool shown = InputModality::current() == PointerPrecision::fine && (m_previous || m_next);
    m_up->setEnabled(bool(m_previous));
    m_down->setEnabled(bool(m_next));
    setVisible(shown);
}

StudySwipeHint::StudySwipeHint(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("study-swipe-hint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    m_nodTick = m_nod.addListener([this] { update(); });
    m_nod.repeat(true);
    m_pointer = InputModality::listen([this](PointerPrecision) { follow(); });
    follow();
}

QString StudySwipeHint::text() const
{
    return m_label->text();
}

double StudySwipeHint::iconShift() const
{
    const double eased = Curves::easeInOut.transform(m_nod.value());
    return InputModality::current() == PointerPrecision::coarse ? -0.25 * eased : 0.25 * eased;
}

void StudySwipeHint::follow()
{
    m_label->setText(InputModality::current() == PointerPrecision::coarse
            ? studyText("study.swipeUpForNext")
            : studyText("study.nextWithArrow"));
    setAccessibleName(m_label->text());
    m_label->adjustSize();
    const QSize text = m_label->sizeHint();
    setFixedSize(16 + 20 + 8 + text.width() + 16, std::max(40, text.height() + 16));
    m_label->move(16 + 20 + 8, (height() - text.height()) / 2);
    update();
}

void StudySwipeHint::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0x73000000));
    p.drawRoundedRect(rect(), 20, 20);
    const bool coarse = InputModality::current() == PointerPrecision::coarse;
    const double shift = iconShift() * 20;
    paintIcon(p, QRectF(16, (height() - 20) / 2.0 + shift, 20, 20),
        coarse ? StudyIcons::arrowUpward : StudyIcons::arrowDownward, Qt::white, 20);
}

namespace {

// A step of the programme: its numbered badge, title, minutes and the done mark.
class OverviewStepRow : public QFrame {
public:
    OverviewStepRow(const StudyStep& step, const QString& title, bool done,
        std::function<void()> onTap, QWidget* parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
        , m_done(done)
        , m_free(step.kind() == StudyStop::Kind::freeStep)
        , m_number(step.number())
    {
        setObjectName(QStringLiteral("study-step-row"));
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(56);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12 + 30 + 12, 8, 12, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = linesLabelLike(studyLabel(title, 15, 600, this), 2);
        texts->addWidget(name);
        QStringList line;
        int64_t minutes = 0;
        if (m_free)
            minutes = static_cast<const FreeStepStop&>(step).step().minutes();
        else
            minutes = static_cast<const PlayStop&>(step).item().estimatedMinutes();
        line << planMinutesText(minutes);
        if (m_free)
            line << studyText("training.outline.freeStep");
        if (step.block() && step.block()->simultaneous())
            line << studyText("training.outline.atTheSameTime");
        texts->addWidget(studyLabel(line.join(QStringLiteral(" · ")), 13, 400, this, 0xB3FFFFFF));
        row->addLayout(texts, 1);
        if (done) {
            auto* check = studyIcon(StudyIcons::check, 20, this, StudyFlowTheme::accent);
            check->setAccessibleName(studyText("study.flow.statusFinished"));
            check->setObjectName(QStringLiteral("study-step-done"));
            row->addWidget(check);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor ground = StudyFlowTheme::theme().scheme.surfaceContainerHigh;
        // On the study's own dark ground the outline is the dark theme's.
        if (!paintContrastCard(
                p, QRectF(rect()), ground, 12, StudyFlowTheme::theme().scheme.outline)) {
            p.setBrush(ground);
            p.drawRoundedRect(rect(), 12, 12);
        }
        const QRectF badge(12, (height() - 30) / 2.0, 30, 30);
        const QColor accent = QColor::fromRgba(StudyFlowTheme::accent);
        QColor fill = accent;
        fill.setAlphaF(0.18);
        p.setBrush(m_done ? QBrush(fill) : QBrush(Qt::NoBrush));
        p.setPen(QPen(m_done ? accent : StudyFlowTheme::theme().scheme.outline, 1.5));
        if (m_free)
            p.drawRoundedRect(badge, 8, 8);
        else
            p.drawEllipse(badge);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, QString::number(m_number));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    bool m_done;
    bool m_free;
    int64_t m_number;
};

QWidget* statusChip(StudyStage stage, QWidget* parent)
{
    auto* chip = new QLabel(StudyStageCopy::status(stage), parent);
    chip->setObjectName(QStringLiteral("study-status-chip"));
    const bool finished = stage == StudyStage::finished;
    chip->setStyleSheet(finished
            ? QStringLiteral("background: #FFB300; color: #1A1A2E; font-weight: 700; "
                             "border-radius: 12px; padding: 4px 12px;")
            : QStringLiteral("background: rgba(255, 255, 255, 31); color: white; font-weight: 700; "
                             "border-radius: 12px; padding: 4px 12px;"));
    return chip;
}

} // namespace

QString StudyOverview::actionLabel(
    StudyStage stage, const StudyRoute& route, const PlanStudyProgress* progress)
{
    switch (stage) {
    case StudyStage::toStudy:
    case StudyStage::inProgress: {
        const StudyStep* resume = route.resumeAt(progress);
        if (!resume)
            return studyText("study.flow.start");
        return studyText("study.flow.resumeAt", { { QStringLiteral("n"), resume->number() } });
    }
    case StudyStage::toCheck:
        return studyText("study.flow.takeCheck");
    case StudyStage::finished:
        return studyText("study.flow.review");
    }
    return {};
}

QString StudyOverview::whenLine(const TrainingPlan& plan)
{
    QStringList parts;
    if (plan.scheduledAt()) {
        const DateTime local = plan.scheduledAt()->toLocal();
        parts << i18n::formatDateSkeleton(local, u"MMMEd") + QLatin1Char(' ')
                + i18n::formatDateSkeleton(local, u"Hm");
    }
    const int64_t minutes = TrainingPlanOutline::totalMinutes(plan);
    if (minutes > 0)
        parts << planMinutesText(minutes);
    return parts.join(QStringLiteral(" · "));
}

StudyOverview::StudyOverview(state::ProviderContainer& container, QString planId, TrainingPlan plan,
    StudyRoute route, std::optional<PlanStudyProgress> progress, StudyStage stage,
    std::function<void(int)> onOpen, std::function<void()> onAction, std::function<void()> onClose,
    QWidget* parent)
    : HolderWidget(container, parent)
    , m_planId(std::move(planId))
    , m_plan(std::move(plan))
    , m_route(std::move(route))
    , m_progress(std::move(progress))
    , m_stage(stage)
    , m_onOpen(std::move(onOpen))
    , m_onAction(std::move(onAction))
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("study-overview"));
    StudyFlowTheme::apply(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* list = new QScrollArea(this);
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    list->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 8, 16, 16);
    m_body = new QWidget(holder);
    m_body->setMaximumWidth(560);
    centre->addStretch(0);
    centre->addWidget(m_body, 1, Qt::AlignTop); // full width up to 560, centred
    centre->addStretch(0);
    new QVBoxLayout(m_body);
    list->setWidget(holder);
    holder->setAutoFillBackground(false); // the overview paints the study surface
    outer->addWidget(list, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 16);
    auto* main = studyButton(
        actionLabel(m_stage, m_route, m_progress ? &*m_progress : nullptr), true, 52,
        [this] {
            if (m_onAction)
                m_onAction();
        },
        this);
    main->setObjectName(QStringLiteral("study-main-button"));
    main->setMaximumWidth(520);
    // Full width up to 520, centred.
    main->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->addStretch(0);
    bar->addWidget(main, 1);
    bar->addStretch(0);
    outer->addLayout(bar);
    rebuildNow();
}

void StudyOverview::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(m_body->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    column->setSpacing(12);
    const PlanStudyProgress* progress = m_progress ? &*m_progress : nullptr;
    auto* top = new QWidget(m_body);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    auto* close = new QToolButton(top);
    setStudyIconFace(close, StudyIcons::close, 24);
    close->setToolTip(studyText("general.close"));
    close->setAccessibleName(studyText("general.close"));
    close->setStyleSheet(QStringLiteral("color: white; border: none;"));
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    topRow->addWidget(close);
    topRow->addStretch(1);
    topRow->addWidget(statusChip(m_stage, top));
    column->addWidget(top);
    column->addWidget(
        studyLabel(m_plan.name().isEmpty() ? studyText("training.trainingPlan") : m_plan.name(), 28,
            700, m_body));
    auto* when = studyLabel(whenLine(m_plan), 14, 400, m_body, 0xB3FFFFFF);
    when->setObjectName(QStringLiteral("study-when"));
    column->addWidget(when);
    column->addWidget(new StudyProgressBar(m_route, m_progress, nullptr, m_body));
    QString line = stepsDone(m_route, progress);
    if (m_stage != StudyStage::finished)
        line += QStringLiteral(" · ") + studyText("study.flow.thenCheck");
    column->addWidget(studyLabel(line, 14, 400, m_body, 0xB3FFFFFF));
    if (!m_plan.objectives().isEmpty()) {
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        for (const QString& objective : m_plan.objectives()) {
            auto* row = new QHBoxLayout;
            row->addWidget(studyIcon(StudyIcons::trackChanges, 18, list, StudyFlowTheme::accent));
            row->addWidget(studyLabel(objective, 15, 400, list), 1);
            rows->addLayout(row);
        }
        column->addWidget(studyPlate(studyText("training.objectives"), list, m_body));
    }
    if (!trimText(m_plan.description()).isEmpty())
        column->addWidget(studyLabel(m_plan.description(), 15, 400, m_body, 0xDDFFFFFF));
    column->addWidget(studyEyebrow(studyText("study.flow.programme"), 0xFFFFFFFF, m_body));
    const auto& stops = m_route.stops();
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const StudyStop& stop = *stops[i];
        if (stop.kind() == StudyStop::Kind::section) {
            const auto& section = static_cast<const SectionStop&>(stop);
            column->addWidget(new PlanSectionHeading(
                container(), *section.block(), section.minutes(), {}, m_body));
            continue;
        }
        if (stop.kind() == StudyStop::Kind::gate)
            continue;
        const auto& step = static_cast<const StudyStep&>(stop);
        const QString title = studyStepTitle(step, [this](int64_t index) {
            return studyPlayName(container(), m_planId, index, [this, index](const QString& id) {
                // Watched once for the widget's life: watching afresh on every rebuild would
                // drop and restart the brief, which rebuilds again.
                return m_watched.insert(index).second
                    ? watch(teamStrategyBriefProvider(id))
                    : container().read(teamStrategyBriefProvider(id));
            });
        });
        const int index = static_cast<int>(i);
        column->addWidget(new OverviewStepRow(
            step, title, step.doneIn(progress),
            [this, index] {
                if (m_onOpen)
                    m_onOpen(index);
            },
            m_body));
    }
}

void StudyOverview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(StudyFlowTheme::surface));
}

} // namespace velmora
