/*
 * Puts a virtual clock in place of the current scheduler, so that tests step through time and
 * queued work by hand instead of waiting.
 */
#pragma once

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"
#include "support/pending_work.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace velmora::testing {

// A container and a virtual clock for the tutorial overlays' tests.
class TutorialClockTest : public ::testing::Test {
protected:
    void TearDown() override { endPendingWork(scheduler); }
    void settle()
    {
        // One piece of work may queue another, so several rounds let short chains run out.
        for (int i = 0; i < 5; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
    }
    void advance(std::chrono::milliseconds by)
    {
        scheduler.advance(by);
        settle();
    }

    VirtualScheduler scheduler;
    // Declared after the scheduler it refers to, so it is destroyed first.
    ScopedCurrentScheduler scope { scheduler };
    state::ProviderContainer container;
};

} // namespace velmora::testing
