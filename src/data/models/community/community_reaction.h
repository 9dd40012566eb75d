#pragma once

#include "data/models/community/community_enums.h"
#include "data/models/json_fwd.h"

#include "core/date_time.h"

#include <QString>

#include <cstddef>

namespace velmora {

// One user's reaction to one post; kept with its JSON and box forms.
class CommunityReaction {
public:
    struct Fields {
        QString id {};
        QString postId {};
        QString userId {};
        ReactionType reactionType = ReactionType::brilliant;
        DateTime createdAt {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    CommunityReaction() = default;
    explicit CommunityReaction(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& postId() const { return m.postId; }
    const QString& userId() const { return m.userId; }
    ReactionType reactionType() const { return m.reactionType; }
    const DateTime& createdAt() const { return m.createdAt; }

    // 5 keys in field order. The map has no reader.
    Json toJson() const;

    friend bool operator==(const CommunityReaction&, const CommunityReaction&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
