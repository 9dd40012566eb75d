#include "presentation/widgets/foundation/elided_lines.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

namespace velmora {

QString oneLine(const QString& text)
{
    QString flat;
    flat.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        const bool lineBreak = c == u'\n' || c == u'\r' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
        flat.append(lineBreak ? QChar(u' ') : c);
    }
    return flat;
}

QString elidedLines(const QString& shown, const QFont& font, int width, int lines)
{
    const QString flat = oneLine(shown);
    QTextLayout layout(flat, font);
    layout.beginLayout();
    QStringList kept;
    for (int n = 0; n < lines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (n == lines - 1) {
            // The last line takes the rest, cut to the width.
            kept << QFontMetrics(font).elidedText(
                flat.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        kept << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return kept.join(QLatin1Char('\n'));
}

} // namespace velmora
