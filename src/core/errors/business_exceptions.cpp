/*
 * Builds the sharing and team failures and adds their fields to the log map. Construction runs
 * from the thrown class up to AppException: each class hands its own name, its basics and its
 * fields to a protected base constructor, and the share and team ones fix the business rule on the
 * way. Logging follows the same chain through the virtual appendLogData, where each override calls
 * its base first. A small table ties an ownership refusal to the backend text it is recognised by.
 */
#include "core/errors/business_exceptions.h"

#include "core/errors/internal/exception_support.h"

namespace velmora {

using internal::logValue;
using internal::withFixedCode;

namespace {

// One row per refusal: `name` goes into the log map, while `marker` is both searched for in error
// texts and repeated in the exception's message.
struct RefusalTexts {
    OwnershipRefusal::Value value;
    const char* name;
    // Must not be empty: QString::contains finds an empty string in every text, so such a row
    // would claim every error.
    const char* marker;
};

// Indexed by OwnershipRefusal::Value.
constexpr RefusalTexts kRefusals[] = {
    { OwnershipRefusal::hasOwner, "hasOwner", "Team has an owner" },
};

// The enum value is the row number: hasOwner is 0 and reads row 0. A new enumerator needs its row
// at the same position, or the lookup yields another refusal's texts or runs past the array.
const RefusalTexts& textsOf(OwnershipRefusal refusal)
{
    return kRefusals[refusal.value];
}

} // namespace

// ---- BusinessRuleException

BusinessRuleException::BusinessRuleException(QString message, Options options)
    : BusinessRuleException("BusinessRuleException", std::move(message),
        ErrorOptions::from(options), std::move(options.businessRule))
{
}

// The traits set here hold for every share and team class, since no derived constructor takes any.
// `typeName` is passed up because the root keeps that bare pointer for its whole life.
BusinessRuleException::BusinessRuleException(
    const char* typeName, QString message, ErrorOptions basics, std::optional<QString> businessRule)
    : AppException(typeName, { ErrorSeverity::error, ErrorCategory::business, true },
        std::move(message), std::move(basics))
    , m_businessRule(std::move(businessRule))
{
}

void BusinessRuleException::appendLogData(Json& data) const
{
    AppException::appendLogData(data);
    data["business_rule"] = logValue(m_businessRule);
}

// ---- Sharing

ShareException::ShareException(QString message, Options options)
    : ShareException("ShareException", std::move(message), ErrorOptions::from(options),
        std::move(options.shareId), std::move(options.shareOperation))
{
}

// Takes no business rule, so a subclass cannot replace the one set here.
ShareException::ShareException(const char* typeName, QString message, ErrorOptions basics,
    std::optional<QString> shareId, std::optional<QString> shareOperation)
    : BusinessRuleException(
        typeName, std::move(message), std::move(basics), QStringLiteral("SHARING"))
    , m_shareId(std::move(shareId))
    , m_shareOperation(std::move(shareOperation))
{
}

void ShareException::appendLogData(Json& data) const
{
    BusinessRuleException::appendLogData(data);
    data["share_id"] = logValue(m_shareId);
    data["share_operation"] = logValue(m_shareOperation);
}

// The options have neither a code nor an operation, so a thrower cannot change either. The three
// flags stay optional: unset means the thrower did not say, which is not the same as false.
ShareAccessException::ShareAccessException(QString message, Options options)
    : ShareException("ShareAccessException", std::move(message),
        withFixedCode(options, "SHARE_ACCESS_DENIED"), std::move(options.shareId),
        QStringLiteral("access"))
    , m_accessDeniedReason(std::move(options.accessDeniedReason))
    , m_wasRevoked(options.wasRevoked)
    , m_wasExpired(options.wasExpired)
    , m_viewLimitReached(options.viewLimitReached)
{
}

// The base call comes first to keep the key order: ten base keys, business_rule, two share keys,
// then these four, 17 in all.
void ShareAccessException::appendLogData(Json& data) const
{
    ShareException::appendLogData(data);
    data["access_denied_reason"] = logValue(m_accessDeniedReason);
    data["was_revoked"] = logValue(m_wasRevoked);
    data["was_expired"] = logValue(m_wasExpired);
    data["view_limit_reached"] = logValue(m_viewLimitReached);
}

ShareDecryptionException::ShareDecryptionException(QString message, Options options)
    : ShareException("ShareDecryptionException", std::move(message),
        withFixedCode(options, "SHARE_DECRYPTION_FAILED"), std::move(options.shareId),
        QStringLiteral("decrypt"))
{
}

void ShareDecryptionException::appendLogData(Json& data) const
{
    ShareException::appendLogData(data);
    // A plain boolean, so unlike the optional fields this key is never null.
    data["share_key_provided"] = shareKeyProvided();
}

// ---- Teams

TeamException::TeamException(QString message, Options options)
    : TeamException("TeamException", std::move(message), ErrorOptions::from(options),
        std::move(options.teamId), std::move(options.teamOperation))
{
}

TeamException::TeamException(const char* typeName, QString message, ErrorOptions basics,
    std::optional<QString> teamId, std::optional<QString> teamOperation)
    : BusinessRuleException(typeName, std::move(message), std::move(basics), QStringLiteral("TEAM"))
    , m_teamId(std::move(teamId))
    , m_teamOperation(std::move(teamOperation))
{
}

void TeamException::appendLogData(Json& data) const
{
    BusinessRuleException::appendLogData(data);
    data["team_id"] = logValue(m_teamId);
    data["team_operation"] = logValue(m_teamOperation);
}

// The templated base constructor reads `options` by const reference and copies the team fields, so
// `reason` is still intact when it is moved here.
TeamAccessDeniedException::TeamAccessDeniedException(QString message, Options options)
    : TeamException("TeamAccessDeniedException", std::move(message), options, "TEAM_ACCESS_DENIED")
    , m_reason(std::move(options.reason))
{
}

void TeamAccessDeniedException::appendLogData(Json& data) const
{
    TeamException::appendLogData(data);
    data["reason"] = logValue(m_reason);
}

// Adds no members: the three flags come from constant getters, and the default code applies only
// when `options.code` is unset.
TeamInviteExpiredException::TeamInviteExpiredException(QString message, Options options)
    : TeamException(
        "TeamInviteExpiredException", std::move(message), options, "TEAM_INVITE_EXPIRED")
{
}

void TeamInviteExpiredException::appendLogData(Json& data) const
{
    TeamException::appendLogData(data);
    data["was_revoked"] = wasRevoked();
    data["max_uses_reached"] = maxUsesReached();
    data["was_expired"] = wasExpired();
}

QString OwnershipRefusal::name() const
{
    return QString::fromLatin1(textsOf(*this).name);
}

QString OwnershipRefusal::markerText() const
{
    return QString::fromLatin1(textsOf(*this).marker);
}

// Scans the rows in order and returns the first whose marker occurs anywhere in the text, with
// case counting. "Error: Team has an owner" gives hasOwner; "team has an owner" or an empty text
// gives nothing. If one marker ever contains another, the longer one must come first.
std::optional<OwnershipRefusal> OwnershipRefusal::of(const QString& errorText)
{
    for (const RefusalTexts& texts : kRefusals) {
        if (errorText.contains(QLatin1String(texts.marker))) {
            return texts.value;
        }
    }
    return std::nullopt;
}

// Searches the text that ErrorCause would record, so for the system's own errors a marker also
// matches behind the class name prefix.
std::optional<OwnershipRefusal> OwnershipRefusal::of(const std::exception& error)
{
    return of(ErrorCause::of(error).text());
}

// The caller picks a refusal rather than a message, so the text always contains the marker and
// OwnershipRefusal::of finds the same refusal again in this exception.
TeamOwnershipRefusedException::TeamOwnershipRefusedException(
    OwnershipRefusal refusal, Options options)
    : TeamException("TeamOwnershipRefusedException",
        QStringLiteral("Ownership change refused: ") + refusal.markerText(),
        withFixedCode(options, "TEAM_OWNERSHIP_REFUSED"), std::move(options.teamId),
        options.teamOperation ? std::move(options.teamOperation)
                              : QStringLiteral("transfer_ownership"))
    , m_refusal(refusal)
{
}

void TeamOwnershipRefusedException::appendLogData(Json& data) const
{
    TeamException::appendLogData(data);
    // The qualification is needed: inside the class, the member toJson() hides the free function
    // of that name.
    data["refusal"] = velmora::toJson(m_refusal.name());
}

// A thrower's "DEK_UNAVAILABLE" is kept; without a code the default given here is used.
GskRotationException::GskRotationException(QString message, Options options)
    : TeamException("GskRotationException", std::move(message), options, "GSK_ROTATION_FAILED")
    , m_oldVersion(options.oldVersion)
    , m_targetVersion(options.targetVersion)
    , m_failedMembers(std::move(options.failedMembers))
{
}

void GskRotationException::appendLogData(Json& data) const
{
    TeamException::appendLogData(data);
    data["old_version"] = logValue(m_oldVersion);
    data["target_version"] = logValue(m_targetVersion);
    data["failed_members"] = logValue(m_failedMembers);
}

// Adds no fields and no log keys, so in the log map its type name and code set it apart from other
// team failures.
TeamReadOnlyException::TeamReadOnlyException(QString message, Options options)
    : TeamException("TeamReadOnlyException", std::move(message), options, "TEAM_READ_ONLY")
{
}

// No default code here: if the thrower gives none, the code stays absent. Only the operation is
// filled in.
TeamSharingException::TeamSharingException(QString message, Options options)
    : TeamException("TeamSharingException", std::move(message), ErrorOptions::from(options),
        std::move(options.teamId),
        // Every sharing refusal is of the team operation "sharing" unless its thrower says more.
        options.teamOperation ? std::move(options.teamOperation)
                              : std::optional<QString>(QStringLiteral("sharing")))
{
}

LeaderboardDisabledException::LeaderboardDisabledException(QString message, Options options)
    : TeamException(
        "LeaderboardDisabledException", std::move(message), options, "LEADERBOARD_DISABLED")
{
}

} // namespace velmora
