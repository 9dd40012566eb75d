// Text forms, the values in the log and JSON maps, and the causes behind failures.
#include "core/date_time.h"
#include "core/errors/app_exception.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora {

namespace {

// Removes the one entry that depends on the clock. The map is taken by value, so the caller's own
// map keeps its timestamp.
Json withoutTimestamp(Json map)
{
    map.erase("timestamp");
    return map;
}

} // namespace

TEST(ExceptionText, ClassNameMessageAndCodeOnlyWhenSet)
{
    // Both columns are finished strings: the exceptions in the table are temporaries that are gone
    // once toString() has returned.
    struct Row {
        QString text;
        QString expected;
    };
    // Only the class name, the message and the code may appear. The ValidationException row sets a
    // field, which must stay out of the text, and the DeviceSafeLockedException row shows that a
    // code set by the class itself is printed like a given one.
    const Row rows[] = {
        { StorageException(QStringLiteral("Strategy not found")).toString(),
            QStringLiteral("StorageException: Strategy not found") },
        { StorageException(QStringLiteral("Strategy not found"),
              { .code = QStringLiteral("STRATEGY_NOT_FOUND") })
                .toString(),
            QStringLiteral("StorageException: Strategy not found (Code: STRATEGY_NOT_FOUND)") },
        { ValidationException(
              QStringLiteral("Bad frame"), { .field = QStringLiteral("frameIndex") })
                .toString(),
            QStringLiteral("ValidationException: Bad frame") },
        { SyncException(QStringLiteral("Device is offline"), { .code = QStringLiteral("OFFLINE") })
                .toString(),
            QStringLiteral("SyncException: Device is offline (Code: OFFLINE)") },
        { DeviceSafeLockedException(QStringLiteral("Locked")).toString(),
            QStringLiteral("DeviceSafeLockedException: Locked (Code: DEVICE_SAFE_LOCKED)") },
        // An empty code is still a code.
        { BusinessRuleException(QStringLiteral("x"), { .code = QString() }).toString(),
            QStringLiteral("BusinessRuleException: x (Code: )") },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.text, row.expected);
    }
}

TEST(ExceptionText, WhatIsTheUtf8TextForm)
{
    // The message has an umlaut and a character beyond 16 bits, which takes two QChars and four
    // UTF-8 bytes, so a conversion by way of Latin-1 would fail here.
    const DecodingException error(
        QStringLiteral("Ungültige Daten \U0001F600"), { .code = QStringLiteral("DECODE_FAILED") });
    EXPECT_EQ(QString::fromUtf8(error.what()), error.toString());
    try {
        throw error;
    } catch (const std::exception& caught) {
        // Throwing copies the exception, so the contents are compared, not the pointers. Catching
        // the standard base class shows that what() works for handlers that know nothing of this
        // family.
        EXPECT_STREQ(caught.what(), error.what());
    }
}

TEST(ExceptionMaps, GivenFieldsAppearInTheLogMap)
{
    // Never thrown, just described: the cause takes its text from what().
    const std::runtime_error disk("disk full");
    const StorageException error(QStringLiteral("Failed to flush: disk full"),
        { .code = QStringLiteral("FLUSH_FAILED"),
            .cause = ErrorCause::of(disk),
            .stackTrace = QStringLiteral("#0 flush\n#1 save"),
            .context = Json { { "zeta", 1 }, { "alpha", Json::array({ 1, 2 }) } },
            .operation = QStringLiteral("flush") });
    const Json log = error.toLogData();
    EXPECT_EQ(log["message"], "Failed to flush: disk full");
    EXPECT_EQ(log["code"], "FLUSH_FAILED");
    EXPECT_EQ(log["original_error"], "disk full");
    EXPECT_EQ(log["stack_trace"], "#0 flush\n#1 save");
    // The keys come out as they were put in, zeta before alpha. A map that sorts its keys would
    // turn them round.
    EXPECT_EQ(dumpJson(log["context"]), R"({"zeta":1,"alpha":[1,2]})");
    EXPECT_EQ(log["operation"], "flush");

    const Json json = error.toJson();
    EXPECT_EQ(json["code"], "FLUSH_FAILED");
    EXPECT_EQ(json["severity"], "error");
    EXPECT_EQ(json["category"], "storage");
    EXPECT_EQ(json["is_recoverable"], false);
    // Both maps must carry the context unchanged, so it is enough to spell it out once.
    EXPECT_EQ(json["context"], log["context"]);
}

TEST(ExceptionMaps, AbsentFieldsAreNullEntries)
{
    const Json log = SupabaseException(QStringLiteral("refused")).toLogData();
    for (const char* key : { "code", "original_error", "stack_trace", "context", "operation",
             "pg_code", "hint", "status_code" }) {
        SCOPED_TRACE(key);
        // This must end the test when the key is missing, because the next line indexes a const
        // map, which cannot add the key. An absent field is thus a key with a null value, never a
        // missing key.
        ASSERT_TRUE(log.contains(key));
        EXPECT_TRUE(log[key].is_null());
    }
}

TEST(ExceptionMaps, TimestampIsLocalIsoTimeOfTheCall)
{
    // Read before either map is made, so it is the lower bound for both timestamps.
    const DateTime before = DateTime::now();
    const MigrationException error(QStringLiteral("Migration failed"));
    for (const Json& map : { error.toJson(), error.toLogData() }) {
        const QString stamp = toQString(map["timestamp"].get<std::string>());
        // A trailing Z would mark the time as UTC. Without it the text must parse as local time,
        // which the isUtc check confirms.
        EXPECT_FALSE(stamp.endsWith(QLatin1Char('Z'))) << stamp.toStdString();
        const auto parsed = DateTime::tryParse(stamp);
        ASSERT_TRUE(parsed.has_value()) << stamp.toStdString();
        EXPECT_FALSE(parsed->isUtc);
        // Millisecond text: allow for the truncation of the reading taken before.
        EXPECT_GE(parsed->millisecondsSinceEpoch(), before.millisecondsSinceEpoch());
        // The clock is read again after the stamp was made, and cutting the stamp to milliseconds
        // can only lower it, so the upper bound needs no slack.
        EXPECT_LE(parsed->millisecondsSinceEpoch(), DateTime::now().millisecondsSinceEpoch());
    }
}

TEST(ExceptionMaps, RepeatedMapsDifferOnlyInTimestamp)
{
    const NetworkException error(QStringLiteral("Timed out"),
        { .code = QStringLiteral("TIMEOUT"),
            .context = Json { { "attempt", 3 } },
            .statusCode = 504 });
    // Each call builds its map anew with its own timestamp, so two complete maps may differ by a
    // millisecond. The rest has to be identical.
    EXPECT_EQ(withoutTimestamp(error.toJson()), withoutTimestamp(error.toJson()));
    EXPECT_EQ(withoutTimestamp(error.toLogData()), withoutTimestamp(error.toLogData()));
}

TEST(ExceptionMaps, SecureStorageKeyIsNeverLogged)
{
    const Json without = SecureStorageException(QStringLiteral("Read failed")).toLogData();
    EXPECT_EQ(without["storage_key_provided"], false);

    const SecureStorageException withKey(
        QStringLiteral("Read failed"), { .storageKey = QStringLiteral("device_key_v7") });
    // The thrower's key is still available to code that holds the exception. The log map is told
    // only that there was one.
    EXPECT_EQ(withKey.storageKey(), QStringLiteral("device_key_v7"));
    const Json log = withKey.toLogData();
    EXPECT_EQ(log["storage_key_provided"], true);
    // Searches the whole dumped map, so the key would be found under any entry, not just under one
    // of its own name.
    EXPECT_EQ(dumpJson(log).find("device_key_v7"), std::string::npos);
}

TEST(ExceptionMaps, DeviceIdIsNeverLogged)
{
    const DeviceAuthorizationException error(QStringLiteral("Approval failed"),
        { .deviceId = QStringLiteral("dev-5f2a"), .authMethod = QStringLiteral("approve") });
    const Json log = error.toLogData();
    EXPECT_EQ(log["device_id_provided"], true);
    // Unlike the device id, the method is logged as given.
    EXPECT_EQ(log["auth_method"], "approve");
    EXPECT_EQ(dumpJson(log).find("dev-5f2a"), std::string::npos);
    EXPECT_EQ(
        DeviceAuthorizationException(QStringLiteral("x")).toLogData()["device_id_provided"], false);
}

TEST(ExceptionMaps, OptionalDiagnosticsKeepTheirForms)
{
    const GskRotationException rotation(QStringLiteral("Rotation incomplete"),
        { .teamId = QStringLiteral("t1"),
            .teamOperation = QStringLiteral("gsk_rotation"),
            .oldVersion = 3,
            .targetVersion = 4,
            .failedMembers = QStringList { QStringLiteral("u1"), QStringLiteral("u2") } });
    const Json log = rotation.toLogData();
    EXPECT_EQ(log["team_id"], "t1");
    EXPECT_EQ(log["team_operation"], "gsk_rotation");
    // Comparing the dumped text shows that the version is a plain number, not "3" in quotes or
    // 3.0.
    EXPECT_EQ(dumpJson(log["old_version"]), "3");
    EXPECT_EQ(log["failed_members"], Json::array({ "u1", "u2" }));

    const PerformanceException slow(QStringLiteral("Playback could not start"),
        { .code = QStringLiteral("PLAYBACK_START_FAILED"),
            .metric = QStringLiteral("frame_ms"),
            .actualValue = 21.5,
            .thresholdValue = 16.0 });
    // A floating-point value keeps its fraction in the text even when it is whole, so 16.0 must
    // not become 16.
    EXPECT_EQ(dumpJson(slow.toLogData()["threshold_value"]), "16.0");
}

TEST(ExceptionValues, CopiesAndSharedConstantsAreIndependentOfUse)
{
    // A shared constant failure, thrown from several places.
    static const StorageException notInitialized(
        QStringLiteral("Storage repository not initialized. Call initialize() first."),
        { .code = QStringLiteral("NOT_INITIALIZED"), .context = Json { { "box", "strategies" } } });
    // Thrown twice to show that the first throw and its handler leave the constant as it was.
    for (int i = 0; i < 2; ++i) {
        try {
            throw notInitialized;
        } catch (const StorageException& caught) {
            EXPECT_EQ(caught.code(), QStringLiteral("NOT_INITIALIZED"));
            // The caught object is a copy, yet its details have the same address as those of the
            // constant: copies share the context instead of duplicating it.
            EXPECT_EQ(&caught.context().details(), &notInitialized.context().details());
            EXPECT_STREQ(caught.what(), notInitialized.what());
        }
    }
    EXPECT_FALSE(StorageException(QStringLiteral("x")).context().isSet());
}

TEST(ErrorCauseText, UsesTheOwnTextFormOfEachKindOfError)
{
    // The kinds differ in where the text comes from: this project's errors give their toString(),
    // a standard exception gives its bare what(), and a string is taken as it is.
    EXPECT_EQ(ErrorCause::of(StateError(QStringLiteral("No element"))).text(),
        StateError(QStringLiteral("No element")).toString());
    EXPECT_EQ(ErrorCause::of(FormatError(QStringLiteral("Unexpected end"))).text(),
        FormatError(QStringLiteral("Unexpected end")).toString());
    EXPECT_EQ(ErrorCause::of(StorageException(QStringLiteral("gone"),
                                 { .code = QStringLiteral("STRATEGY_NOT_FOUND") }))
                  .text(),
        QStringLiteral("StorageException: gone (Code: STRATEGY_NOT_FOUND)"));
    EXPECT_EQ(
        ErrorCause::of(std::runtime_error("errno = 28")).text(), QStringLiteral("errno = 28"));
    EXPECT_EQ(
        ErrorCause::of(QStringLiteral("socket closed")).text(), QStringLiteral("socket closed"));

    // A wrapping failure logs the text form of the one it wraps.
    const MigrationException inner(
        QStringLiteral("Script failed"), { .code = QStringLiteral("MIGRATION_FAILED") });
    // The code of the inner failure is kept inside the text, so the log of the outer one still
    // shows both class and code of what went wrong first.
    const StorageException outer(QStringLiteral("Data initialization failed"),
        { .code = QStringLiteral("DATA_INITIALIZATION_FAILED"), .cause = ErrorCause::of(inner) });
    EXPECT_EQ(outer.toLogData()["original_error"],
        "MigrationException: Script failed (Code: MIGRATION_FAILED)");
}

// ErrorCause::of keeps a rethrowable exception only when its argument is the one being handled at
// that moment. In the other cases exception() is null.
TEST(ErrorCauseText, KeepsTheCaughtExceptionOnlyInsideItsHandler)
{
    std::optional<ErrorCause> kept;
    try {
        throw BackendQueryError(QStringLiteral("denied"), QStringLiteral("42501"));
    } catch (const std::exception& error) {
        kept = ErrorCause::of(error);
    }
    // The handler has ended by now, but the stored pointer keeps the exception alive, and
    // rethrowing it gives the full type, although it was caught as std::exception.
    ASSERT_TRUE(kept->exception());
    EXPECT_THROW(std::rethrow_exception(kept->exception()), BackendQueryError);

    const std::runtime_error notThrown("not thrown");
    try {
        throw std::logic_error("another one");
    } catch (const std::exception&) {
        // Another exception is being handled here, and attaching that one to notThrown would
        // record the wrong cause.
        EXPECT_FALSE(ErrorCause::of(notThrown).exception());
    }
    EXPECT_FALSE(ErrorCause::of(notThrown).exception());
    EXPECT_FALSE(ErrorCause::of(QStringLiteral("text")).exception());
}

TEST(ErrorCauseText, FromAnExceptionInFlight)
{
    std::exception_ptr flying;
    try {
        throw RangeError(QStringLiteral("Index out of range"));
    } catch (...) {
        flying = std::current_exception();
    }
    // Made outside any handler: given an exception_ptr, the cause needs no exception to be in
    // progress.
    const ErrorCause cause = ErrorCause::of(flying);
    EXPECT_EQ(cause.text(), RangeError(QStringLiteral("Index out of range")).toString());
    EXPECT_EQ(cause.exception(), flying);

    try {
        // An int has no what() and no text form, so the cause falls back to a fixed text but still
        // keeps the pointer, and the value can be rethrown.
        throw 42;
    } catch (...) {
        flying = std::current_exception();
    }
    EXPECT_EQ(ErrorCause::of(flying).text(), QStringLiteral("Unknown error"));
    EXPECT_EQ(ErrorCause::of(flying).exception(), flying);
}

} // namespace velmora
