#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace velmora {

// A semantic version: major.minor.patch, optional pre-release identifiers and build metadata.
struct SemanticVersion {
    int64_t major = 0;
    int64_t minor = 0;
    int64_t patch = 0;
    QStringList preRelease;
    QStringList build;
    friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// The version in `text` after trimming; none for an absent text or one that is not a version
// (empty identifiers, a missing part, a number beyond int64). Leading zeros are accepted, so
// "01.2.3" is 1.2.3.
std::optional<SemanticVersion> tryParseVersion(const std::optional<QString>& text);

// Semantic-version precedence, build metadata ignored: a pre-release comes before its release,
// numeric identifiers compare as numbers and before alphanumeric ones. Negative, 0 or positive.
int compareVersions(const SemanticVersion& a, const SemanticVersion& b);
// compareVersions(a, b) > 0.
bool isNewer(const SemanticVersion& a, const SemanticVersion& b);
// Both texts parse and compare equal; false when either does not parse.
bool isSameVersion(const std::optional<QString>& a, const std::optional<QString>& b);

} // namespace velmora
