// The fixed traits, default codes and log keys of every class of the exception family.
#include "core/errors/app_exception.h"
#include "core/json.h"

#include <gtest/gtest.h>

#include "support/json_values.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

namespace {

using Keys = std::vector<std::string>;
using testing::keysOf;
using Make = std::function<std::shared_ptr<const AppException>()>;

// Returns a factory that builds a new E on each call. The arguments are captured by value, so the
// factory stays valid after familyRows() has returned. The result is held as the AppException
// base, which lets classes with different constructors stand in one table.
template<class E, class... Args> Make make(Args... args)
{
    return [=] { return std::make_shared<const E>(args...); };
}

// The message most rows are built with. Its text is not checked in the family table, where only
// the traits, the code and the keys count.
const QString kMessage = QStringLiteral("Something failed");

// The keys that open the log map of each class in the table. Their order is part of the
// expectation, because the lists are compared as vectors.
const Keys kBaseLogKeys = { "error_type", "message", "code", "severity", "category",
    "is_recoverable", "original_error", "stack_trace", "context", "timestamp" };

// What one class must show when it is built with no optional fields. The rows are filled by
// position, so a new member has to go at the matching place in each row of familyRows().
struct FamilyRow {
    // Compared with typeName() and with the type entries of both maps, so it must be the exact
    // class name, without a namespace.
    const char* typeName;
    // Holds the recipe, not the object: the exception is built inside the test loop, once the
    // row's trace is set.
    Make build;
    ErrorSeverity severity;
    ErrorCategory category;
    bool isRecoverable;
    const char* codeWithoutOne; // the code a class sets when the thrower gives none
    // Lists just the keys that follow kBaseLogKeys, in order. An empty list means the log map must
    // hold the base keys and nothing more.
    Keys appendedLogKeys;
};

// What the team classes append first. Their own keys follow, and a class without any, such as
// TeamReadOnlyException, uses this list as it is.
const Keys kTeamKeys = { "business_rule", "team_id", "team_operation" };
// The same for the sync classes: SyncException appends exactly these, and the conflict and
// identity classes put theirs behind them.
const Keys kSyncKeys = { "operation", "status_code", "direction", "strategy_id", "template_id",
    "template_group_id", "strategy_group_id" };

// Takes the first list by value, so appending to it leaves shared constants such as kTeamKeys
// unchanged. For example, kTeamKeys with { "refusal" } gives business_rule, team_id,
// team_operation, refusal.
Keys concat(Keys a, const Keys& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds the table of expected traits. A class is checked only if it has a row here, so a new
// exception class needs one, and a change to a constructor's fixed traits or to the order of log
// keys must be repeated in its row.
std::vector<FamilyRow> familyRows()
{
    using S = ErrorSeverity;
    using C = ErrorCategory;
    // Written out because the two versions go in through an Options value with named members. The
    // row checks that their keys are there, not the numbers 1 and 2.
    const auto conflict = [] {
        return std::make_shared<const SyncConflictException>(
            kMessage, SyncConflictException::Options { .localVersion = 1, .cloudVersion = 2 });
    };
    // This class is built from an id and a kind instead of a message, which is why the row cannot
    // use kMessage. The two show up in the log as taken_id and kind.
    const auto identityTaken = [] {
        return std::make_shared<const SyncIdentityTakenException>(
            QStringLiteral("id-1"), QStringLiteral("strategy"));
    };
    // Built from the refusal reason alone, with no message. The code and the keys expected in the
    // row are those for OwnershipRefusal::hasOwner.
    const auto ownershipRefused = [] {
        return std::make_shared<const TeamOwnershipRefusedException>(OwnershipRefusal::hasOwner);
    };
    // Recoverability has to be stated per class, as it does not follow from the other traits:
    // AuthenticationException and EncryptionException are both critical security errors, yet the
    // first is recoverable and the second is not. Where a class extends another's keys, the shared
    // ones come first, as in StorageException with operation and DataIntegrityException with
    // operation, integrity_check and the two hashes. A row with nullptr expects no code at all,
    // which is not the same as an empty one.
    return {
        { "StorageException", make<StorageException>(kMessage), S::error, C::storage, false,
            nullptr, { "operation" } },
        { "DataIntegrityException", make<DataIntegrityException>(kMessage), S::error, C::storage,
            false, "INTEGRITY_VALIDATION_FAILED",
            { "operation", "integrity_check", "expected_hash", "actual_hash" } },
        { "MigrationException", make<MigrationException>(kMessage), S::error, C::storage, false,
            nullptr, { "operation", "from_version", "to_version", "migration_step" } },
        { "SupabaseException", make<SupabaseException>(kMessage), S::error, C::storage, false,
            nullptr, { "operation", "pg_code", "hint", "status_code" } },
        { "AuthenticationException", make<AuthenticationException>(kMessage), S::critical,
            C::security, true, nullptr, {} },
        { "SessionException", make<SessionException>(kMessage), S::critical, C::security, true,
            nullptr, { "session_state", "was_revoked" } },
        { "DeviceAuthorizationException", make<DeviceAuthorizationException>(kMessage), S::critical,
            C::security, true, nullptr, { "device_id_provided", "auth_method" } },
        { "TwoFactorException", make<TwoFactorException>(kMessage), S::critical, C::security, true,
            nullptr, { "method", "code_expired" } },
        { "RecoveryCodeException", make<RecoveryCodeException>(kMessage), S::critical, C::security,
            true, nullptr, { "recovery_operation" } },
        { "BiometricException", make<BiometricException>(kMessage), S::critical, C::security, true,
            nullptr, {} },
        { "BusinessRuleException", make<BusinessRuleException>(kMessage), S::error, C::business,
            true, nullptr, { "business_rule" } },
        { "ShareException", make<ShareException>(kMessage), S::error, C::business, true, nullptr,
            { "business_rule", "share_id", "share_operation" } },
        { "ShareAccessException", make<ShareAccessException>(kMessage), S::error, C::business, true,
            "SHARE_ACCESS_DENIED",
            { "business_rule", "share_id", "share_operation", "access_denied_reason", "was_revoked",
                "was_expired", "view_limit_reached" } },
        { "ShareDecryptionException", make<ShareDecryptionException>(kMessage), S::error,
            C::business, true, "SHARE_DECRYPTION_FAILED",
            { "business_rule", "share_id", "share_operation", "share_key_provided" } },
        { "TeamException", make<TeamException>(kMessage), S::error, C::business, true, nullptr,
            kTeamKeys },
        { "TeamAccessDeniedException", make<TeamAccessDeniedException>(kMessage), S::error,
            C::business, true, "TEAM_ACCESS_DENIED", concat(kTeamKeys, { "reason" }) },
        { "TeamInviteExpiredException", make<TeamInviteExpiredException>(kMessage), S::error,
            C::business, true, "TEAM_INVITE_EXPIRED",
            concat(kTeamKeys, { "was_revoked", "max_uses_reached", "was_expired" }) },
        { "TeamOwnershipRefusedException", ownershipRefused, S::error, C::business, true,
            "TEAM_OWNERSHIP_REFUSED", concat(kTeamKeys, { "refusal" }) },
        { "GskRotationException", make<GskRotationException>(kMessage), S::error, C::business, true,
            "GSK_ROTATION_FAILED",
            concat(kTeamKeys, { "old_version", "target_version", "failed_members" }) },
        { "TeamReadOnlyException", make<TeamReadOnlyException>(kMessage), S::error, C::business,
            true, "TEAM_READ_ONLY", kTeamKeys },
        { "TeamSharingException", make<TeamSharingException>(kMessage), S::error, C::business, true,
            nullptr, kTeamKeys },
        { "LeaderboardDisabledException", make<LeaderboardDisabledException>(kMessage), S::error,
            C::business, true, "LEADERBOARD_DISABLED", kTeamKeys },
        { "CommunityFetchException", make<CommunityFetchException>(kMessage), S::error, C::business,
            true, nullptr, { "operation" } },
        { "CommunityModerationException", make<CommunityModerationException>(kMessage), S::error,
            C::business, true, nullptr, { "operation" } },
        { "CommunityPublishException", make<CommunityPublishException>(kMessage), S::error,
            C::business, true, nullptr, { "operation" } },
        { "CommunityReactionException", make<CommunityReactionException>(kMessage), S::error,
            C::business, true, nullptr, { "operation" } },
        { "EncryptionException", make<EncryptionException>(kMessage), S::critical, C::security,
            false, nullptr, { "operation" } },
        { "DekException", make<DekException>(kMessage), S::critical, C::security, false, nullptr,
            { "operation", "dek_operation" } },
        { "KeyDerivationException", make<KeyDerivationException>(kMessage), S::critical,
            C::security, false, "KEY_DERIVATION_FAILED", { "operation", "key_type" } },
        { "NetworkException", make<NetworkException>(kMessage), S::error, C::network, true, nullptr,
            { "operation", "status_code" } },
        { "SyncException", make<SyncException>(kMessage), S::error, C::network, true, nullptr,
            kSyncKeys },
        { "SyncConflictException", conflict, S::error, C::network, true, "SYNC_CONFLICT",
            concat(kSyncKeys, { "local_version", "cloud_version", "resolution_options" }) },
        { "SyncIdentityTakenException", identityTaken, S::error, C::network, true,
            "SYNC_IDENTITY_TAKEN", concat(kSyncKeys, { "taken_id", "kind" }) },
        { "ValidationException", make<ValidationException>(kMessage), S::warning, C::validation,
            true, nullptr, { "field", "rule" } },
        { "DataValidationException", make<DataValidationException>(kMessage), S::warning,
            C::validation, true, nullptr, { "field", "rule", "object_type", "property" } },
        { "PerformanceException", make<PerformanceException>(kMessage), S::warning, C::performance,
            true, nullptr, { "metric", "actual_value", "threshold_value" } },
        { "SecureStorageException", make<SecureStorageException>(kMessage), S::critical,
            C::security, false, nullptr, { "storage_key_provided" } },
        { "DeviceSafeLockedException", make<DeviceSafeLockedException>(kMessage), S::critical,
            C::security, true, "DEVICE_SAFE_LOCKED", {} },
        { "DecodingException", make<DecodingException>(kMessage), S::error, C::system, false,
            nullptr, {} },
        { "EncodingException", make<EncodingException>(kMessage), S::error, C::system, false,
            nullptr, {} },
        { "ThumbnailException", make<ThumbnailException>(kMessage), S::error, C::system, false,
            nullptr, {} },
        { "FieldEditorException", make<FieldEditorException>(kMessage), S::error, C::system, false,
            nullptr, {} },
        // The field editor's own class of the same name.
        { "PerformanceException", make<editor::PerformanceException>(kMessage), S::error, C::system,
            false, nullptr, {} },
    };
}

} // namespace

// Pins three things for both enums: the position of each value, the short name that goes into the
// maps, and the name meant for display. Inserting or reordering a value fails here, even if its
// names are right.
TEST(ErrorKinds, NamesAndDisplayNamesInDeclarationOrder)
{
    const std::vector<std::pair<const char*, const char*>> severities
        = { { "info", "Information" }, { "warning", "Warning" }, { "error", "Error" },
              { "critical", "Critical Error" }, { "fatal", "Fatal Error" } };
    // This has to stop the test on a mismatch, since the loop below indexes kErrorSeverities by
    // the length of the expected table.
    ASSERT_EQ(kErrorSeverities.size(), severities.size());
    for (std::size_t i = 0; i < severities.size(); ++i) {
        // The numeric value must equal the position in the list: info is 0, warning 1 and fatal 4.
        EXPECT_EQ(static_cast<std::size_t>(kErrorSeverities[i]), i);
        EXPECT_EQ(name(kErrorSeverities[i]), QLatin1String(severities[i].first));
        EXPECT_EQ(displayName(kErrorSeverities[i]), QLatin1String(severities[i].second));
    }
    // A display name is not just the short name with a capital: business reads "Business Logic",
    // so the two columns are checked separately.
    const std::vector<std::pair<const char*, const char*>> categories
        = { { "validation", "Validation" }, { "storage", "Storage" }, { "network", "Network" },
              { "security", "Security" }, { "system", "System" }, { "business", "Business Logic" },
              { "performance", "Performance" } };
    // Again a hard stop, for the same reason: the loop runs to the length of the table, not of
    // kErrorCategories.
    ASSERT_EQ(kErrorCategories.size(), categories.size());
    for (std::size_t i = 0; i < categories.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(kErrorCategories[i]), i);
        EXPECT_EQ(name(kErrorCategories[i]), QLatin1String(categories[i].first));
        EXPECT_EQ(displayName(kErrorCategories[i]), QLatin1String(categories[i].second));
    }
    // toString() puts the enum's name in front, unlike name(), which gives plain "critical". The
    // two forms are not interchangeable.
    EXPECT_EQ(toString(ErrorSeverity::critical), QStringLiteral("ErrorSeverity.critical"));
    EXPECT_EQ(toString(ErrorCategory::business), QStringLiteral("ErrorCategory.business"));
}

// One row per class: its name, the traits its constructor fixes, the code it sets by itself,
// and the keys it appends to the base log keys, in order.
TEST(ExceptionFamily, EveryClassFixesItsTraitsCodeAndLogKeys)
{
    for (const FamilyRow& row : familyRows()) {
        // Adds the class name to each failure in this pass. Two rows share the name
        // PerformanceException, and the severity tells them apart: warning for one, error for the
        // field editor's.
        SCOPED_TRACE(row.typeName);
        // The object is seen only as an AppException from here on, so the name, the traits and the
        // extra keys must come out right without the caller knowing the class.
        const auto error = row.build();
        EXPECT_EQ(error->typeName(), QLatin1String(row.typeName));
        EXPECT_EQ(error->severity(), row.severity);
        EXPECT_EQ(error->category(), row.category);
        EXPECT_EQ(error->isRecoverable(), row.isRecoverable);
        // A null pointer in the row means the class sets no code, so code() must be an empty
        // optional. Comparing it with an empty string would test something else.
        if (row.codeWithoutOne) {
            EXPECT_EQ(error->code(), QLatin1String(row.codeWithoutOne));
        } else {
            EXPECT_FALSE(error->code().has_value());
        }

        const Json log = error->toLogData();
        // One comparison covers presence, order and surplus: a key that is missing, moved or added
        // without a change to the row fails. For StorageException the expected list is the ten
        // base keys and then operation.
        EXPECT_EQ(keysOf(log), concat(kBaseLogKeys, row.appendedLogKeys));
        EXPECT_EQ(log["error_type"], row.typeName);
        // The maps carry the short name, so a critical error is logged as "critical" and not as
        // "Critical Error".
        EXPECT_EQ(log["severity"], name(row.severity).toStdString());
        EXPECT_EQ(log["category"], name(row.category).toStdString());
        EXPECT_EQ(log["is_recoverable"], row.isRecoverable);

        const Json json = error->toJson();
        // The JSON form has the same eight keys for each class. The class's own fields, the
        // original error and the stack trace appear only in the log map, and the class name is
        // under type here but under error_type there.
        EXPECT_EQ(keysOf(json),
            (Keys { "type", "message", "code", "severity", "category", "is_recoverable", "context",
                "timestamp" }));
        EXPECT_EQ(json["type"], row.typeName);
    }
}

// Classes whose code is theirs alone still take another one from the thrower ("DEK_UNAVAILABLE"
// is a rotation failure too).
TEST(ExceptionFamily, DefaultCodeGivesWayToTheThrowersCode)
{
    // Built without .code, this class would report GSK_ROTATION_FAILED, as its row in familyRows()
    // expects.
    const GskRotationException rotation(QStringLiteral("DEK not available for GSK caching"),
        { .code = QStringLiteral("DEK_UNAVAILABLE") });
    EXPECT_EQ(rotation.code(), QStringLiteral("DEK_UNAVAILABLE"));
    // This class has no default code, so the one in the text below can only be the thrower's.
    const TeamSharingException sharing(
        QStringLiteral("No active team"), { .code = QStringLiteral("NO_TEAM") });
    EXPECT_EQ(
        sharing.toString(), QStringLiteral("TeamSharingException: No active team (Code: NO_TEAM)"));
    // A sharing refusal is of the team operation "sharing" unless its thrower names another.
    EXPECT_EQ(sharing.teamOperation(), QStringLiteral("sharing"));
    // Naming the operation is enough to replace the default; no code is needed with it.
    const TeamSharingException named(
        QStringLiteral("Failed"), { .teamOperation = QStringLiteral("share") });
    EXPECT_EQ(named.teamOperation(), QStringLiteral("share"));
}

// Complements the key check above, which would pass with wrong values: here the values a class
// fills in by itself are compared, one field per row.
TEST(ExceptionFamily, FixedFieldsAreSetByTheConstructor)
{
    struct Row {
        // Used for the failure trace only. The class name itself is checked in the family table.
        const char* typeName;
        std::shared_ptr<const AppException> error;
        const char* key;
        // Held as Json so that the kind of value counts as well: false must be logged as a
        // boolean, not as the text "false".
        Json expected;
    };
    // Each exception gets the message and nothing else, so whatever the log shows in these fields
    // comes from the constructor. A class with several such fields has a row for each: an expired
    // invite, for instance, says was_expired true but was_revoked and max_uses_reached false, so
    // an invite error without details counts as expiry. In the same way a two-factor error
    // defaults to the method "totp" with a code that has not expired.
    const std::vector<Row> rows = {
        { "TwoFactorException", std::make_shared<const TwoFactorException>(kMessage), "method",
            "totp" },
        { "TwoFactorException", std::make_shared<const TwoFactorException>(kMessage),
            "code_expired", false },
        { "ShareException", std::make_shared<const ShareException>(kMessage), "business_rule",
            "SHARING" },
        { "ShareAccessException", std::make_shared<const ShareAccessException>(kMessage),
            "share_operation", "access" },
        { "ShareDecryptionException", std::make_shared<const ShareDecryptionException>(kMessage),
            "share_operation", "decrypt" },
        { "ShareDecryptionException", std::make_shared<const ShareDecryptionException>(kMessage),
            "share_key_provided", true },
        { "TeamReadOnlyException", std::make_shared<const TeamReadOnlyException>(kMessage),
            "business_rule", "TEAM" },
        { "TeamInviteExpiredException",
            std::make_shared<const TeamInviteExpiredException>(kMessage), "was_revoked", false },
        { "TeamInviteExpiredException",
            std::make_shared<const TeamInviteExpiredException>(kMessage), "max_uses_reached",
            false },
        { "TeamInviteExpiredException",
            std::make_shared<const TeamInviteExpiredException>(kMessage), "was_expired", true },
        { "CommunityFetchException", std::make_shared<const CommunityFetchException>(kMessage),
            "operation", "fetch" },
        { "CommunityModerationException",
            std::make_shared<const CommunityModerationException>(kMessage), "operation",
            "moderation" },
        { "CommunityPublishException", std::make_shared<const CommunityPublishException>(kMessage),
            "operation", "publish" },
        { "CommunityReactionException",
            std::make_shared<const CommunityReactionException>(kMessage), "operation", "reaction" },
        { "DekException", std::make_shared<const DekException>(kMessage), "operation", "dek" },
        { "KeyDerivationException", std::make_shared<const KeyDerivationException>(kMessage),
            "operation", "derive" },
        { "KeyDerivationException", std::make_shared<const KeyDerivationException>(kMessage),
            "key_type", "MEK" },
    };
    for (const Row& row : rows) {
        // The key is part of the trace because several rows share a class and the class name alone
        // would not single out the field.
        SCOPED_TRACE(std::string(row.typeName) + " " + row.key);
        EXPECT_EQ(row.error->toLogData()[row.key], row.expected);
    }
}

} // namespace velmora
