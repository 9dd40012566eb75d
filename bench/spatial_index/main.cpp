// The canvas culling index against a scan: 2,000 object rectangles (sides 0.5 to 3 % of the
// field) and 1,000 square viewports per size, each answered by the index into its reused set and
// by a scan of the same rectangles with the same strict rule into the same kind of set. The
// answers must match. Viewports of 1 % and of 10 % of the field's area; at 10 % some 220 ids a
// query make the set inserts the floor of both sides.

#include "../support/median_time.h"
#include "domain/editor/spatial_index.h"

#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace velmora;
using velmora::bench::medianMilliseconds;

namespace {

constexpr int kObjects = 2000;
constexpr int kViewports = 1000;
// Each timed round answers every viewport this often, so that a round lasts long enough for the
// clock and a busy machine to matter less.
constexpr int kPasses = 10;

struct Scene {
    OrderedMap<QString, QRectF> rects;
    std::vector<std::pair<QString, QRectF>> list; // what the scan walks
    std::vector<QRectF> viewports;
};

Scene scene(double viewportArea)
{
    QRandomGenerator random(2026);
    Scene s;
    for (int i = 0; i < kObjects; ++i) {
        const double w = 0.005 + random.generateDouble() * 0.025;
        const double h = 0.005 + random.generateDouble() * 0.025;
        const QRectF r(random.generateDouble() * (1 - w), random.generateDouble() * (1 - h), w, h);
        const QString id = QStringLiteral("player_%1").arg(i, 8, 10, QChar('0'));
        s.rects.set(id, r);
        s.list.emplace_back(id, r);
    }
    const double side = std::sqrt(viewportArea);
    for (int i = 0; i < kViewports; ++i)
        s.viewports.emplace_back(
            random.generateDouble() * (1 - side), random.generateDouble() * (1 - side), side, side);
    return s;
}

double ratio(double viewportArea)
{
    const Scene s = scene(viewportArea);
    SpatialIndex index;
    index.rebuild(s.rects);
    OrderedSet<QString> scanned;

    // The answers must agree before anything is timed.
    std::size_t hits = 0;
    for (const QRectF& v : s.viewports) {
        scanned.clear();
        for (const auto& [id, r] : s.list)
            if (SpatialIndex::overlaps(r, v))
                scanned.insert(id);
        const OrderedSet<QString>& found = index.query(v);
        if (!(found == scanned)) {
            std::fprintf(stderr, "index and scan disagree\n");
            std::exit(1);
        }
        hits += found.size();
    }
    std::fprintf(stderr, "viewport %.0f %%: %.1f hits a query\n", viewportArea * 100,
        static_cast<double>(hits) / kViewports);

    std::size_t sink = 0;
    const double indexed = medianMilliseconds(9, [&] {
        for (int pass = 0; pass < kPasses; ++pass)
            for (const QRectF& v : s.viewports)
                sink += index.query(v).size();
    });
    const double scan = medianMilliseconds(9, [&] {
        for (int pass = 0; pass < kPasses; ++pass)
            for (const QRectF& v : s.viewports) {
                scanned.clear();
                for (const auto& [id, r] : s.list)
                    if (SpatialIndex::overlaps(r, v))
                        scanned.insert(id);
                sink += scanned.size();
            }
    });
    if (sink == 0)
        std::fprintf(stderr, "no hits\n");
    return indexed / scan;
}

} // namespace

int main()
{
    std::printf("ratio index_query_vs_brute %.3f\n", ratio(0.01));
    std::printf("ratio index_query_vs_brute_wide %.3f\n", ratio(0.10));
    return 0;
}
