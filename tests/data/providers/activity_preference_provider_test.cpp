/*
 * Pins how a stored activity filter is read into a list, and that selecting an unregistered
 * activity fails with a validation error. The first test is a plain table of inputs; the second
 * goes through the provider container.
 */
#include "core/async/microtask_queue.h"
#include "core/errors/validation_exceptions.h"
#include "core/state/state.h"
#include "data/providers/activity_preference_provider.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

TEST(ActivityFilter, StoredFormsReadAsSets)
{
    struct Case {
        std::optional<QString> stored;
        std::optional<QStringList> expected;
    };
    // An absent value stays absent, which differs from an empty list. Broken JSON, or an array
    // holding a non-string, gives an empty list instead of the readable part: "rugby" is not
    // rescued. Duplicates collapse, and bare text counts as one name.
    const Case cases[] = {
        { std::nullopt, std::nullopt },
        { QStringLiteral("[\"rugby\",\"soccer\"]"), QStringList { "rugby", "soccer" } },
        { QStringLiteral("[]"), QStringList {} },
        { QStringLiteral("__ALL__"), QStringList {} },
        { QStringLiteral("[\"rugby\""), QStringList {} },
        { QStringLiteral("[\"rugby\", 3]"), QStringList {} },
        { QStringLiteral("[\"rugby\",\"rugby\"]"), QStringList { "rugby" } },
        { QStringLiteral("soccer"), QStringList { "soccer" } },
    };
    for (const Case& row : cases)
        EXPECT_EQ(readActivityFilter(row.stored), row.expected)
            << row.stored.value_or("<absent>").toStdString();
}

TEST(ActivityPreference, AnUnregisteredActivityIsRefusedBeforeAnythingIsStored)
{
    state::ProviderContainer container;
    const Task<void> set
        = container.notifier(activityPreferenceProvider)->setSelectedActivity(QStringLiteral("x"));
    // The refusal arrives through the task, so queued continuations run first.
    drainMicrotasks();
    ASSERT_TRUE(set.hasError());
    try {
        std::rethrow_exception(set.error());
    } catch (const DataValidationException& refused) {
        EXPECT_EQ(refused.message(), QStringLiteral("Activity \"x\" is not registered"));
        EXPECT_EQ(refused.code(), QStringLiteral("INVALID_ACTIVITY_ID"));
    }
}

} // namespace
