#pragma once

#include "data/providers/init/app_initialization_provider.h"

#include "data/repositories/storage_test_support.h"
#include "support/pending_work.h"

#include "core/async/microtask_queue.h"
#include "core/async/scheduler.h"
#include "core/async/unhandled_error.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::testing {

// The storage fixture with a dependency container on virtual time. The container is made on
// first use (with the overrides given so far); startUp() completes application initialisation
// with the fixture's opener. Errors that reach the unhandled-error handler fail the test; work
// left waiting on the clock ends with the test.
class ProviderTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        m_previousHandler = setUnhandledErrorHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                m_unhandled.emplace_back(e.what());
            }
        });
    }
    void TearDown() override
    {
        m_container.reset();
        drainMicrotasks();
        setUnhandledErrorHandler(m_previousHandler);
        EXPECT_TRUE(m_unhandled.empty()) << m_unhandled.front();
        // What still waits on the clock (the trash clean-up's pause, say) ends while the storage
        // engine stands, not in a later test.
        endPendingWork(m_scheduler);
        StorageTest::TearDown();
    }

    void overrideWith(state::Override override) { m_overrides.push_back(std::move(override)); }
    state::ProviderContainer& container()
    {
        if (!m_container) {
            m_container = std::make_unique<state::ProviderContainer>(std::move(m_overrides));
            m_overrides.clear();
        }
        return *m_container;
    }
    void dropContainer()
    {
        m_container.reset();
        drainMicrotasks();
    }

    void startUp()
    {
        container().read(appStartupSignalProvider)->complete(opener());
        drainMicrotasks();
    }

    // The settled value of an async holder.
    template<state::AsyncProviderLike P> auto valueOf(const P& provider)
    {
        return await(container().readFuture(provider));
    }

    VirtualScheduler& scheduler() { return m_scheduler; }

private:
    VirtualScheduler m_scheduler;
    ScopedCurrentScheduler m_scope { m_scheduler };
    UnhandledErrorHandler m_previousHandler;
    std::vector<std::string> m_unhandled;
    std::vector<state::Override> m_overrides;
    std::unique_ptr<state::ProviderContainer> m_container;
};

} // namespace velmora::testing
