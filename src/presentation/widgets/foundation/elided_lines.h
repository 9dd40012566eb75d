#pragma once

#include <QFont>
#include <QString>

namespace velmora {

// `text` on one line: every line break (CR, LF, CR LF, U+2028, U+2029) becomes one space.
QString oneLine(const QString& text);

// `shown` wrapped at `width` in `font` to at most `lines` lines, the last one cut with an
// ellipsis when the text runs on; line breaks of the text become spaces.
QString elidedLines(const QString& shown, const QFont& font, int width, int lines);

} // namespace velmora
