// Bytes as a plan payload: its layout and items through resolution, rows, random moves and
// writing back. Nothing may crash, every item shows once, and written orders run 0 .. n-1.

#include "domain/planning/plan_outlines.h"
#include "domain/planning/plan_rows.h"

#include "core/json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace velmora;

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "plan outline: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Json json;
    try {
        json = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    if (!json.is_object())
        return 0;
    const std::optional<PlanLayout> layout
        = json.contains("layout") ? planLayoutFromPayload(json["layout"]) : std::nullopt;
    std::vector<TrainingPlanItem> items;
    if (json.contains("items") && json["items"].is_array()) {
        for (const auto& value : json["items"]) {
            try {
                items.push_back(TrainingPlanItem::fromJson(value).withIdentity());
            } catch (const std::exception&) {
            }
        }
    }
    using Fn = TrainingItemFunctions;
    const auto outline = TrainingOutline::resolve(items, layout, &Fn::key, &Fn::order);
    require(outline.items().size() == items.size(), "an item lost or shown twice by resolve");

    auto rows = rowsOf(outline);
    // The moves come from the bytes themselves.
    for (std::size_t i = 0; i + 1 < size && i < 64 && !rows.empty(); i += 2) {
        const int n = int(rows.size());
        const int from = data[i] % n;
        const int to = data[i + 1] % n;
        const int target = rows[std::size_t(from)].isHeader() && (data[i] & 0x80)
            ? PlanRowsX::dropBesideFolded(rows, from, to)
            : to;
        rows = PlanRowsX::moved(rows, from, std::clamp(target, 0, n - 1));
        require(int(rows.size()) == n, "a move changed the number of rows");
    }
    const auto edited = outlineOf(rows);
    const auto written = edited.write(&Fn::key, &Fn::renumber);
    require(written.items.size() == items.size(), "an item lost by the rows");
    for (std::size_t i = 0; i < written.items.size(); ++i)
        require(written.items[i].order() == int64_t(i), "orders not renumbered");
    const auto again
        = TrainingOutline::resolve(written.items, written.layout, &Fn::key, &Fn::order);
    require(again.items().size() == items.size(), "an item lost after writing");
    return 0;
}
