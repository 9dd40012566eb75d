#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QFontMetrics;

namespace velmora {

// `text` on one line: every line break (CR, LF, CR LF, U+2028, U+2029) becomes one space.
QString oneLine(const QString& text);

// `text` cut with "…" at the right to `room` pixels, exactly as QFontMetrics::elidedText cuts it,
// and quick for a text far longer than the room.
QString elidedToRoom(const QFontMetrics& metrics, const QString& text, int room);

// `text` wrapped at `width` in `font` to at most `lines` lines, each no wider than `width`: a word
// longer than a line breaks anywhere, and when the text runs on, the last line is cut with "…".
// The text's own line breaks start new lines.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int lines);

// `shown` wrapped at `width` in `font` to at most `lines` lines, the last one cut with an
// ellipsis when the text runs on; line breaks of the text become spaces.
QString elidedLines(const QString& shown, const QFont& font, int width, int lines);

} // namespace velmora
