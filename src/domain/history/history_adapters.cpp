/*
 * Lets undo and redo drive the frame store, the object state component and the magnetism editor
 * through the history's narrow interfaces, without depending on those classes. Most calls pass
 * straight through with the same arguments; the exceptions are the removal of a stored state and
 * the creation of a link, which add steps of their own. The adapter classes are private here, so
 * the three functions at the end are the way to get one.
 */
#include "domain/history/history_adapters.h"

#include "domain/editor/object_state_manager.h"
#include "domain/magnetism/magnetism_editor.h"
#include "domain/timeline/branch_aware_frame_store.h"

namespace velmora {

namespace {

class FrameStoreAdapter final : public HistoryFrameStore {
public:
    explicit FrameStoreAdapter(std::shared_ptr<BranchAwareFrameStore> store)
        : m_store(std::move(store))
    {
    }
    QString currentBranchId() const override { return m_store->currentBranchId(); }
    int currentFrameIndex() const override { return m_store->currentFrameIndex(); }
    FrameList getResolvedFrames(const QString& branchId) const override
    {
        return m_store->getResolvedFrames(branchId);
    }
    void updateSingleObjectState(const QString& branchId, int index, const QString& objectId,
        const ObjectState& state) override
    {
        m_store->updateSingleObjectState(branchId, index, objectId, state);
    }
    // Edits a copy of the keyframe's state map and writes the whole map back. A missing keyframe
    // or an object without a state there returns early, so nothing is written to the store when
    // there is nothing to drop.
    void removeObjectState(const QString& branchId, int index, const QString& objectId) override
    {
        const auto frame = m_store->getFrame(branchId, index);
        if (!frame || !frame->objectStates().contains(objectId))
            return;
        ObjectStateMap states = frame->objectStates();
        states.erase(objectId);
        m_store->updateObjectStates(branchId, index, states);
    }

private:
    std::shared_ptr<BranchAwareFrameStore> m_store;
};

class StateComponentAdapter final : public HistoryStateComponent {
public:
    explicit StateComponentAdapter(std::shared_ptr<ObjectStateManagerComponent> component)
        : m_component(std::move(component))
    {
    }
    void setCurrentFrame(int frameIndex, bool createIfNotExists) override
    {
        m_component->setCurrentFrame(frameIndex, createIfNotExists);
    }
    void setObjectStateForFrame(const QString& objectId, const ObjectState& state, int frameIndex,
        bool recordHistory) override
    {
        m_component->setObjectStateForFrame(objectId, state, frameIndex, recordHistory);
    }
    // Overrides the interface's default, which would go through setObjectStateForFrame, so that
    // the component's own adopting call is used for a state the store already holds.
    void adoptStoredObjectState(
        const QString& objectId, const ObjectState& state, int frameIndex) override
    {
        m_component->adoptStoredObjectState(objectId, state, frameIndex);
    }
    void removeObjectState(const QString& objectId, int frameIndex) override
    {
        m_component->removeObject(objectId, frameIndex);
    }

private:
    std::shared_ptr<ObjectStateManagerComponent> m_component;
};

class MagnetismEditorAdapter final : public HistoryMagnetismEditor {
public:
    explicit MagnetismEditorAdapter(std::shared_ptr<MagnetismEditor> editor)
        : m_editor(std::move(editor))
    {
    }
    // A replayed link is announced here, after the editor has made it, so listeners see the
    // finished link. Outside replay this adapter sends no notification of its own.
    void createLink(const QString& ballId, const QString& playerId, MagnetismLinkType type,
        bool replay, std::optional<LinkOffset> customOffset,
        std::optional<double> customStrength) override
    {
        m_editor->createLink(ballId, playerId, type, replay, customOffset, customStrength);
        if (replay)
            m_editor->notifyListeners();
    }
    void removeLink(const QString& ballId, bool skipHistory) override
    {
        m_editor->removeLink(ballId, skipHistory);
    }
    void updateLinkOffset(const QString& ballId, const LinkOffset& offset) override
    {
        m_editor->updateLinkOffset(ballId, offset);
    }
    void applyMagnetismToFrame(int frameIndex) override
    {
        m_editor->applyMagnetismToFrame(frameIndex);
    }

private:
    std::shared_ptr<MagnetismEditor> m_editor;
};

} // namespace

// The adapters call their target without a null check, so the pointer given to any of these three
// functions must not be null.
std::shared_ptr<HistoryFrameStore> historyFrameStoreOf(std::shared_ptr<BranchAwareFrameStore> store)
{
    return std::make_shared<FrameStoreAdapter>(std::move(store));
}

std::shared_ptr<HistoryStateComponent> historyStateComponentOf(
    std::shared_ptr<ObjectStateManagerComponent> component)
{
    return std::make_shared<StateComponentAdapter>(std::move(component));
}

std::shared_ptr<HistoryMagnetismEditor> historyMagnetismEditorOf(
    std::shared_ptr<MagnetismEditor> editor)
{
    return std::make_shared<MagnetismEditorAdapter>(std::move(editor));
}

} // namespace velmora
