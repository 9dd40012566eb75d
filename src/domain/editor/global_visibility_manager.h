#pragma once

#include "data/models/strategy_object.h"

#include "core/async/task.h"
#include "core/json.h"
#include "core/ordered_map.h"
#include "core/state/provider.h"

#include <QString>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

using GlobalVisibility = OrderedMap<QString, bool>;

// Whether each object of the open play is shown at all (its `isGloballyVisible`), derived from
// the live document and rebuilt with it; changes are written into the document and, while a
// visibility preset is active, into that preset. Failures never reach the user: an object that
// cannot be read counts as visible, a failed write leaves the document as it was. Disposed when
// unwatched. UI thread only.
class GlobalVisibilityManager final : public state::Notifier<GlobalVisibility> {
public:
    GlobalVisibility build() override;

    // Flips one object's flag (missing counts as visible) and writes it.
    Task<void> toggleObject(QString objectId);
    // The flags of several objects at once; the document is replaced only when one changed.
    void setMultipleVisibility(const std::vector<QString>& objectIds, bool visible);
    // Hides every object of the kind when any is visible, else shows them all.
    void toggleObjectType(StrategyObjectType type);
    void hideAll();
    void showAll();

    // The document with `changes` put into the active preset's visibility map; unchanged
    // without an active preset that exists, or on any failure.
    static Json applyToActivePreset(const GlobalVisibility& changes, Json document);

private:
    void writeObjects(const GlobalVisibility& changes, bool onlyDiffering);

    // Each object's flag with the entry it was read from: an edit changes one object, so a
    // rebuild reads only that one again.
    struct ReadFlag {
        Json entry;
        bool visible = true;
    };
    std::unordered_map<std::string, ReadFlag> m_read;
};

inline const state::NotifierProvider<GlobalVisibilityManager> globalVisibilityManagerProvider {
    state::Lifetime::autoDispose
};

// The id of the active visibility preset; none when built. Disposed when unwatched.
class VisibilityPresetManager final : public state::Notifier<std::optional<QString>> {
public:
    std::optional<QString> build() override { return std::nullopt; }
};

inline const state::NotifierProvider<VisibilityPresetManager> visibilityPresetManagerProvider {
    state::Lifetime::autoDispose
};

} // namespace velmora
