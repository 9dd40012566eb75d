#pragma once
// The groups of velmora-shots. Each group lives in a source file of its own and registers itself
// with one VELMORA_SHOT_GROUP line, so that new groups never touch another group's file.
#include <QString>

#include <map>

namespace velmora::box_store {
class BoxStore;
}

namespace velmora::shots {

// Writes OUT/NAME.png for each scene of the group; returns the process exit code.
// `engine` is initialised on `folder`, a temporary folder that lives as long as the run.
using ShotGroupRun
    = int (*)(const QString& out, box_store::BoxStore& engine, const QString& folder);

// Name to runner, in name order.
std::map<QString, ShotGroupRun>& shotGroups();

struct ShotGroupRegistration {
    ShotGroupRegistration(const char* name, ShotGroupRun run)
    {
        shotGroups()[QString::fromLatin1(name)] = run;
    }
};

} // namespace velmora::shots

#define VELMORA_SHOT_GROUP_CAT2(a, b) a##b
#define VELMORA_SHOT_GROUP_CAT(a, b) VELMORA_SHOT_GROUP_CAT2(a, b)
#define VELMORA_SHOT_GROUP(name, run)                                                              \
    static const ::velmora::shots::ShotGroupRegistration VELMORA_SHOT_GROUP_CAT(                   \
        velmoraShotGroup, __COUNTER__)(name, run)
