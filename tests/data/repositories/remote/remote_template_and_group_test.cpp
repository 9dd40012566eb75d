#include "data/repositories/remote/remote_group_repositories.h"
#include "data/repositories/remote/remote_template_repository.h"

#include "core/errors/network_exceptions.h"

#include "standin_backend.h"

#include <QUuid>

namespace velmora::testing {
namespace {

// Builds a record of whichever type the test needs with the same payload, nonce, device and times
// every time, so two records differ only in id, version and checksum. Those are the values the
// update checks turn on; a test that needs another device or parent overwrites the field
// afterwards.
template<typename Record> Record sealed(const QString& id, int64_t version, const char* checksum)
{
    Record d;
    d.id = id;
    d.encryptedData = QStringLiteral("Y2lwaGVydGV4dCt0YWc=");
    d.nonce = QStringLiteral("bm9uY2UxMjM0NTY=");
    d.version = version;
    d.checksum = QString::fromLatin1(checksum);
    d.dataSizeBytes = 14;
    d.lastModifiedByDevice = QStringLiteral("device_a");
    d.lastModifiedAt = DateTime::parse(u"2024-05-01T10:00:00.000Z");
    d.createdAt = DateTime::parse(u"2024-04-01T10:00:00.000Z");
    return d;
}

// A fresh id on each call keeps rows of different tests and loop cases from colliding. The braces
// are dropped because the id is compared as text and pasted into SQL and expected messages.
QString templateUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Rethrowing is the way to get at the message inside an exception pointer, so the pointer must
// hold an exception. AppException is tried first because its message is already a QString; a type
// that matches neither handler escapes and fails the test.
QString templateFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

class RemoteTemplateRepositoryTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the repository is built from the device's
        // backend.
        StandinBackendTest::SetUp();
        repo = std::make_unique<RemoteTemplateRepository>(device->backend(), nullptr);
    }
    // Changes rows directly in the database, for states that the tests do not produce through the
    // repository, such as a null checksum.
    void sql(const QString& statement)
    {
        control("POST", "/sql", Json { { "sql", statement.toStdString() } });
    }
    std::unique_ptr<RemoteTemplateRepository> repo;
};

TEST_F(RemoteTemplateRepositoryTest, RowsCarryTheirPrefixStatusAndFolderAsGiven)
{
    const QString id = QStringLiteral("template_") + templateUuid();
    EXPECT_EQ(await(repo->uploadTemplate(sealed<EncryptedTemplateData>(id, 1, "t1"),
                  QStringLiteral("templategroup_keep"))),
        id);
    // The prefix "template_" is nine characters long, so mid(9) leaves the bare UUID. The lookup
    // must still find the row, and the id it returns must carry the prefix as uploaded.
    const auto meta = await(repo->fetchMetadata(id.mid(9)));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->id, id);
    EXPECT_EQ(meta->status, QStringLiteral("active"));
    const auto full = await(repo->fetchTemplate(id));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->groupId, QStringLiteral("templategroup_keep"));
    EXPECT_EQ(full->encryptedData, QStringLiteral("Y2lwaGVydGV4dCt0YWc="));

    // Another device's payload at the same version (this device's own would be its write).
    EncryptedTemplateData other = sealed<EncryptedTemplateData>(id, 1, "other");
    other.lastModifiedByDevice = QStringLiteral("device_b");
    const auto failure = failureOf(repo->updateTemplate(other));
    EXPECT_EQ(templateFailureText(failure), QStringLiteral("Checksum mismatch at same version"));
    // Version 2 is above the stored 1, so the write goes through and the update answers with the
    // new checksum.
    EXPECT_EQ(await(repo->updateTemplate(sealed<EncryptedTemplateData>(id, 2, "t2"))), "t2");

    // A soft delete only sets deletedAt, so the row stays readable and can be restored. After the
    // hard delete the same read returns nothing.
    await(repo->softDelete(id, QStringLiteral("device_b")));
    EXPECT_TRUE(await(repo->fetchMetadata(id))->deletedAt);
    await(repo->restoreTemplate(id));
    EXPECT_FALSE(await(repo->fetchMetadata(id))->deletedAt);
    await(repo->hardDelete(id));
    EXPECT_FALSE(await(repo->fetchMetadata(id)));
}

TEST_F(RemoteTemplateRepositoryTest, TwoHundredRowsTakeTwoPagesAndAnEmptyChecksumFails)
{
    for (int i = 0; i < 200; ++i)
        await(repo->uploadTemplate(sealed<EncryptedTemplateData>(templateUuid(), 1, "t")));
    // Clearing the journal after the 200 uploads leaves only the requests of the delta read to be
    // counted.
    control("DELETE", "/journal");
    EXPECT_EQ(await(repo->fetchMetadataSince(device->userId)).size(), 200u);
    EXPECT_EQ(journal("/rest/v1/templates", "GET").size(), 2u);

    const QString blank = templateUuid();
    await(repo->uploadTemplate(sealed<EncryptedTemplateData>(blank, 1, "t")));
    // One row without a checksum fails the whole delta read instead of being skipped, and the
    // single read fails too, each with its own message.
    sql(QStringLiteral("UPDATE public.templates SET checksum = NULL WHERE id = '%1'").arg(blank));
    EXPECT_EQ(templateFailureText(failureOf(repo->fetchMetadataSince(device->userId))),
        QStringLiteral("Failed to fetch template metadata (delta sync)"));
    EXPECT_EQ(templateFailureText(failureOf(repo->fetchMetadata(blank))),
        QStringLiteral("Failed to fetch template metadata"));
}

TEST_F(RemoteTemplateRepositoryTest, AnIdOfAnotherAccountIsTakenAndOfflineSendsNothing)
{
    // Ids are unique across accounts, so once the other account has inserted this one, an upload
    // from here must fail and name the id.
    const QString id = templateUuid();
    auto other = otherAccount();
    await(RemoteTemplateRepository(other->backend(), nullptr)
              .uploadTemplate(sealed<EncryptedTemplateData>(id, 1, "t")));
    const auto failure = failureOf(repo->uploadTemplate(sealed<EncryptedTemplateData>(id, 1, "t")));
    EXPECT_EQ(templateFailureText(failure),
        QStringLiteral("The cloud already holds template %1 under another owner").arg(id));

    device->online = false;
    // The journal is emptied once the device is offline, so a request from either the read or the
    // delete would show up in the final check.
    control("DELETE", "/journal");
    EXPECT_EQ(templateFailureText(failureOf(repo->fetchMetadataSince(device->userId))),
        QStringLiteral("Device is offline"));
    EXPECT_EQ(
        templateFailureText(failureOf(repo->hardDelete(id))), QStringLiteral("Device is offline"));
    EXPECT_TRUE(journal("/rest/v1/").empty());
}

TEST_F(RemoteTemplateRepositoryTest, TheUpdateReportsItsNestedReadAndInsertAsItsOwnFailure)
{
    const auto refused = [](const char* method, const char* message) {
        return restRefusalFault("templates", method, message);
    };
    // Who owns the row before the update runs: this account, nobody, or a second account.
    enum class Row { mine, none, another };
    // Each case steers the update down one path. Version 4 over a stored 3 reads and then writes,
    // so refusing GET or PATCH hits those steps; a missing row makes it insert through
    // uploadTemplate, where POST is refused; version 2 under 3 is a conflict. A failed nested read
    // or insert appears as the cause of the update's own exception, whereas a refused PATCH is
    // reported directly. A null fault means nothing is injected.
    const struct {
        const char* name;
        Row row;
        int64_t version; // of the record; a row of this account is at version 3
        Json fault;
        const char* chain;
    } cases[] = {
        { "the read refused", Row::mine, 4, refused("GET", "no read"),
            "SyncException: Failed to update template <- SupabaseException(fetchMetadata): no "
            "read" },
        { "the insert refused", Row::none, 1, refused("POST", "no insert"),
            "SyncException: Failed to update template <- SupabaseException(uploadTemplate): no "
            "insert" },
        { "the write refused", Row::mine, 4, refused("PATCH", "no write"),
            "SupabaseException(updateTemplate): no write" },
        { "the cloud ahead", Row::mine, 2, nullptr,
            "SyncConflictException: Version conflict: cloud has v3, uploading v2" },
        { "the id of another account", Row::another, 1, nullptr,
            "SyncIdentityTakenException: The cloud already holds template %1 under another "
            "owner" },
    };
    auto stranger = otherAccount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = templateUuid();
        if (c.row == Row::mine)
            await(repo->uploadTemplate(sealed<EncryptedTemplateData>(id, 3, "t1")));
        if (c.row == Row::another)
            await(RemoteTemplateRepository(stranger->backend(), nullptr)
                      .uploadTemplate(sealed<EncryptedTemplateData>(id, 3, "t1")));
        // Armed only after the seeding uploads, which would otherwise run into the refusal
        // themselves.
        if (!c.fault.is_null())
            fault(c.fault);
        const std::exception_ptr failure
            = failureOf(repo->updateTemplate(sealed<EncryptedTemplateData>(id, c.version, "t2")));
        // Faults are dropped before the next case, whose seeding has to succeed.
        control("DELETE", "/faults");
        // The expected chain is a fixed literal, so %1 stands for the id generated in this pass.
        EXPECT_EQ(
            failureChain(failure), QString::fromLatin1(c.chain).replace(QStringLiteral("%1"), id));
        expectWrappedByTheWrite(failure, { .templateId = id });
    }
}

// Holds both folder repositories on one account and backend, so a test can fill one kind and check
// that the other stays empty.
class RemoteGroupRepositoryTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        plays = std::make_unique<RemoteStrategyGroupRepository>(device->backend(), nullptr);
        templates = std::make_unique<RemoteTemplateGroupRepository>(device->backend(), nullptr);
    }
    std::unique_ptr<RemoteStrategyGroupRepository> plays;
    std::unique_ptr<RemoteTemplateGroupRepository> templates;
};

TEST_F(RemoteGroupRepositoryTest, FoldersRoundTripWithTheParentArgument)
{
    const QString id = templateUuid();
    auto record = sealed<EncryptedStrategyGroupData>(id, 1, "g1");
    // Set to differ from the parent passed to the upload, to prove that the argument decides: the
    // row reads back with "parent-1".
    record.groupId = QStringLiteral("ignored-parent");
    record.createdAt = testing::at("2020-01-01T00:00:00Z");
    EXPECT_EQ(await(plays->uploadStrategyGroup(record, QStringLiteral("parent-1"))), id);
    const auto meta = await(plays->fetchMetadata(id));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->id, id);
    EXPECT_NE(meta->createdAt, record.createdAt)
        << "the folder row is created at the server's time";
    EXPECT_EQ(meta->parentGroupId, QStringLiteral("parent-1"));
    EXPECT_TRUE(meta->name.isEmpty());
    EXPECT_TRUE(meta->childGroupIds.isEmpty());
    EXPECT_TRUE(meta->strategyIds().isEmpty());
    EXPECT_TRUE(meta->updatedAt);
    const auto full = await(plays->fetchStrategyGroup(id));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->parentGroupId(), QStringLiteral("parent-1"));
    // The helper never sets the encryption version, yet the fetched folder must report 2.
    EXPECT_EQ(full->encryptionVersion, 2);

    // Equal versions: the cloud's checksum, nothing written.
    control("DELETE", "/journal");
    // The sent checksum is g2 but the answer is g1, the one stored, which tells the caller that
    // its content did not replace the cloud's.
    EXPECT_EQ(await(plays->updateStrategyGroup(sealed<EncryptedStrategyGroupData>(id, 1, "g2"))),
        QStringLiteral("g1"));
    EXPECT_TRUE(journal("/rest/v1/strategy_groups", "PATCH").empty());
    const auto behind
        = failureOf(plays->updateStrategyGroup(sealed<EncryptedStrategyGroupData>(id, 0, "g0")));
    EXPECT_EQ(templateFailureText(behind),
        QStringLiteral("Version conflict: cloud has v1, uploading v0"));
    // A higher version without a parent clears it.
    EXPECT_EQ(await(plays->updateStrategyGroup(sealed<EncryptedStrategyGroupData>(id, 2, "g2"))),
        QStringLiteral("g2"));
    EXPECT_FALSE(await(plays->fetchMetadata(id))->parentGroupId);

    await(plays->softDelete(id, QStringLiteral("device_b")));
    EXPECT_TRUE(await(plays->fetchMetadata(id))->deletedAt);
    // Soft-deleting an id that has no row must complete without an error.
    await(plays->softDelete(templateUuid(), QStringLiteral("device_b")));
    await(plays->restoreStrategyGroup(id));
    EXPECT_FALSE(await(plays->fetchMetadata(id))->deletedAt);
    await(plays->hardDelete(id));
    EXPECT_FALSE(await(plays->fetchMetadata(id)));
}

TEST_F(RemoteGroupRepositoryTest, AFolderUpdateReportsItsNestedReadAsItsOwnFailure)
{
    const QString id = templateUuid();
    await(plays->uploadStrategyGroup(sealed<EncryptedStrategyGroupData>(id, 1, "g1")));
    // Armed after the upload, so the refusal meets the read that the update makes before writing
    // version 2 over 1.
    fault(restRefusalFault("strategy_groups", "GET", "no read"));
    const auto failure
        = failureOf(plays->updateStrategyGroup(sealed<EncryptedStrategyGroupData>(id, 2, "g2")));
    EXPECT_EQ(failureChain(failure),
        QStringLiteral("SyncException: Failed to update strategy group <- "
                       "SupabaseException(fetchMetadata): no read"));
    expectWrappedByTheWrite(failure, { .strategyGroupId = id });
}

TEST_F(RemoteGroupRepositoryTest, DeltaReadsPastTheServerRowCapAndKindsStayApart)
{
    // More rows than the server answers in one read (1,000, as the hosted service): an
    // unpaged read would stop at the cap and the folder pass would take the rest for gone.
    constexpr int count = 1003;
    // Inserts the rows in one statement, with ids from capped-1 to capped-1003, instead of making
    // 1003 uploads.
    control("POST", "/sql",
        Json { { "sql",
            QStringLiteral("INSERT INTO public.template_groups (id, user_id, encrypted_data, "
                           "data_nonce, version, checksum, last_modified_by_device, "
                           "data_size_bytes) SELECT 'capped-' || n, '%1', '\\x00', '\\x00', 1, "
                           "'g', 'device_a', 1 FROM generate_series(1, %2) AS n")
                .arg(device->userId)
                .arg(count)
                .toStdString() } });
    // An empty settings object changes nothing and returns the current values. If the cap were not
    // 1000, the 1003 rows might fit in one answer and the test would prove nothing about paging;
    // the default of 0 makes a missing key fail as well.
    EXPECT_EQ(control("PUT", "/settings", Json::object()).value("max_rows", 0), 1000);
    EXPECT_EQ(
        await(templates->fetchMetadataSince(device->userId)).size(), static_cast<size_t>(count));
    EXPECT_TRUE(await(plays->fetchMetadataSince(device->userId)).empty());
}

TEST_F(RemoteGroupRepositoryTest, AnIdOfAnotherAccountIsATakenStrategyGroup)
{
    const QString id = templateUuid();
    auto other = otherAccount();
    await(RemoteStrategyGroupRepository(other->backend(), nullptr)
              .uploadStrategyGroup(sealed<EncryptedStrategyGroupData>(id, 1, "g")));
    const auto failure
        = failureOf(plays->uploadStrategyGroup(sealed<EncryptedStrategyGroupData>(id, 1, "g")));
    // Caught by type because the check needs kind(), which tells a strategy group from other
    // records; another exception is reported with its message.
    try {
        std::rethrow_exception(failure);
    } catch (const SyncIdentityTakenException& e) {
        EXPECT_EQ(e.kind(), QStringLiteral("strategy group"));
    } catch (...) {
        ADD_FAILURE() << templateFailureText(failure).toStdString();
    }
    // Our own row met again (an insert retried after its answer was lost) is no clash.
    const QString mine = templateUuid();
    await(plays->uploadStrategyGroup(sealed<EncryptedStrategyGroupData>(mine, 1, "g")));
    EXPECT_EQ(
        await(plays->uploadStrategyGroup(sealed<EncryptedStrategyGroupData>(mine, 1, "g"))), mine);
}

} // namespace
} // namespace velmora::testing
