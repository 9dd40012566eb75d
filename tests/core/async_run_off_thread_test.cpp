/*
 * Checks work handed to worker threads: where it runs, where the awaiting coroutine resumes, and
 * how values, exceptions and the freeing of an object cross between threads. Real threads are
 * used, so the tests wait with waitFor() or a future instead of advancing a virtual clock.
 */
#include "core/async/release_off_thread.h"
#include "core/async/run_off_thread.h"
#include "core/platform_errors.h"

#include "core/async_test_support.h"
#include "support/wait_for_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

namespace {

using velmora::testing::waitFor;

Task<std::string> sumOffThread(std::vector<int> values, std::vector<std::string>& log)
{
    QThread* const ui = QThread::currentThread();
    const auto [sum, workerThread] = co_await runOffThread(
        [](const std::vector<int>& v) {
            // The worker sends back its own thread pointer with the sum instead of logging it, so
            // log is touched only from the coroutine and needs no lock.
            return std::make_pair(std::accumulate(v.begin(), v.end(), 0), QThread::currentThread());
        },
        values);
    log.push_back(workerThread != ui ? "computed off the UI thread" : "computed on the UI thread");
    log.push_back(
        QThread::currentThread() == ui ? "resumed on the UI thread" : "resumed elsewhere");
    co_return std::to_string(sum);
}

} // namespace

TEST(RunOffThreadTest, ReturnsTheValueAndResumesOnTheUiThread)
{
    std::vector<std::string> log;
    std::vector<int> values(1000);
    // Fills in 1 to 1000, whose sum is 1000 * 1001 / 2 = 500500. Had the zeros assigned after the
    // call reached the worker, the sum would differ.
    std::iota(values.begin(), values.end(), 1);
    auto task = sumOffThread(values, log);
    // The worker has its own copy; changing ours cannot reach it.
    values.assign(3, 0);
    waitFor(task);
    ASSERT_TRUE(task.hasValue());
    EXPECT_EQ(task.result(), "500500");
    EXPECT_EQ(log,
        (std::vector<std::string> { "computed off the UI thread", "resumed on the UI thread" }));
}

TEST(RunOffThreadTest, ExceptionsComeBackToTheAwaiter)
{
    // The lambda captures nothing on purpose: its closure object is gone when this statement ends,
    // while the text parameter lives in the coroutine's own frame.
    auto task = [](std::string text) -> Task<std::string> {
        try {
            co_await runOffThread(
                [](std::string t) -> int { throw FormatError(QString::fromStdString(t)); }, text);
            co_return "no error";
        } catch (const FormatError& e) {
            co_return e.toString().toStdString();
        }
    }("bad digits");
    waitFor(task);
    EXPECT_EQ(task.result(), "FormatException: bad digits");

    // No coroutine awaits this one, so the task holds the exception until result() throws it.
    auto failedVoid = runOffThread([] { throw std::runtime_error("void work"); });
    waitFor(failedVoid);
    EXPECT_THROW(failedVoid.result(), std::runtime_error);
}

TEST(RunOffThreadTest, MoveOnlyArgumentsAndResultsAreMovedAcross)
{
    auto task = runOffThread(
        [](std::unique_ptr<int> input) {
            return std::make_unique<std::string>(std::to_string(*input * 3));
        },
        std::make_unique<int>(14));
    // A unique_ptr cannot be copied, so a copy on the way in or out would not compile. The worker
    // turns 14 into 14 * 3 = 42.
    waitFor(task);
    ASSERT_TRUE(task.hasValue());
    EXPECT_EQ(*task.result(), "42");
}

// The last reference goes on a worker, so that freeing a large value never holds the window.
TEST(RunOffThreadTest, AReleasedValueIsFreedOnAWorker)
{
    // The deleter shares ownership of the promise, so it can still set the value if the wait below
    // runs out and the test returns first.
    auto freed = std::make_shared<std::promise<QThread*>>();
    std::future<QThread*> where = freed->get_future();
    // The temporary is the sole owner, so the deleter runs on the thread that drops the last
    // reference. A copy kept in this test would hold back the release being measured.
    releaseOffThread(std::shared_ptr<int>(new int(7), [freed](const int* value) {
        delete value;
        freed->set_value(QThread::currentThread());
    }));
    ASSERT_EQ(where.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(where.get(), QThread::currentThread());
}

} // namespace velmora
