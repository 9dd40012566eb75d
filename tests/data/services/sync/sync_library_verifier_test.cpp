/*
 * Exercises the comparison of cloud and device id lists, which treats both sides as sets, and the
 * static helpers that decide which records count and turn a template id into its cloud form.
 * Inputs are built in place, so neither test needs storage.
 */
#include "data/services/sync/sync_library_verifier.h"

#include "core/json.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(LibraryCheck, SetsOfBothSidesGiveTheCountsAndTheSortedDifferences)
{
    // As sets the sides are {a, b} and {b, c}: two ids each, with a only in the cloud and c only
    // on the device.
    const LibraryCheck check = LibraryCheck::compare({ "b", "a", "b" }, { "c", "b", "c" });
    EXPECT_EQ(check.cloudCount, 2) << "duplicates count once";
    EXPECT_EQ(check.localCount, 2);
    EXPECT_EQ(check.missingOnDevice, QStringList { "a" });
    EXPECT_EQ(check.missingInCloud, QStringList { "c" });
    EXPECT_FALSE(check.consistent());
    EXPECT_FALSE((LibraryCheckReport { check, {} }.consistent()));
    const LibraryCheck same = LibraryCheck::compare({ "z", "y" }, { "y", "z" });
    EXPECT_TRUE(same.consistent());
    EXPECT_TRUE((LibraryCheckReport { same, {} }.consistent()));
    // Uppercase B (0x42) precedes lowercase a (0x61), so a case-insensitive sort would fail here.
    EXPECT_EQ(LibraryCheck::compare({ "b2", "a1", "B0" }, {}).missingOnDevice,
        (QStringList { "B0", "a1", "b2" }))
        << "text order, by UTF-16 code unit";
}

TEST(LibraryCheck, OnlyTheUsersOwnLiveRecordsCount)
{
    const QString user = QStringLiteral("u1");
    const JsonMap share(Json { { "isReceivedShare", true } });
    const JsonMap plain;
    struct Case {
        const char* what;
        JsonMap metadata;
        std::optional<DateTime> deletedAt;
        std::optional<QString> owner;
        bool counted;
    };
    // Each row after the first changes one thing; a missing or empty owner still counts as the
    // user's own.
    const Case cases[] = {
        { "own", plain, std::nullopt, user, true },
        { "no stamp", plain, std::nullopt, std::nullopt, true },
        { "empty stamp", plain, std::nullopt, QString(), true },
        { "another user's", plain, std::nullopt, QStringLiteral("u2"), false },
        { "trashed", plain, DateTime::now(), user, false },
        { "a received share", share, std::nullopt, user, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyncLibraryVerifier::isOwnLive(c.metadata, c.deletedAt, c.owner, user), c.counted)
            << c.what;
    EXPECT_EQ(
        SyncLibraryVerifier::templateCloudId(QStringLiteral("template_x")), QStringLiteral("x"));
    // An id without the prefix passes through unchanged.
    EXPECT_EQ(SyncLibraryVerifier::templateCloudId(QStringLiteral("x")), QStringLiteral("x"));
}

} // namespace
} // namespace velmora
