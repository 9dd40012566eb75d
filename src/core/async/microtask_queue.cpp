#include "core/async/microtask_queue.h"

#include "core/async/unhandled_error.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <deque>

namespace velmora {
namespace {

// Receives the wake-up event posted when work is queued, and drains the queue whenever the event
// loop is about to wait, so that microtasks run after the event that queued them.
class DrainHook final : public QObject {
public:
    explicit DrainHook(QObject* parent)
        : QObject(parent)
    {
    }
    bool event(QEvent* event) override;
};

const QEvent::Type wakeUpEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Never destroyed: tasks may complete during static destruction.
struct Queue {
    std::deque<std::function<void()>> items;
    bool wakeUpPosted = false;
    // Drains under way: what they queue meanwhile they run themselves, with no wake-up.
    int draining = 0;
    QPointer<DrainHook> hook;
};

Queue& queue()
{
    static auto* const instance = new Queue;
    return *instance;
}

bool onUiThread()
{
    const auto* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

// Creates the hook for the current application object; UI thread only.
DrainHook* ensureHook(Queue& q)
{
    auto* app = QCoreApplication::instance();
    if (app == nullptr || QCoreApplication::closingDown()) {
        return nullptr;
    }
    if (q.hook.isNull() && QThread::currentThread() == app->thread()) {
        q.hook = new DrainHook(app);
        if (auto* dispatcher = QAbstractEventDispatcher::instance(app->thread())) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, q.hook.data(),
                [] { drainMicrotasks(); });
        }
        q.wakeUpPosted = false;
    }
    return q.hook.data();
}

bool DrainHook::event(QEvent* event)
{
    if (event->type() != wakeUpEventType) {
        return QObject::event(event);
    }
    queue().wakeUpPosted = false;
    drainMicrotasks();
    return true;
}

} // namespace

void scheduleMicrotask(std::function<void()> microtask)
{
    if (!microtask) {
        return;
    }
    if (!onUiThread()) {
        // Hop to the UI thread first; the queue itself is touched there only.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [microtask = std::move(microtask)]() mutable {
                scheduleMicrotask(std::move(microtask));
            },
            Qt::QueuedConnection);
        return;
    }
    auto& q = queue();
    DrainHook* hook = ensureHook(q);
    q.items.push_back(std::move(microtask));
    if (hook != nullptr && !q.wakeUpPosted && q.draining == 0) {
        q.wakeUpPosted = true;
        QCoreApplication::postEvent(hook, new QEvent(wakeUpEventType), Qt::HighEventPriority);
    }
}

std::size_t drainMicrotasks()
{
    if (!onUiThread()) {
        return 0;
    }
    auto& q = queue();
    std::size_t count = 0;
    ++q.draining;
    while (!q.items.empty()) {
        auto microtask = std::move(q.items.front());
        q.items.pop_front();
        ++count;
        try {
            microtask();
        } catch (...) {
            reportUnhandledError(std::current_exception());
        }
    }
    --q.draining;
    return count;
}

std::size_t pendingMicrotaskCount()
{
    return queue().items.size();
}

} // namespace velmora
