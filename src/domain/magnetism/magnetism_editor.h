#pragma once

#include "domain/editor/editor_session_state.h"
#include "domain/magnetism/magnetism_link.h"
#include "domain/utils/position_bounds.h"

#include "data/models/position.h"

#include "core/state/change_notifier.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class BallMagnetismControllerComponent;
class BranchAwareFrameStore;
class EditorHistoryHook;
class ObjectStateManagerComponent;

// Moves links between the keyframes of the frame store and the live link controller, applies a
// keyframe's links to its object states, installs blended links during playback and records link
// creation and removal. Links are created, removed and stored on the user's behalf only while
// editing. The current keyframe is the frame store's. UI thread only.
class MagnetismEditor : public state::ChangeNotifier {
public:
    using PhaseReader = std::function<EditorSessionState()>;

    struct Services {
        std::shared_ptr<BallMagnetismControllerComponent> controller;
        std::shared_ptr<BranchAwareFrameStore> frameStore;
        std::shared_ptr<ObjectStateManagerComponent> objectStates;
        PhaseReader phase;
        // Read at each use; none (or returning none): nothing is recorded.
        std::function<std::shared_ptr<EditorHistoryHook>()> history {};
    };

    explicit MagnetismEditor(Services services);

    QString currentBranchId() const;
    int currentFrameIndex() const;
    bool canPersist() const { return phase().isEditing(); }
    bool canMutate() const { return phase().isEditing(); }
    bool isAnimating() const { return phase().isAnimating(); }
    const PositionBounds& bounds() const { return m_bounds; }
    void setBounds(const PositionBounds& bounds) { m_bounds = bounds; }

    // Empty for a keyframe that does not exist.
    MagnetismLinkMap getFrameLinks(int frameIndex, const QString& branchId) const;

    // Loads keyframe `target`'s links (keyframes hold at most what they were saved with: the
    // per-player limit is not applied) and, unless animating, places its balls. While editing
    // and without `force`, the outgoing links are first written into `fromFrame`.
    void switchFrame(int target, bool force = false, std::optional<int> fromFrame = std::nullopt);
    void applyMagnetismToFrame(int frameIndex);
    void applyInterpolatedMagnetism(int startFrame, int endFrame, double t);
    void restoreAfterAnimation();
    void safeRestoreFrameLinks(int frameIndex);
    // Appends keyframes to `branchId` (past the cap) until `target` exists.
    void copyFrameLinks(int source, int target, const QString& branchId);
    void saveCurrentLinksToStore();
    void persistLinkToStore(const QString& ballId, const MagnetismLink& link);

    // Throws the controller's PLAYER_LINK_LIMIT_EXCEEDED, before anything is recorded.
    bool createLink(const QString& ballId, const QString& playerId, MagnetismLinkType type,
        bool skipHistory = false, std::optional<LinkOffset> customOffset = std::nullopt,
        std::optional<double> customStrength = std::nullopt,
        std::optional<int64_t> priority = std::nullopt);
    bool removeLink(const QString& ballId, bool skipHistory = false);
    void updateLinkOffset(const QString& ballId, const LinkOffset& offset);
    // True only when the move stretched the link past breaking.
    bool onLinkedBallMove(const QString& ballId, const Position& position, double distanceScale,
        double objectScale, bool skipHistory = false);

    const std::shared_ptr<BallMagnetismControllerComponent>& controller() const
    {
        return m_s.controller;
    }

private:
    EditorSessionState phase() const { return m_s.phase ? m_s.phase() : EditorSessionState(); }
    void ensureFrameExists(int frameIndex, const QString& branchId);
    void loadFrameLinksIntoController(int frameIndex, const QString& branchId);
    void saveControllerLinksToStore(int frameIndex, const QString& branchId);
    void persistLink(
        const QString& ballId, const MagnetismLink& link, int frameIndex, const QString& branchId);
    void removeLinkFromStore(const QString& ballId, int frameIndex, const QString& branchId);
    void clearBallTrajectory(const QString& ballId, int frameIndex, const QString& branchId);
    std::shared_ptr<EditorHistoryHook> recorder() const;

    Services m_s;
    PositionBounds m_bounds;
};

} // namespace velmora
