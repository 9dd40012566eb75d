#pragma once

#include "i18n/text_value.h"

#include <QString>

namespace velmora {

// A text of the text tree in the current language, its parameters filled; the key itself when
// the tree has none. Any thread that does not change the language meanwhile.
QString teamServiceText(const char* key, const i18n::TextArgs& args = {});

} // namespace velmora
