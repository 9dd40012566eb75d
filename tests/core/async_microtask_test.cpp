/*
 * Checks when queued microtasks run: on an explicit drainMicrotasks(), after a top-level event of
 * a DrainingApplication, and from the plain Qt event loop. Each test writes to the fixture's log
 * and compares the whole order, because the order is the rule being kept.
 */
#include "core/async/draining_application.h"
#include "core/async/microtask_queue.h"

#include "core/async_test_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

namespace {

using MicrotaskTest = velmora::testing::VirtualTimeTest;

// Stands in for QApplication: delivers straight to the receiver.
class DeliveringBase : public QObject {
public:
    virtual bool notify(QObject* receiver, QEvent* event) { return receiver->event(event); }
};

// Logs each event, queues a microtask per event, and sends a nested event from inside the first.
class Receiver final : public QObject {
public:
    Receiver(DrainingApplication<DeliveringBase>& app, std::vector<std::string>& log)
        : m_app(app)
        , m_log(log)
    {
    }
    bool event(QEvent* event) override
    {
        const std::string name = event->type() == QEvent::User ? "outer" : "nested";
        m_log.push_back(name + " event");
        // The microtask uses this receiver after event() has returned, so the receiver has to live
        // until the queue is drained.
        scheduleMicrotask([this, name] { m_log.push_back(name + " microtask"); });
        if (event->type() == QEvent::User) {
            QEvent nested(static_cast<QEvent::Type>(QEvent::User + 1));
            // This goes back through the application's notify() while the outer one is still
            // running. The inner call must not drain, or "outer microtask" would be logged before
            // "outer event ends".
            m_app.notify(this, &nested);
            m_log.push_back("outer event ends");
        }
        return true;
    }

private:
    DrainingApplication<DeliveringBase>& m_app;
    std::vector<std::string>& m_log;
};

} // namespace

TEST_F(MicrotaskTest, MicrotasksRunInOrderAndThoseQueuedWhileDrainingRunInTheSameDrain)
{
    scheduleMicrotask([this] {
        log.push_back("a");
        scheduleMicrotask([this] { log.push_back("c"); });
    });
    scheduleMicrotask([this] {
        log.push_back("b");
        throw std::runtime_error("b failed");
    });
    // The count of 3 includes c, which a queued during the drain. It joins the back of the queue
    // and so runs after b, and the exception from b does not stop it.
    EXPECT_EQ(drainMicrotasks(), 3u);
    EXPECT_EQ(log, (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(unhandled, std::vector<std::string> { "b failed" });
    EXPECT_EQ(pendingMicrotaskCount(), 0u);
}

TEST_F(MicrotaskTest, TheApplicationDrainsAfterEachTopLevelEventOnly)
{
    // The base is a plain QObject, so this can exist beside the real application object, of which
    // Qt allows just one at a time.
    DrainingApplication<DeliveringBase> app;
    Receiver receiver(app, log);
    QEvent first(QEvent::User);
    app.notify(&receiver, &first);
    log.push_back("between events");
    // This type is not QEvent::User, so the receiver logs it as "nested" although it is sent at
    // top level here. Its microtask therefore runs as soon as this one event ends.
    QEvent second(static_cast<QEvent::Type>(QEvent::User + 1));
    app.notify(&receiver, &second);
    EXPECT_EQ(log,
        (std::vector<std::string> { "outer event", "nested event", "outer event ends",
            "outer microtask", "nested microtask", "between events", "nested event",
            "nested microtask" }));
}

TEST_F(MicrotaskTest, TheEventLoopAloneRunsMicrotasksQueuedOutsideAndDuringItsDrains)
{
    // Queued outside any event: the loop's wake-up drains it, together with what it queues.
    scheduleMicrotask([this] {
        log.push_back("a");
        scheduleMicrotask([this] {
            log.push_back("b");
            // An event that queues one more after this drain has ended.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this] { scheduleMicrotask([this] { log.push_back("c"); }); },
                Qt::QueuedConnection);
        });
    });
    // Nothing here drains by hand, as the loop's own wake-up is under test. At most 50 passes of
    // up to 5 ms each are made, so a lost wake-up fails the check below instead of hanging.
    for (int i = 0; i < 50 && log.size() < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(log, (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(pendingMicrotaskCount(), 0u);
}

} // namespace velmora
