#pragma once

#include "core/errors/base_exception.h"

#include <QStringList>

#include <cstdint>

namespace velmora {

struct BusinessRuleExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> businessRule {}; // such as "MAX_FRAMES_PER_BRANCH"
};

// A violated domain rule (severity error, category business, recoverable). The message is
// what the user sees.
class BusinessRuleException : public AppException {
public:
    using Options = BusinessRuleExceptionOptions;
    explicit BusinessRuleException(QString message, Options options = {});

    const std::optional<QString>& businessRule() const { return m_businessRule; }

protected:
    BusinessRuleException(const char* typeName, QString message, ErrorOptions basics,
        std::optional<QString> businessRule);
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_businessRule;
};

// ---- Sharing (business rule "SHARING")

struct ShareExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> shareId {};
    std::optional<QString> shareOperation {};
};

class ShareException : public BusinessRuleException {
public:
    using Options = ShareExceptionOptions;
    explicit ShareException(QString message, Options options = {});

    const std::optional<QString>& shareId() const { return m_shareId; }
    const std::optional<QString>& shareOperation() const { return m_shareOperation; }

protected:
    ShareException(const char* typeName, QString message, ErrorOptions basics,
        std::optional<QString> shareId, std::optional<QString> shareOperation);
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_shareId;
    std::optional<QString> m_shareOperation;
};

struct ShareAccessExceptionOptions {
    std::optional<ErrorCause> cause {};
    std::optional<QString> stackTrace {};
    ErrorContext context {};
    std::optional<QString> shareId {};
    // "not_found", "revoked", "expired", "view_limit", "paused" or "unknown"
    std::optional<QString> accessDeniedReason {};
    std::optional<bool> wasRevoked {};
    std::optional<bool> wasExpired {};
    std::optional<bool> viewLimitReached {};
};

// Access to a share was refused: code "SHARE_ACCESS_DENIED", share operation "access".
class ShareAccessException : public ShareException {
public:
    using Options = ShareAccessExceptionOptions;
    explicit ShareAccessException(QString message, Options options = {});

    const std::optional<QString>& accessDeniedReason() const { return m_accessDeniedReason; }
    const std::optional<bool>& wasRevoked() const { return m_wasRevoked; }
    const std::optional<bool>& wasExpired() const { return m_wasExpired; }
    const std::optional<bool>& viewLimitReached() const { return m_viewLimitReached; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_accessDeniedReason;
    std::optional<bool> m_wasRevoked;
    std::optional<bool> m_wasExpired;
    std::optional<bool> m_viewLimitReached;
};

struct ShareDecryptionExceptionOptions {
    std::optional<ErrorCause> cause {};
    std::optional<QString> stackTrace {};
    ErrorContext context {};
    std::optional<QString> shareId {};
};

// A share's content did not decrypt with the key of its link: code "SHARE_DECRYPTION_FAILED",
// share operation "decrypt"; a key was always provided.
class ShareDecryptionException : public ShareException {
public:
    using Options = ShareDecryptionExceptionOptions;
    explicit ShareDecryptionException(QString message, Options options = {});

    bool shareKeyProvided() const { return true; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;
};

// ---- Teams (business rule "TEAM")

struct TeamExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> teamId {};
    std::optional<QString> teamOperation {};
};

class TeamException : public BusinessRuleException {
public:
    using Options = TeamExceptionOptions;
    explicit TeamException(QString message, Options options = {});

    const std::optional<QString>& teamId() const { return m_teamId; }
    const std::optional<QString>& teamOperation() const { return m_teamOperation; }

protected:
    TeamException(const char* typeName, QString message, ErrorOptions basics,
        std::optional<QString> teamId, std::optional<QString> teamOperation);
    template<class Options>
    TeamException(
        const char* typeName, QString message, const Options& options, const char* defaultCode)
        : TeamException(typeName, std::move(message),
            ErrorOptions::from(options).withDefaultCode(defaultCode), options.teamId,
            options.teamOperation)
    {
    }
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_teamId;
    std::optional<QString> m_teamOperation;
};

struct TeamAccessDeniedExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> teamId {};
    std::optional<QString> teamOperation {};
    // "dek_unavailable", "already_member", "insufficient_permissions",
    // "owner_must_transfer" or "not_member"; absent for other refusals
    std::optional<QString> reason {};
};

// Code "TEAM_ACCESS_DENIED" unless the thrower gives another.
class TeamAccessDeniedException : public TeamException {
public:
    using Options = TeamAccessDeniedExceptionOptions;
    explicit TeamAccessDeniedException(QString message, Options options = {});

    const std::optional<QString>& reason() const { return m_reason; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_reason;
};

// An invitation that can no longer be used; code "TEAM_INVITE_EXPIRED" unless the thrower
// gives another. It always counts as expired, neither revoked nor used up.
class TeamInviteExpiredException : public TeamException {
public:
    using Options = TeamException::Options;
    explicit TeamInviteExpiredException(QString message, Options options = {});

    bool wasRevoked() const { return false; }
    bool maxUsesReached() const { return false; }
    bool wasExpired() const { return true; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;
};

// Why the backend refused an ownership change of a team. A refusal is recognised by its
// marker text in the text of the backend's error.
struct OwnershipRefusal {
    enum Value {
        hasOwner, // the claimed team already has an owner
    };

    constexpr OwnershipRefusal(Value v) // NOLINT(google-explicit-constructor)
        : value(v)
    {
    }

    // "hasOwner"
    QString name() const;
    // "Team has an owner"
    QString markerText() const;

    // The refusal whose marker the error's text contains, or nothing.
    static std::optional<OwnershipRefusal> of(const QString& errorText);
    static std::optional<OwnershipRefusal> of(const std::exception& error);

    friend bool operator==(OwnershipRefusal, OwnershipRefusal) = default;

    Value value;
};

struct TeamOwnershipRefusedExceptionOptions {
    std::optional<ErrorCause> cause {};
    std::optional<QString> stackTrace {};
    ErrorContext context {};
    std::optional<QString> teamId {};
    std::optional<QString> teamOperation {};
};

// Message "Ownership change refused: " and the refusal's marker, code
// "TEAM_OWNERSHIP_REFUSED"; the team operation is "transfer_ownership" unless given (the claim
// of a team passes "claim_team").
class TeamOwnershipRefusedException : public TeamException {
public:
    using Options = TeamOwnershipRefusedExceptionOptions;
    explicit TeamOwnershipRefusedException(OwnershipRefusal refusal, Options options = {});

    OwnershipRefusal refusal() const { return m_refusal; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    OwnershipRefusal m_refusal;
};

struct GskRotationExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> teamId {};
    std::optional<QString> teamOperation {};
    std::optional<int64_t> oldVersion {};
    std::optional<int64_t> targetVersion {};
    std::optional<QStringList> failedMembers {};
};

// A failed rotation of a team's group key; code "GSK_ROTATION_FAILED" unless the thrower gives
// another ("DEK_UNAVAILABLE").
class GskRotationException : public TeamException {
public:
    using Options = GskRotationExceptionOptions;
    explicit GskRotationException(QString message, Options options = {});

    const std::optional<int64_t>& oldVersion() const { return m_oldVersion; }
    const std::optional<int64_t>& targetVersion() const { return m_targetVersion; }
    const std::optional<QStringList>& failedMembers() const { return m_failedMembers; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<int64_t> m_oldVersion;
    std::optional<int64_t> m_targetVersion;
    std::optional<QStringList> m_failedMembers;
};

// A write to a team that no longer accepts writes (its owner left); code "TEAM_READ_ONLY"
// unless the thrower gives another.
class TeamReadOnlyException : public TeamException {
public:
    using Options = TeamException::Options;
    explicit TeamReadOnlyException(QString message, Options options = {});
};

// Encryption and sharing work of a team ("TEAM_SHARING_FAILED", "NO_TEAM", "NO_GSK",
// "NO_USER").
class TeamSharingException : public TeamException {
public:
    using Options = TeamException::Options;
    explicit TeamSharingException(QString message, Options options = {});
};

// The team's leaderboard is switched off; code "LEADERBOARD_DISABLED" unless the thrower gives
// another.
class LeaderboardDisabledException : public TeamException {
public:
    using Options = TeamException::Options;
    explicit LeaderboardDisabledException(QString message, Options options = {});
};

} // namespace velmora
