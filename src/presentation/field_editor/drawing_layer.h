#pragma once

#include "presentation/field_editor/live_document.h"

#include "core/async/task.h"
#include "core/json.h"
#include "core/state/provider.h"

#include <QString>

#include <optional>

namespace velmora {

// How many freehand drawings the play holds, and what the last clearing removed. Immutable
// value; two states are equal when both counts are.
struct DrawingLayerState {
    bool isVisible = true;
    int64_t drawingCount = 0;
    std::optional<QString> lastDrawingId;
    int64_t lastClearedCount = 0;

    struct Changes {
        std::optional<bool> isVisible {}; // accepted, the state stays visible
        std::optional<int64_t> drawingCount {};
        std::optional<QString> lastDrawingId {}; // accepted, never set
        std::optional<int64_t> lastClearedCount {};
    };
    DrawingLayerState copyWith(const Changes& changes) const;
    Json toJson() const;
    // "DrawingLayerState(isVisible: true, drawingCount: 2, lastDrawingId: null,
    // lastClearedCount: 0)".
    QString toString() const;

    friend bool operator==(const DrawingLayerState& a, const DrawingLayerState& b)
    {
        return a.drawingCount == b.drawingCount && a.lastClearedCount == b.lastClearedCount;
    }
};

// The number of entries of the document's "objects" that are maps of "type" "drawing".
int64_t countDrawings(const LiveDocument& document);

// Rebuilt from the live document on every change of it. Auto-disposed.
class DrawingLayerManager final : public state::Notifier<DrawingLayerState> {
public:
    DrawingLayerState build() override;

    // Removes every drawing from the live document (`currentStrategyProvider`) and its states
    // from every keyframe of every branch, stamps "modifiedAt" and hands the document over in
    // one update; no history entry. Answers how many were removed (0 without a document).
    // A failure is raised to the caller, so it can be shown; what was already changed stays.
    Task<int64_t> clearAllDrawings();

    // A copy of `document` fit for editing: a new top level, "objects" and "frames".
    static Json deepCopyStrategy(const Json& document);
};

inline const state::NotifierProvider<DrawingLayerManager> drawingLayerManagerProvider {
    state::Lifetime::autoDispose
};

} // namespace velmora
