#include "activities/core/activity_registry.h"
#include "activities/support/fake_activity.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora::testing {
namespace {

// The registry is process-wide and the tests after one list, paint and choose from every
// registered sport: a fake sport a test registers must leave with that test, whatever order
// the tests run in.
// Each is reported once, at the end of the test that registered it.
class LeftoverFakeSports final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        for (const auto& activity : ActivityRegistry::instance().getAllActivities()) {
            if (dynamic_cast<const test::FakeActivity*>(activity.get()) == nullptr
                || !m_reported.insert(activity.get()).second)
                continue;
            ADD_FAILURE() << info.test_suite_name() << "." << info.name()
                          << " leaves the fake sport \"" << activity->id().toStdString()
                          << "\" registered";
        }
    }

    std::set<const Activity*> m_reported;
};

const bool leftoverFakeSportsChecked = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverFakeSports);
    return true;
}();

} // namespace
} // namespace velmora::testing
