#pragma once

#include "core/errors/base_exception.h"

namespace velmora {

// Failures of community work (severity error, category business, recoverable). Only the four
// subclasses are thrown; each fixes its `operation`.
class CommunityException : public AppException {
public:
    const QString& operation() const { return m_operation; }

protected:
    CommunityException(
        const char* typeName, QString message, ErrorOptions basics, const char* operation);
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    QString m_operation;
};

// Operation "fetch"; code "OFFLINE" or the backend's own.
class CommunityFetchException : public CommunityException {
public:
    using Options = ErrorOptions;
    explicit CommunityFetchException(QString message, Options options = {});
};

// Operation "moderation"; code "OFFLINE", "UNAUTHENTICATED" or the backend's own.
class CommunityModerationException : public CommunityException {
public:
    using Options = ErrorOptions;
    explicit CommunityModerationException(QString message, Options options = {});
};

// Operation "publish".
class CommunityPublishException : public CommunityException {
public:
    using Options = ErrorOptions;
    explicit CommunityPublishException(QString message, Options options = {});
};

// Operation "reaction"; code the backend's own.
class CommunityReactionException : public CommunityException {
public:
    using Options = ErrorOptions;
    explicit CommunityReactionException(QString message, Options options = {});
};

} // namespace velmora
