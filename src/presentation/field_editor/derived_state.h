#pragma once

#include "presentation/field_editor/live_document.h"

#include "domain/editor/history_availability.h"
#include "domain/timeline/frame_store_provider.h"

#include "data/models/strategy_object.h"
// The user's position codes, which the highlight below follows.
#include "data/providers/team/member_positions.h"

#include "core/ordered_set.h"
#include "core/state/provider.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace velmora {

// Small facts the editor's screens derive from other holders; each is recomputed when what it
// watches changes and dropped when unwatched (all auto-disposed).

extern const state::Provider<bool> isTimelinePlayingProvider;
extern const state::Provider<bool> canUndoProvider;
extern const state::Provider<bool> canRedoProvider;
extern const state::Provider<QString> activeBranchProvider;
// Percent: current / (total - 1) x 100, or 100 for fewer than two frames.
extern const state::Provider<double> timelineProgressProvider;
// The one selected object when it is a player of the live document.
extern const state::Provider<std::optional<QString>> selectedPlayerIdProvider;

// The players of a play that stand on some of the user's positions.
struct PositionMatch {
    // In the order the objects were met.
    OrderedSet<QString> objectIds;
    std::vector<QString> positionCodes;

    bool isEmpty() const { return objectIds.isEmpty() && positionCodes.empty(); }
    friend bool operator==(const PositionMatch&, const PositionMatch&) = default;
};

namespace PositionObjectMatcher {
// The players whose "positionCode" is one of the non-empty wanted codes, with the codes that
// matched in the order of the wanted list; the empty match when nothing matches.
PositionMatch find(const std::vector<StrategyObject>& objects, const std::vector<QString>& codes);
} // namespace PositionObjectMatcher

// "metadata" is a map whose "isTeamCopy" is true.
bool isTeamCopy(const Json& document);
// The objects of the document that read as objects, matched against the codes.
PositionMatch positionMatchIn(const Json& document, const std::vector<QString>& codes);
// The user's positions in a team copy; the empty match otherwise.
extern const state::Provider<PositionMatch> editorPositionHighlightProvider;

} // namespace velmora
