/*
 * Checks the contract of Task and Completer: when a coroutine starts, when its awaiters resume,
 * who receives a failure and when a result is moved rather than copied. Most coroutines here wait
 * on a gate, a task whose Completer the test holds, so a test can look at the pending state,
 * complete the gate and call drainMicrotasks() to let the waiting code run. Outcomes are read from
 * the returned task, from log or from unhandled. Checks made before the drain matter as much as
 * those after it, since they show that nothing resumed early.
 */
#include "core/async/task.h"
#include "core/async/unhandled_error.h"
#include "core/async/with_timeout.h"
#include "core/platform_errors.h"

#include "core/async_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
using velmora::testing::describe;

namespace {

using TaskTest = velmora::testing::VirtualTimeTest;

Task<int> immediate(int value)
{
    co_return value;
}

// Logs on both sides of its await, so the order of the entries shows how far the call itself ran
// and when the coroutine resumed.
Task<int> doubled(Task<int> source, std::vector<std::string>& log)
{
    log.push_back("doubled: before");
    const int value = co_await source;
    log.push_back("doubled: got " + std::to_string(value));
    co_return value * 2;
}

Task<void> throwsBeforeSuspending()
{
    throw std::runtime_error("at once");
    // Never reached, but it makes this function a coroutine: without it the exception would leave
    // the call itself instead of being stored in the task.
    co_return;
}

// The innermost of three nested coroutines: outer awaits middle, which awaits this one. The throw
// comes after the suspension, so the error travels through resumed awaits and not up the original
// call stack.
Task<int> inner(Task<int> gate, bool fail)
{
    const int value = co_await gate;
    if (fail) {
        throw RangeError(QStringLiteral("inner failed"));
    }
    co_return value;
}

Task<int> middle(Task<int> gate, bool fail)
{
    // No handler here: the error passes through.
    const int value = co_await inner(gate, fail);
    co_return value + 1;
}

// Turns both endings into text, so that one comparison covers them: gate 7 gives "value 8", as
// middle adds 1. Errors other than RangeError are not caught and fail the returned task.
Task<std::string> outer(Task<int> gate, bool fail)
{
    try {
        const int value = co_await middle(gate, fail);
        co_return "value " + std::to_string(value);
    } catch (const RangeError& e) {
        co_return "caught " + e.toString().toStdString();
    }
}

} // namespace

TEST_F(TaskTest, StartsEagerlyAndResumesTheAwaiterAsAMicrotask)
{
    Completer<int> completer;
    auto task = doubled(completer.task(), log);
    EXPECT_EQ(log, std::vector<std::string> { "doubled: before" });
    EXPECT_FALSE(task.isReady());

    completer.complete(21);
    // Completing never resumes the awaiter inside the completing code.
    EXPECT_EQ(log, std::vector<std::string> { "doubled: before" });
    // The one entry is the resumption of doubled, queued by complete().
    EXPECT_EQ(pendingMicrotaskCount(), 1u);

    drainMicrotasks();
    EXPECT_EQ(log, (std::vector<std::string> { "doubled: before", "doubled: got 21" }));
    ASSERT_TRUE(task.hasValue());
    EXPECT_EQ(task.result(), 42);
}

TEST_F(TaskTest, AwaitingAReadyTaskStillYieldsToTheCaller)
{
    auto task = doubled(immediate(4), log);
    log.push_back("caller continues");
    // The awaited task was ready before doubled began, yet its await goes through the queue, so
    // callers see the same order in both cases.
    EXPECT_FALSE(task.isReady());
    drainMicrotasks();
    EXPECT_EQ(log,
        (std::vector<std::string> { "doubled: before", "caller continues", "doubled: got 4" }));
    EXPECT_EQ(task.result(), 8);
}

TEST_F(TaskTest, ExceptionsPassThroughNestedAwaits)
{
    struct Case {
        bool fail;
        std::string expected;
    };
    for (const Case& c :
        { Case { false, "value 8" }, Case { true, "caught RangeError: inner failed" } }) {
        Completer<int> gate;
        auto task = outer(gate.task(), c.fail);
        gate.complete(7);
        // One drain carries the outcome up through all three levels, including resumptions that
        // become due only while it runs.
        drainMicrotasks();
        ASSERT_TRUE(task.hasValue()) << c.expected;
        EXPECT_EQ(task.result(), c.expected);
    }
    EXPECT_TRUE(unhandled.empty());
}

TEST_F(TaskTest, AFailureIsKeptInTheTaskAndRethrownByResult)
{
    // Thrown before the first suspension: the caller still gets a task, not an exception.
    auto task = throwsBeforeSuspending();
    ASSERT_TRUE(task.hasError());
    EXPECT_THROW(task.result(), std::runtime_error);
    EXPECT_EQ(describe(task.error()), "at once");

    auto failed = Task<int>::failed(StateError(QStringLiteral("no")));
    EXPECT_THROW(failed.result(), StateError);
    drainMicrotasks();
    EXPECT_TRUE(unhandled.empty());
}

TEST_F(TaskTest, ResultOfAPendingOrEmptyTaskIsAStateError)
{
    Completer<void> completer;
    // Each task() call gives a handle to the same state, so dropping this temporary does not
    // disturb the completer used below.
    EXPECT_THROW(completer.task().result(), StateError);
    // A default-constructed task has no state to ask about, so even isReady() throws; isValid() is
    // the query that works on it.
    EXPECT_THROW(Task<int>().isReady(), StateError);
    EXPECT_FALSE(Task<int>().isValid());
    completer.complete();
    EXPECT_NO_THROW(completer.task().result());
}

TEST_F(TaskTest, ReadyTasksAndCompletersOfVoid)
{
    EXPECT_TRUE(Task<void>::ready().hasValue());
    EXPECT_EQ(Task<std::string>::ready("x").result(), "x");

    Completer<void> completer;
    EXPECT_FALSE(completer.isCompleted());
    completer.complete();
    EXPECT_TRUE(completer.isCompleted());
    // A completer settles once: a second value or a late error throws, and the first outcome
    // stays.
    EXPECT_THROW(completer.complete(), StateError);
    EXPECT_THROW(completer.completeError(std::runtime_error("late")), StateError);
    EXPECT_TRUE(completer.task().hasValue());
}

TEST_F(TaskTest, ThenRunsAfterCompletionInRegistrationOrder)
{
    Completer<int> completer;
    auto task = completer.task();
    task.then([this](const Task<int>& t) { log.push_back("first " + std::to_string(t.result())); });
    task.then([this](const Task<int>&) { log.push_back("second"); });
    // The callbacks wait with the pending task and are not queued yet, so this drain has nothing
    // to run.
    drainMicrotasks();
    EXPECT_TRUE(log.empty());

    completer.complete(3);
    EXPECT_TRUE(log.empty());
    drainMicrotasks();
    EXPECT_EQ(log, (std::vector<std::string> { "first 3", "second" }));

    // On a task that has completed already, the callback still waits for the next step.
    task.then([this](const Task<int>&) { log.push_back("late"); });
    EXPECT_EQ(log.size(), 2u);
    drainMicrotasks();
    EXPECT_EQ(log.back(), "late");
}

TEST_F(TaskTest, EveryListenerOfOneTaskResumesInTheOrderItStartedListening)
{
    Completer<int> completer;
    const auto task = completer.task();
    task.then([this](const Task<int>&) { log.push_back("then 1"); });
    auto a = doubled(task, log);
    task.then([this](const Task<int>&) { log.push_back("then 2"); });
    auto b = doubled(task, log);
    completer.complete(5);
    drainMicrotasks();
    // Both "before" entries come first because doubled runs to its await when called. The rest
    // follows the order of registration: callback, a, callback, b.
    EXPECT_EQ(log,
        (std::vector<std::string> { "doubled: before", "doubled: before", "then 1",
            "doubled: got 5", "then 2", "doubled: got 5" }));
    EXPECT_EQ(a.result(), 10);
    EXPECT_EQ(b.result(), 10);
}

TEST_F(TaskTest, ADroppedPendingTaskKeepsRunningToTheEnd)
{
    Completer<int> completer;
    auto done = std::make_shared<bool>(false);
    {
        // Gate and flag are parameters, not captures: parameters live in the coroutine frame,
        // while captures would die with the temporary closure before the coroutine resumes.
        auto dropped = [](Task<int> gate, std::shared_ptr<bool> flag) -> Task<void> {
            co_await gate;
            *flag = true;
        }(completer.task(), done);
    }
    completer.complete(1);
    drainMicrotasks();
    EXPECT_TRUE(*done);
}

TEST_F(TaskTest, AnAbandonedCompleterFailsItsAwaiters)
{
    Task<std::string> task;
    {
        Completer<int> completer;
        task = outer(completer.task(), false);
    }
    drainMicrotasks();
    // Destroying the completer fails the gate with a StateError. The handler in outer takes only
    // RangeError, so the error ends up in this task instead of becoming text.
    ASSERT_TRUE(task.hasError());
    EXPECT_THROW(task.result(), StateError);
    EXPECT_EQ(describe(task.error()), "Bad state: Task was abandoned before it completed");
}

TEST_F(TaskTest, AnAbandonmentReachesItsAwaitersButIsNoUnhandledErrorByItself)
{
    std::vector<std::string> reported;
    // Takes the place of the fixture's handler and writes to a local vector. It has to be replaced
    // before the test returns, because TearDown drains again and a report then would reach a dead
    // object.
    const UnhandledErrorHandler previous = setUnhandledErrorHandler(
        [&](std::exception_ptr error) { reported.push_back(describe(error)); });
    // Never asked for its task, its task dropped, or kept and never looked at: nothing to report.
    {
        Completer<int> unasked;
    }
    {
        Completer<int> dropped;
        (void)dropped.task();
    }
    {
        Task<int> kept;
        {
            Completer<int> source;
            kept = source.task();
        }
        drainMicrotasks();
        EXPECT_TRUE(kept.hasError());
    }
    drainMicrotasks();
    EXPECT_TRUE(reported.empty());
    // A callback still waiting hears of it.
    bool heard = false;
    {
        Completer<int> watched;
        // Only hasError() is asked, never error(), and still the final list has no entry for this
        // abandonment.
        watched.task().then([&](const Task<int>& done) { heard = done.hasError(); });
    }
    drainMicrotasks();
    EXPECT_TRUE(heard);
    // A coroutine that fails by it, with nobody looking at its own task, reports as any failure.
    {
        Completer<int> gate;
        // The coroutine's own task is discarded at once. When gate goes, the await throws and the
        // error becomes the coroutine's own failure, which is the single entry expected below.
        [](Task<int> waited) -> Task<void> { co_await waited; }(gate.task());
    }
    drainMicrotasks();
    setUnhandledErrorHandler(previous);
    EXPECT_EQ(reported,
        (std::vector<std::string> { "Bad state: Task was abandoned before it completed" }));
}

TEST_F(TaskTest, MoveOnlyValuesReachTheAwaiter)
{
    Completer<std::unique_ptr<int>> completer;
    auto task = [](Task<std::unique_ptr<int>> source) -> Task<int> {
        // A unique_ptr cannot be copied, so even this await by name moves it out of the task; a
        // copyable value stays in place, as awaitsByName shows.
        auto value = co_await source;
        co_return *value;
    }(completer.task());
    completer.complete(std::make_unique<int>(9));
    drainMicrotasks();
    EXPECT_EQ(task.result(), 9);
}

TEST_F(TaskTest, OnlyUnobservedFailuresReachTheUnhandledErrorHandler)
{
    (void)Task<int>::failed(std::runtime_error("nobody looked"));
    {
        // Asking for the error marks it as seen, so nothing is reported when the handle goes.
        auto seen = Task<int>::failed(std::runtime_error("seen"));
        (void)seen.error();
    }
    {
        auto awaited = [](Task<int> source) -> Task<void> {
            try {
                co_await source;
            } catch (const std::runtime_error&) {
            }
        }(Task<int>::failed(std::runtime_error("awaited")));
    }
    // A coroutine whose error nobody takes: reported when its last handle goes.
    (void)throwsBeforeSuspending();
    // A then-callback handles the error only by asking for it.
    Task<int>::failed(std::runtime_error("asked in then")).then([](const Task<int>& t) {
        (void)t.error();
    });
    Task<int>::failed(std::runtime_error("ignored in then")).then([](const Task<int>&) {});
    drainMicrotasks();
    // Six failures were made and three remain: "seen", "awaited" and "asked in then" were each
    // read by somebody.
    EXPECT_EQ(
        unhandled, (std::vector<std::string> { "nobody looked", "at once", "ignored in then" }));
}

namespace {

// Counts its lives: every copy or move made is one more to end.
struct Counted {
    explicit Counted(int* alive)
        : alive(alive)
    {
        ++*alive;
    }
    Counted(const Counted& other)
        : alive(other.alive)
    {
        ++*alive;
    }
    // A moved-from object is still destroyed, so a move adds one too, and other.alive stays set
    // for that destructor to count down.
    Counted(Counted&& other) noexcept
        : alive(other.alive)
    {
        ++*alive;
    }
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --*alive; }
    // The counter must outlive every object pointing at it. Zero at the end means each
    // construction had one destruction; a negative value means something ended twice.
    int* alive;
};

struct Scope {
    Counted first;
    Counted second;
};

Task<int> takesScope(Scope scope, Task<int> gate)
{
    const int value = co_await gate;
    // Reads both members after the suspension, when they must still be alive in the frame. Equal
    // pointers add 1, so gate 4 gives 5.
    co_return value + (scope.first.alive == scope.second.alive ? 1 : 0);
}

Task<int> takesCounted(Counted counted, Task<int> gate)
{
    const int value = co_await gate;
    // A non-null pointer adds 1, so gate 4 gives 5 here as well and one expectation serves both
    // forms.
    co_return value + (counted.alive ? 1 : 0);
}

// The forms the sources use for values handed to an awaited call (an aggregate temporary in
// the awaiting statement itself GCC 12 ends twice: AwaitingStatementRule keeps it out).
struct Caller {
    // The pending calls hold this member's address, so a Caller must stay in place until they
    // finish.
    int alive = 0;
    Task<int> namedAggregate(Task<int> gate)
    {
        // The moved-from local lives across the suspension beside the objects moved out of it, and
        // all of them have to end.
        Scope scope { Counted(&alive), Counted(&alive) };
        const int value = co_await takesScope(std::move(scope), gate);
        co_return value;
    }
    Task<int> parenthesisedTemporary(Task<int> gate)
    {
        const int value = co_await takesCounted(Counted(&alive), gate);
        co_return value;
    }
};

} // namespace

// Every value made for one awaited call ends exactly once, across the suspension.
TEST_F(TaskTest, ArgumentsOfAnAwaitedCallEndOnceEach)
{
    for (const bool named : { true, false }) {
        Caller caller;
        Completer<int> gate;
        Task<int> task = named ? caller.namedAggregate(gate.task())
                               : caller.parenthesisedTemporary(gate.task());
        EXPECT_GT(caller.alive, 0) << named;
        gate.complete(4);
        drainMicrotasks();
        EXPECT_EQ(task.result(), 5) << named;
        // The task is still held here, so the count is zero because the finished coroutines
        // released their arguments, not because the handle went.
        EXPECT_EQ(caller.alive, 0) << named;
    }
}

namespace {

// A payload that counts its copies: large results (rows, documents) must not be copied once per
// await on their way up.
struct CopyCounted {
    explicit CopyCounted(std::shared_ptr<int> copies)
        : copies(std::move(copies))
        , payload(1000, 7)
    {
    }
    CopyCounted(const CopyCounted& other)
        : copies(other.copies)
        , payload(other.payload)
    {
        ++*copies;
    }
    // Moves are not counted. They leave payload empty and copies null, so a reader of a moved-out
    // value would see size 0 instead of 1000, and a moved-from object must not be copied.
    CopyCounted(CopyCounted&&) noexcept = default;
    CopyCounted& operator=(const CopyCounted&) = delete;
    CopyCounted& operator=(CopyCounted&&) = delete;
    std::shared_ptr<int> copies;
    std::vector<int> payload;
};

Task<CopyCounted> producedAfter(Task<int> gate, std::shared_ptr<int> copies)
{
    co_await gate;
    co_return CopyCounted(std::move(copies));
}

Task<size_t> awaitsTemporary(Task<int> gate, std::shared_ptr<int> copies)
{
    // The producer's task is a temporary with no second handle, which allows its value to be moved
    // out.
    const CopyCounted value = co_await producedAfter(std::move(gate), std::move(copies));
    co_return value.payload.size();
}

Task<size_t> awaitsWithLimit(Task<int> gate, std::shared_ptr<int> copies)
{
    // The value crosses two tasks, the producer's and the one withTimeout returns. Virtual time is
    // not advanced in the test, so the limit never fires.
    const CopyCounted value = co_await withTimeout(
        producedAfter(std::move(gate), std::move(copies)), Scheduler::Milliseconds(1000),
        [] { return std::make_exception_ptr(std::runtime_error("late")); });
    co_return value.payload.size();
}

Task<size_t> awaitsByName(Task<CopyCounted> task)
{
    // The name can be read again, as the next line does, so this await copies: 1000 + 1000 gives
    // 2000.
    const CopyCounted value = co_await task;
    co_return value.payload.size() + task.result().payload.size();
}

Task<size_t> awaitsCopyOf(const Task<CopyCounted>& shared)
{
    // The awaited handle is a temporary, but the caller's handle shares its state, so the value
    // must stay. The reference is used only before the suspension.
    const CopyCounted value = co_await Task<CopyCounted>(shared);
    co_return value.payload.size();
}

} // namespace

// An awaited temporary that nobody else holds hands its value over; every other way of reading a
// result (by name, through a handle that is also kept elsewhere, or after a time limit) still
// finds the whole value.
TEST_F(TaskTest, AwaitedResultsMoveOnlyWhenNobodyElseCanReadThem)
{
    {
        auto copies = std::make_shared<int>(0);
        Completer<int> gate;
        Task<size_t> outer = awaitsTemporary(gate.task(), copies);
        gate.complete(1);
        drainMicrotasks();
        EXPECT_EQ(outer.result(), 1000u);
        EXPECT_EQ(*copies, 0) << "a temporary's value is moved";
    }
    {
        auto copies = std::make_shared<int>(0);
        Completer<int> gate;
        Task<size_t> outer = awaitsWithLimit(gate.task(), copies);
        gate.complete(1);
        drainMicrotasks();
        EXPECT_EQ(outer.result(), 1000u);
        EXPECT_EQ(*copies, 0) << "a time limit passes the value on";
    }
    {
        auto copies = std::make_shared<int>(0);
        Completer<int> gate;
        Task<size_t> outer = awaitsByName(producedAfter(gate.task(), copies));
        gate.complete(1);
        drainMicrotasks();
        EXPECT_EQ(outer.result(), 2000u) << "a task awaited by name keeps its value";
        // The await makes the one copy; the later result() adds none.
        EXPECT_EQ(*copies, 1);
    }
    {
        auto copies = std::make_shared<int>(0);
        Completer<int> gate;
        const Task<CopyCounted> shared = producedAfter(gate.task(), copies);
        Task<size_t> first = awaitsCopyOf(shared);
        // Had the first reader moved the value out, this one would find an empty payload.
        Task<size_t> second = awaitsCopyOf(shared);
        gate.complete(1);
        drainMicrotasks();
        EXPECT_EQ(first.result(), 1000u);
        EXPECT_EQ(second.result(), 1000u);
        EXPECT_EQ(shared.result().payload.size(), 1000u) << "other handles still read the value";
    }
    {
        auto copies = std::make_shared<int>(0);
        Completer<int> gate;
        const Task<CopyCounted> kept = producedAfter(gate.task(), copies);
        size_t seen = 0;
        // Taking the task by value lets take() be called on an rvalue, yet done is not the last
        // handle, since kept refers to the same state.
        kept.then(
            [&seen](Task<CopyCounted> done) { seen = std::move(done).take().payload.size(); });
        gate.complete(1);
        drainMicrotasks();
        EXPECT_EQ(seen, 1000u);
        EXPECT_EQ(kept.result().payload.size(), 1000u) << "take() copies while a handle is kept";
    }
}

} // namespace velmora
