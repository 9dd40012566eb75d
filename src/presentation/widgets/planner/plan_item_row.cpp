#include "presentation/widgets/planner/plan_item_row.h"

#include "data/providers/planner/plan_item_steps.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/plans/plan_outline_list.h"
#include "presentation/widgets/plans/plan_step_sheet.h"
#include "presentation/widgets/plans/plan_step_staging.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t kRemoveCircleGlyph = 0xE15D;

QString titleOf(const TeamStrategyBrief& brief)
{
    return brief.name.value_or(plannerText("training.encryptedStrategy"));
}

} // namespace

PlanItemRow::PlanItemRow(state::ProviderContainer& container, TrainingPlanItem item, int position,
    PlanOutlineList* list, Actions actions, QWidget* parent)
    : HolderWidget(container, parent)
    , m_item(std::move(item))
    , m_actions(std::move(actions))
{
    const AppTheme& theme = currentTheme();
    setObjectName(QStringLiteral("planItemRow"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#planItemRow { border: 1px solid %1; border-radius: 10px; }")
                      .arg(theme.scheme.outlineVariant.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 6, 6);
    row->addWidget(planRowNumber(position, 28, this));
    m_texts = new QVBoxLayout;
    m_texts->setSpacing(4);
    m_title = new QLabel(this);
    // Play names are written by team members: never read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setMinimumWidth(40);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_texts->addWidget(m_title);
    row->addLayout(m_texts, 1);
    auto* remove = new QToolButton(this);
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setIcon(iconOfGlyph(kRemoveCircleGlyph, theme.scheme.onSurfaceVariant, 20));
    remove->setIconSize(QSize(20, 20));
    remove->setToolTip(plannerText("general.remove"));
    remove->setAccessibleName(plannerText("general.remove"));
    QObject::connect(remove, &QToolButton::clicked, this, [this] {
        if (m_actions.remove)
            m_actions.remove();
    });
    row->addWidget(remove);
    row->addWidget(new PlanDragHandle(list, this));
    showBrief();
}

QString PlanItemRow::title() const
{
    return m_fullTitle;
}

void PlanItemRow::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    elideTitle();
}

void PlanItemRow::elideTitle()
{
    // One line, cut with an ellipsis to the room the row leaves it.
    const QFontMetrics metrics(m_title->font());
    m_title->setText(metrics.elidedText(m_fullTitle, Qt::ElideRight, qMax(40, m_title->width())));
}

void PlanItemRow::rebuild()
{
    showBrief();
}

void PlanItemRow::showBrief()
{
    clearWatches();
    const TeamStrategyBrief brief = watch(teamStrategyBriefProvider(m_item.teamStrategyId()));
    m_fullTitle = titleOf(brief);
    setAccessibleName(m_fullTitle);
    m_title->setToolTip(m_fullTitle);
    m_title->setText(m_fullTitle);
    if (isVisible())
        elideTitle();
    if (m_staging) {
        m_staging->hide();
        m_staging->deleteLater();
    }
    m_staging = new PlanStepStaging(
        TrainingPlanItemStep::step(m_item), true, teamStepViews(brief),
        [this](PlanStepField field) {
            if (m_actions.edit)
                m_actions.edit(field);
        },
        this);
    m_texts->addWidget(m_staging);
}

void PlanItemRow::mousePressEvent(QMouseEvent* event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void PlanItemRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_actions.edit)
        m_actions.edit(std::nullopt);
}

Task<std::optional<PlanItemSheet::Result>> PlanItemSheet::show(QWidget* context,
    state::ProviderContainer& container, TrainingPlanItem item, std::optional<PlanStepField> focus)
{
    const auto briefOfPlay = teamStrategyBriefProvider(item.teamStrategyId());
    const TeamStrategyBrief brief = container.read(briefOfPlay);
    PlanStepSheet::Options options { .heading = titleOf(brief),
        .step = TrainingPlanItemStep::step(item),
        .views = teamStepViews(brief),
        .forFreeStep = false,
        .canDuplicate = true,
        .focus = focus };
    auto* sheet = new PlanStepSheet(std::move(options));
    // A play still being read when the sheet opens shows its name and views once it is.
    const QPointer<PlanStepSheet> shown(sheet);
    const auto following
        = container.listen(briefOfPlay, [shown](const auto&, const TeamStrategyBrief& now) {
              if (shown)
                  shown->showPlay(titleOf(now), teamStepViews(now));
          });
    Task<std::optional<PlanStepSheet::Result>> opening = PlanStepSheet::present(context, sheet);
    const std::optional<PlanStepSheet::Result> edited = co_await opening;
    if (!edited)
        co_return std::nullopt;
    co_return Result { .duplicate = edited->duplicate,
        .item = TrainingPlanItemStep::withStep(item, edited->step).withIdentity() };
}

} // namespace velmora
