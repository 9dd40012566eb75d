// The built-in content over the packaged resources, against the bare decoding it rests on:
// (a) a fresh service's manifest load and every entry's thumbnail play, against reading the
// same files, parsing each and reading each play; (b) every entry as a new play with warm
// caches, against reading copies of the same maps made before timing. Passes alternate and the
// figures are medians of paired ratios.

#include "../support/median_time.h"

#include "box_store/box_store.h"
#include "core/assets/asset_bundle.h"
#include "core/async/microtask_queue.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/content/default_content_service.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace velmora;
using velmora::bench::pairedRatio;

namespace {

// Runs the queued microtasks and then takes the result at once. It never waits for the event loop,
// so it suits only tasks that microtasks alone can finish.
template<typename T> T settled(Task<T> task)
{
    drainMicrotasks();
    return task.result();
}

// Copies the three lists into one, strategies first, then templates and tutorials, so that both
// sides of each comparison walk the same entries.
std::vector<DefaultEntry> everyEntry(const DefaultManifest& m)
{
    std::vector<DefaultEntry> all = m.strategies;
    all.insert(all.end(), m.templates.begin(), m.templates.end());
    all.insert(all.end(), m.tutorials.begin(), m.tutorials.end());
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Seven rounds by default. atoi gives 0 for text that is no number, and the lower bound turns
    // that, like a negative count, into one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // Declared before the engine so that it is destroyed after it: the directory is deleted only
    // once the engine is gone.
    QTemporaryDir home;
    box_store::BoxStore engine;
    engine.init(home.path());
    const BoxOpener opener(engine, home.path(), nullptr);
    opener.openBox(QStringLiteral("default_content_state"));
    // Hands out an already completed task with a copy of the opener, so a service never waits for
    // storage here.
    const auto boxes = [opener] { return Task<BoxOpener>::ready(opener); };

    const std::shared_ptr<const AssetBundle> assets = AssetBundle::root();
    const DefaultManifest manifest = settled(DefaultContentService(boxes).loadManifest());
    const std::vector<DefaultEntry> entries = everyEntry(manifest);
    std::size_t sink = 0;

    // A new service in each pass, so nothing that an earlier instance kept can shorten the
    // manifest load or the thumbnails.
    const auto coldThumbnails = [&] {
        DefaultContentService service(boxes);
        settled(service.loadManifest());
        for (const DefaultEntry& entry : entries)
            sink += settled(service.loadForThumbnail(entry, QStringLiteral("en"))).frames().size();
    };
    // Reads and parses the manifest too, because the service's pass also pays for it.
    const auto parseFloor = [&] {
        sink += parseJson(
            assets->readText(QStringLiteral("assets/defaults/manifest.json")).toStdString())
                    .size();
        for (const DefaultEntry& entry : entries) {
            Json map = parseJson(
                assets->readText(QStringLiteral("assets/defaults/") + entry.asset).toStdString());
            // Inserts or replaces the id and creation time before decoding, with the same fixed
            // values for every entry.
            map["id"] = "x";
            map["createdAt"] = "2025-01-01T00:00:00.000Z";
            sink += Strategy::fromJson(map).frames().size();
        }
    };
    // The service goes first and the floor second, so a figure above 1 means the service is
    // slower.
    std::printf("ratio builtin_cold_thumbnails_vs_parse_from_json %.3f\n",
        pairedRatio(rounds, coldThumbnails, parseFloor));

    // This one instance is kept for all rounds, and each entry is loaded once before timing, so
    // the first measured pass is already warm.
    DefaultContentService warm(boxes);
    settled(warm.loadManifest());
    for (const DefaultEntry& entry : entries)
        settled(warm.loadAsStrategy(entry));
    std::vector<Json> copies;
    for (const DefaultEntry& entry : entries) {
        Json map = parseJson(
            assets->readText(QStringLiteral("assets/defaults/") + entry.asset).toStdString());
        map["id"] = "x";
        map["createdAt"] = "2025-01-01T00:00:00.000Z";
        copies.push_back(std::move(map));
    }
    const auto asPlays = [&] {
        for (const DefaultEntry& entry : entries)
            sink += settled(warm.loadAsStrategy(entry)).frames().size();
    };
    // Decodes the maps prepared above by reference, so no file reading or JSON parsing enters this
    // floor.
    const auto fromJsonFloor = [&] {
        for (const Json& map : copies)
            sink += Strategy::fromJson(map).frames().size();
    };
    std::printf("ratio builtin_load_as_strategy_vs_from_json %.3f\n",
        pairedRatio(rounds, asPlays, fromJsonFloor));
    // Printing the sum keeps the work in use. It grows with the number of passes, so compare it
    // only between runs with equal rounds.
    std::printf("checksum_builtin %zu\n", sink % 1000);
    return 0;
}
