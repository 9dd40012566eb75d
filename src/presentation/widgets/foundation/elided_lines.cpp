#include "presentation/widgets/foundation/elided_lines.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace velmora {

namespace {

bool isPlainAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(),
        [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

} // namespace

// A text far wider than the room (a link of thousands of characters) is cut from a start of it
// that is already wider than the room, and a few characters more: shaping the rest would be most
// of the work and moves no character that shows. Only printable ASCII is cut so: each of its
// characters is a cluster of its own, and nothing beyond the start (a right-to-left run, a
// direction mark) can change how the start reads.
QString elidedToRoom(const QFontMetrics& metrics, const QString& text, int room)
{
    constexpr qsizetype kBeyond = 8;
    qsizetype length = qsizetype(room) / std::max(1, metrics.averageCharWidth()) + kBeyond;
    if (length + kBeyond < text.size() && isPlainAscii(text)) {
        for (; length + kBeyond < text.size(); length *= 2) {
            if (metrics.horizontalAdvance(text.first(length)) > room)
                return metrics.elidedText(text.first(length + kBeyond), Qt::ElideRight, room);
        }
    }
    return metrics.elidedText(text, Qt::ElideRight, room);
}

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

QStringList wrappedLines(const QString& text, const QFont& font, int width, int lines)
{
    if (lines <= 0 || text.isEmpty())
        return {};
    // The text's own breaks as the layout's forced ones.
    QString laid = text;
    laid.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    laid.replace(QLatin1Char('\r'), QChar::LineSeparator);
    laid.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    const QFontMetricsF metrics(font);
    const int room = std::max(1, width);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList kept;
    const auto lineText = [&](int start, int length) {
        QString part = laid.mid(start, length);
        part.remove(QChar::LineSeparator);
        return part;
    };
    while (kept.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(room);
        const int end = line.textStart() + line.textLength();
        const bool runsOn = end < laid.size();
        if (kept.size() == lines - 1 && runsOn) {
            // The last line shown takes what is left up to its own break, cut to the width;
            // text past a forced break still runs on, so it ends with the ellipsis.
            QString rest = laid.mid(line.textStart());
            const qsizetype forced = rest.indexOf(QChar::LineSeparator);
            const bool more = forced >= 0 && forced + 1 < rest.size();
            if (forced >= 0)
                rest.truncate(forced);
            rest = rest.trimmed();
            const QChar ellipsis(0x2026);
            QString cut = metrics.elidedText(rest, Qt::ElideRight, room);
            if (more && !cut.endsWith(ellipsis)) {
                // The line fits, what follows its break does not: room kept for the ellipsis.
                cut = metrics.elidedText(
                    rest, Qt::ElideRight, room - metrics.horizontalAdvance(ellipsis));
                if (!cut.endsWith(ellipsis))
                    cut += ellipsis;
            }
            kept << cut;
            break;
        }
        kept << lineText(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return kept;
}

QString elidedLines(const QString& shown, const QFont& font, int width, int lines)
{
    return wrappedLines(oneLine(shown), font, width, lines).join(QLatin1Char('\n'));
}

} // namespace velmora
