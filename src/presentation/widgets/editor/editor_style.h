#pragma once

#include "presentation/theme/app_theme.h"

#include <QColor>
#include <QString>

#include <initializer_list>
#include <utility>

namespace velmora {

// The editor's text of `key` in the current language, its parameters filled by name; empty for
// an unknown key.
QString editorText(
    const char* key, std::initializer_list<std::pair<const char*, QString>> args = {});

// The accent of the editor's chrome: the theme's tertiary colour, else its secondary colour.
QColor editorAccent(const AppTheme& theme);
// `color` at `alpha` (0..1).
QColor withAlpha(QColor color, double alpha);

} // namespace velmora
