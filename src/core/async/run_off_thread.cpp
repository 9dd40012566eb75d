#include "core/async/run_off_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#ifdef __linux__
#include <cerrno>
#include <sys/resource.h>
#endif

namespace velmora {
namespace {

// How far the giving-way pool's threads stand below the others.
constexpr int kGivingWayNiceness = 10;

// On Linux a thread's niceness is its own: a giving-way thread lowers itself the first time it
// runs work.
void giveWayOnce()
{
#ifdef __linux__
    thread_local bool given = false;
    if (given)
        return;
    given = true;
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        setpriority(PRIO_PROCESS, 0, std::min(current + kGivingWayNiceness, 19));
#endif
}

QPointer<QThreadPool> givingWayPool;

// Joins the giving-way pool's threads as the application goes away, before the shared pool is
// joined, while its work can still post its outcome.
void joinGivingWayPool()
{
    delete givingWayPool.data();
    givingWayPool = nullptr;
}

class Work final : public QRunnable {
public:
    Work(std::function<void()> work, bool givingWay)
        : m_work(std::move(work))
        , m_givingWay(givingWay)
    {
        setAutoDelete(true);
    }
    void run() override
    {
        if (m_givingWay)
            giveWayOnce();
        m_work();
        m_work = nullptr;
    }

private:
    std::function<void()> m_work;
    bool m_givingWay;
};

const QEvent::Type deliveryEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Carries a result to the UI thread. Qt deletes a posted event on the receiver's thread, so the
// result and the completer are released there, never on the pool thread.
class DeliveryEvent final : public QEvent {
public:
    explicit DeliveryEvent(std::function<void()> deliver)
        : QEvent(deliveryEventType)
        , m_deliver(std::move(deliver))
    {
    }
    void deliver() { m_deliver(); }

private:
    std::function<void()> m_deliver;
};

class Receiver final : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != deliveryEventType) {
            return QObject::event(event);
        }
        static_cast<DeliveryEvent*>(event)->deliver();
        return true;
    }
};

// The UI-thread object results are delivered to. It is never destroyed, so that a worker
// finishing during shutdown never posts to a dead receiver.
QObject* uiReceiver()
{
    static QObject* const receiver = [] {
        auto* object = new Receiver;
        if (auto* app = QCoreApplication::instance()) {
            object->moveToThread(app->thread());
        }
        return object;
    }();
    return receiver;
}

} // namespace

QThreadPool& sharedWorkerPool()
{
    // Qt's own pool, which the application joins as it goes away.
    return *QThreadPool::globalInstance();
}

QThreadPool& givingWayWorkerPool()
{
    if (!givingWayPool) {
        givingWayPool = new QThreadPool();
        givingWayPool->setMaxThreadCount(2);
        qAddPostRoutine(joinGivingWayPool);
    }
    return *givingWayPool;
}

int parallelWorkerLanes()
{
    return std::max(1, sharedWorkerPool().maxThreadCount() - 1);
}

namespace detail {

void startOnThreadPool(QThreadPool& pool, std::function<void()> work)
{
    uiReceiver();
    pool.start(new Work(std::move(work), &pool == givingWayPool.data()));
}

void postToUiThread(std::function<void()> deliver)
{
    QCoreApplication::postEvent(uiReceiver(), new DeliveryEvent(std::move(deliver)));
}

} // namespace detail
} // namespace velmora
