#pragma once

#include "data/models/community/default_content_models.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

// The texts of built-in entries in the current interface language. UI thread.
namespace DefaultEntryText {
// The text of the entry's name key; the entry id when the language has none.
QString displayName(const DefaultEntry& entry);
// The text of the description key; none without a key or a text.
std::optional<QString> description(const DefaultEntry& entry);
} // namespace DefaultEntryText

// The names of the kind folders ("Plays", "Drills", "Rules") and their descriptions.
namespace DefaultEntryKindLabels {
QString folderName(DefaultEntryKind kind);
QString folderDescription(DefaultEntryKind kind);
} // namespace DefaultEntryKindLabels

// "No examples", "1 example", "3 examples" in the current language.
QString defaultExampleCount(int64_t count);

} // namespace velmora
