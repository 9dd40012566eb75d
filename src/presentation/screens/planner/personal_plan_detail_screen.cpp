/*
 * Shows one personal plan as a scrolling page of cards and offers printing, copying, editing and a
 * change of a section's sides. rebuild() starts from the providers each time and ends in one of
 * four bodies: a spinner, an error, a not-found text or the plan itself. Nothing of the plan is
 * kept between runs except its id, so the handlers carry ids or copies and the two coroutines work
 * from the id. adjustSides() saves through the plans provider, which this screen watches, so the
 * page is not patched by hand.
 */
#include "presentation/screens/planner/personal_plan_detail_screen.h"

#include "core/network/error_text.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "domain/planning/plan_outlines.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/services/planner/session_sheet_action.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/planner/plan_detail_parts.h"
#include "presentation/widgets/plans/difficulty_chip.h"
#include "presentation/widgets/plans/plan_outline_view.h"
#include "presentation/widgets/plans/plan_sides_editor.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/async/task.h"
#include "core/state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

PersonalPlanDetailScreen::PersonalPlanDetailScreen(state::ProviderContainer& container,
    routing::AppRouter& router, QString planId, QWidget* parent)
    : PlannerPage(container, router, QStringLiteral("PersonalPlanDetailScreen"), parent)
    , m_planId(std::move(planId))
{
    // The language is watched because the texts are fetched while the page is built, and they
    // would otherwise stay in the old language.
    watch(localePreferenceProvider);
    watch(personalPlansProvider);
    watch(strategiesMetadataCacheProvider);
    rebuildNow();
}

void PersonalPlanDetailScreen::rebuild()
{
    const AppTheme& theme = currentTheme();
    // The actions are added again further down for a found plan. Without this step a second run
    // would double them, and the loading, error and not-found pages would keep buttons of an
    // earlier plan.
    clearActions();
    const auto plans = container().read(personalPlansProvider);
    // The spinner is for a first load; a reload that still holds the earlier plans keeps the page
    // in view.
    if (plans.isLoading() && !plans.hasValue()) {
        setTitle(plannerText("general.loading"));
        auto* spinner = new ProgressMark(36);
        spinner->setRunning(true);
        auto* holder = new QWidget(this);
        (new QVBoxLayout(holder))->addWidget(spinner, 0, Qt::AlignCenter);
        setBody(holder);
        return;
    }
    if (!plans.hasValue()) {
        setTitle(plannerText("general.error"));
        setBody(centredText(
            plannerText("general.error") + QStringLiteral(": ") + userErrorText(plans.error())));
        return;
    }
    // Points into the list held by the local plans, so it is valid during this run. Handlers that
    // fire later must not capture it, which is why they take a copy of the id.
    const PersonalPlan* plan = nullptr;
    for (const PersonalPlan& each : *plans.value()) {
        // An empty id matches nothing and leads to the not-found page, even if a stored plan had
        // an empty id as well.
        if (!m_planId.isEmpty() && each.id() == m_planId) {
            plan = &each;
            break;
        }
    }
    if (!plan) {
        setTitle(plannerText("planner.planNotFound"));
        setBody(centredText(plannerText("planner.planMayBeDeleted")));
        return;
    }
    // Names by strategy id. While the strategies have no value the table stays empty and the steps
    // show the missing-strategy text; the watch on that cache runs the page again once they
    // arrive.
    QHash<QString, QString> names;
    if (const auto plays = container().read(strategiesMetadataCacheProvider); plays.hasValue()) {
        for (const StrategyMetadata& play : *plays.value())
            names.insert(play.id(), play.name());
    }
    setTitle(plan->name().isEmpty() ? plannerText("planner.untitledPlan") : plan->name());
    // The navigation handlers hold the router and copied ids instead of this screen.
    routing::AppRouter* at = &router();
    const QString id = plan->id();
    QWidget* print
        = addAction(plannerText("planner.sheet.tooltip"), 0xE415, [this] { (void)printSheet(); });
    print->setObjectName(QStringLiteral("session_sheet_button"));
    // Copy and edit open the same route and differ in the query name: "copy" starts a new plan
    // from this one, "id" edits it. The id is encoded because it goes into a query string.
    addAction(plannerText("training.duplicatePlan"), 0xE14D, [at, id] {
        (void)at->push(QStringLiteral("/planner/edit?copy=") + routing::encodeComponent(id));
    });
    addAction(plannerText("planner.editPlanTitle"), 0xE3C9, [at, id] {
        (void)at->push(QStringLiteral("/planner/edit?id=") + routing::encodeComponent(id));
    });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);

    auto* header = planDetailCard(list);
    auto* headerRows = new QVBoxLayout(header);
    // In the primary container colours whatever the type.
    headerRows->addWidget(new PlanTypeBadge(
        plan->type(), Tones::containerOn(theme.scheme.primary, planDetailCardGround()), header));
    if (!plan->description().isEmpty())
        headerRows->addWidget(
            planDetailText(plan->description(), 14, 400, theme.scheme.onSurface, header));
    const PersonalOutline outline = PersonalPlanOutline::outline(*plan);
    auto* facts = new QHBoxLayout;
    facts->addWidget(planDetailFact(ShellIcons::calendarToday,
        plan->scheduledAt() ? planScheduleText(*plan->scheduledAt())
                            : plannerText("training.noDateSet"),
        header));
    // A total of zero is left out instead of being shown as zero minutes.
    if (const int64_t total = PersonalPlanOutline::totalMinutes(*plan); total > 0)
        facts->addWidget(planDetailFact(ShellIcons::timer, planMinutesText(total), header));
    facts->addStretch(1);
    headerRows->addLayout(facts);
    column->addWidget(header);

    if (!plan->objectives().isEmpty()) {
        column->addWidget(planDetailText(
            plannerText("training.objectives"), 15, 600, theme.scheme.onSurface, list));
        for (int i = 0; i < plan->objectives().size(); ++i) {
            auto* objective = planDetailCard(list);
            auto* line = new QHBoxLayout(objective);
            // Objectives are numbered from 1, while the loop index starts at 0.
            line->addWidget(planNumberMark(i + 1, objective));
            line->addWidget(
                planDetailText(plan->objectives()[i], 14, 400, theme.scheme.onSurface, objective),
                1);
            column->addWidget(objective);
        }
    }
    // A block counts when it has steps or is not plain. A section without steps therefore still
    // shows the programme, and an outline of empty plain blocks does not.
    const bool hasSteps = std::any_of(outline.blocks.begin(), outline.blocks.end(),
        [](const auto& block) { return !block.steps.empty() || !block.isPlain(); });
    if (hasSteps) {
        column->addWidget(planDetailText(
            plannerText("training.outline.programme"), 15, 600, theme.scheme.onSurface, list));
        // Gives the outline helper what it can't know about personal items: how to read the
        // minutes, what to do when sides are tapped, and how to draw one step.
        const auto views = planOutlineWidgets<PersonalPlanItem>(
            container(), outline,
            [](const PersonalPlanItem& item) { return item.estimatedMinutes(); },
            [this](const PlanBlock& block) { (void)adjustSides(block); },
            [names, at](const PersonalPlanItem& item, int position) -> QWidget* {
                // The theme is read afresh here, as the builder captures the names and the router
                // but not the reference of the enclosing method.
                const AppTheme& t = currentTheme();
                auto* step = planDetailCard(nullptr);
                auto* rows = new QVBoxLayout(step);
                auto* top = new QHBoxLayout;
                // The lookup separates a strategy that is absent from one whose name is empty: the
                // first shows the missing text and has no view button, the second counts as known.
                const auto name = names.constFind(item.strategyId());
                const bool known = name != names.constEnd();
                top->addWidget(planNumberMark(position, step));
                top->addWidget(
                    planDetailText(known ? *name : plannerText("planner.missingStrategy"), 14, 600,
                        t.scheme.onSurface, step),
                    1);
                top->addWidget(new DifficultyChip(item.difficulty(), planDetailCardGround(), step));
                rows->addLayout(top);
                rows->addWidget(planDetailFact(ShellIcons::timer,
                    QString::number(item.estimatedMinutes()) + QStringLiteral(" min"), step));
                if (!item.notes().isEmpty())
                    rows->addWidget(planDetailNotes(item.notes(), step));
                if (known) {
                    QPushButton* view = SharingParts::textButton(
                        plannerText("training.viewStrategy"), 0xE037, step);
                    const QString strategyId = item.strategyId();
                    // The button is the context of its own connection, so the handler goes away
                    // with the card when the page is rebuilt.
                    QObject::connect(view, &QPushButton::clicked, view, [at, strategyId] {
                        (void)at->push(QStringLiteral("/strategy-editor?id=")
                            + routing::encodeComponent(strategyId));
                    });
                    rows->addWidget(view, 0, Qt::AlignRight);
                }
                return step;
            });
        for (QWidget* view : views)
            column->addWidget(view);
    } else if (plan->objectives().isEmpty()) {
        // Reached when there are neither objectives nor a programme. A plan with objectives alone
        // ends after them without this text.
        column->addWidget(planDetailText(plannerText("training.planNoContentYet"), 15, 400,
                              theme.scheme.onSurfaceVariant, list),
            0, Qt::AlignCenter);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    setBody(scroll);
}

Task<void> PersonalPlanDetailScreen::printSheet()
{
    // The export gets the plan's id and a reader over the container, not the plan that the last
    // rebuild() found. Its result is dropped here.
    state::ProviderContainer& held = container();
    (void)co_await exportSessionSheet(
        this, held, playbookLoader(held), personalSheetReader(held, m_planId));
}

Task<void> PersonalPlanDetailScreen::adjustSides(PlanBlock block)
{
    // Taken before the sheet opens, since the screen may be closed while it is up. The block is a
    // by-value parameter for the same reason: the coroutine outlives the call that passed it.
    const auto shown = stillShown();
    std::optional<std::vector<PlanSide>> sides = co_await showPlanSidesSheet(this, block.sides());
    if (!shown || !sides)
        co_return;
    std::optional<PersonalPlan> plan;
    // The plan is read again after the sheet closes, so the new sides are put on its current state
    // and a change saved in the meantime is not overwritten by an old copy.
    if (const auto plans = container().read(personalPlansProvider); plans.hasValue()) {
        for (const PersonalPlan& each : *plans.value()) {
            if (each.id() == m_planId)
                plan = each;
        }
    }
    // Nothing is saved when the plan has disappeared from the provider or has no layout to hold
    // the sides.
    if (!plan || !plan->layout())
        co_return;
    // The section is addressed by its id, so it can have moved within the layout since the sheet
    // was opened.
    const PersonalPlan changed = plan->copyWith(
        { .layout = PlanLayoutSides::withSides(*plan->layout(), block.id(), *sides) });
    // The running save is handed over to reportSidesSaved() together with the handle that tells
    // whether the screen is still there, and this coroutine waits for that report.
    Task<void> saving = container().notifier(personalPlansProvider)->savePlan(changed);
    Task<void> reporting = reportSidesSaved(shown, std::move(saving), "planner.failedToSave");
    co_await reporting;
}

} // namespace velmora
