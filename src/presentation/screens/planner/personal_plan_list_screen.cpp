/*
 * Sorts the personal plans into three shelves and draws each plan as a tappable card, with a
 * button under the list that opens the editor. The constructor watches the locale and the plans
 * holder, and rebuild() reads the holder afresh, so the screen keeps no plans of its own between
 * builds. A build shows a spinner, an error with a retry, or the shelves. Retry and
 * pull-to-refresh only invalidate the provider; the reloaded plans come back through the watch.
 * registerRoutes() ties the planner's route names to their screens.
 */
#include "presentation/screens/planner/personal_plan_list_screen.h"

#include "data/providers/locale_preference_provider.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/planner/personal_plan_detail_screen.h"
#include "presentation/screens/planner/personal_plan_editor_screen.h"
#include "presentation/screens/planner/training_plan_editor_screen.h"
#include "presentation/screens/planner/training_plan_list_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Sort key of the undated shelf. A plan never updated counts by its creation time, so one made
// today stands above one last edited yesterday.
DateTime touched(const PersonalPlan& plan)
{
    return plan.updatedAt() ? *plan.updatedAt() : plan.createdAt();
}

QLabel* planLabel(
    const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // QLabel guesses the format by default and would render a plan name such as "<b>Press</b>" as
    // markup; this shows it as typed.
    l->setTextFormat(Qt::PlainText);
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    l->setFont(font);
    // name() yields #RRGGBB, so the alpha of a translucent colour is dropped here.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return l;
}

QWidget* sectionHeader(const QString& title, std::size_t count, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 4);
    layout->addWidget(planLabel(title, 16, 600, theme.scheme.onSurface, row));
    // The style sheet set next replaces the colour rule planLabel() gave the pill; size and weight
    // stay, as they come from the font.
    auto* pill = planLabel(QString::number(count), 11, 600, theme.scheme.onSurfaceVariant, row);
    // The shelf's heading stands on the page.
    pill->setStyleSheet(QStringLiteral("%1 border-radius: 8px; padding: 1px 7px;")
                            .arg(Tones::containerRules(Tones::containerOn(
                                theme.scheme.onSurfaceVariant, theme.scaffoldBackground))));
    layout->addWidget(pill);
    layout->addStretch(1);
    return row;
}

QWidget* planCard(const PersonalPlan& plan, routing::AppRouter& router, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    const QString name = plan.name().isEmpty() ? plannerText("planner.untitledPlan") : plan.name();
    // The tap handler runs long after rebuild() has dropped its shelves, so it takes copies of the
    // name and id and never refers to `plan`. The id is percent-encoded to stay one path segment:
    // "a/b" is pushed as "/planner/a%2Fb".
    const QString id = plan.id();
    routing::AppRouter* at = &router;
    auto* card = new PlanTapCard(
        name,
        [at, id] {
            (void)at->push(
                QStringLiteral("/planner/") + QString::fromLatin1(QUrl::toPercentEncoding(id)));
        },
        parent);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->addWidget(new PlanTypeBadge(plan.type(),
                       planTypeColours(plan.type(), theme.scheme.surfaceContainer), card),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = planLabel(name, 14, 600, theme.scheme.onSurface, card);
    // Measured with the label's own font, after planLabel() has set its size and weight. A name
    // wider than 520 pixels ends in an ellipsis, while the card itself was given the whole name.
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, 520));
    texts->addWidget(title);
    const QString subtitle = PersonalPlanListScreen::cardSubtitle(plan);
    // An undated plan without items has no subtitle; leaving the label out avoids a blank second
    // line.
    if (!subtitle.isEmpty())
        texts->addWidget(planLabel(subtitle, 12, 400, theme.scheme.onSurfaceVariant, card));
    row->addLayout(texts, 1);
    auto* chevron = new IconLabel(ShellIcons::chevronRight, 20, card);
    chevron->setColor(theme.scheme.onSurfaceVariant);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    return card;
}

} // namespace

// Puts each plan on exactly one shelf, then sorts the shelves separately. The shelves hold copies,
// so they do not depend on `plans` after the call.
PlannerShelves PlannerShelves::of(const std::vector<PersonalPlan>& plans, const DateTime& now)
{
    PlannerShelves shelves;
    for (const PersonalPlan& plan : plans) {
        // The undated case is tested first because the next test dereferences the schedule. With
        // `now` at 18:00, a plan for 18:01 is upcoming and one for 18:00 sharp is past.
        if (!plan.scheduledAt())
            shelves.undated.push_back(plan);
        else if (plan.scheduledAt()->isAfter(now))
            shelves.upcoming.push_back(plan);
        else
            shelves.past.push_back(plan);
    }
    // The sorts are stable, so plans with equal times keep the order they had in `plans`.
    std::stable_sort(shelves.undated.begin(), shelves.undated.end(),
        [](const PersonalPlan& a, const PersonalPlan& b) {
            // The arguments are swapped to put the latest first. Negating the unswapped test
            // instead would return true for equal times and break the strict ordering the sort
            // requires.
            return touched(b).isBefore(touched(a));
        });
    std::stable_sort(shelves.upcoming.begin(), shelves.upcoming.end(),
        [](const PersonalPlan& a, const PersonalPlan& b) {
            // Dereferencing is sound here and in the next sort: a plan without a schedule went to
            // the undated shelf.
            return a.scheduledAt()->isBefore(*b.scheduledAt());
        });
    std::stable_sort(
        shelves.past.begin(), shelves.past.end(), [](const PersonalPlan& a, const PersonalPlan& b) {
            return b.scheduledAt()->isBefore(*a.scheduledAt());
        });
    return shelves;
}

// Collects the parts that exist and joins them with a line break, so one label shows both. A dated
// plan with 3 items gives two lines, an undated one with 3 items gives the count alone, and an
// undated one without items gives an empty string.
QString PersonalPlanListScreen::cardSubtitle(const PersonalPlan& plan)
{
    QStringList lines;
    if (plan.scheduledAt())
        lines << planDayText(*plan.scheduledAt());
    if (!plan.items().empty())
        lines << plannerText(
            "training.nStrategies", { { QStringLiteral("n"), int64_t(plan.items().size()) } });
    return lines.join(u'\n');
}

PersonalPlanListScreen::PersonalPlanListScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : PlannerPage(container, router, QStringLiteral("PersonalPlanListScreen"), parent)
{
    setTitle(plannerText("planner.title"));
    watch(localePreferenceProvider);
    watch(personalPlansProvider);
    // Gives the page its first body straight away, without waiting for a watched provider to
    // change.
    rebuildNow();
}

// Builds a complete new body each time and hands it to setBody() at the end; no widget of an
// earlier build is reused.
void PersonalPlanListScreen::rebuild()
{
    const auto plans = container().read(personalPlansProvider);
    const AppTheme& theme = currentTheme();
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    // The spinner is for a load with nothing to show yet. A reload that still carries the earlier
    // value falls through to the shelves, so the list stays in view during a refresh.
    if (plans.isLoading() && !plans.hasValue()) {
        auto* spinner = new ProgressMark(36);
        spinner->setRunning(true);
        stack->addWidget(spinner, 1, Qt::AlignCenter);
    } else if (!plans.hasValue()) {
        // The retry handler holds the container and not this body, since the reload it starts
        // leads to a new body in place of this one.
        state::ProviderContainer* held = &container();
        stack->addWidget(new ErrorStateView(
                             plannerText("planner.failedToLoadPlans"),
                             [held] { held->invalidate(personalPlansProvider); },
                             plannerText("general.retry"), body),
            1);
    } else {
        // The split between upcoming and past is made at this moment and holds until the next
        // build.
        const PlannerShelves shelves = PlannerShelves::of(*plans.value(), DateTime::now());
        // The refresh mark does not wait for the reload: the list shows it when it lands.
        state::ProviderContainer* held = &container();
        auto* scroll = new PullRefreshArea(
            [held] {
                held->invalidate(personalPlansProvider);
                return Task<void>::ready();
            },
            body);
        scroll->setObjectName(QStringLiteral("plannerShelves"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(16, 8, 16, 88);
        rows->setSpacing(8);
        // This shelf is drawn even when empty, with a count of 0 and a hint below it, whereas the
        // upcoming and past headings appear only with plans under them.
        auto* saved = new QWidget(list);
        saved->setObjectName(QStringLiteral("planner-session-types"));
        auto* savedRows = new QVBoxLayout(saved);
        savedRows->setContentsMargins(0, 0, 0, 0);
        savedRows->addWidget(
            sectionHeader(plannerText("planner.sessionTypes"), shelves.undated.size(), saved));
        for (const PersonalPlan& plan : shelves.undated)
            savedRows->addWidget(planCard(plan, router(), saved));
        if (shelves.undated.empty()) {
            auto* hint = planLabel(plannerText("planner.sessionTypesHint"), 12, 400,
                theme.scheme.onSurfaceVariant, saved);
            hint->setWordWrap(true);
            savedRows->addWidget(hint);
        }
        rows->addWidget(saved);
        rows->addSpacing(12);
        // Goes by the dated shelves alone: with three undated plans and no dated one, the three
        // cards stand above this text.
        if (shelves.upcoming.empty() && shelves.past.empty()) {
            rows->addWidget(planLabel(
                plannerText("planner.noPlansYet"), 16, 600, theme.scheme.onSurface, list));
            auto* description = planLabel(plannerText("planner.createPlanDescription"), 13, 400,
                theme.scheme.onSurfaceVariant, list);
            description->setWordWrap(true);
            rows->addWidget(description);
        }
        if (!shelves.upcoming.empty()) {
            rows->addWidget(
                sectionHeader(plannerText("planner.upcoming"), shelves.upcoming.size(), list));
            for (const PersonalPlan& plan : shelves.upcoming)
                rows->addWidget(planCard(plan, router(), list));
            rows->addSpacing(12);
        }
        if (!shelves.past.empty()) {
            rows->addWidget(sectionHeader(plannerText("planner.past"), shelves.past.size(), list));
            for (const PersonalPlan& plan : shelves.past)
                rows->addWidget(planCard(plan, router(), list));
        }
        // Takes the spare height, so that a few cards stay at the top and are not spread over the
        // page.
        rows->addStretch(1);
        scroll->setWidget(list);
        stack->addWidget(scroll, 1);
    }
    // The floating "New Session" button over the list's end.
    auto* fab = new QPushButton(iconOfGlyph(ShellIcons::add, theme.scheme.onPrimary, 20),
        plannerText("planner.newPlan"), body);
    fab->setObjectName(QStringLiteral("plannerNewSession"));
    fab->setAccessibleName(plannerText("planner.newPlan"));
    fab->setCursor(Qt::PointingHandCursor);
    fab->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px;"
                       " padding: 12px 20px; font-weight: 600; }")
            .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    // The button is made after the three branches, so a session can be started while the plans are
    // loading or have failed. It is also the connection's context, so the handler goes away with
    // the button.
    routing::AppRouter* at = &router();
    QObject::connect(
        fab, &QPushButton::clicked, fab, [at] { (void)at->push(QStringLiteral("/planner/edit")); });
    auto* fabRow = new QHBoxLayout;
    fabRow->setContentsMargins(16, 0, 16, 16);
    fabRow->addStretch(1);
    fabRow->addWidget(fab);
    stack->addLayout(fabRow);
    setBody(body);
}

// The factories capture nothing and take the container from the router that calls them, so
// registering needs no screen or container to exist yet.
void PersonalPlanListScreen::registerRoutes()
{
    // The team's plan list stands beside the planner's.
    TrainingPlanListScreen::registerRoute();
    TrainingPlanEditorScreen::registerRoute();
    routing::AppRouter::setScreenFactory(QStringLiteral("planner"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new PersonalPlanListScreen(router.container(), router, parent);
        });
    routing::AppRouter::setScreenFactory(QStringLiteral("planner-edit"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            // The route's arguments become the editor's starting point: a plan to edit, one to
            // copy, or a day to schedule on, each of them optional.
            const PlanEditorQuery query = PlanEditorQuery::of(arguments);
            return new PersonalPlanEditorScreen(
                router.container(), router, query.id, query.copy, query.date, parent);
        });
    routing::AppRouter::setScreenFactory(QStringLiteral("planner-detail"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new PersonalPlanDetailScreen(router.container(), router,
                arguments.value(QStringLiteral("planId")).toString(), parent);
        });
}

} // namespace velmora
