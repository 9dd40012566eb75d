// The plan outline on a team plan of 2,000 items in 100 blocks (5 % stale entries, 20 duplicate
// uids, a free step in every other block): resolving and writing back against a bare sort and
// index, and 1,000 row moves against one row-vector copy and rotate per move; then a section
// moved in the editor's outline list (list_move.cpp); then a team session sheet prepared from the
// play display cache against the cache reads it needs (team_sheet.cpp).

#include "data/models/training_plan_models.h"
#include "domain/planning/plan_outlines.h"
#include "domain/planning/plan_rows.h"

#include "../support/median_time.h"
#include "list_move.h"
#include "team_sheet.h"

#include <QApplication>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace velmora;

namespace {

// The generator relies on these sizes: 2000 / 100 gives 20 entries per block, and the repeated
// uids are found by going back 1000 items, so kItems must stay above that.
constexpr int kItems = 2000;
constexpr int kBlocks = 100;
constexpr int kMoves = 1000;
constexpr int kRounds = 7;

TrainingPlan benchPlan()
{
    // The fixed seed gives the same plan on every run of a build, so figures can be compared
    // between runs.
    std::mt19937 random(20250301);
    std::vector<int> orders(kItems);
    for (int i = 0; i < kItems; ++i)
        orders[std::size_t(i)] = i;
    // The orders are a permutation of 0 to 1999, out of step with storage, so sorting has real
    // work to do and meets no equal keys.
    std::shuffle(orders.begin(), orders.end(), random);
    std::vector<TrainingPlanItem> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        // The last 20 repeat an earlier uid.
        const int uid = i >= kItems - 20 ? i - 1000 : i;
        // Item 1980 carries uid-980 and item 1999 carries uid-999, so lookups by uid have to cope
        // with two items under one key.
        items.emplace_back(TrainingPlanItem::Fields {
            .teamStrategyId = QStringLiteral("team-play-%1").arg(i % 150),
            .order = orders[std::size_t(i)],
            .notes = QStringLiteral("Keep the width"),
            .estimatedMinutes = 5 + i % 10,
            .uid = QStringLiteral("uid-%1").arg(uid) });
    }
    std::vector<PlanBlock> blocks;
    const int perBlock = kItems / kBlocks;
    for (int b = 0; b < kBlocks; ++b) {
        QStringList entries;
        // Position 7 of each block gets a stale name in place of the uid due there. In block 0
        // that leaves uid-7 as an existing item that no entry names, so resolving also meets items
        // outside every block.
        for (int i = 0; i < perBlock; ++i) {
            // One entry in twenty names an item that is gone.
            entries << (i % 20 == 7 ? QStringLiteral("stale-%1-%2").arg(b).arg(i)
                                    : QStringLiteral("uid-%1").arg(b * perBlock + i));
        }
        std::vector<PlanFreeStep> free;
        // Even blocks end with their free step and have 21 entries; odd blocks have 20.
        if (b % 2 == 0) {
            const QString id = QStringLiteral("free-%1").arg(b);
            free.emplace_back(PlanFreeStep::Fields { .id = id, .title = "Water", .minutes = 5 });
            entries << id;
        }
        blocks.emplace_back(PlanBlock::Fields { .id = QStringLiteral("block-%1").arg(b),
            .title = QStringLiteral("Block %1").arg(b),
            .entries = entries,
            .freeSteps = std::move(free) });
    }
    return TrainingPlan(TrainingPlan::Fields { .id = "bench",
        .teamId = "team",
        .name = "Bench plan",
        .items = std::move(items),
        .layout = PlanLayout(PlanLayout::Fields { .blocks = std::move(blocks) }) });
}

// Both are row indices, and `to` is where the row stands after the move, not a gap between rows.
struct Move {
    int from;
    int to;
};

// Seeded moves over `rows`, a fifth of them on headers.
std::vector<Move> benchMoves(const PlanRows<TrainingPlanItem>& rows)
{
    // Rows that are neither header nor step are never picked to be moved, though they can be
    // targets, since `to` is drawn from all rows.
    std::vector<int> headers;
    std::vector<int> steps;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows[std::size_t(i)].isHeader())
            headers.push_back(i);
        else if (rows[std::size_t(i)].isStep())
            steps.push_back(i);
    }
    std::mt19937 random(7);
    std::vector<Move> moves;
    for (int m = 0; m < kMoves; ++m) {
        // m % 5 == 0 gives 200 header moves and 800 step moves. Both pools must be non-empty, or
        // the modulo below divides by zero. Indices are chosen against the starting rows and
        // replayed in sequence, not against the rows as earlier moves leave them.
        const std::vector<int>& pool = m % 5 == 0 ? headers : steps;
        const int from = pool[random() % pool.size()];
        moves.push_back({ from, int(random() % rows.size()) });
    }
    return moves;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application is constructed, so this must come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TrainingPlan plan = benchPlan();
    std::size_t seen = 0;

    const auto resolveWrite = [&] {
        const TrainingOutline outline = TrainingPlanOutline::outline(plan);
        const TrainingPlan written = TrainingPlanOutline::withOutline(plan, outline);
        seen += written.items().size();
    };
    const auto sortIndex = [&] {
        std::vector<TrainingPlanItem> items = plan.items();
        std::stable_sort(
            items.begin(), items.end(), [](const TrainingPlanItem& a, const TrainingPlanItem& b) {
                return a.order() < b.order();
            });
        // A later insert replaces an earlier one under the same uid, so of two duplicates the one
        // sorted last keeps the position.
        QHash<QString, int> positions;
        positions.reserve(int(items.size()));
        for (int i = 0; i < int(items.size()); ++i)
            positions.insert(items[std::size_t(i)].uid(), i);
        for (const PlanBlock& block : plan.layout()->blocks()) {
            for (const QString& entry : block.entries())
                seen += positions.contains(entry) ? 1 : 0;
        }
        // Stands for the write-back: each item is copied with its sorted position as the new
        // order.
        std::vector<TrainingPlanItem> renumbered;
        renumbered.reserve(items.size());
        for (int i = 0; i < int(items.size()); ++i)
            renumbered.push_back(items[std::size_t(i)].copyWith({ .order = i }));
        seen += renumbered.size();
    };
    const double resolveRatio = bench::pairedRatio(kRounds, resolveWrite, sortIndex);

    const TrainingOutline outline = TrainingPlanOutline::outline(plan);
    const PlanRows<TrainingPlanItem> start = rowsOf(outline);
    const std::vector<Move> moves = benchMoves(start);
    // Converting the outline to rows and back is timed here along with the moves, while the floor
    // starts from ready-made rows.
    const auto rowsEdit = [&] {
        PlanRows<TrainingPlanItem> rows = rowsOf(outline);
        for (const Move& move : moves)
            rows = PlanRowsX::moved(rows, move.from, move.to);
        seen += outlineOf(rows).blocks.size();
    };
    const auto vectorCopy = [&] {
        PlanRows<TrainingPlanItem> rows = start;
        for (const Move& move : moves) {
            PlanRows<TrainingPlanItem> copy = rows;
            const int low = std::min(move.from, move.to);
            const int high = std::max(move.from, move.to);
            // Only the span between the two indices shifts. From 2 to 5, the range 2 to 5 rotates
            // left by one, so row 2 lands at 5 and the others step down. From 5 to 2 it rotates
            // right, so row 5 lands at 2. Equal indices take the second branch and change nothing.
            if (move.from < move.to)
                std::rotate(copy.begin() + low, copy.begin() + low + 1, copy.begin() + high + 1);
            else
                std::rotate(copy.begin() + low, copy.begin() + high, copy.begin() + high + 1);
            rows = std::move(copy);
        }
        seen += rows.size();
    };
    const double rowsRatio = bench::pairedRatio(kRounds, rowsEdit, vectorCopy);

    const bench::ListMoveFigures list = bench::measureListMove(21);
    // Figures are printed only at the very end, so a failed check here or below exits with 1 and
    // leaves no partial results on standard output.
    if (list.checksum == 0) {
        std::fprintf(stderr, "the outline list did not show the plan's rows\n");
        return 1;
    }

    const bench::TeamSheetFigures sheet = bench::measureTeamSheet(kRounds * 3);
    if (sheet.checksum == 0) {
        std::fprintf(stderr, "the team session sheet did not name every play\n");
        return 1;
    }

    std::printf("items %d blocks %d moves %d\n", kItems, kBlocks, kMoves);
    // Joins the counts of all the measured parts, so the results of the timed work are used.
    std::printf("checksum %zu\n", seen + list.checksum + sheet.checksum);
    std::printf("ratio outline_resolve_write_vs_sort_index %.2f\n", resolveRatio);
    std::printf("ratio outline_rows_edit_vs_vector_copy %.2f\n", rowsRatio);
    std::printf("ratio outline_list_move_vs_repaint %.2f\n", list.ratio);
    std::printf("ms outline_list_move_frame %.2f\n", list.frameMs);
    std::printf("ratio team_sheet_prepare_vs_reads %.2f\n", sheet.ratio);
    return 0;
}
