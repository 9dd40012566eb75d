#include "domain/video/tutorial_reference_videos.h"

#include <vector>

namespace velmora {

QString TutorialReferenceVideo::url() const
{
    return QStringLiteral("https://www.youtube.com/watch?v=") + videoId;
}

namespace TutorialReferenceVideos {

std::span<const TutorialReferenceVideo> rows()
{
    // Only clips whose id, title and channel a public source names together, each with that
    // source beside it; none is confirmed yet, so the lessons ask for the user's own link.
    static const std::vector<TutorialReferenceVideo> table;
    return table;
}

std::optional<TutorialReferenceVideo> forActivity(const std::optional<QString>& activityId,
    const std::optional<QString>& language, std::span<const TutorialReferenceVideo> table)
{
    if (!activityId)
        return std::nullopt;
    std::optional<TutorialReferenceVideo> fallback;
    for (const TutorialReferenceVideo& row : table) {
        if (row.activityId != *activityId)
            continue;
        if (row.language && language && *row.language == *language)
            return row;
        if (!row.language)
            fallback = row;
    }
    return fallback;
}

} // namespace TutorialReferenceVideos

} // namespace velmora
