// The outline list of an editor: 300 rows (30 sections of 8 plays) in a 1280 x 800 window. Work:
// a section's header lifted and dropped two sections down through the editing's reorderRows, to
// the next grabbed frame; floor: grabbing the unchanged window.

#include "list_move.h"

#include "data/models/training_plan_models.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "domain/planning/plan_outlines.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/planner/plan_item_row.h"
#include "presentation/widgets/plans/plan_outline_editing.h"
#include "presentation/widgets/plans/plan_outline_list.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"

#include "../support/median_time.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>
#include <vector>

namespace velmora::bench {

namespace {

// 30 sections of 8 plays make 240 play rows. The row check below expects 30 * (8 + 2) = 300, so
// each section adds two rows besides its plays.
constexpr int kSections = 30;
constexpr int kPlaysPerSection = 8;

TrainingPlan listPlan()
{
    std::vector<TrainingPlanItem> items;
    std::vector<PlanBlock> blocks;
    for (int b = 0; b < kSections; ++b) {
        QStringList entries;
        for (int i = 0; i < kPlaysPerSection; ++i) {
            // Numbers plays across sections so that uids never repeat: b = 2, i = 3 gives 19. The
            // strategy id wraps at 40, so several rows share a play.
            const int n = b * kPlaysPerSection + i;
            const QString uid = QStringLiteral("uid-%1").arg(n);
            items.emplace_back(TrainingPlanItem::Fields {
                .teamStrategyId = QStringLiteral("team-play-%1").arg(n % 40),
                .order = n,
                .notes = QStringLiteral("Keep the width"),
                .difficulty = 1 + n % 5,
                .estimatedMinutes = 5 + n % 10,
                .uid = uid });
            entries << uid;
        }
        blocks.emplace_back(PlanBlock::Fields { .id = QStringLiteral("block-%1").arg(b),
            .title = QStringLiteral("Section %1").arg(b + 1),
            .entries = entries });
    }
    return TrainingPlan(TrainingPlan::Fields { .id = "bench",
        .teamId = "team",
        .name = "Bench plan",
        .items = std::move(items),
        .layout = PlanLayout(PlanLayout::Fields { .blocks = std::move(blocks) }) });
}

// Microtasks may post events and event handlers may queue microtasks, so one pass can leave work
// behind; three passes let such follow-up work run before measuring.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        drainMicrotasks();
        QApplication::processEvents();
    }
}

} // namespace

ListMoveFigures measureListMove(int rounds)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope(scheduler);
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    std::vector<state::Override> overrides;
    // Answers the brief from the id alone, so the rows get their names without a data source.
    overrides.push_back(teamStrategyBriefProvider.overrideWith([](state::Ref&, const QString& id) {
        return TeamStrategyBrief { QStringLiteral("Play ") + id, {} };
    }));
    state::ProviderContainer container(std::move(overrides));

    QWidget window;
    window.resize(1280, 800);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    column->addWidget(area);

    // The editor's host: every change of the rows shows them in the list.
    PlanOutlineList* list = nullptr;
    // The changed hook needs the editing, yet the editing is built from the hooks, and the list's
    // callback needs the editing too. The two pointers break that circle: the hook captures them
    // by reference and dereferences them when called, so both must be set before the first
    // setRows.
    PlanOutlineEditing<TrainingPlanItem>* host = nullptr;
    PlanOutlineEditing<TrainingPlanItem>::Hooks hooks {};
    hooks.changed = [&] {
        showPlanRows<TrainingPlanItem>(
            *list, host->rows(),
            [](const TrainingPlanItem& item) { return item.estimatedMinutes(); },
            [&](const TrainingPlanItem& item, int position) {
                return new PlanItemRow(container, item, position, list, {});
            });
    };
    PlanOutlineEditing<TrainingPlanItem> editing(std::move(hooks));
    host = &editing;
    list = new PlanOutlineList(
        { .onReorder = [&](int from, int to) { editing.reorderRows(from, to); } });
    area->setWidget(list);
    window.show();
    editing.setRows(rowsOf(TrainingPlanOutline::outline(listPlan())));
    settle();

    // The first section's header, dropped just below the header of the section two further
    // down while the sections are folded: it lands after that section.
    const auto headerKey = [&](int nth) {
        // The counter advances only on headers, so nth = 2 finds the third section. The search
        // runs over the current order, and an empty key comes back when there are too few headers.
        int seen = 0;
        for (const auto& row : editing.rows()) {
            if (row.isHeader() && seen++ == nth)
                return row.key();
        }
        return QString();
    };
    std::size_t seen = 0;
    const auto move = [&] {
        // Keys are read afresh on each run because every move changes the order: sections A B C D
        // become B C A D, and the next run lifts B. The work can thus repeat without resetting the
        // list.
        const QString lifted = headerKey(0);
        const QString below = headerKey(2);
        list->startDrag(0);
        // Applies the pending layout at once; otherwise the target's geometry could still date
        // from before the drag started, and the drop point would be wrong.
        list->layout()->activate();
        const QWidget* target = list->rowWidget(below);
        list->dropAt(QPoint(200, target->geometry().bottom() + 2));
        QApplication::processEvents();
        seen += std::size_t(window.grab().width());
        // Adds one only if another section now comes first, so the checksum tells a real move from
        // a drop that changed nothing.
        seen += headerKey(0) == lifted ? 0 : 1;
    };
    const auto repaint = [&] {
        QApplication::processEvents();
        seen += std::size_t(window.grab().width());
    };
    // A zero checksum is the failure signal that main tests for. A successful run cannot give it,
    // as each grab adds the window's width.
    if (list->rowCount() != kSections * (kPlaysPerSection + 2))
        return { 0, 0, 0 };
    // One untimed run of each keeps first-use costs out of the figures.
    move();
    repaint();
    std::vector<double> ratios;
    std::vector<double> frames;
    for (int r = 0; r < rounds; ++r) {
        const double measured = milliseconds(move);
        frames.push_back(measured);
        // The floor is timed right after the move it is compared with, so both see similar machine
        // conditions; the median is then taken over the ratios, not over the separate times.
        ratios.push_back(measured / milliseconds(repaint));
    }
    return { median(std::move(ratios)), median(std::move(frames)), seen };
}

} // namespace velmora::bench
