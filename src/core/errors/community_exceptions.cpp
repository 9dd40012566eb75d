/*
 * Builds the community failures, which differ only in class name and operation. Each public
 * constructor passes both as literals to the shared protected one, which sets the traits, and a
 * single appendLogData serves all four.
 */
#include "core/errors/community_exceptions.h"

#include "core/json.h"

namespace velmora {

CommunityException::CommunityException(
    const char* typeName, QString message, ErrorOptions basics, const char* operation)
    : AppException(typeName, { ErrorSeverity::error, ErrorCategory::business, true },
        std::move(message), std::move(basics))
    , m_operation(QString::fromLatin1(operation))
{
}

// The subclasses do not override this, so "operation" is the last key for each of them.
void CommunityException::appendLogData(Json& data) const
{
    AppException::appendLogData(data);
    // Qualified because the member toJson() would otherwise hide the free function.
    data["operation"] = velmora::toJson(m_operation);
}

// Options is ErrorOptions itself, so it moves straight to the root, and no code is filled in when
// the thrower gives none.
CommunityFetchException::CommunityFetchException(QString message, Options options)
    : CommunityException("CommunityFetchException", std::move(message), std::move(options), "fetch")
{
}

CommunityModerationException::CommunityModerationException(QString message, Options options)
    : CommunityException(
        "CommunityModerationException", std::move(message), std::move(options), "moderation")
{
}

CommunityPublishException::CommunityPublishException(QString message, Options options)
    : CommunityException(
        "CommunityPublishException", std::move(message), std::move(options), "publish")
{
}

CommunityReactionException::CommunityReactionException(QString message, Options options)
    : CommunityException(
        "CommunityReactionException", std::move(message), std::move(options), "reaction")
{
}

} // namespace velmora
