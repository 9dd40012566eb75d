#include "core/async/run_off_thread.h"

#include <QCoreApplication>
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

// The UI-thread object that results are delivered to. It is never destroyed, so that a worker
// finishing during shutdown never posts to a dead receiver.
QObject* uiReceiver()
{
    static QObject* const receiver = [] {
        auto* object = new QObject;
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
    QMetaObject::invokeMethod(uiReceiver(), std::move(deliver), Qt::QueuedConnection);
}

} // namespace velmora::detail
