#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace velmora {

// The user-visible texts of the sports (names, tools, properties, positions) come from the text
// tree of the current language, read afresh at every call so that a language change shows at the
// next read. This is the one door the activities use.

// The text under `keyPath` ("activities.rugby.name") in the current language; the key path itself
// when the tree has no plain text there. Never throws.
QString activityText(QStringView keyPath);

// Where the texts come from: by default the current language's flat lookup. Tests install their
// own source; an empty function restores the default. UI thread only.
using ActivityTextSource = std::function<std::optional<QString>(QStringView keyPath)>;
void setActivityTextSource(ActivityTextSource source);

// The text key of a sport: its activity id, except "syncSwimming" for "synchronized_swimming".
QString activityTextKey(QStringView activityId);

} // namespace velmora
