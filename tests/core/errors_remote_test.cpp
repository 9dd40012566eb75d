// The exceptions built from backend errors: sync conflicts and taken ids, backend query
// failures, refused ownership changes; and the editor's frame-time failure.
#include "core/errors/app_exception.h"
#include "core/json.h"

#include <gtest/gtest.h>

#include "support/json_values.h"

#include <string>
#include <vector>

namespace velmora {

namespace {

using testing::keysOf;

} // namespace

// The log check compares a vector, so the order of the keys counts as well as their names: the
// shared error fields come first, then the operation and status, then the sync fields.
TEST(SyncConflict, FixedCodeDirectionOperationAndKeyOrder)
{
    // The strategy id, the template ids and the resolution options are left out here, and the
    // checks on the log depend on that.
    const SyncConflictException conflict(QStringLiteral("Cloud has a newer version"),
        { .strategyGroupId = QStringLiteral("g-7"), .localVersion = 4, .cloudVersion = 6 });
    EXPECT_EQ(conflict.code(), QStringLiteral("SYNC_CONFLICT"));
    EXPECT_EQ(conflict.direction(), QStringLiteral("bidirectional"));
    EXPECT_EQ(conflict.operation(), QStringLiteral("sync"));
    EXPECT_EQ(conflict.toString(),
        QStringLiteral("SyncConflictException: Cloud has a newer version (Code: "
                       "SYNC_CONFLICT)"));

    // A key that is added, dropped or moved in toLogData() fails this comparison, even when its
    // value is right.
    const Json log = conflict.toLogData();
    EXPECT_EQ(keysOf(log),
        (std::vector<std::string> { "error_type", "message", "code", "severity", "category",
            "is_recoverable", "original_error", "stack_trace", "context", "timestamp", "operation",
            "status_code", "direction", "strategy_id", "template_id", "template_group_id",
            "strategy_group_id", "local_version", "cloud_version", "resolution_options" }));
    EXPECT_EQ(log["strategy_group_id"], "g-7");
    // A field that was not given stays in the log as null instead of being left out, so the set of
    // keys is the same with or without it.
    EXPECT_TRUE(log["strategy_id"].is_null());
    EXPECT_EQ(log["local_version"], 4);
    EXPECT_EQ(log["cloud_version"], 6);
    EXPECT_TRUE(log["resolution_options"].is_null());
    EXPECT_TRUE(log["status_code"].is_null());
}

// Follows one backend error from the throw to the log: it is caught, kept as the cause of a new
// exception, and must still be there with its type and its text.
TEST(SyncIdentityTaken, MessageCodeAndCauseFromTheBackendError)
{
    const BackendQueryError clash(
        QStringLiteral("duplicate key value violates unique constraint \"strategy_groups_pkey\""),
        QStringLiteral("23505"));
    // Declared outside the try block so that the exception built in the handler outlives it; the
    // checks below run after the handler has ended.
    std::optional<SyncIdentityTakenException> taken;
    try {
        throw clash;
    } catch (const BackendQueryError& error) {
        // The id and the kind are put into the message as they stand, which is why the kind is a
        // readable phrase with a space and not an identifier.
        taken.emplace(QStringLiteral("g-1"), QStringLiteral("strategy group"),
            SyncIdentityTakenException::Options { .cause = ErrorCause::of(error) });
    }
    EXPECT_EQ(taken->message(),
        QStringLiteral("The cloud already holds strategy group g-1 under another owner"));
    EXPECT_EQ(taken->code(), QStringLiteral("SYNC_IDENTITY_TAKEN"));
    EXPECT_EQ(taken->direction(), QStringLiteral("upload"));
    EXPECT_EQ(taken->operation(), QStringLiteral("upload"));
    EXPECT_EQ(taken->id(), QStringLiteral("g-1"));
    EXPECT_EQ(taken->kind(), QStringLiteral("strategy group"));
    // The cause keeps the exception itself and not just its text: rethrowing it gives a
    // BackendQueryError that a caller can catch by type.
    EXPECT_THROW(std::rethrow_exception(taken->cause()->exception()), BackendQueryError);

    const Json log = taken->toLogData();
    EXPECT_EQ(log["taken_id"], "g-1");
    EXPECT_EQ(log["kind"], "strategy group");
    // The log takes the full text form of the cause, code included, and not its bare message.
    EXPECT_EQ(log["original_error"], clash.toString().toStdString());
}

// Two things must hold together: the code for a unique violation, 23505, and a primary key
// constraint named in the message. The second row has the code but a constraint ending in "_key";
// the last three have "_pkey" in the text but another code or none.
TEST(SyncIdentityTaken, RecognisesOnlyPrimaryKeyClashes)
{
    struct Row {
        // Optional because a backend error may come without a code, which must read as "not
        // taken".
        std::optional<QString> code;
        const char* message;
        bool taken;
    };
    const Row rows[] = {
        { QStringLiteral("23505"),
            "duplicate key value violates unique constraint \"strategies_pkey\"", true },
        { QStringLiteral("23505"),
            "duplicate key value violates unique constraint "
            "\"user_received_shares_user_id_share_id_key\"",
            false },
        { QStringLiteral("23503"), "insert violates foreign key \"strategies_pkey\"", false },
        { QStringLiteral("PGRST116"), "_pkey", false },
        { std::nullopt, "_pkey", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const BackendQueryError error(QString::fromUtf8(row.message), row.code);
        EXPECT_EQ(SyncIdentityTakenException::isIdentityTaken(error), row.taken);
    }
}

// The backend code is text and becomes a status code when the whole of it is a decimal number that
// fits int64_t. "42P01" starts with digits but has a letter, " 12" has a leading space, "0x1F" is
// hexadecimal, and the twenty nines exceed the largest int64_t, 9223372036854775807; these give no
// status code instead of a partial or wrapped number.
TEST(SupabaseFromPostgrest, StatusCodeOnlyForDecimalCodes)
{
    struct Row {
        std::optional<QString> code;
        std::optional<int64_t> statusCode;
    };
    const Row rows[] = {
        { QStringLiteral("23505"), 23505 },
        { QStringLiteral("404"), 404 },
        { QStringLiteral("PGRST116"), std::nullopt },
        { QStringLiteral("42P01"), std::nullopt },
        { QStringLiteral(" 12"), std::nullopt },
        { QStringLiteral("0x1F"), std::nullopt },
        { QStringLiteral("99999999999999999999"), std::nullopt },
        { QString(), std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code.value_or(QStringLiteral("<none>")).toStdString());
        const BackendQueryError error(QStringLiteral("refused"), row.code);
        const SupabaseException failure = SupabaseException::fromPostgrest(error, {});
        // The code survives as text in both places, whether or not it could be read as a number.
        EXPECT_EQ(failure.code(), row.code);
        EXPECT_EQ(failure.pgCode(), row.code);
        EXPECT_EQ(failure.statusCode(), row.statusCode);
    }
}

// The SQLSTATE 42P01 is used because it is not decimal, so the same error also shows a failure
// whose pg_code is logged while its status_code is null.
TEST(SupabaseFromPostgrest, CarriesMessageHintOperationAndCause)
{
    const BackendQueryError error(QStringLiteral("relation \"plans\" does not exist"),
        QStringLiteral("42P01"), QStringLiteral("details"), QStringLiteral("Check the table name"));
    const SupabaseException failure
        = SupabaseException::fromPostgrest(error, QStringLiteral("fetchMetadata"));
    EXPECT_EQ(failure.message(), QStringLiteral("relation \"plans\" does not exist"));
    EXPECT_EQ(failure.hint(), QStringLiteral("Check the table name"));
    EXPECT_EQ(failure.operation(), QStringLiteral("fetchMetadata"));
    // The cause's text is the whole text form of the backend error, so the details reach the
    // failure this way.
    EXPECT_EQ(failure.cause()->text(), error.toString());
    EXPECT_EQ(error.toString(),
        QStringLiteral("BackendQueryError(message: relation \"plans\" does not exist, code: "
                       "42P01, details: details, hint: Check the table name)"));
    EXPECT_EQ(failure.category(), ErrorCategory::storage);

    const Json log = failure.toLogData();
    EXPECT_EQ(log["operation"], "fetchMetadata");
    EXPECT_EQ(log["pg_code"], "42P01");
    EXPECT_EQ(log["hint"], "Check the table name");
    EXPECT_TRUE(log["status_code"].is_null());
}

// The marker is searched for inside the text, so a prefix such as "P0001: " does no harm, but its
// case must match: "team has an owner" is not recognised. Text without the marker gives an empty
// optional, not a default refusal.
TEST(OwnershipRefusalOf, RecognisesTheMarkerInTheErrorText)
{
    EXPECT_EQ(OwnershipRefusal::of(QStringLiteral("P0001: Team has an owner")),
        OwnershipRefusal::hasOwner);
    EXPECT_FALSE(OwnershipRefusal::of(QStringLiteral("Insufficient permissions")).has_value());
    EXPECT_FALSE(OwnershipRefusal::of(QStringLiteral("team has an owner")).has_value());
    // The error itself can be passed too, without taking its message out first.
    EXPECT_EQ(OwnershipRefusal::of(
                  BackendQueryError(QStringLiteral("Team has an owner"), QStringLiteral("P0001"))),
        OwnershipRefusal::hasOwner);
    EXPECT_EQ(OwnershipRefusal(OwnershipRefusal::hasOwner).name(), QStringLiteral("hasOwner"));
}

TEST(TeamOwnershipRefused, MessageCodeOperationAndRefusal)
{
    // No team operation is given, so this one reads "transfer_ownership"; the claim below names
    // its own and replaces that default.
    const TeamOwnershipRefusedException transfer(OwnershipRefusal::hasOwner,
        { .cause = ErrorCause::of(QStringLiteral("Team has an owner")),
            .teamId = QStringLiteral("team-9") });
    EXPECT_EQ(transfer.message(), QStringLiteral("Ownership change refused: Team has an owner"));
    EXPECT_EQ(transfer.code(), QStringLiteral("TEAM_OWNERSHIP_REFUSED"));
    EXPECT_EQ(transfer.teamOperation(), QStringLiteral("transfer_ownership"));
    EXPECT_EQ(transfer.refusal(), OwnershipRefusal::hasOwner);
    const Json log = transfer.toLogData();
    EXPECT_EQ(log["team_id"], "team-9");
    EXPECT_EQ(log["refusal"], "hasOwner");
    // A cause made from plain text is logged as that text, with no type name around it.
    EXPECT_EQ(log["original_error"], "Team has an owner");

    const TeamOwnershipRefusedException claim(
        OwnershipRefusal::hasOwner, { .teamOperation = QStringLiteral("claim_team") });
    EXPECT_EQ(claim.teamOperation(), QStringLiteral("claim_team"));
}

// The average is rounded to two decimals and padded with zeros: 17.254 becomes 17.25, 20.0 becomes
// 20.00, and 16.999 carries over into 17.00.
TEST(EditorPerformance, FrameTimeMessageWithTwoDecimals)
{
    struct Row {
        double averageMs;
        const char* message;
    };
    // 16.125 has an exact binary form, so it is a true half and shows the rounding rule; a value
    // such as 16.135 is stored slightly off the half and would not.
    const Row rows[] = {
        { 17.254, "Average frame time 17.25ms exceeds 16ms target" },
        { 20.0, "Average frame time 20.00ms exceeds 16ms target" },
        // An exact half rounds away from zero.
        { 16.125, "Average frame time 16.13ms exceeds 16ms target" },
        { 16.999, "Average frame time 17.00ms exceeds 16ms target" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(editor::PerformanceException::frameTimeMessage(row.averageMs),
            QLatin1String(row.message));
    }
    const editor::PerformanceException overrun(
        editor::PerformanceException::frameTimeMessage(18.5));
    // Built from a message alone, the exception prints no "(Code: ...)" part, unlike the sync
    // conflict above.
    EXPECT_EQ(overrun.toString(),
        QStringLiteral("PerformanceException: Average frame time 18.50ms exceeds 16ms target"));
    EXPECT_EQ(overrun.category(), ErrorCategory::system);
}

} // namespace velmora
