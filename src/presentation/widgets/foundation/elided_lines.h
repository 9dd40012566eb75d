#pragma once

#include <QFont>
#include <QString>

namespace velmora {

// `shown` wrapped at `width` in `font` to at most `lines` lines, the last one cut with an
// ellipsis when the text runs on; line breaks of the text become spaces.
QString elidedLines(const QString& shown, const QFont& font, int width, int lines);

} // namespace velmora
