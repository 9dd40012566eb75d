#pragma once

#include "data/models/community/default_content_models.h"
#include "presentation/theme/app_theme.h"

#include <QColor>

namespace velmora {

// The colour of a kind's built-in folder: plays take the scheme's tertiary colour (its
// secondary when it has none), drills amber, rules indigo.
QColor defaultFolderColor(DefaultEntryKind kind, const ColorScheme& scheme);

} // namespace velmora
