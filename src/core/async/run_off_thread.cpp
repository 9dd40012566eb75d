#include "core/async/run_off_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

namespace velmora::detail {
namespace {

class Work final : public QRunnable {
public:
    explicit Work(std::function<void()> work)
        : m_work(std::move(work))
    {
        setAutoDelete(true);
    }
    void run() override
    {
        m_work();
        m_work = nullptr;
    }

private:
    std::function<void()> m_work;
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

void startOnThreadPool(std::function<void()> work)
{
    uiReceiver();
    QThreadPool::globalInstance()->start(new Work(std::move(work)));
}

void postToUiThread(std::function<void()> deliver)
{
    QCoreApplication::postEvent(uiReceiver(), new DeliveryEvent(std::move(deliver)));
}

} // namespace velmora::detail
