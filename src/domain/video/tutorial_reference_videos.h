#pragma once

#include <QString>

#include <optional>
#include <span>

namespace velmora {

enum class ReferenceVideoLicence { standard, ccBy };

// One built-in reference clip of a sport, optionally in one language.
struct TutorialReferenceVideo {
    QString activityId;
    QString videoId;
    QString title;
    QString channel;
    ReferenceVideoLicence licence = ReferenceVideoLicence::standard;
    std::optional<QString> language;

    // The clip's watch page.
    QString url() const;
    friend bool operator==(const TutorialReferenceVideo&, const TutorialReferenceVideo&) = default;
};

namespace TutorialReferenceVideos {

// The built-in rows, grouped by sport.
std::span<const TutorialReferenceVideo> rows();

// The row of `activityId` in `language`, else the sport's last row without a language, else
// none; none without an activity id.
std::optional<TutorialReferenceVideo> forActivity(const std::optional<QString>& activityId,
    const std::optional<QString>& language, std::span<const TutorialReferenceVideo> table = rows());

} // namespace TutorialReferenceVideos

} // namespace velmora
