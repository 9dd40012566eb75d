/*
 * Lays out a plan step's row and fills it for a team's play, and opens the sheet that edits such a
 * step. The row's shared parts come first: number, text column, remove button, drag handle and tap
 * handling. PlanItemRow then puts the play's title and staging into the text column and builds
 * them afresh from the watched brief on each rebuild. Taps and removals go out through the row's
 * actions, while the sheet hands its edited item back as a result; neither stores anything here.
 */
#include "presentation/widgets/planner/plan_item_row.h"

#include "presentation/widgets/foundation/one_line_label.h"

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

// Only an absent name gets the fallback text; a name that is present but empty is used as it is.
QString briefTitle(const TeamStrategyBrief& brief)
{
    return brief.name.value_or(plannerText("training.encryptedStrategy"));
}

// Runs its action when the row it watches is pressed and released inside with the left button.
class TapFilter final : public QObject {
public:
    // The row is the filter's parent, so the filter lives as long as the row and needs no other
    // owner.
    TapFilter(QWidget* row, std::function<void()> onTap)
        : QObject(row)
        , m_onTap(std::move(onTap))
    {
        row->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress
            && event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Taking the press stops it from travelling on to the row's parents. Other buttons fall
        // through to the row's normal handling.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            mouse->accept();
            return true;
        }
        if (event->type() != QEvent::MouseButtonRelease || mouse->button() != Qt::LeftButton)
            return false;
        mouse->accept();
        // Qt sends the release to the widget that took the press even when the pointer has left
        // it, so the position is tested: letting go outside the row cancels the tap.
        if (static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint()) && m_onTap)
            m_onTap();
        return true;
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// Returns the still empty text column for the caller to fill. The row must not have a layout yet,
// and this is to be called once per row, as each call adds a layout and a tap filter. Either
// action may be empty; its click then does nothing.
QVBoxLayout* addPlanStepRowParts(QWidget* row, int position, PlanOutlineList* list,
    std::function<void()> onRemove, std::function<void()> onTap)
{
    const AppTheme& theme = currentTheme();
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 6, 6, 6);
    line->addWidget(planRowNumber(position, 28, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The stretch of 1 gives the texts all spare width, which keeps the button and handle at the
    // right edge.
    line->addLayout(texts, 1);
    auto* remove = new QToolButton(row);
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setIcon(
        iconOfGlyph(ShellIcons::removeCircleOutline, theme.scheme.onSurfaceVariant, 20));
    remove->setIconSize(QSize(20, 20));
    remove->setToolTip(plannerText("general.remove"));
    // The button shows only an icon, so screen readers need the name spelled out.
    remove->setAccessibleName(plannerText("general.remove"));
    // The button accepts its own left clicks, so they do not reach the row's tap filter and a
    // removal is not also a tap.
    QObject::connect(remove, &QToolButton::clicked, row, [onRemove = std::move(onRemove)] {
        if (onRemove)
            onRemove();
    });
    line->addWidget(remove);
    line->addWidget(new PlanDragHandle(list, row));
    new TapFilter(row, std::move(onTap));
    return texts;
}

PlanItemRow::PlanItemRow(state::ProviderContainer& container, TrainingPlanItem item, int position,
    PlanOutlineList* list, Actions actions, QWidget* parent)
    : HolderWidget(container, parent)
    , m_item(std::move(item))
    , m_actions(std::move(actions))
{
    const AppTheme& theme = currentTheme();
    setObjectName(QStringLiteral("planItemRow"));
    // Without this attribute a QWidget subclass does not draw the border its style sheet asks for.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#planItemRow { border: 1px solid %1; border-radius: 10px; }")
                      .arg(theme.scheme.outlineVariant.name()));
    // Both callbacks capture this row, which is sound because the button and the filter that hold
    // them are its children. A tap on the row itself edits with no field named, unlike a tap on
    // the staging.
    m_texts = addPlanStepRowParts(
        this, position, list,
        [this] {
            if (m_actions.remove)
                m_actions.remove();
        },
        [this] {
            if (m_actions.edit)
                m_actions.edit(std::nullopt);
        });
    // Play names are written by team members: plain text, on one line cut to the row's room.
    m_title = new OneLineLabel(QString(), this);
    m_texts->addWidget(m_title);
    // Comes last, as it writes to m_title and adds to m_texts.
    showBrief();
}

QString PlanItemRow::title() const
{
    // The whole title, not the shortened form the label may be showing.
    return m_fullTitle;
}

void PlanItemRow::rebuild()
{
    showBrief();
}

void PlanItemRow::showBrief()
{
    // The watch is taken anew just below, so repeated runs do not pile up watches.
    clearWatches();
    const TeamStrategyBrief brief = watch(teamStrategyBriefProvider(m_item.teamStrategyId()));
    m_fullTitle = briefTitle(brief);
    setAccessibleName(m_fullTitle);
    m_title->setFullText(m_fullTitle);
    // There is no staging yet on the constructor's run. Later, hiding takes the old one out of
    // view and out of the layout's space at once, while deleteLater leaves the object alive until
    // control is back in the event loop, in case one of its own callbacks led here.
    if (m_staging) {
        m_staging->hide();
        m_staging->deleteLater();
    }
    // The row is unfilled: it stands in a section's frame or on the page.
    const AppTheme& theme = currentTheme();
    m_staging = new PlanStepStaging(TrainingPlanItemStep::step(m_item), true, teamStepViews(brief),
        [this](PlanStepField field) {
            if (m_actions.edit)
                m_actions.edit(field);
        },
        this, { theme.scheme.surface, theme.scaffoldBackground });
    // Added at the end of the column, so the new staging stays below the title.
    m_texts->addWidget(m_staging);
}

// The item is taken by value because it is needed again after the wait, when a caller's own object
// might be gone.
Task<std::optional<PlanItemSheet::Result>> PlanItemSheet::show(QWidget* context,
    state::ProviderContainer& container, TrainingPlanItem item, std::optional<PlanStepField> focus)
{
    const auto briefOfPlay = teamStrategyBriefProvider(item.teamStrategyId());
    const TeamStrategyBrief brief = container.read(briefOfPlay);
    PlanStepSheet::Options options { .heading = briefTitle(brief),
        .step = TrainingPlanItemStep::step(item),
        .views = teamStepViews(brief),
        .forFreeStep = false,
        .canDuplicate = true,
        .focus = focus };
    auto* sheet = new PlanStepSheet(std::move(options));
    // A play still being read when the sheet opens shows its name and views once it is.
    const QPointer<PlanStepSheet> shown(sheet);
    // Held in a local until the coroutine ends, so it spans the whole time the sheet is open. The
    // guarded pointer covers a brief that changes after the sheet has been destroyed.
    const auto following
        = container.listen(briefOfPlay, [shown](const auto&, const TeamStrategyBrief& now) {
              if (shown)
                  shown->showPlay(briefTitle(now), teamStepViews(now));
          });
    Task<std::optional<PlanStepSheet::Result>> opening = PlanStepSheet::present(context, sheet);
    const std::optional<PlanStepSheet::Result> edited = co_await opening;
    // A sheet closed without a result gives nullopt, which tells the caller to leave the plan
    // alone.
    if (!edited)
        co_return std::nullopt;
    // The edited step is laid over the item passed in, and the duplicate choice is only passed on
    // for the caller to act on.
    co_return Result { .duplicate = edited->duplicate,
        .item = TrainingPlanItemStep::withStep(item, edited->step).withIdentity() };
}

} // namespace velmora
