#pragma once

#include "data/models/json_map.h"

#include "core/async/task.h"
#include "core/json.h"
#include "core/state/future_provider.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// What a writer knows it changed in the map it hands over: the entries of "objects" named here,
// each there before and in the same place, hold new values, and "modifiedAt" may be new; every
// other part of the map is as it was.
struct DocumentEdit {
    std::vector<std::string> changedObjects;
};

// The map held at one moment, as a reader keeps it to ask later what changed since. It keeps
// nothing alive.
struct DocumentStamp {
    std::weak_ptr<const Json> map;
    int editCount = -1;
};

// The live document of the open play as every editing path sees it: one mutable JSON map held
// by pointer (none until a play is loaded). Identity matters: handing the very map already held
// to updateStrategy is an in-place edit. Editors either hand a new map to updateStrategy, or
// change the held map in place and call markEdited.
//
// This base keeps the document in memory only and counts edits; the save pipeline
// (CurrentStrategy, in the data layer) derives from it and is installed over
// `currentStrategyProvider` by the application. UI thread only.
class LiveDocumentNotifier : public state::AsyncNotifier<std::shared_ptr<Json>> {
public:
    Task<std::shared_ptr<Json>> build() override;

    // The held map, or null while there is none.
    std::shared_ptr<Json> document() const;
    // The held map when it is a JSON object, else null.
    std::shared_ptr<Json> documentMap() const;

    // A different map is copied and held (edits are counted; the revision does not move); the
    // very map already held counts as markEdited. Unless `skipAutoSave`, a save is scheduled.
    void updateStrategy(const std::shared_ptr<Json>& map, bool skipAutoSave = false);
    void updateStrategy(const Json& map, bool skipAutoSave = false);
    // As above for a map the caller gives up: it is held without a copy.
    void updateStrategy(Json&& map, bool skipAutoSave = false);
    // As above, with what the new map changes against the one held now, so that readers of the
    // objects can read only those again.
    void updateStrategy(Json&& map, DocumentEdit edit, bool skipAutoSave = false);
    // After an in-place change of the held map: one more edit, the revision advances and a save
    // is scheduled. Nothing without a map.
    void markEdited();

    int editCount() const { return m_editCount; }
    // Moves whenever the held map's "frames" list may have changed: an edit in place, or a new
    // map that does not carry on the very list the one before held (a map whose values were
    // moved over from the held one does).
    int framesGeneration() const { return m_framesGeneration; }

    // The held map now. Watchers are told of a new map after it is stamped.
    DocumentStamp stamp() const;
    // The objects whose entries differ between the map stamped `since` and the one held now,
    // when a hand-over with a DocumentEdit replaced exactly that map and nothing changed after:
    // the keys of "objects" and their order are then the same. Nothing when that is not known
    // (another hand-over, an edit in place, another map): read the whole map again.
    const std::vector<std::string>* objectsChangedSince(const DocumentStamp& since) const;

    // The hooks through which the editor steers the save pipeline; the in-memory document has
    // nothing to steer.
    virtual void setInteractionActive() { }
    virtual void setInteractionIdle() { }
    virtual void beginLoading() { }
    virtual void disableAutoSave() { }
    // The play being loaded has its keyframes in the frame store, before the editor waits on
    // its timeline; a save pipeline may prepare its baseline then.
    virtual void keyframesLoaded() { }
    virtual void initializeSaveBaseline() { }
    virtual void flushPendingCacheInvalidations() { }
    virtual Task<void> saveImmediately() { return Task<void>::ready(); }
    virtual Task<void> flushToDisk() { return Task<void>::ready(); }
    virtual void syncToCloud(bool force = false) { (void)force; }
    virtual void cancelAutoSave() { }
    // The keyframes of the play being loaded could not be read: what the editor shows in their
    // place must never be saved over the stored play, so autosave stays off for it.
    virtual void keepLoadFailureUnsaved() { }
    // The editor that showed the held map closed; `lastSave` is its final save (a ready task
    // when it made none). What only that editor's saves reuse may go once the save is done.
    virtual void editorClosed(Task<void> lastSave)
    {
        lastSave.then([](const Task<void>& done) { (void)done.error(); });
    }

    // Writes (authored metadata entries) or removes (none) the five "viewer_frame_" keys of the
    // held map's metadata in place, then markEdited. The entries are what
    // ViewerFrame::toAuthoredMetadata gives for the play's base canvas.
    void setViewerFrame(const std::optional<JsonMap>& authoredMetadata);

protected:
    // The held map's "frames" list was written in place without markEdited.
    void framesChangedInPlace();
    // A save is owed for `map` (the held one). The in-memory document owes nothing.
    virtual void scheduleSaveFor(const std::shared_ptr<Json>& map) { (void)map; }
    // The holder goes away.
    virtual void onDisposed() { }

private:
    struct LastEdit {
        DocumentStamp before;
        DocumentStamp after;
        std::vector<std::string> changedObjects;
    };

    void advanceRevision();
    void hold(Json&& map, std::optional<DocumentEdit> edit, bool skipAutoSave);

    int m_editCount = 0;
    int m_framesGeneration = 0;
    // The held map's "frames" list (its storage, which moves with the value), or null.
    const void* m_heldFrames = nullptr;
    std::optional<LastEdit> m_lastEdit;
};

inline const state::AsyncNotifierProvider<LiveDocumentNotifier> currentStrategyProvider {
    state::Lifetime::kept
};

// The "metadata" of a play map as an object: the value itself when it is one, otherwise a new
// empty object put under "metadata".
Json& metadataOf(Json& map);

} // namespace velmora
