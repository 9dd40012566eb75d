/*
 * Checks the small value types around a share link: how they are read from database rows, which
 * defaults fill missing or null columns, and how they turn into JSON and text. Each test feeds
 * literal JSON through row() and compares the resulting fields, with no state shared between
 * tests.
 */
#include "data/models/sharing/received_share_models.h"
#include "data/models/sharing/share_models.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include "support/qstring_print.h"

namespace velmora {
namespace {

Json row(const char* text)
{
    return Json::parse(text);
}

TEST(ShareLinkValues, ARowOfTheOwnersListWithItsDefaults)
{
    // The permission columns are missing, so copying is allowed and editing is not. A null
    // current_views counts as 0, and a play whose deleted_at is null leaves the link active.
    const ShareInfo bare = ShareInfo::fromDatabase(row(
        R"({"id":"r1","share_id":"S1","strategy_id":"p1","created_at":"2024-01-01T00:00:00Z",
            "current_views":null,"play":{"deleted_at":null}})"));
    EXPECT_TRUE(bare.permissions.allowCopying);
    EXPECT_FALSE(bare.permissions.allowEditing);
    EXPECT_EQ(bare.currentViews, 0);
    EXPECT_TRUE(bare.isActive);
    EXPECT_EQ(bare.pausedAt, std::nullopt);
    EXPECT_EQ(bare.strategyName, std::nullopt);

    const ShareInfo full = ShareInfo::fromDatabase(row(
        R"({"id":"r1","share_id":"S1","strategy_id":"p1","created_at":"2024-01-01T00:00:00Z",
            "allow_copying":false,"allow_editing":true,"max_views":3,"current_views":2,
            "import_count":1,"expired_hits":4,"revoked_at":"2024-01-02T00:00:00Z",
            "play":{"deleted_at":"2024-01-03T00:00:00Z"}})"));
    // The braces list copying first, then editing. The outer parentheses keep their comma from
    // splitting the macro's arguments.
    EXPECT_EQ(full.permissions, (SharePermissions { false, true }));
    EXPECT_EQ(full.maxViews, 3);
    EXPECT_EQ(full.importCount, 1);
    EXPECT_EQ(full.expiredHits, 4);
    EXPECT_FALSE(full.isActive);
    ASSERT_TRUE(full.pausedAt);
    EXPECT_EQ(
        full.toJson()["permissions"], Json::parse(R"({"allowCopying":false,"allowEditing":true})"));
    // The number of keys is pinned, so a field added to toJson() has to be counted here too.
    EXPECT_EQ(full.toJson().size(), 16u);

    // Only created_at is missing compared with the first row, and it has no default.
    EXPECT_THROW(ShareInfo::fromDatabase(row(R"({"id":"r1","share_id":"S1","strategy_id":"p1"})")),
        FormatError);
}

TEST(ShareLinkValues, AccessesChecksumsAndUpdateResults)
{
    const ShareAccessEntry access = ShareAccessEntry::fromDatabase(row(
        R"({"id":"a","share_id":"S","accessed_at":"2024-01-01T00:00:00Z","access_type":null})"));
    EXPECT_EQ(access.accessType, QStringLiteral("view"));
    EXPECT_EQ(access.accessorId, std::nullopt);

    // Nulls read like absent values, so this row equals a default result.
    EXPECT_EQ(ShareChecksumResult::fromRow(row(R"({"checksum":null,"is_valid":null})")),
        ShareChecksumResult {});
    // The three flags have no column in this row and come out as false, not null.
    EXPECT_EQ(ShareChecksumResult::fromRow(row(R"({"checksum":"c","is_valid":true})")).toJson(),
        Json::parse(
            R"({"checksum":"c","isValid":true,"isRevoked":false,"isExpired":false,"isPaused":false})"));

    EXPECT_EQ(ShareUpdateResult::updateAvailable(QStringLiteral("n")).toJson(),
        Json::parse(R"({"status":"updateAvailable","newChecksum":"n","errorMessage":null})"));
    EXPECT_EQ(ShareUpdateResult::error(QStringLiteral("boom")).toString(),
        QStringLiteral("ShareUpdateResult(status: ShareUpdateStatus.error, newChecksum: null, "
                       "errorMessage: boom)"));
}

TEST(ShareLinkValues, OptionsAndResults)
{
    const ShareOptions options { .name = QStringLiteral("n"), .maxViews = 2 };
    EXPECT_EQ(options.toString(),
        QStringLiteral("ShareOptions(name: n, permissions: SharePermissions(allowCopying: true, "
                       "allowEditing: false), expiresAt: null, maxViews: 2)"));
    // A field named with nullopt is cleared, while a field not named at all keeps its value; the
    // next line shows the second case.
    EXPECT_EQ(options.copyWith({ .name = std::nullopt }).name, std::nullopt);
    EXPECT_EQ(options.copyWith({}).name, QStringLiteral("n"));

    const DateTime at = DateTime::parse(QStringLiteral("2024-01-01T10:00:00.000"));
    // The row holds no creation time and no link, so the caller passes both. The key fragment is
    // the text after '#', with its trailing '=' kept.
    const ShareResult result
        = ShareResult::fromInsertRow(row(R"({"share_id":"S1","expires_at":null,"max_views":null})"),
            at, QStringLiteral("https://example.test/open?s=S1#a-b_c="));
    EXPECT_EQ(result.shareKeyFragment(), QStringLiteral("a-b_c="));
    EXPECT_EQ(result.expiresAt, std::nullopt);
    EXPECT_EQ(result.maxViews, std::nullopt);
    EXPECT_EQ(result.createdAt, at);
    // Without a link the getter answers with an empty string and does not fail.
    EXPECT_EQ(ShareResult {}.shareKeyFragment(), QString());
    ShareInfo listed;
    listed.shareId = QStringLiteral("S2");
    listed.maxViews = 4;
    listed.createdAt = at;
    // Id, limit and time come from the listed record, the link from the argument. Comparing the
    // whole value also shows that the fields not named below keep their defaults.
    const ShareResult again = ShareResult::ofExisting(listed, QStringLiteral("u#k"));
    EXPECT_EQ(again,
        (ShareResult { .shareId = QStringLiteral("S2"),
            .shareUrl = QStringLiteral("u#k"),
            .maxViews = 4,
            .createdAt = at }));
    EXPECT_EQ(enumText(ShareLifecycle::viewLimit), QStringLiteral("ShareLifecycle.viewLimit"));
    EXPECT_EQ(
        enumText(ShareError::decryptionFailed), QStringLiteral("ShareError.decryptionFailed"));
}

} // namespace
} // namespace velmora
