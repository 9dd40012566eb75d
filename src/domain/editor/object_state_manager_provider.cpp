#include "domain/editor/object_state_manager_provider.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_history_hook.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/microtask_queue.h"
#include "core/date_time.h"
#include "core/diagnostic_log.h"
#include "core/json.h"

namespace velmora {

namespace {

// One component for the process: a rebuilt holder takes it over.
std::shared_ptr<ObjectStateManagerComponent> sharedComponent;
// Set while a holder is being disposed: frame-following work then does nothing.
bool componentDisposing = false;

ObjectState freshState(double x = 0.5, double y = 0.5)
{
    return ObjectState::atPosition(Position(x, y));
}

// The position an object starts keyframe 0 with: its "properties" "position", else the centre.
ObjectState initialStateOf(const Json& object)
{
    double x = 0.5;
    double y = 0.5;
    if (object.is_object()) {
        const auto properties = object.find("properties");
        if (properties != object.end() && properties->is_object()) {
            const auto position = properties->find("position");
            if (position != properties->end() && position->is_object()) {
                if (const auto it = position->find("x"); it != position->end() && it->is_number())
                    x = it->get<double>();
                if (const auto it = position->find("y"); it != position->end() && it->is_number())
                    y = it->get<double>();
            }
        }
    }
    return freshState(x, y);
}

Json objectsOf(const std::shared_ptr<Json>& document)
{
    if (!document || !document->is_object())
        return Json::object();
    const auto it = document->find("objects");
    return it != document->end() && it->is_object() ? *it : Json::object();
}

} // namespace

std::shared_ptr<ObjectStateManagerComponent> ObjectStateManagerNotifier::build()
{
    const bool isNew = !sharedComponent;
    const state::Ref ref = this->ref();
    if (isNew) {
        sharedComponent = std::make_shared<ObjectStateManagerComponent>();
        sharedComponent->setFrameStoreAccessor([ref]() -> std::shared_ptr<BranchAwareFrameStore> {
            if (!ref.mounted())
                return nullptr;
            return ref.read(frameStoreProvider);
        });
        try {
            sharedComponent->setFallbackBranchId(ref.read(frameStoreProvider)->currentBranchId());
        } catch (...) {
        }
        if (!componentDisposing) {
            const auto s = ref.read(frameStoreProvider);
            if (s->currentBranchFrameCount() > 0)
                switchToFrame(s->currentFrameIndex(), true);
        }
    }
    ref.onDispose([this] {
        componentDisposing = true;
        m_componentListener.reset();
    });

    const std::weak_ptr<int> alive = m_alive;
    if (!m_listenerAttached) {
        m_listenerAttached = true;
        scheduleMicrotask([this, alive] {
            if (!alive.lock() || !sharedComponent)
                return;
            m_componentListener.reset();
            m_componentListener = sharedComponent->addListener([this, alive] {
                if (alive.lock() && mounted())
                    notifyListeners();
            });
        });
    }
    scheduleMicrotask([this, alive, ref] {
        if (!alive.lock() || componentDisposing || !ref.mounted())
            return;
        ref.listen(timelineControllerProvider,
            [this](const std::optional<TimelineState>& previous, const TimelineState& next) {
                processPlaybackStateChange(previous, next);
            });
        ref.listen(frameStoreProvider,
            [this](const std::optional<std::shared_ptr<BranchAwareFrameStore>>&,
                const std::shared_ptr<BranchAwareFrameStore>& next) {
                if (!componentDisposing && next)
                    processNavigationChange(*next);
            });
    });
    scheduleMicrotask([this, alive, isNew] {
        if (!alive.lock() || componentDisposing || !sharedComponent)
            return;
        if (isNew && !sharedComponent->currentFrameStates().isEmpty())
            return;
        const auto s = store();
        if (s && s->currentBranchFrameCount() > 0)
            switchToFrame(s->currentFrameIndex(), true);
    });
    return sharedComponent;
}

void ObjectStateManagerNotifier::resetDisposalFlag()
{
    componentDisposing = false;
}

void ObjectStateManagerNotifier::forceFreshInstance()
{
    sharedComponent.reset();
    componentDisposing = false;
}

std::shared_ptr<BranchAwareFrameStore> ObjectStateManagerNotifier::store() const
{
    if (!mounted())
        return nullptr;
    return ref().read(frameStoreProvider);
}

std::optional<ObjectState> ObjectStateManagerNotifier::getObjectState(const QString& objectId) const
{
    return sharedComponent ? sharedComponent->getObjectState(objectId) : std::nullopt;
}

ObjectStateMap ObjectStateManagerNotifier::getAllCurrentStates() const
{
    return sharedComponent ? sharedComponent->currentFrameStates() : ObjectStateMap();
}

void ObjectStateManagerNotifier::updateObjectState(
    const QString& objectId, const ObjectState& state, bool skipHistory)
{
    (void)skipHistory;
    sharedComponent->setObjectState(objectId, state);
    sharedComponent->notifyListeners();
    notifyListeners();
}

void ObjectStateManagerNotifier::addObject(const StrategyObject& object, bool skipHistory)
{
    (void)skipHistory;
    const auto doc = ref().notifier(currentStrategyProvider);
    const auto held = doc->document();
    if (!held)
        return;
    Json copy = held->is_object() ? *held : Json::object();
    Json objects = copy.contains("objects") && copy["objects"].is_object() ? copy["objects"]
                                                                           : Json::object();
    objects[object.id().toStdString()] = object.toJson();
    copy["objects"] = std::move(objects);
    copy["modifiedAt"] = toJson(DateTime::now().toIso8601());
    doc->updateStrategy(copy);
    sharedComponent->setObjectState(object.id(), freshState());
}

void ObjectStateManagerNotifier::removeObject(const QString& objectId, bool skipHistory)
{
    const std::optional<ObjectState> last = sharedComponent->getObjectState(objectId);
    const auto doc = ref().notifier(currentStrategyProvider);
    const auto held = doc->document();
    std::optional<StrategyObject> object;
    if (held && last) {
        const Json objects = objectsOf(held);
        if (const auto it = objects.find(objectId.toStdString()); it != objects.end()) {
            try {
                object = StrategyObject::fromJson(*it);
            } catch (...) {
            }
        }
    }
    sharedComponent->removeObject(objectId, sharedComponent->currentFrame());
    if (!skipHistory && object && last) {
        try {
            if (const auto hook = ref().read(editorHistoryHookProvider);
                hook && !hook->isReplaying())
                hook->recordGlobalAction(HistoryAction::objectDelete(*object, *last));
        } catch (...) {
        }
    }
    if (!held)
        return;
    Json copy = held->is_object() ? *held : Json::object();
    if (copy.contains("objects") && copy["objects"].is_object())
        copy["objects"].erase(objectId.toStdString());
    try {
        const auto s = store();
        for (const auto& [branchId, node] : s->branches()) {
            (void)node;
            const FrameList frames = s->getResolvedFrames(branchId);
            for (int i = 0; i < frames.size(); ++i) {
                if (!frames[i].objectStates().contains(objectId))
                    continue;
                ObjectStateMap without = frames[i].objectStates();
                without.erase(objectId);
                s->updateObjectStates(branchId, i, without);
            }
        }
    } catch (...) {
    }
    copy["modifiedAt"] = toJson(DateTime::now().toIso8601());
    doc->updateStrategy(copy);
}

void ObjectStateManagerNotifier::reloadCurrentFrame()
{
    if (componentDisposing || !sharedComponent)
        return;
    const auto s = store();
    if (!s)
        return;
    sharedComponent->setCurrentFrame(s->currentFrameIndex());
    loadFrameFromStore(s->currentFrameIndex());
}

void ObjectStateManagerNotifier::switchToFrame(int frameIndex, bool skipSave)
{
    if (componentDisposing || !sharedComponent)
        return;
    const auto s = store();
    if (!s)
        return;
    const QString branch = s->currentBranchId();
    const int count = s->getFrameCount(branch);
    if (count == 0 || frameIndex < 0 || frameIndex >= count)
        return;
    const std::optional<FrameData> stored = s->getFrame(branch, frameIndex);
    if (!stored)
        return;
    ObjectStateManagerComponent& component = *sharedComponent;
    if (!skipSave) {
        const int current = component.currentFrame();
        const ObjectStateMap states = component.currentFrameStates();
        if (current >= 0 && current < count && !states.isEmpty())
            s->updateObjectStates(branch, current, states);
    }
    component.setCurrentFrame(frameIndex);
    const auto doc = ref().notifier(currentStrategyProvider);
    const Json objects = objectsOf(doc->document());
    const std::optional<FrameData> target = s->getFrame(branch, frameIndex);
    for (const auto& [key, value] : objects.items()) {
        const QString id = toQString(key);
        ObjectState chosen;
        if (target && target->objectStates().contains(id))
            chosen = *target->objectStates().find(id);
        else if (frameIndex > 0) {
            const auto before = component.getObjectState(id, frameIndex - 1);
            chosen = before ? *before : freshState();
        } else
            chosen = initialStateOf(value);
        // Into the keyframe's owner: showing an inherited keyframe must not give the branch its
        // own copy of it.
        s->updateSingleObjectState(branch, frameIndex, id, chosen);
        component.setObjectStateForFrame(id, chosen, frameIndex, false);
    }
    loadFrameFromStore(frameIndex);
}

void ObjectStateManagerNotifier::loadFrameFromStore(int frameIndex)
{
    const auto s = store();
    if (!s)
        return;
    const std::optional<FrameData> frame = s->getFrame(s->currentBranchId(), frameIndex);
    if (!frame)
        return;
    ObjectStateManagerComponent& component = *sharedComponent;
    const ObjectStateMap before = component.getFrameStates(frameIndex);
    component.clearFrameStates(frameIndex);
    for (const auto& [id, state] : frame->objectStates())
        component.setObjectStateForFrame(id, state, frameIndex, false);
    for (const auto& [id, state] : before) {
        (void)state;
        if (!frame->objectStates().contains(id))
            component.removeObject(id, frameIndex);
    }
    component.notifyListeners();
}

void ObjectStateManagerNotifier::processNavigationChange(const BranchAwareFrameStore& s)
{
    if (componentDisposing || !sharedComponent)
        return;
    const int index = s.currentFrameIndex();
    const QString branch = s.currentBranchId();
    const bool branchChanged = branch != m_lastBranchId;
    const int previousIndex = m_lastFrameIndex;
    m_lastFrameIndex = index;
    m_lastBranchId = branch;
    if (!branchChanged && index == previousIndex)
        return;
    const FrameList frames = s.getResolvedFrames(branch);
    if (frames.empty())
        return;
    if (!branchChanged) {
        bool playing = false;
        try {
            playing = ref().read(timelineControllerProvider).playbackState()
                == TimelinePlaybackState::playing;
        } catch (...) {
        }
        if (!playing && index >= 0 && index < frames.size()) {
            switchToFrame(index);
            reloadLinks(index);
        }
        return;
    }
    sharedComponent->clearAllStates();
    sharedComponent->setFallbackBranchId(branch);
    if (componentDisposing)
        return;
    switchToFrame(index, true);
    reloadLinks(index);
    for (int i = 0; i < frames.size(); ++i) {
        if (i == index || frames[i].objectStates().isEmpty())
            continue;
        for (const auto& [id, state] : frames[i].objectStates())
            sharedComponent->setObjectStateForFrame(
                id, state, static_cast<int>(frames[i].frameNumber()), false);
    }
}

void ObjectStateManagerNotifier::processPlaybackStateChange(
    const std::optional<TimelineState>& previous, const TimelineState& next)
{
    if (!previous || previous->playbackState() != TimelinePlaybackState::playing
        || next.playbackState() != TimelinePlaybackState::stopped || componentDisposing)
        return;
    const auto s = store();
    if (!s)
        return;
    const int index = s->currentFrameIndex();
    NamedLog(QStringLiteral("ObjectStateManager"))(
        QStringLiteral("Animation stopped, loading frame ") + QString::number(index));
    switchToFrame(index);
}

void ObjectStateManagerNotifier::reloadLinks(int frameIndex)
{
    try {
        ref().read(magnetismEditorProvider)->switchFrame(frameIndex, true);
    } catch (...) {
    }
}

} // namespace velmora
