#pragma once

#include "domain/document/live_document.h"

#include "data/models/strategy_object.h"
#include "data/models/visibility_preset.h"

#include "core/async/async_mutex.h"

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
// the live document and following it; changes are written into the document and, while a
// visibility preset is active, into that preset. Failures never reach the user: an object that
// cannot be read counts as visible, a failed write leaves the document as it was. Disposed when
// unwatched. UI thread only.
class GlobalVisibilityManager final : public state::Notifier<GlobalVisibility> {
public:
    GlobalVisibility build() override;

    // Flips one object's flag (missing counts as visible) and writes it.
    Task<void> toggleObject(QString objectId);
    // The flags of several objects at once; the document is replaced only when one changed.
    // Unless `foldIntoActivePreset` is false, the changes also go into the active preset.
    void setMultipleVisibility(
        const std::vector<QString>& objectIds, bool visible, bool foldIntoActivePreset = true);
    // Hides every object of the kind when any is visible, else shows them all.
    void toggleObjectType(StrategyObjectType type);
    void hideAll();
    void showAll();

    // The document with `changes` put into the active preset's visibility map; unchanged
    // without an active preset that exists, or on any failure.
    static Json applyToActivePreset(const GlobalVisibility& changes, Json document);

private:
    void writeObjects(const GlobalVisibility& changes, bool onlyDiffering, bool fold = true);
    // The flags of `document`; nothing when `keepUnchanged` and an edit that names its objects
    // changed none of them, so the state stays as it is.
    std::optional<GlobalVisibility> read(
        const state::AsyncValue<std::shared_ptr<Json>>& document, bool keepUnchanged);

    // Each object's flag with the entry it was read from, in the document's order: an edit
    // changes one object, so a rebuild reads only that one again.
    struct ReadFlag {
        std::string id;
        Json entry;
        bool visible = true;
    };
    std::vector<ReadFlag> m_read;
    // The map `m_read` was read from.
    DocumentStamp m_readFrom;
    // Whether the state is the last one read, not one set ahead of a write.
    bool m_stateIsRead = false;
};

inline const state::NotifierProvider<GlobalVisibilityManager> globalVisibilityManagerProvider {
    state::Lifetime::autoDispose
};

// The id of the visibility preset this holder applied; none when built (it does not read the
// document's "activePresetId"). Applying the first preset captures the object and branch
// visibility shown before it, which clearing brings back. Presets live in the live document.
// While the document has no data every operation does nothing. Operations run one at a time:
// one asked for during another waits for it. Disposed when unwatched, with what it captured.
// UI thread only (visibility_preset_manager.cpp).
class VisibilityPresetManager final : public state::Notifier<std::optional<QString>> {
public:
    std::optional<QString> build() override { return std::nullopt; }

    // Nothing for the preset already applied or an id the document does not hold. Shows and
    // hides the preset's objects (no preset's own map changes), sets its branches' visibility,
    // names it active, and moves the timeline to a branch it shows when it hides the current one.
    Task<void> applyPreset(QString presetId);
    // Names no preset active and restores the captured view; every branch shows when nothing
    // was captured.
    Task<void> clearActivePreset();
    struct NewPreset {
        VisibilityMap branchVisibilityMap {};
        QString description {};
        QString name {}; // trimmed by the caller
        VisibilityMap visibilityMap {};
    };
    // Stores a new preset (not applied) and saves the play at once.
    Task<void> createPreset(NewPreset preset);
    // Clears it first when this holder applied it; removes it and saves the play at once.
    Task<void> deletePreset(QString presetId);

private:
    Task<void> clearUnlocked();
    Task<void> saveNow();

    std::optional<VisibilityMap> m_defaultVisibilityMap;
    std::optional<VisibilityMap> m_defaultBranchVisibilityMap;
    AsyncMutex m_mutex;
};

inline const state::NotifierProvider<VisibilityPresetManager> visibilityPresetManagerProvider {
    state::Lifetime::autoDispose
};

// The presets of the open play, newest first; empty while there is no document data.
extern const state::Provider<std::vector<VisibilityPreset>> visibilityPresetsProvider;

} // namespace velmora
