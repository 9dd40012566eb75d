#include "data/repositories/community/community_moderation_repository.h"

#include "data/repositories/remote/standin_backend.h"

#include "core/errors/community_exceptions.h"

#include <QUuid>

namespace velmora::testing {
namespace {

TEST(ModerationRecords, RepliesAndRowsReadByTheirRules)
{
    struct ReportCase {
        const char* reply;
        ReportOutcome expected;
    };
    const ReportCase reports[] = {
        { R"({"id":"r1"})", ReportSubmitted { "r1", ReportCategory::spam } },
        { R"({"id":"r1","error":"duplicate"})", ReportRefused { ReportRefusal::duplicate } },
        { R"({"error":"own_content"})", ReportRefused { ReportRefusal::ownContent } },
        { R"({"error":"rate_limited"})", ReportRefused { ReportRefusal::rateLimited } },
        { R"({"error":"whatever"})", ReportRefused { ReportRefusal::notFound } },
        { R"({})", ReportRefused { ReportRefusal::notFound } },
        { R"([1])", ReportRefused { ReportRefusal::notFound } },
        { R"({"id":7})", ReportRefused { ReportRefusal::notFound } },
    };
    for (const ReportCase& c : reports)
        EXPECT_EQ(reportOutcomeFromRpc(Json::parse(c.reply), ReportCategory::spam), c.expected)
            << c.reply;
    EXPECT_THROW(
        reportOutcomeFromRpc(Json::parse(R"({"error":5})"), ReportCategory::spam), FormatError);

    struct BlockCase {
        const char* reply;
        BlockOutcome expected;
    };
    const BlockCase blocks[] = {
        { R"({"blocked_id":"u1"})", BlockApplied { "u1", "", false } },
        { R"({"blocked_id":"u1","handle":"x","already":true})", BlockApplied { "u1", "x", true } },
        { R"({"error":"limit"})", BlockRefused { BlockRefusal::limit } },
        { R"({"error":"self"})", BlockRefused { BlockRefusal::self } },
        { R"({"error":"nope"})", BlockRefused { BlockRefusal::notFound } },
        { R"({"blocked_id":5})", BlockRefused { BlockRefusal::notFound } },
    };
    for (const BlockCase& c : blocks)
        EXPECT_EQ(blockOutcomeFromRpc(Json::parse(c.reply)), c.expected) << c.reply;
    EXPECT_THROW(
        blockOutcomeFromRpc(Json::parse(R"({"blocked_id":"u","already":"yes"})")), FormatError);
    EXPECT_EQ(textOf(BlockOutcome(BlockApplied { "u1", "x", true })),
        QStringLiteral("BlockOutcome.blocked(blockedId: u1, handle: x, already: true)"));
    EXPECT_EQ(textOf(ReportTarget(ReportProfileTarget { "h" })),
        QStringLiteral("ReportTarget.profile(handle: h)"));
    EXPECT_EQ(labelOf(ReportCategory::personalData),
        QStringLiteral("Shares someone's personal information"));
    EXPECT_EQ(wireName(ReportCategory::ipInfringement), QStringLiteral("ip_infringement"));

    const Json row = Json::parse(R"({"id":"r","target_kind":"group","category":"rude",
        "status":"waiting","decision":"banned","created_at":"2024-01-01T00:00:00Z"})");
    const CommunityReport read = CommunityReport::fromJson(row);
    EXPECT_EQ(read.targetKind, ReportTargetKind::post);
    EXPECT_EQ(read.category, ReportCategory::other);
    EXPECT_EQ(read.status, ReportStatus::open);
    EXPECT_FALSE(read.decision);
    EXPECT_EQ(CommunityReport::fromJson(read.toJson()).toJson(), read.toJson());
    for (const char* key : { "category", "status", "target_kind", "created_at", "id" }) {
        Json broken = row;
        broken.erase(key);
        EXPECT_ANY_THROW(CommunityReport::fromJson(broken)) << key;
    }
}

class CommunityModerationTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        repo = std::make_unique<CommunityModerationRepository>(device->backend(), nullptr);
        other = otherAccount();
        otherHandle = QStringLiteral("m") + other->userId.left(8);
        myHandle = QStringLiteral("m") + device->userId.left(8);
        (void)await(other->client->rpc(
            QStringLiteral("set_user_handle"), Json { { "p_handle", otherHandle.toStdString() } }));
        (void)await(device->client->rpc(
            QStringLiteral("set_user_handle"), Json { { "p_handle", myHandle.toStdString() } }));
        postId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ownerSql(QStringLiteral("INSERT INTO public.community_posts (id, author_id, title, "
                                "author_handle, strategy_data) VALUES ('%1', '%2', 'Theirs', "
                                "'%3', '{}')")
                     .arg(postId, other->userId, otherHandle));
    }
    std::unique_ptr<CommunityModerationRepository> repo;
    std::unique_ptr<Device> other;
    QString otherHandle;
    QString myHandle;
    QString postId;
};

QString codeOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CommunityModerationException& e) {
        return e.code().value_or(QString()) + u' ' + e.message();
    } catch (...) {
        return QStringLiteral("other");
    }
}

TEST_F(CommunityModerationTest, ReportsBlocksAndTheirLists)
{
    const ReportOutcome first
        = await(repo->report(ReportCategory::spam, "   ", ReportPostTarget { postId }));
    ASSERT_TRUE(std::holds_alternative<ReportSubmitted>(first)) << textOf(first).toStdString();
    EXPECT_EQ(std::get<ReportSubmitted>(first).category, ReportCategory::spam);
    const ReportOutcome second
        = await(repo->report(ReportCategory::hate, " rude ", ReportProfileTarget { otherHandle }));
    ASSERT_TRUE(std::holds_alternative<ReportSubmitted>(second)) << textOf(second).toStdString();
    EXPECT_EQ(await(repo->report(ReportCategory::spam, "", ReportPostTarget { postId })),
        ReportOutcome(ReportRefused { ReportRefusal::duplicate }));
    EXPECT_EQ(await(repo->report(ReportCategory::spam, "", ReportProfileTarget { "nobody_x" })),
        ReportOutcome(ReportRefused { ReportRefusal::notFound }));
    const std::vector<CommunityReport> reports = await(repo->listMyReports());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].targetKind, ReportTargetKind::profile);
    EXPECT_EQ(reports[0].comment, QStringLiteral("rude")); // trimmed
    EXPECT_EQ(reports[1].category, ReportCategory::spam);
    EXPECT_FALSE(reports[1].comment); // blanks send no comment
    EXPECT_EQ(reports[1].targetTitle, QStringLiteral("Theirs"));

    const BlockOutcome blocked = await(repo->blockByHandle(QStringLiteral("  ") + otherHandle));
    ASSERT_TRUE(std::holds_alternative<BlockApplied>(blocked));
    EXPECT_EQ(std::get<BlockApplied>(blocked).blockedId, other->userId);
    EXPECT_FALSE(std::get<BlockApplied>(blocked).already);
    EXPECT_EQ(
        await(repo->blockByHandle(myHandle)), BlockOutcome(BlockRefused { BlockRefusal::self }));
    const std::vector<BlockedUser> blocks = await(repo->listMyBlocks());
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].handle, otherHandle);
    EXPECT_TRUE(await(repo->unblock(other->userId)));
    EXPECT_FALSE(await(repo->unblock(other->userId)));

    // A function's error answer, offline and signed out.
    fault(
        { { "kind", "status" }, { "status", 400 }, { "path_prefix", "/rest/v1/rpc/list_my_blocks" },
            { "body", R"({"code":"P0001","message":"broken"})" } });
    EXPECT_EQ(codeOf(failureOf(repo->listMyBlocks())),
        QStringLiteral("P0001 list_my_blocks failed: broken"));
    control("DELETE", "/faults");
    control("DELETE", "/journal");
    device->online = false;
    EXPECT_EQ(codeOf(failureOf(repo->blockByHandle(otherHandle))),
        QStringLiteral("OFFLINE Network unavailable"));
    EXPECT_EQ(
        codeOf(failureOf(repo->listMyReports())), QStringLiteral("OFFLINE Network unavailable"));
    device->online = true;
    auto signedOut = std::make_unique<Device>();
    signedOut->client = std::make_unique<BackendClient>(
        QUrl(s_standin->baseUrl()), s_standin->anonKey(), signedOut->http);
    CommunityModerationRepository anonymous(signedOut->backend(), nullptr);
    EXPECT_EQ(codeOf(failureOf(anonymous.unblock(other->userId))),
        QStringLiteral("UNAUTHENTICATED Authentication required"));
    EXPECT_TRUE(journal("/rest/v1/").empty());
}

} // namespace
} // namespace velmora::testing
