/*
 * Builds a box store in a temporary folder, opens the storage and plan repositories over it and
 * fills them with generated records. The repositories answer with tasks, which wait turns into
 * blocking calls by running the event loop, so a QCoreApplication must exist before a Library is
 * constructed. seed clones one trimmed play under fresh ids and writes the folders before the
 * items that point to them.
 */
#pragma once

// A library over real box files for the backup benchmarks, seeded with plays of 30 objects and
// 20 keyframes, folders of each kind three deep, templates and plans.

#include "../model_json/maximal_play.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/json.h"
#include "data/models/box/model_type_adapters.h"
#include "data/models/id_utils.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/planner/local_personal_plan_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace velmora::bench {

// How many of each a seeded library holds.
struct LibrarySize {
    int plays = 500;
    int templates = 50;
    int folders = 40; // of each kind
    int plans = 20;
};

// Runs the event loop until `task` completes (workers deliver through it).
template<typename T> T wait(Task<T> task)
{
    if (!task.isReady()) {
        QEventLoop loop;
        task.then([&loop](const Task<T>&) { loop.quit(); });
        loop.exec();
    }
    drainMicrotasks();
    // The cast lets the value be moved out instead of copied, which leaves the task's own result
    // moved-from.
    if constexpr (std::is_void_v<T>)
        task.result();
    else
        return std::move(const_cast<T&>(task.result()));
}

// One library over box files in a folder of its own.
struct Library {
    // Members are destroyed in reverse order, so the repositories and the engine go before the
    // folder that QTemporaryDir deletes. Keep dir first.
    QTemporaryDir dir;
    box_store::BoxStore engine;
    std::shared_ptr<const BoxOpener> opener;
    std::shared_ptr<StorageRepository> storage;
    std::shared_ptr<LocalPersonalPlanRepository> plans;

    Library()
    {
        engine.init(dir.path());
        ModelTypeAdapters::registerAdapters(engine);
        opener = std::make_shared<const BoxOpener>(engine, dir.path() + QStringLiteral("/safe"),
            std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x05')));
        storage = std::make_shared<StorageRepository>(*opener);
        wait(storage->initialize());
        plans = std::make_shared<LocalPersonalPlanRepository>(opener);
        wait(plans->initialize());
    }
};

// Cuts maximalPlay down through its JSON form. It expects at least 20 frames there, each with a
// state for every kept object.
inline Strategy basePlay()
{
    Json json = maximalPlay().toJson();
    Json objects = Json::object();
    std::vector<std::string> kept;
    for (const auto& [id, object] : json["objects"].items()) {
        if (kept.size() == 30)
            break;
        kept.push_back(id);
        objects[id] = object;
    }
    json["objects"] = objects;
    Json frames = Json::array();
    for (std::size_t f = 0; f < 20; ++f) {
        Json frame = json["frames"][f];
        // Only the kept ids are copied, so no frame holds a state for an object that was dropped
        // above.
        Json states = Json::object();
        for (const std::string& id : kept)
            states[id] = frame["objectStates"][id];
        frame["objectStates"] = states;
        frame["branchId"] = "main";
        frames.push_back(frame);
    }
    json["frames"] = frames;
    return Strategy::fromJson(json);
}

// Returns parents ahead of their children, so a caller that stores the folders in order never
// writes a child before its parent.
template<typename G>
std::vector<G> folderTree(const QString& prefix, std::function<QString()> freshId, int count)
{
    std::vector<G> out;
    for (int i = 0; i < count; ++i) {
        typename G::Fields fields;
        fields.id = freshId();
        fields.name = prefix + QString::number(i);
        // Every third folder is a root and the others hang under the one before: 0 is a root, 1
        // lies in 0, 2 in 1, and 3 starts anew. With 40 folders the last, 39, is a root without
        // children. Index 0 is a root, so out is never empty when back() is called.
        if (i % 3 != 0)
            fields.parentGroupId = out.back().id();
        fields.createdAt = DateTime::parse(u"2025-01-01T10:00:00Z");
        out.push_back(G(std::move(fields)));
    }
    return out;
}

inline void seed(Library& library, const LibrarySize& size)
{
    const Strategy base = basePlay();
    const auto strategyFolders = folderTree<StrategyGroup>(
        QStringLiteral("Folder "), &IdUtils::generateStrategyGroupId, size.folders);
    const auto templateFolders = folderTree<TemplateGroup>(
        QStringLiteral("Set "), &IdUtils::generateTemplateGroupId, size.folders);
    for (const auto& folder : strategyFolders)
        wait(library.storage->strategyFolders().createGroup(folder));
    for (const auto& folder : templateFolders)
        wait(library.storage->templateGroups().createGroup(folder));
    const int plays = size.plays;
    // Serves both trees, as they are built with the same count. It must not be zero when there are
    // plays or templates, because it is the divisor below.
    const int folderCount = static_cast<int>(strategyFolders.size());
    // Plays come first, then templates in the same numbering: with 500 plays, item 500 is the
    // first template, is named "Play 500" and goes into template folder 500 % 40 = 20.
    for (int i = 0; i < plays + size.templates; ++i) {
        const bool isTemplate = i >= plays;
        // Only the id, name and group differ from the base; no other field set here marks an item
        // as a template.
        Strategy item = base.copyWith(
            { .id = isTemplate ? IdUtils::generateTemplateId() : IdUtils::generateStrategyId(),
                .name = QStringLiteral("Play %1").arg(i),
                .groupId = isTemplate ? templateFolders[i % folderCount].id()
                                      : strategyFolders[i % folderCount].id() });
        wait(library.storage->strategies().createStrategy(item));
    }
    for (int i = 0; i < size.plans; ++i) {
        PersonalPlan::Fields fields;
        fields.id = IdUtils::generateUuidV4();
        // The same owner id that floorBackup passes to getPlans.
        fields.ownerId = QStringLiteral("local");
        fields.name = QStringLiteral("Plan %1").arg(i);
        fields.createdAt = DateTime::parse(u"2025-01-02T10:00:00Z");
        const PersonalPlan plan(std::move(fields));
        wait(library.plans->cachePlan(plan));
    }
}

} // namespace velmora::bench
