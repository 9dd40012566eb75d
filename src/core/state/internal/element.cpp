/*
 * Runs the life of state holders: building, linking into a dependency graph, waking, and disposal.
 * A change marks dependents dirty and queues the observed ones; the container's flush then
 * rebuilds them in order of depth, and unobserved ones wait for ensureBuilt. Each rebuild closes
 * the previous generation (ref, subscriptions, dispose callbacks) before computing anew, and drops
 * unused dependencies afterwards. Holders with autoDispose that lose their last observer are
 * collected and checked again in a microtask. The queues hold raw pointers, so an element must
 * leave them before the table destroys it.
 */
#include "core/state/internal/element.h"

#include "core/async/microtask_queue.h"
#include "core/async/unhandled_error.h"
#include "core/platform_errors.h"
#include "core/state/ref.h"

#include <QThread>

#include <algorithm>

namespace velmora::state::internal {

void reportCallbackError(std::exception_ptr error) noexcept
{
    reportUnhandledError(std::move(error));
}

void throwDisposed()
{
    throw StateError(QStringLiteral("The state holder was disposed"));
}

void throwChangedWhileBuilding()
{
    throw StateError(QStringLiteral("A state holder cannot change its state while it builds"));
}

void throwNoState()
{
    throw StateError(QStringLiteral("The state holder has no state yet"));
}

namespace {

[[noreturn]] void throwCycle()
{
    throw StateError(QStringLiteral("Circular dependency between state holders"));
}

// Removes at most one match and does nothing when there is none; disposeElement relies on this,
// since an element is often in neither queue.
template<typename Vector, typename Value> void eraseFirst(Vector& vector, const Value& value)
{
    const auto found = std::find(vector.begin(), vector.end(), value);
    if (found != vector.end()) {
        vector.erase(found);
    }
}

} // namespace

// ----- ElementBase

ElementBase::ElementBase(ContainerCore& core, ProviderKey key, Lifetime lifetime)
    : m_core(&core)
    , m_key(std::move(key))
    , m_lifetime(lifetime)
{
}

// Subscriptions and refs can outlive the element through their shared pointers, so their back
// pointers are cleared here. Graph links are not undone here; dispose does that.
ElementBase::~ElementBase()
{
    for (const auto& slot : m_listeners) {
        slot->m_owner = nullptr;
    }
    if (m_ref) {
        m_ref->element = nullptr;
    }
}

void ElementBase::ensureBuilt()
{
    // Catches a cycle made by plain reads, which record no dependency: if A reads B while building
    // and B reads A, A is still building when it is asked for again.
    if (m_building) {
        throwCycle();
    }
    if (m_dirty && !m_disposed) {
        rebuild();
    }
}

void ElementBase::markNeedsBuild()
{
    if (m_disposed || m_dirty) {
        return;
    }
    // Only marks and queues; nothing is built here, so the caller's flush has to follow. An
    // unobserved holder just stays dirty until ensureBuilt.
    m_dirty = true;
    if (isObserved()) {
        m_core->enqueueRebuild(*this);
    }
}

bool ElementBase::dependsOn(const ElementBase& other) const
{
    for (const Link& link : m_dependencies) {
        if (link.element == &other || link.element->dependsOn(other)) {
            return true;
        }
    }
    return false;
}

void ElementBase::dependOn(ElementBase& target, Edge edge)
{
    const Link link { &target, edge };
    // The edge is part of the link, so one target may be followed by both state and rebuild, as
    // two links.
    if (std::find(m_dependencies.begin(), m_dependencies.end(), link) != m_dependencies.end()) {
        return;
    }
    // Checked before the link is recorded. This keeps the dependency graph free of cycles, which
    // the recursion in dependsOn needs in order to end.
    if (&target == this || target.dependsOn(*this)) {
        throwCycle();
    }
    m_dependencies.push_back(link);
    const Link back { this, edge };
    // The back link may be left from the previous build, because a rebuild keeps old links on the
    // target until finishBuild.
    if (std::find(target.m_dependents.begin(), target.m_dependents.end(), back)
        == target.m_dependents.end()) {
        target.m_dependents.push_back(back);
    }
    // Depth is one more than the deepest dependency: with dependencies at depths 0 and 2 it
    // becomes 3. It only grows within a build, and rebuild resets it to 0.
    m_depth = std::max(m_depth, target.m_depth + 1);
}

void ElementBase::addListenerSlot(std::shared_ptr<ListenerSlotBase> slot)
{
    if (m_disposed) {
        throwDisposed();
    }
    slot->m_owner = this;
    m_listeners.push_back(std::move(slot));
}

void ElementBase::removeListenerSlot(ListenerSlotBase& slot)
{
    if (slot.m_owner != this) {
        return;
    }
    // Cleared before the slot leaves the list, so a notification loop running over a snapshot
    // skips it, and a second removal returns early.
    slot.m_owner = nullptr;
    const auto found = std::find_if(m_listeners.begin(), m_listeners.end(),
        [&slot](const auto& entry) { return entry.get() == &slot; });
    if (found != m_listeners.end()) {
        m_listeners.erase(found);
    }
    if (!isObserved()) {
        m_core->scheduleDisposalCheck(*this);
    }
}

void ElementBase::keepSubscription(std::shared_ptr<ListenerSlotBase> slot)
{
    m_subscriptions.push_back(std::move(slot));
}

void ElementBase::addDisposeCallback(std::function<void()> callback)
{
    m_disposeCallbacks.push_back(std::move(callback));
}

void ElementBase::rebuild()
{
    const bool first = !m_hasBuilt;
    endGeneration();
    // Old dependencies still list this holder as a dependent during the build, so they stay
    // observed and are not disposed just before being used again.
    m_staleDependencies = std::move(m_dependencies);
    m_dependencies.clear();
    m_depth = 0;
    // Cleared before the build runs, so that a change arriving during it can mark the holder dirty
    // again.
    m_dirty = false;
    m_hasBuilt = true;
    m_building = true;
    ++m_core->m_activeBuilds;
    m_ref = std::make_shared<RefCore>(RefCore { this });
    if (!first) {
        wakeDependents(Edge::rebuild);
    }
    Ref ref(m_ref);
    try {
        performBuild(ref);
    } catch (...) {
        finishBuild();
        throw;
    }
    // Does nothing if performBuild has already ended the building phase. Inside a nested build the
    // count is still above zero, and the flush is left to the outermost one.
    finishBuild();
    if (m_core->m_activeBuilds == 0) {
        m_core->flush();
    }
}

void ElementBase::finishBuild()
{
    if (!m_building) {
        return;
    }
    m_building = false;
    --m_core->m_activeBuilds;
    const std::vector<Link> stale = std::move(m_staleDependencies);
    m_staleDependencies.clear();
    for (const Link& link : stale) {
        // With old dependencies A and B and new ones B and C, only A is released; B keeps its back
        // link throughout.
        if (std::find(m_dependencies.begin(), m_dependencies.end(), link) == m_dependencies.end()) {
            link.element->removeDependent(*this, link.edge);
        }
    }
}

void ElementBase::wakeDependents(Edge edge)
{
    const std::vector<Link> dependents = m_dependents;
    for (const Link& link : dependents) {
        if (link.edge != edge) {
            continue;
        }
        ElementBase& dependent = *link.element;
        // A dependent in the middle of its build that has not used this holder yet will see the
        // new state when it does (or drop the dependency); waking it would only build it twice.
        if (dependent.m_building
            && std::find(dependent.m_dependencies.begin(), dependent.m_dependencies.end(),
                   Link { this, edge })
                == dependent.m_dependencies.end()) {
            continue;
        }
        dependent.markNeedsBuild();
    }
}

void ElementBase::removeDependent(ElementBase& dependent, Edge edge)
{
    eraseFirst(m_dependents, Link { &dependent, edge });
    if (!isObserved()) {
        m_core->scheduleDisposalCheck(*this);
    }
}

void ElementBase::endGeneration()
{
    if (m_ref) {
        // The ref is detached before any dispose callback runs, so a callback holding it can no
        // longer reach this element through it.
        m_ref->element = nullptr;
        m_ref.reset();
    }
    const auto subscriptions = std::move(m_subscriptions);
    m_subscriptions.clear();
    for (const auto& slot : subscriptions) {
        if (ElementBase* owner = slot->owner()) {
            owner->removeListenerSlot(*slot);
        }
    }
    // The list is moved out first, so a callback that registers another one does not alter the
    // list being walked. A throwing callback is reported and the rest still run.
    const auto callbacks = std::move(m_disposeCallbacks);
    m_disposeCallbacks.clear();
    for (const auto& callback : callbacks) {
        try {
            callback();
        } catch (...) {
            reportCallbackError(std::current_exception());
        }
    }
}

void ElementBase::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    m_dirty = false;
    endGeneration();
    std::vector<Link> dependencies = std::move(m_dependencies);
    // A holder disposed in the middle of a build has links in both lists. One present in both is
    // removed twice, and the second removal finds nothing.
    dependencies.insert(dependencies.end(), m_staleDependencies.begin(), m_staleDependencies.end());
    m_dependencies.clear();
    m_staleDependencies.clear();
    for (const Link& link : dependencies) {
        link.element->removeDependent(*this, link.edge);
    }
    for (const auto& slot : m_listeners) {
        slot->m_owner = nullptr;
    }
    m_listeners.clear();
    onDisposed();
}

// ----- ContainerCore

ContainerCore::ContainerCore(Overrides overrides)
    : m_overrides(std::move(overrides))
    , m_thread(QThread::currentThread())
{
}

ContainerCore::~ContainerCore()
{
    disposeAll();
}

ElementBase* ContainerCore::find(const ProviderKey& key) const
{
    // Every use of a container passes here; holders are not guarded against other threads.
    Q_ASSERT_X(QThread::currentThread() == m_thread, "ProviderContainer",
        "used off the thread that made it");
    const auto found = m_elements.find(key);
    return found == m_elements.end() ? nullptr : found->second.get();
}

bool ContainerCore::holdsAnyOf(const DeclarationBase* declaration) const
{
    return m_holdersOf.contains(declaration);
}

const ContainerCore::Factory* ContainerCore::overrideFor(const DeclarationBase* declaration) const
{
    const auto found = m_overrides.find(declaration);
    return found == m_overrides.end() ? nullptr : &found->second;
}

ElementBase& ContainerCore::adopt(std::unique_ptr<ElementBase> element)
{
    ElementBase& adopted = *element;
    const ProviderKey key = adopted.key();
    // The element enters the table before it is built, so a lookup from its own build finds it and
    // ensureBuilt can report the cycle.
    if (m_elements.emplace(key, std::move(element)).second)
        ++m_holdersOf[key.declaration];
    adopted.ensureBuilt();
    // A holder that was only read has no observer, so it is already a candidate for disposal.
    if (!adopted.isObserved()) {
        scheduleDisposalCheck(adopted);
    }
    return adopted;
}

void ContainerCore::enqueueRebuild(ElementBase& element)
{
    if (!element.m_queued) {
        element.m_queued = true;
        m_rebuildQueue.push_back(&element);
    }
}

void ContainerCore::flush()
{
    if (m_flushing || m_activeBuilds > 0) {
        return;
    }
    m_flushing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset { m_flushing };
    while (!m_rebuildQueue.empty()) {
        // Lowest depth first. If B watches A, and C watches both, a change of A queues B (depth 1)
        // and C (depth 2); B rebuilds first, and C then rebuilds once with both new states.
        const auto next = std::min_element(m_rebuildQueue.begin(), m_rebuildQueue.end(),
            [](const ElementBase* a, const ElementBase* b) { return a->m_depth < b->m_depth; });
        ElementBase* element = *next;
        m_rebuildQueue.erase(next);
        element->m_queued = false;
        // Since being queued, the element may have been built through ensureBuilt or have lost its
        // observers; in the latter case it stays dirty until its next use.
        if (element->m_dirty && element->isObserved()) {
            element->rebuild();
        }
    }
}

void ContainerCore::scheduleDisposalCheck(ElementBase& element)
{
    if (element.m_lifetime == Lifetime::kept || element.m_disposalPending || m_tearingDown) {
        return;
    }
    element.m_disposalPending = true;
    m_disposalCandidates.push_back(&element);
    if (!m_disposalScheduled) {
        m_disposalScheduled = true;
        // One microtask serves all candidates gathered until it runs. The weak pointer lets the
        // container go before then.
        scheduleMicrotask([weak = weak_from_this()] {
            if (const auto core = weak.lock()) {
                core->runDisposalChecks();
            }
        });
    }
}

void ContainerCore::runDisposalChecks()
{
    // Disposing one holder may leave what it watched unobserved; those go in the same pass.
    while (!m_disposalCandidates.empty()) {
        ElementBase* element = m_disposalCandidates.front();
        m_disposalCandidates.erase(m_disposalCandidates.begin());
        element->m_disposalPending = false;
        if (!element->isObserved() && !element->isBuilding()) {
            disposeElement(*element);
        }
    }
    // Reset only after the loop, so candidates added while disposing join this pass instead of
    // scheduling another microtask.
    m_disposalScheduled = false;
}

void ContainerCore::disposeAll()
{
    m_tearingDown = true;
    // Starts again from begin() each time, because one call can erase several entries.
    while (!m_elements.empty()) {
        disposeWithDependents(*m_elements.begin()->second);
    }
}

void ContainerCore::disposeWithDependents(ElementBase& element)
{
    // Ends because disposing a dependent removes its back links from this element. If C watches B
    // and B watches A, disposing A goes C, B, A.
    while (!element.m_dependents.empty()) {
        disposeWithDependents(*element.m_dependents.front().element);
    }
    disposeElement(element);
}

void ContainerCore::disposeElement(ElementBase& element)
{
    element.dispose();
    // Done after dispose and before the erase below, so neither queue keeps a pointer to the
    // destroyed element.
    eraseFirst(m_rebuildQueue, &element);
    eraseFirst(m_disposalCandidates, &element);
    // Copied because the erase destroys the element together with its own key.
    const ProviderKey key = element.key();
    if (m_elements.erase(key) > 0) {
        const auto holders = m_holdersOf.find(key.declaration);
        // Entries are dropped at zero, which lets holdsAnyOf test for presence alone.
        if (--holders->second == 0)
            m_holdersOf.erase(holders);
    }
}

} // namespace velmora::state::internal
