#include "data/models/box/sync_type_adapters.h"
#include "data/models/record_owner.h"
#include "data/models/sync_models.h"
#include "data/models/sync_remote_models.h"

#include "core/json.h"

#include "box_form_support.h"
#include "model_test_support.h"

#include <nlohmann/json.hpp>

namespace velmora {
namespace {

using testing::at;
using testing::expectKeys;
using testing::hex;

using testing::newYearUtc;

SyncOperation queuedUpdate()
{
    SyncOperation op;
    op.id = QStringLiteral("strategy_a_1");
    op.entityId = QStringLiteral("strategy_a");
    op.type = SyncOperationType::remove;
    op.version = 3;
    op.retryCount = 1;
    op.queuedAt = at("2024-01-01T00:00:00.000Z");
    op.lastError = QStringLiteral("boom");
    op.entityType = SyncEntityType::templateGroup;
    return op;
}

class SyncBoxForm : public testing::BoxFormTest {
protected:
    void SetUp() override
    {
        BoxFormTest::SetUp();
        SyncTypeAdapters::registerAdapters(engine);
    }
};

TEST_F(SyncBoxForm, GoldenBytesOfTheOperationAndTheCursors)
{
    EXPECT_EQ(encode(BoxValue::object(queuedUpdate())).toHex(' '),
        hex((std::string("86 08 "
                         "00 04 0c000000 73747261746567795f615f31 "
                         "01 04 0a000000 73747261746567795f61 "
                         "02 84 02 "
                         "03 01 0000000000000840 "
                         "04 01 000000000000f03f "
                         "05 ")
                + newYearUtc
                + " 06 04 04000000 626f6f6d "
                  "07 88 02")
                .c_str())
            .toHex(' '));

    SyncMetadata cursors;
    cursors.lastTemplateSync = at("2024-01-01T00:00:00.000Z");
    cursors.userId = QStringLiteral("u1");
    EXPECT_EQ(encode(BoxValue::object(cursors)).toHex(' '),
        hex((std::string("89 08 00 00 01 ") + newYearUtc
                + " 02 00 03 00 04 04 02000000 7531 05 00 06 00 07 01 000000000000f03f")
                .c_str())
            .toHex(' '));
}

TEST_F(SyncBoxForm, EveryEnumerationIsOneIndexByteAndAnUnknownIndexFails)
{
    struct Row {
        int typeId;
        int count;
    };
    for (const Row& row :
        { Row { SyncTypeIds::syncOperationType, 5 }, Row { SyncTypeIds::syncState, 7 },
            Row { SyncTypeIds::strategySyncState, 9 }, Row { SyncTypeIds::syncEntityType, 7 } }) {
        const QByteArray type(1, static_cast<char>(row.typeId + 32));
        for (int i = 0; i < row.count; ++i) {
            const QByteArray bytes = type + QByteArray(1, static_cast<char>(i));
            const BoxValue read = decode(bytes);
            EXPECT_EQ(encode(read), bytes) << row.typeId << " " << i;
        }
        EXPECT_THROW(decode(type + QByteArray(1, static_cast<char>(row.count))), RangeError)
            << row.typeId;
    }
    EXPECT_EQ(*decode(hex("85 06")).objectAs<SyncState>(), SyncState::partial);
    EXPECT_EQ(*decode(hex("87 08")).objectAs<StrategySyncState>(), StrategySyncState::foreign);
}

TEST_F(SyncBoxForm, RecordsRoundTrip)
{
    EXPECT_EQ(roundTrip(queuedUpdate()), queuedUpdate());
    SyncOperation bare = queuedUpdate();
    bare.lastError.reset();
    EXPECT_EQ(roundTrip(bare), bare);

    SyncMetadata full { .lastStrategySync = at("2024-03-01T10:00:00.000Z"),
        .lastTemplateSync = at("2024-03-02T10:00:00.000Z"),
        .lastStrategyGroupSync = at("2024-03-03T10:00:00.000Z"),
        .lastTemplateGroupSync = at("2024-03-04T10:00:00.000Z"),
        .userId = QStringLiteral("user-1"),
        .lastReceivedShareSync = at("2024-03-05T10:00:00.000Z"),
        .lastOwnedShareSync = at("2024-03-06T10:00:00.000Z"),
        .cursorSchema = 1 };
    EXPECT_EQ(roundTrip(full), full);
    EXPECT_EQ(roundTrip(SyncMetadata {}), SyncMetadata {});
}

TEST_F(SyncBoxForm, MissingFieldsTakeTheirDefaults)
{
    // An older writer: no retry count, no error, no entity type; and an unknown field 9.
    const auto op = read<SyncOperation>(SyncTypeIds::syncOperation,
        { { 0, BoxValue("strategy_a_1") }, { 1, BoxValue("strategy_a") },
            { 2, BoxValue::object(SyncOperationType::create) }, { 3, BoxValue(2) },
            { 5, BoxValue::object(at("2024-01-01T00:00:00.000Z")) }, { 9, BoxValue("later") } });
    EXPECT_EQ(op.retryCount, 0);
    EXPECT_EQ(op.entityType, SyncEntityType::strategy);
    EXPECT_FALSE(op.lastError);
    EXPECT_EQ(op.version, 2);

    const auto cursors
        = read<SyncMetadata>(SyncTypeIds::syncMetadata, { { 4, BoxValue("user-1") } });
    EXPECT_EQ(cursors.userId, QStringLiteral("user-1"));
    EXPECT_EQ(cursors.cursorSchema, 0);
    EXPECT_FALSE(cursors.lastStrategySync);
    EXPECT_FALSE(cursors.lastOwnedShareSync);
}

TEST_F(SyncBoxForm, AnOperationWithoutARequiredFieldOrOfTheWrongKindFails)
{
    const std::vector<std::pair<int, BoxValue>> complete = { { 0, BoxValue("k") },
        { 1, BoxValue("strategy_a") }, { 2, BoxValue::object(SyncOperationType::update) },
        { 3, BoxValue(1) }, { 5, BoxValue::object(at("2024-01-01T00:00:00.000Z")) } };
    for (int missing : { 0, 1, 2, 3, 5 }) {
        auto fields = complete;
        std::erase_if(fields, [&](const auto& f) { return f.first == missing; });
        EXPECT_THROW(read<SyncOperation>(SyncTypeIds::syncOperation, fields), FormatError)
            << missing;
    }
    auto wrongKind = complete;
    wrongKind[2].second = BoxValue("update");
    EXPECT_THROW(read<SyncOperation>(SyncTypeIds::syncOperation, wrongKind), FormatError);
    wrongKind = complete;
    wrongKind[3].second = BoxValue("1");
    EXPECT_THROW(read<SyncOperation>(SyncTypeIds::syncOperation, wrongKind), FormatError);
}

TEST_F(SyncBoxForm, AShortRecordFails)
{
    QByteArray bytes = encode(BoxValue::object(queuedUpdate()));
    expectTooShort(bytes.left(bytes.size() - 1));
    expectTooShort(hex("89 08 00 00"));
}

TEST(SyncTypeAdapters, RegisteringTwiceKeepsOneAdapterPerId)
{
    box_store::BoxStore engine;
    SyncTypeAdapters::registerAdapters(engine);
    const auto* first = engine.findAdapterForTypeId(
        box_store::TypeRegistry::calculateTypeId(SyncTypeIds::syncOperation, false));
    ASSERT_NE(first, nullptr);
    const auto adapter = first->adapter;
    SyncTypeAdapters::registerAdapters(engine);
    for (int id = SyncTypeIds::syncOperationType; id <= SyncTypeIds::syncMetadata; ++id)
        EXPECT_TRUE(engine.isAdapterRegistered(id)) << id;
    EXPECT_EQ(engine
                  .findAdapterForTypeId(
                      box_store::TypeRegistry::calculateTypeId(SyncTypeIds::syncOperation, false))
                  ->adapter,
        adapter);
}

TEST(SyncRecords, NamedConstructorsOfResultsAndStatuses)
{
    const auto done = SyncResult::completed(3, 2, 1, 0, std::chrono::microseconds(1500));
    EXPECT_TRUE(done.success);
    EXPECT_FALSE(done.errorMessage);
    EXPECT_EQ(done.uploaded, 3);
    EXPECT_EQ(done.duration, std::chrono::microseconds(1500));
    const auto partial = SyncResult::completed(0, 0, 0, 2, std::chrono::microseconds(0));
    EXPECT_FALSE(partial.success);
    EXPECT_EQ(
        partial.errorMessage, QStringLiteral("2 item(s) could not be synced and will be retried"));
    EXPECT_TRUE(SyncResult::succeeded().success);
    EXPECT_EQ(SyncResult::failure(QStringLiteral("x")).errorMessage, QStringLiteral("x"));
    EXPECT_FALSE(SyncResult::withConflicts(2).success);
    EXPECT_EQ(SyncResult::withConflicts(2).conflicts, 2);

    const DateTime before = DateTime::now();
    const auto synced = SyncStatus::synced();
    EXPECT_EQ(synced.state, SyncState::synced);
    EXPECT_EQ(synced.unreadableCount, 0);
    EXPECT_EQ(synced.foreignCount, 0);
    ASSERT_TRUE(synced.lastSyncTime);
    EXPECT_FALSE(synced.lastSyncTime->isBefore(before));
    EXPECT_FALSE(synced.lastSyncTime->isUtc);

    struct Row {
        SyncStatus status;
        SyncState state;
        int64_t pending, unreadable, foreign;
        bool stamped;
    };
    for (const Row& r : { Row { SyncStatus::syncing(), SyncState::syncing, 0, 0, 0, false },
             Row { SyncStatus::synced(4, 5), SyncState::synced, 0, 4, 5, true },
             Row { SyncStatus::partial(2, 3, 1), SyncState::partial, 2, 1, 3, true },
             Row { SyncStatus::conflict(6), SyncState::conflict, 6, 0, 0, false },
             Row { SyncStatus::offline(7), SyncState::offline, 7, 0, 0, false },
             Row { SyncStatus::error(QStringLiteral("no")), SyncState::error, 0, 0, 0, false } }) {
        EXPECT_EQ(r.status.state, r.state);
        EXPECT_EQ(r.status.pendingCount, r.pending) << enumText(r.state).toStdString();
        EXPECT_EQ(r.status.unreadableCount, r.unreadable);
        EXPECT_EQ(r.status.foreignCount, r.foreign);
        EXPECT_EQ(r.status.lastSyncTime.has_value(), r.stamped);
    }
    EXPECT_EQ(SyncStatus::error(QStringLiteral("no")).errorMessage, QStringLiteral("no"));
    EXPECT_EQ(SyncStatus {}.state, SyncState::idle);
}

TEST(SyncRecords, CreateStampsTheOperationNow)
{
    const int64_t before = DateTime::now().millisecondsSinceEpoch();
    const auto op = SyncOperation::create(
        QStringLiteral("strategy_a"), SyncEntityType::strategy, SyncOperationType::update, 4);
    const int64_t after = DateTime::now().millisecondsSinceEpoch();
    ASSERT_TRUE(op.id.startsWith(QStringLiteral("strategy_a_")));
    const int64_t ms = op.id.mid(11).toLongLong();
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, after);
    EXPECT_EQ(ms, op.queuedAt.millisecondsSinceEpoch());
    EXPECT_EQ(op.retryCount, 0);
    EXPECT_FALSE(op.lastError);
    EXPECT_EQ(op.version, 4);
}

TEST(SyncRecords, CopyWithKeepsClearsAndSets)
{
    const SyncOperation op = queuedUpdate();
    EXPECT_EQ(op.copyWith({}), op);
    const auto cleared = op.copyWith({ .retryCount = 2, .lastError = CopyArg<QString>::clear() });
    EXPECT_EQ(cleared.retryCount, 2);
    EXPECT_FALSE(cleared.lastError);
    EXPECT_EQ(cleared.entityId, op.entityId);

    SyncMetadata cursors { .lastStrategySync = at("2024-01-01T00:00:00.000Z"),
        .userId = QStringLiteral("u") };
    const auto reset
        = cursors.copyWith({ .lastStrategySync = CopyArg<DateTime>::clear(), .cursorSchema = 0 });
    EXPECT_FALSE(reset.lastStrategySync);
    EXPECT_EQ(reset.userId, QStringLiteral("u"));
    EXPECT_EQ(reset.cursorSchema, 0);
}

TEST(SyncRecords, JsonMapsAndTextForms)
{
    const Json op = queuedUpdate().toJson();
    expectKeys(op,
        { "id", "entityId", "type", "version", "retryCount", "queuedAt", "lastError",
            "entityType" });
    EXPECT_EQ(op["type"], "delete");
    EXPECT_EQ(op["entityType"], "templateGroup");
    EXPECT_EQ(op["queuedAt"], "2024-01-01T00:00:00.000Z");
    EXPECT_EQ(queuedUpdate().toString(),
        QStringLiteral("SyncOperation(id: strategy_a_1, entityId: strategy_a, type: "
                       "SyncOperationType.delete, version: 3, retryCount: 1, queuedAt: "
                       "2024-01-01T00:00:00.000Z, lastError: boom, entityType: "
                       "SyncEntityType.templateGroup)"));

    const Json result = SyncResult::completed(1, 0, 0, 0, std::chrono::microseconds(2500)).toJson();
    expectKeys(result,
        { "success", "uploaded", "downloaded", "deleted", "conflicts", "failed", "errorMessage",
            "duration" });
    EXPECT_EQ(result["duration"], 2500);
    EXPECT_TRUE(SyncResult::succeeded().toJson()["duration"].is_null());

    expectKeys(SyncStatus {}.toJson(),
        { "state", "lastSyncTime", "pendingCount", "unreadableCount", "foreignCount",
            "errorMessage" });
    expectKeys(SyncMetadata {}.toJson(),
        { "lastStrategySync", "lastTemplateSync", "lastStrategyGroupSync", "lastTemplateGroupSync",
            "userId", "lastReceivedShareSync", "lastOwnedShareSync", "cursorSchema" });
    expectKeys(SyncConflict {}.toJson(),
        { "strategyId", "strategyName", "localVersion", "cloudVersion", "localModifiedAt",
            "cloudModifiedAt", "localDeviceId", "cloudDeviceId", "localFrameCount",
            "cloudFrameCount", "localObjectCount", "cloudObjectCount", "detectedAt" });
}

TEST(SyncRecords, EqualityAndHashCoverEveryField)
{
    const SyncOperation a = queuedUpdate();
    for (const auto& changed : { a.copyWith({ .id = QStringLiteral("x") }),
             a.copyWith({ .version = 9 }), a.copyWith({ .lastError = QStringLiteral("other") }),
             a.copyWith({ .entityType = SyncEntityType::strategy }) }) {
        EXPECT_NE(changed, a);
        EXPECT_NE(changed.hash(), a.hash());
    }
    EXPECT_EQ(queuedUpdate().hash(), a.hash());
    SyncConflict c1 { .strategyId = QStringLiteral("strategy_a"), .localVersion = 2 };
    SyncConflict c2 = c1;
    EXPECT_EQ(c1, c2);
    c2.cloudFrameCount = 4;
    EXPECT_NE(c1, c2);
    EXPECT_NE(c1.hash(), c2.hash());
}

TEST(SyncRecords, TheRoleOfAPlay)
{
    EXPECT_EQ(resolveUserRole(JsonMap()), QStringLiteral("coach"));
    EXPECT_EQ(
        resolveUserRole(JsonMap(Json { { "userRole", "player" } })), QStringLiteral("player"));
    EXPECT_EQ(resolveUserRole(JsonMap(Json { { "other", 1 } })), QStringLiteral("coach"));
}

TEST(RecordOwner, VisibilityByStamp)
{
    const std::optional<QString> none;
    const std::optional<QString> a = QStringLiteral("user-a");
    const std::optional<QString> b = QStringLiteral("user-b");
    const std::optional<QString> blank = QString();
    struct Row {
        std::optional<QString> owner, viewer;
        bool visible;
    };
    for (const Row& r : { Row { none, none, true }, Row { none, a, true },
             Row { blank, none, true }, Row { a, a, true }, Row { a, b, false },
             Row { a, none, false }, Row { a, blank, false } })
        EXPECT_EQ(RecordOwner::isVisibleTo(r.owner, r.viewer), r.visible)
            << r.owner.value_or("-").toStdString() << " / " << r.viewer.value_or("-").toStdString();
}

TEST(RemoteRows, JsonKeysEqualityAndTextForm)
{
    RemoteStrategyMetadata row;
    row.id = QStringLiteral("strategy_a");
    row.userId = QStringLiteral("u");
    row.version = 2;
    row.lastModifiedAt = at("2024-01-01T00:00:00.000Z");
    expectKeys(row.toJson(),
        { "id", "userId", "version", "lastModifiedAt", "updatedAt", "lastModifiedByDevice",
            "checksum", "dataSizeBytes", "deletedAt", "status" });
    EXPECT_EQ(row.toJson()["status"], "active");
    EXPECT_TRUE(row.toString().startsWith(QStringLiteral("RemoteStrategyMetadata(id: strategy_a, "
                                                         "userId: u, version: 2")));
    RemoteStrategyMetadata other = row;
    EXPECT_EQ(other, row);
    EXPECT_EQ(other.hash(), row.hash());
    other.deletedAt = at("2024-01-02T00:00:00.000Z");
    EXPECT_NE(other, row);
    RemoteTemplateMetadata templ;
    static_cast<RemoteRowMetadata&>(templ) = row;
    EXPECT_NE(templ.hash(), row.hash()); // the type is part of the hash

    RemoteStrategyGroupMetadata folder;
    folder.id = QStringLiteral("abc");
    folder.parentGroupId = QStringLiteral("parent");
    expectKeys(folder.toJson(),
        { "id", "userId", "name", "parentGroupId", "childGroupIds", "strategyIds", "version",
            "lastModifiedAt", "updatedAt", "lastModifiedByDevice", "checksum", "createdAt",
            "deletedAt" });
    expectKeys(RemoteTemplateGroupMetadata {}.toJson(),
        { "id", "userId", "name", "parentGroupId", "childGroupIds", "templateIds", "version",
            "lastModifiedAt", "updatedAt", "lastModifiedByDevice", "checksum", "createdAt",
            "deletedAt" });
    const RemoteGroupMetadata& view = folder;
    EXPECT_EQ(view.groupId(), QStringLiteral("abc"));

    EncryptedStrategyGroupData sealed;
    sealed.groupId = QStringLiteral("parent");
    expectKeys(sealed.toJson(),
        { "id", "encryptedData", "nonce", "version", "checksum", "dataSizeBytes",
            "lastModifiedByDevice", "lastModifiedAt", "parentGroupId", "createdAt",
            "encryptionAlgorithm", "encryptionVersion" });
    EXPECT_EQ(sealed.toJson()["encryptionAlgorithm"], "AES-256-GCM");
    EXPECT_EQ(EncryptedStrategyData {}.toJson().contains("groupId"), true);
}

} // namespace
} // namespace velmora
