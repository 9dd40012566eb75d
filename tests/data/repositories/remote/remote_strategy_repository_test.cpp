/*
 * Drives RemoteStrategyRepository against a test backend and checks what it stores, returns and
 * throws. The fixture gives each test a device and a repository over it; sql() changes rows behind
 * the repository's back, fault() makes matching requests fail or lag, and journal() shows what was
 * really sent. Tests mostly seed rows first, then clear the journal or set a fault, run the
 * operation and read the row back through fetchMetadata. Two plain tests check the column parsers
 * alone, without a backend.
 */
#include "data/repositories/remote/remote_strategy_repository.h"

#include "core/errors/network_exceptions.h"
#include "core/errors/storage_exceptions.h"
#include "core/platform_errors.h"

#include "standin_backend.h"

#include <QSet>
#include <QUuid>

namespace velmora::testing {
namespace {

using remote_row_parsing::bytesToBase64;

// Rethrows the stored exception to reach its text, so the pointer must not be null. The handlers
// are tried in order: an AppException gives message(), and what() serves for other standard
// exceptions. Anything else leaves the function and fails the calling test.
QString messageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Gives the message one step down the chain: that of the AppException's cause, not its own. No
// cause, a cause without an exception, or another exception type all give an empty string, so a
// comparison with an expected cause fails instead of throwing.
QString causeMessageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.cause() && e.cause()->exception() ? messageOf(e.cause()->exception()) : QString();
    } catch (...) {
        return {};
    }
}

// Builds a record whose payload, nonce, size and writer are fixed, so id, version and checksum
// alone tell two records apart. The writer is device_a, which the version checks of the update
// rely on, and the fixed 2024 modification time lets a test see whether a write replaced it.
EncryptedStrategyData sealedPlay(const QString& id, int64_t version, const char* checksum = "c1")
{
    EncryptedStrategyData d;
    d.id = id;
    d.encryptedData = QStringLiteral("Y2lwaGVydGV4dCt0YWc=");
    d.nonce = QStringLiteral("bm9uY2UxMjM0NTY=");
    d.version = version;
    d.checksum = QString::fromLatin1(checksum);
    d.dataSizeBytes = 14;
    d.lastModifiedByDevice = QStringLiteral("device_a");
    d.lastModifiedAt = DateTime::parse(u"2024-05-01T10:00:00.000Z");
    return d;
}

// A new UUID per call keeps tests from meeting each other's rows. The prefix is nine characters
// long, which is why mid(9) in the tests gives the bare id that the table's id column holds.
QString freshId()
{
    return QStringLiteral("strategy_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class RemoteStrategyRepositoryTest : public StandinBackendTest {
protected:
    // Takes the device as a parameter so that a test can put a second device or another account
    // beside the fixture's own.
    std::unique_ptr<RemoteStrategyRepository> repositoryOf(Device& d)
    {
        return std::make_unique<RemoteStrategyRepository>(d.backend(), nullptr);
    }
    void SetUp() override
    {
        // The base has to run first: the next line dereferences the device.
        StandinBackendTest::SetUp();
        repo = repositoryOf(*device);
    }
    // Runs the statement through the control route, not through the repository, so a test can
    // produce states that the repository's own methods do not write, such as a deletion dated
    // weeks ago.
    void sql(const QString& statement)
    {
        control("POST", "/sql", Json { { "sql", statement.toStdString() } });
    }

    std::unique_ptr<RemoteStrategyRepository> repo;
};

TEST(RemoteRowParsing, ByteColumnsInTheirThreeForms)
{
    struct Case {
        Json value;
        const char* expected;
    };
    // The hex text after \x is turned into characters, and those already are the base64: \x6162
    // gives 0x61 0x62, the text ab. The array holds raw byte values instead, so 1, 2, 3 still has
    // to be encoded, to AQID. An empty hex text is an empty value and not an error.
    const Case cases[] = {
        { "Y2lwaGVy", "Y2lwaGVy" },
        { "\\x6162", "ab" },
        { Json::array({ 1, 2, 3 }), "AQID" },
        { "\\x", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytesToBase64(c.value), QString::fromLatin1(c.expected)) << c.value.dump();
    // Three digits leave half a byte over, and g is no hex digit; both count as malformed text.
    EXPECT_THROW(bytesToBase64("\\x616"), FormatError);
    EXPECT_THROW(bytesToBase64("\\x6g"), FormatError);
    // A sign or a blank is not a hex digit either.
    for (const char* notHex : { "\\x+f", "\\x f", "\\x-1", "\\x6162+1" })
        EXPECT_THROW(bytesToBase64(notHex), FormatError) << notHex;
    // Hex digits are accepted in either case: 4A is J and 4b is K.
    EXPECT_EQ(bytesToBase64("\\x4A4b"), QStringLiteral("JK"));
    // A number or null is the wrong kind of value rather than bad text, hence ArgumentError where
    // malformed hex gives FormatError.
    EXPECT_THROW(bytesToBase64(Json(7)), ArgumentError);
    EXPECT_THROW(bytesToBase64(Json()), ArgumentError);
}

TEST(RemoteRowParsing, TimestampsAndPrefixes)
{
    // A null column is an absent time and gives an empty result, while a number is an error. The
    // forms +00:00 and Z must parse to the same instant.
    EXPECT_FALSE(remote_row_parsing::parseTimestampColumn(Json()));
    EXPECT_EQ(remote_row_parsing::parseTimestampColumn("2024-05-01T10:00:00+00:00"),
        DateTime::parse(u"2024-05-01T10:00:00Z"));
    EXPECT_THROW(remote_row_parsing::parseTimestampColumn(Json(5)), FormatError);
    EXPECT_EQ(remote_row_parsing::stripIdPrefix(QStringLiteral("strategy_x")), "x");
    EXPECT_EQ(remote_row_parsing::stripIdPrefix(QStringLiteral("template_x")), "x");
    // Only a whole known prefix comes off. The text strategygroup_ parts from strategy_ at the
    // ninth character, so it stays as it is.
    EXPECT_EQ(
        remote_row_parsing::stripIdPrefix(QStringLiteral("strategygroup_x")), "strategygroup_x");
}

TEST_F(RemoteStrategyRepositoryTest, UploadThenReadBackUnderEitherIdForm)
{
    const QString id = freshId();
    EncryptedStrategyData record = sealedPlay(id, 3);
    // Set only to show below that the read does not hand a creation time back.
    record.createdAt = DateTime::parse(u"2024-04-01T08:00:00.000Z");
    EXPECT_EQ(await(repo->uploadStrategy(record, QStringLiteral("strategygroup_f1"))), id);

    // The second form is the bare UUID. Both must find the same row, and the returned id carries
    // the prefix in either case.
    for (const QString& asked : { id, id.mid(9) }) {
        const auto meta = await(repo->fetchMetadata(asked));
        ASSERT_TRUE(meta) << asked.toStdString();
        EXPECT_EQ(meta->id, id);
        EXPECT_EQ(meta->userId, device->userId);
        EXPECT_EQ(meta->version, 3);
        EXPECT_EQ(meta->checksum, QStringLiteral("c1"));
        EXPECT_EQ(meta->dataSizeBytes, 14);
        EXPECT_EQ(meta->lastModifiedAt.microsecondsSinceEpoch,
            record.lastModifiedAt.microsecondsSinceEpoch);
        EXPECT_EQ(meta->status, QStringLiteral("active"));
        EXPECT_FALSE(meta->deletedAt);
    }
    // The bytea columns come back as the database's hex text of the base64 characters.
    const auto full = await(repo->fetchStrategy(id));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->encryptedData, record.encryptedData);
    EXPECT_EQ(full->nonce, record.nonce);
    // The group went up as strategygroup_f1 and comes back without its prefix, although
    // stripIdPrefix leaves that prefix alone.
    EXPECT_EQ(full->groupId, QStringLiteral("f1"));
    EXPECT_EQ(full->encryptionVersion, 2);
    EXPECT_EQ(full->encryptionAlgorithm, QStringLiteral("AES-256-GCM"));
    EXPECT_FALSE(full->createdAt);

    // An unknown id is an answer, an empty optional, and not a failure.
    EXPECT_FALSE(await(repo->fetchMetadata(freshId())));
    EXPECT_FALSE(await(repo->fetchStrategy(freshId())));
}

TEST_F(RemoteStrategyRepositoryTest, EmptyAlgorithmAndVersionReadAsTheirDefaults)
{
    const QString id = freshId();
    await(repo->uploadStrategy(sealedPlay(id, 1)));
    // NULL is written directly because the upload fills these columns. The id column holds the
    // bare UUID, hence mid(9); with the prefix the statement would match no row and the test would
    // pass without checking anything.
    sql(QStringLiteral("UPDATE public.strategies SET encryption_version = NULL, "
                       "encryption_algorithm = NULL WHERE id = '%1'")
            .arg(id.mid(9)));
    const auto full = await(repo->fetchStrategy(id));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->encryptionVersion, 2);
    EXPECT_EQ(full->encryptionAlgorithm, QStringLiteral("AES-256-GCM"));
}

TEST_F(RemoteStrategyRepositoryTest, FiftyRowsTakeTwoPagesAndEveryRowComesOnce)
{
    std::vector<QString> ids;
    // Fifty rows fill the first page, 0 to 49, exactly. A full page cannot show that it was the
    // last, so a second request has to come back empty before the fetch ends.
    for (int i = 0; i < 50; ++i) {
        ids.push_back(freshId());
        await(repo->uploadStrategy(sealedPlay(ids.back(), 1)));
    }
    // The uploads are cleared out first, so that the journal count below covers the fetch alone.
    control("DELETE", "/journal");
    const auto rows = await(repo->fetchMetadataSince(device->userId));
    EXPECT_EQ(rows.size(), 50u);
    EXPECT_EQ(journal("/rest/v1/strategies", "GET").size(), 2u);
    QSet<QString> seen;
    for (const auto& row : rows) {
        EXPECT_TRUE(row.updatedAt);
        EXPECT_EQ(row.userId, device->userId);
        seen.insert(row.id);
    }
    // The set drops repeats: 50 rows and 50 distinct ids together prove that no row came twice and
    // none was skipped.
    EXPECT_EQ(seen.size(), 50);
    EXPECT_TRUE(seen.contains(ids.front()));
    // The pages came quickly, so the switch to the direct route must not have happened.
    EXPECT_EQ(repo->useDirectPageFetch(), false);
}

TEST_F(RemoteStrategyRepositoryTest, DeletedRowsByTheCutOffAndTheCursor)
{
    const QString live = freshId(), recent = freshId(), old = freshId();
    for (const QString& id : { live, recent, old })
        await(repo->uploadStrategy(sealedPlay(id, 1)));
    // The two deletions lie one day either side of a 30-day cut-off: 29 days is still reported, 31
    // days is not.
    sql(QStringLiteral("UPDATE public.strategies SET deleted_at = now() - interval '29 days' "
                       "WHERE id = '%1'")
            .arg(recent.mid(9)));
    sql(QStringLiteral("UPDATE public.strategies SET deleted_at = now() - interval '31 days' "
                       "WHERE id = '%1'")
            .arg(old.mid(9)));
    // Without a cursor the cut-off applies, so the row deleted 31 days ago is left out.
    QSet<QString> full;
    for (const auto& row : await(repo->fetchMetadataSince(device->userId)))
        full.insert(row.id);
    EXPECT_EQ(full, (QSet<QString> { live, recent }));

    // The cursor is one hour back (3,600,000 ms) and all three rows were written since. With a
    // cursor the cut-off does not apply, so even the old deletion is reported and a device can
    // still learn of it.
    QSet<QString> delta;
    for (const auto& row : await(repo->fetchMetadataSince(
             device->userId, DateTime::nowUtc().addMilliseconds(-3'600'000))))
        delta.insert(row.id);
    EXPECT_EQ(delta, (QSet<QString> { live, recent, old }));
    EXPECT_TRUE(await(
        repo->fetchMetadataSince(device->userId, DateTime::nowUtc().addMilliseconds(3'600'000)))
                    .empty());
}

TEST_F(RemoteStrategyRepositoryTest, ASlowClientPageSendsEveryLaterPageTheDirectWay)
{
    await(repo->uploadStrategy(sealedPlay(freshId(), 1)));
    control("DELETE", "/journal");
    // Only the first GET is held, for 2600 ms, which is long enough to make the repository turn to
    // the direct route. With count 1 the repeated request is answered at once.
    fault({ { "kind", "latency" }, { "path_prefix", "/rest/v1/strategies" }, { "method", "GET" },
        { "latency_ms", 2600 }, { "count", 1 } });
    EXPECT_EQ(await(repo->fetchMetadataSince(device->userId)).size(), 1u);
    EXPECT_EQ(repo->useDirectPageFetch(), true);
    const auto pages = journal("/rest/v1/strategies", "GET");
    // One row and two requests: the second asks for the same first page again, as its range 0-49
    // shows, and does not go on to a next one.
    ASSERT_EQ(pages.size(), 2u);
    const Json& headers = pages[1]["headers"];
    EXPECT_EQ(headers.value("range", ""), "0-49");
    EXPECT_EQ(headers.value("range-unit", ""), "items");
    EXPECT_EQ(headers.value("accept-profile", ""), "public");
    EXPECT_EQ(headers.value("accept", ""), "application/json");
    const std::string target = pages[1].value("target", "");
    // The direct request is built by hand, so the order and the account filter must be in its own
    // query; without them pages could overlap or hold rows of other accounts.
    EXPECT_NE(target.find("order=updated_at.desc"), std::string::npos) << target;
    EXPECT_NE(target.find("user_id=eq."), std::string::npos) << target;

    // Once direct, a refusal of the direct route is the delta-sync failure.
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/strategies" }, { "method", "GET" },
        { "status", 401 }, { "body", "nope" }, { "count", 1 } });
    // The fault has count 1, yet the fetch fails: once on the direct route, a refusal is neither
    // retried nor sent back through the client. The status and the body survive in the cause.
    const auto failure = failureOf(repo->fetchMetadataSince(device->userId));
    EXPECT_EQ(messageOf(failure), QStringLiteral("Failed to fetch strategy metadata (delta sync)"));
    EXPECT_EQ(causeMessageOf(failure), QStringLiteral("PostgREST returned 401 — nope"));
}

TEST_F(RemoteStrategyRepositoryTest, VersionChecksOfTheUpdate)
{
    struct Case {
        const char* name;
        int64_t cloud, local;
        const char* checksum;
        const char* device; // the writer of the update; the cloud row is device_a's
        const char* failure; // none: done
        const char* stored; // the checksum the cloud holds afterwards
    };
    // Cloud and local versions are compared first, and the checksum matters only when they are
    // equal. With 5 against 5 and checksums c1 and c2, the writer decides: device_b gets a
    // conflict, while device_a, who wrote the cloud row, counts as done. In that case the row is
    // not rewritten, so the stored checksum stays c1 and c1 is also what the call returns.
    const Case cases[] = {
        { "cloud ahead", 5, 4, "c1", "device_b", "Version conflict: cloud has v5, uploading v4",
            "c1" },
        { "same version, another device's payload", 5, 5, "c2", "device_b",
            "Checksum mismatch at same version", "c1" },
        // Sealed again after a lost answer or a restart: only the nonce differs.
        { "same version, this device's unstamped write", 5, 5, "c2", "device_a", nullptr, "c1" },
        { "same version, same payload", 5, 5, "c1", "device_b", nullptr, "c1" },
        { "local ahead", 5, 6, "c9", "device_b", nullptr, "c9" },
    };
    for (const Case& c : cases) {
        const QString id = freshId();
        await(repo->uploadStrategy(sealedPlay(id, c.cloud)));
        EncryptedStrategyData record = sealedPlay(id, c.local, c.checksum);
        record.lastModifiedByDevice = QString::fromLatin1(c.device);
        // The task is kept instead of awaited, because one loop handles both outcomes and has to
        // look at hasError() first.
        auto update = repo->updateStrategy(record);
        ASSERT_TRUE(pumpUntilReady(update, 20000)) << c.name;
        if (c.failure) {
            ASSERT_TRUE(update.hasError()) << c.name;
            try {
                // Only the conflict type is caught. Any other exception leaves the test body and
                // fails the test.
                std::rethrow_exception(update.error());
            } catch (const SyncConflictException& e) {
                EXPECT_EQ(e.message(), QString::fromLatin1(c.failure)) << c.name;
                EXPECT_EQ(e.code(), QStringLiteral("SYNC_CONFLICT"));
                EXPECT_EQ(e.localVersion(), c.local);
                EXPECT_EQ(e.cloudVersion(), c.cloud);
                EXPECT_EQ(e.strategyId(), id);
            }
            // A refused update must leave the cloud at its old version, not merely report an
            // error.
            EXPECT_EQ(await(repo->fetchMetadata(id))->version, c.cloud) << c.name;
        } else {
            // The streamed text is built only when the assertion fails, so messageOf never meets a
            // null pointer here.
            ASSERT_FALSE(update.hasError()) << c.name << messageOf(update.error()).toStdString();
            // The result is the checksum the cloud holds, which need not be the one that was sent.
            EXPECT_EQ(update.result(), QString::fromLatin1(c.stored)) << c.name;
            EXPECT_EQ(await(repo->fetchMetadata(id))->version, c.local) << c.name;
        }
        EXPECT_EQ(await(repo->fetchMetadata(id))->checksum, QString::fromLatin1(c.stored))
            << c.name;
    }
    // No cloud row: the update inserts.
    const QString missing = freshId();
    EXPECT_EQ(await(repo->updateStrategy(sealedPlay(missing, 2, "cx"))), QStringLiteral("cx"));
    EXPECT_EQ(await(repo->fetchMetadata(missing))->version, 2);
}

TEST_F(RemoteStrategyRepositoryTest, ASecondWriterBetweenReadAndWriteIsAConcurrentModification)
{
    const QString id = freshId();
    await(repo->uploadStrategy(sealedPlay(id, 1)));
    // The same account on a second client, so the row is visible to both and only the version
    // check stands between the two writes.
    auto second = newDevice(email, false);
    auto secondRepo = repositoryOf(*second);
    // Hold this device's write back until the second device has written.
    fault({ { "kind", "latency" }, { "path_prefix", "/rest/v1/strategies" }, { "method", "PATCH" },
        { "latency_ms", 1500 }, { "count", 1 } });
    auto mine = repo->updateStrategy(sealedPlay(id, 2, "mine"));
    // Waits until the held PATCH shows in the journal. By then this device has read version 1, so
    // the other write falls between its read and its write. The loop is bounded so that a request
    // that never comes cannot hang the test.
    for (int i = 0; i < 200 && journal("/rest/v1/strategies", "PATCH").empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The fault was used up by the first PATCH, so this one goes through undelayed and moves the
    // row from version 1 to 2.
    EXPECT_EQ(
        await(secondRepo->updateStrategy(sealedPlay(id, 2, "theirs"))), QStringLiteral("theirs"));
    // Both sides sent version 2, so only the check against the version read, 1, can tell that the
    // row has changed. The earlier writer's payload must survive.
    const auto failure = failureOf(std::move(mine));
    EXPECT_EQ(messageOf(failure), QStringLiteral("Concurrent modification detected"));
    EXPECT_EQ(await(repo->fetchMetadata(id))->checksum, QStringLiteral("theirs"));
}

TEST_F(RemoteStrategyRepositoryTest, AnIdHeldByAnotherAccountIsTaken)
{
    const QString id = freshId();
    auto other = otherAccount();
    // The temporary repository lives until the end of the full expression, so it outlasts the
    // awaited upload.
    await(repositoryOf(*other)->uploadStrategy(sealedPlay(id, 1)));
    const auto failure = failureOf(repo->uploadStrategy(sealedPlay(id, 1)));
    try {
        std::rethrow_exception(failure);
    } catch (const SyncIdentityTakenException& e) {
        EXPECT_EQ(e.kind(), QStringLiteral("strategy"));
        EXPECT_EQ(e.id(), id);
        EXPECT_EQ(e.code(), QStringLiteral("SYNC_IDENTITY_TAKEN"));
        EXPECT_EQ(e.message(),
            QStringLiteral("The cloud already holds strategy %1 under another owner").arg(id));
    } catch (...) {
        ADD_FAILURE() << messageOf(failure).toStdString();
    }
}

TEST_F(RemoteStrategyRepositoryTest, AnInsertWhoseAnswerWasLostIsOurOwnRowOnTheRetry)
{
    struct Case {
        const char* name;
        const char* retriedChecksum;
        int64_t retriedVersion;
    };
    // The row is already stored at version 1 with c1 when the retry comes. The same payload has
    // nothing to change; the newer one, version 2 with c2, must replace the stored row and not be
    // refused as a duplicate id.
    for (const Case& c :
        { Case { "the same payload", "c1", 1 }, Case { "a newer payload", "c2", 2 } }) {
        const QString id = freshId();
        fault({ { "kind", "lose_answer" }, { "path_prefix", "/rest/v1/strategies" },
            { "method", "POST" }, { "count", 1 } });
        // Only the settling of this task is checked, not its outcome, since a lost answer does not
        // tell the caller whether the row was written.
        auto lost = repo->uploadStrategy(sealedPlay(id, 1));
        EXPECT_TRUE(pumpUntilReady(lost, 40000)) << c.name;
        // The retry of the same insert, as the queue makes it on its next pass.
        const auto retried
            = repo->uploadStrategy(sealedPlay(id, c.retriedVersion, c.retriedChecksum));
        EXPECT_EQ(await(retried), id) << c.name;
        const auto meta = await(repo->fetchMetadata(id));
        ASSERT_TRUE(meta) << c.name;
        EXPECT_EQ(meta->checksum, QString::fromLatin1(c.retriedChecksum)) << c.name;
        EXPECT_EQ(meta->version, c.retriedVersion) << c.name;
    }
}

TEST_F(RemoteStrategyRepositoryTest, AnUpdateWhoseAnswerWasLostIsDoneByItsRetry)
{
    const QString id = freshId();
    await(repo->uploadStrategy(sealedPlay(id, 1)));
    // The version-checked write commits and its answer is lost; the retry finds the version
    // moved on, by that very write.
    fault({ { "kind", "lose_answer" }, { "path_prefix", "/rest/v1/strategies" },
        { "method", "PATCH" }, { "count", 1 } });
    auto update = repo->updateStrategy(sealedPlay(id, 2, "c2"));
    // The longer limit leaves room for the repository's own retry, which runs inside this one
    // call.
    ASSERT_TRUE(pumpUntilReady(update, 40000));
    ASSERT_FALSE(update.hasError()) << messageOf(update.error()).toStdString();
    EXPECT_EQ(update.result(), QStringLiteral("c2"));
    // The first PATCH moved the row from version 1 to 2, so the retry's check against version 1
    // cannot match. The call must then recognise its own write instead of reporting a concurrent
    // modification.
    EXPECT_EQ(journal("/rest/v1/strategies", "PATCH").size(), 2u) << "the write and its retry";
    const auto meta = await(repo->fetchMetadata(id));
    EXPECT_EQ(meta->version, 2);
    EXPECT_EQ(meta->checksum, QStringLiteral("c2"));
}

TEST_F(RemoteStrategyRepositoryTest, ForcedUpdateWinsOverAnyCloudVersion)
{
    const QString id = freshId();
    await(repo->uploadStrategy(sealedPlay(id, 7)));
    const DateTime before = DateTime::nowUtc();
    await(repo->forceUpdateStrategy(sealedPlay(id, 3, "forced")));
    const auto meta = await(repo->fetchMetadata(id));
    // The cloud held 7 and the record says 3; the stored version is 8, one above the cloud's, so
    // that other devices see the forced payload as newer.
    EXPECT_EQ(meta->version, 8);
    EXPECT_EQ(meta->checksum, QStringLiteral("forced"));
    // The record's own time is from 2024, so this shows that the write stamped the current time.
    // One second (1,000,000 microseconds) is allowed for clocks that differ.
    EXPECT_GE(
        meta->lastModifiedAt.microsecondsSinceEpoch, before.microsecondsSinceEpoch - 1'000'000);

    const QString missing = freshId();
    await(repo->forceUpdateStrategy(sealedPlay(missing, 3)));
    // With no row to win over, the record goes in at its own version, 3, without a step up.
    EXPECT_EQ(await(repo->fetchMetadata(missing))->version, 3);
}

Json refusal(const char* method, const char* message)
{
    return restRefusalFault("strategies", method, message);
}

TEST_F(RemoteStrategyRepositoryTest, AWriteReportsItsNestedReadAndInsertAsItsOwnFailure)
{
    enum class Write { update, forced, softDelete };
    enum class Row { mine, none, another };
    struct Case {
        const char* name;
        Write write;
        Row row;
        int64_t version; // of the record; a row of this account is at version 3
        std::vector<Json> faults;
        bool signedOut;
        const char* chain;
    };
    // Every read: the network library sends a dropped one again by itself.
    const Json dropRead
        = { { "kind", "drop" }, { "path_prefix", "/rest/v1/strategies" }, { "method", "GET" } };
    // The text after each arrow is the cause of what stands before it. A failing step inside the
    // write, its read or its insert, is wrapped in the write's own message, while a refusal of the
    // PATCH itself is not wrapped. A version conflict and a taken id pass through an update
    // unwrapped, but a forced update wraps the taken id.
    const Case cases[] = {
        { "update: the read refused", Write::update, Row::mine, 4, { refusal("GET", "no read") },
            false,
            "SyncException: Failed to update strategy <- SupabaseException(fetchMetadata): no "
            "read" },
        { "update: the read's connection lost on every attempt", Write::update, Row::mine, 4,
            { dropRead }, false,
            "SyncException: Failed to update strategy <- SyncException: Failed to fetch strategy "
            "metadata" },
        { "update: the insert refused", Write::update, Row::none, 1,
            { refusal("POST", "no insert") }, false,
            "SyncException: Failed to update strategy <- SupabaseException(uploadStrategy): no "
            "insert" },
        { "update: the write refused", Write::update, Row::mine, 4,
            { refusal("PATCH", "no write") }, false,
            "SupabaseException(updateStrategy): no write" },
        { "update: the cloud ahead", Write::update, Row::mine, 2, {}, false,
            "SyncConflictException: Version conflict: cloud has v3, uploading v2" },
        { "update: the id of another account", Write::update, Row::another, 1, {}, false,
            "SyncIdentityTakenException: The cloud already holds strategy %1 under another "
            "owner" },
        { "forced: the read refused", Write::forced, Row::mine, 1, { refusal("GET", "no read") },
            false,
            "SyncException: Failed to force update strategy <- SupabaseException(fetchMetadata): "
            "no read" },
        { "forced: the insert refused", Write::forced, Row::none, 1,
            { refusal("POST", "no insert") }, false,
            "SyncException: Failed to force update strategy <- "
            "SupabaseException(uploadStrategy): no insert" },
        { "forced: the id of another account", Write::forced, Row::another, 1, {}, false,
            "SyncException: Failed to force update strategy <- SyncIdentityTakenException: The "
            "cloud already holds strategy %1 under another owner" },
        { "forced: the write refused", Write::forced, Row::mine, 1,
            { refusal("PATCH", "no write") }, false,
            "SupabaseException(forceUpdateStrategy): no write" },
        { "soft delete: the read refused", Write::softDelete, Row::mine, 1,
            { refusal("GET", "no read") }, false,
            "SyncException: Failed to soft delete strategy <- SupabaseException(fetchMetadata): "
            "no read" },
        { "update: no row and no session", Write::update, Row::none, 1, {}, true,
            "SyncException: Failed to update strategy <- SyncException: Failed to upload "
            "strategy <- SyncException: Cannot upload: not authenticated" },
    };
    auto stranger = otherAccount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = freshId();
        if (c.row == Row::mine)
            await(repo->uploadStrategy(sealedPlay(id, 3)));
        if (c.row == Row::another)
            await(repositoryOf(*stranger)->uploadStrategy(sealedPlay(id, 3)));
        // A fresh device for each case, so that signing it out or failing its requests does not
        // touch the fixture's device, which seeds and checks the rows.
        auto writer = newDevice(email, false);
        if (c.signedOut) {
            auto signOut = writer->client->auth().signOut();
            ASSERT_TRUE(pumpUntilReady(signOut));
        }
        auto writing = repositoryOf(*writer);
        // Faults are set only now, after the seeding; a refused POST would otherwise hit the
        // upload that prepares the row.
        for (const Json& rule : c.faults)
            fault(rule);
        const EncryptedStrategyData record = sealedPlay(id, c.version, "c2");
        // The soft delete takes only the id and a device, so the version and checksum of the
        // record play no part in its case.
        const std::exception_ptr failure = c.write == Write::update
            ? failureOf(writing->updateStrategy(record))
            : c.write == Write::forced ? failureOf(writing->forceUpdateStrategy(record))
                                       : failureOf(writing->softDelete(id, QStringLiteral("d")));
        // Cleared before the check below reads the row, because the rule that drops connections
        // has no count and would also drop that read.
        control("DELETE", "/faults");
        EXPECT_EQ(
            failureChain(failure), QString::fromLatin1(c.chain).replace(QStringLiteral("%1"), id));
        expectWrappedByTheWrite(failure, { .strategyId = id });
        // The seeded row has c1 and the attempted write c2, so c1 shows that the failed write
        // changed nothing.
        if (c.row == Row::mine) {
            EXPECT_EQ(await(repo->fetchMetadata(id))->checksum, QStringLiteral("c1"));
        }
    }
}

TEST_F(RemoteStrategyRepositoryTest, SoftDeleteRestoreAndHardDelete)
{
    const QString id = freshId();
    await(repo->uploadStrategy(sealedPlay(id, 1)));
    await(repo->softDelete(id, QStringLiteral("device_b")));
    ASSERT_TRUE(await(repo->fetchMetadata(id))->deletedAt);

    // Already deleted, or no row: nothing is written after the read.
    control("DELETE", "/journal");
    await(repo->softDelete(id, QStringLiteral("device_b")));
    await(repo->softDelete(freshId(), QStringLiteral("device_b")));
    EXPECT_TRUE(journal("/rest/v1/strategies", "PATCH").empty());

    await(repo->restoreStrategy(id));
    EXPECT_FALSE(await(repo->fetchMetadata(id))->deletedAt);
    // A hard delete removes the row itself, so the read gives no record at all, where a
    // soft-deleted one still comes back with deletedAt set.
    await(repo->hardDelete(id));
    EXPECT_FALSE(await(repo->fetchMetadata(id)));
}

TEST_F(RemoteStrategyRepositoryTest, AMissingProcedureFallsBackToTheTable)
{
    const QString id = freshId();
    await(repo->uploadStrategy(sealedPlay(id, 1)));
    await(repo->softDelete(id, QStringLiteral("device_b")));
    // PGRST202 is PostgREST's code for a function it cannot find. The fallback must end in the
    // same state as the procedure, which the read after each call checks.
    const Json missingFunction { { "code", "PGRST202" },
        { "message", "Could not find the function in the schema cache" } };
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/restore_strategy" },
        { "status", 404 }, { "body", missingFunction }, { "count", 1 } });
    await(repo->restoreStrategy(id));
    EXPECT_FALSE(await(repo->fetchMetadata(id))->deletedAt);
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/permanent_delete_strategy" },
        { "status", 404 }, { "body", missingFunction }, { "count", 1 } });
    await(repo->hardDelete(id));
    EXPECT_FALSE(await(repo->fetchMetadata(id)));
}

TEST_F(RemoteStrategyRepositoryTest, OfflineEveryOperationFailsAtOnceAndSendsNothing)
{
    // The journal is cleared after the device goes offline, so whatever it holds at the end was
    // sent by the operations below.
    device->online = false;
    control("DELETE", "/journal");
    const QString id = freshId();
    std::vector<std::exception_ptr> failures;
    failures.push_back(failureOf(repo->fetchMetadata(id)));
    failures.push_back(failureOf(repo->fetchMetadataSince(device->userId)));
    failures.push_back(failureOf(repo->fetchStrategy(id)));
    failures.push_back(failureOf(repo->uploadStrategy(sealedPlay(id, 1))));
    failures.push_back(failureOf(repo->updateStrategy(sealedPlay(id, 1))));
    failures.push_back(failureOf(repo->forceUpdateStrategy(sealedPlay(id, 1))));
    failures.push_back(failureOf(repo->softDelete(id, QStringLiteral("d"))));
    failures.push_back(failureOf(repo->restoreStrategy(id)));
    failures.push_back(failureOf(repo->hardDelete(id)));
    // The offline error must arrive as it is, with its code, and not wrapped in the operation's
    // own message as other failures are.
    for (const auto& failure : failures) {
        try {
            std::rethrow_exception(failure);
        } catch (const SyncException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Device is offline"));
            EXPECT_EQ(e.code(), QStringLiteral("OFFLINE"));
        } catch (...) {
            ADD_FAILURE() << messageOf(failure).toStdString();
        }
    }
    // The short prefix covers tables and procedures alike.
    EXPECT_TRUE(journal("/rest/v1/").empty());
}

TEST_F(RemoteStrategyRepositoryTest, UploadWithoutASessionIsNotAuthenticated)
{
    auto signOut = device->client->auth().signOut();
    ASSERT_TRUE(pumpUntilReady(signOut));
    control("DELETE", "/journal");
    const auto failure = failureOf(repo->uploadStrategy(sealedPlay(freshId(), 1)));
    // The missing session is the cause, one step below the upload's own message, and it is found
    // before a request goes out.
    EXPECT_EQ(messageOf(failure), QStringLiteral("Failed to upload strategy"));
    EXPECT_EQ(causeMessageOf(failure), QStringLiteral("Cannot upload: not authenticated"));
    EXPECT_TRUE(journal("/rest/v1/strategies").empty());
}

} // namespace
} // namespace velmora::testing
