/*
 * Pins down the two rules of the sync cursor, which are how a pass moves it and how far back the
 * next query reaches. The first test feeds a cursor, a failure count and the row times to advance
 * in a table. The second checks queryBound with a time and without one.
 */
#include "data/services/sync/sync_cursor.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

std::optional<DateTime> t(const char* iso)
{
    return DateTime::parse(QString::fromLatin1(iso));
}

TEST(SyncCursor, AdvanceMovesOnlyAfterAPassWithoutFailures)
{
    const auto noon = t("2024-05-01T12:00:00Z");
    const auto later = t("2024-05-01T12:05:00Z");
    const auto latest = t("2024-05-01T12:09:00Z");
    const std::optional<DateTime> none;
    struct Case {
        const char* name;
        std::optional<DateTime> cursor;
        int64_t failed;
        std::vector<std::optional<DateTime>> times;
        std::optional<DateTime> expected;
    };
    // Without failures the result is the latest of the cursor and the times: none with 12:05 and
    // 12:09 gives 12:09. One failure leaves 12:00 although 12:09 was seen.
    const std::vector<Case> cases = {
        { "a failure keeps the cursor", noon, 1, { latest }, noon },
        { "nothing fetched", noon, 0, {}, noon },
        { "from none, the latest", none, 0, { none, later, latest }, latest },
        { "order does not matter", none, 0, { latest, later }, latest },
        { "an older time does not move it back", latest, 0, { later }, latest },
        { "an equal time keeps it", noon, 0, { noon }, noon },
        { "no cursor and no times", none, 0, { none }, none },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyncCursor::advance(c.cursor, c.failed, c.times), c.expected) << c.name;
}

TEST(SyncCursor, QueryBoundIsThirtySecondsBefore)
{
    EXPECT_EQ(SyncCursor::queryBound(t("2024-05-01T12:00:30Z")), t("2024-05-01T12:00:00Z"));
    EXPECT_EQ(SyncCursor::queryBound(std::nullopt), std::nullopt);
}

} // namespace
} // namespace velmora
