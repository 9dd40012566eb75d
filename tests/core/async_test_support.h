#pragma once

#include "core/async/microtask_queue.h"
#include "core/async/scheduler.h"
#include "core/async/unhandled_error.h"
#include "core/async/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace velmora::testing {

// The text of an exception, for comparing errors in logs.
inline std::string describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown";
    }
}

// Virtual time for one test, with errors that reach the unhandled-error handler collected.
class VirtualTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousHandler = setUnhandledErrorHandler(
            [this](std::exception_ptr error) { unhandled.push_back(describe(error)); });
    }
    void TearDown() override
    {
        // Awaiters left hanging by the test are failed and resumed before the next test starts.
        m_scope.reset();
        m_scheduler.reset();
        drainMicrotasks();
        setUnhandledErrorHandler(m_previousHandler);
    }

    VirtualScheduler& scheduler() { return *m_scheduler; }

    std::vector<std::string> log;
    std::vector<std::string> unhandled;

private:
    std::unique_ptr<VirtualScheduler> m_scheduler = std::make_unique<VirtualScheduler>();
    std::unique_ptr<ScopedCurrentScheduler> m_scope
        = std::make_unique<ScopedCurrentScheduler>(*m_scheduler);
    UnhandledErrorHandler m_previousHandler;
};

} // namespace velmora::testing
