#include "presentation/widgets/foundation/elided_lines.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

namespace velmora {

QString elidedLines(const QString& shown, const QFont& font, int width, int lines)
{
    QString flat = shown;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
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
