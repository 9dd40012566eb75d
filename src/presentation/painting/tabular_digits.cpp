/*
 * Measures and draws a line of text whose digits all take the same width. The text is split into
 * runs of digits and of other characters; a digit run counts cells, and any other run is measured
 * and drawn whole, which keeps its kerning. `width` and `draw` share the same measuring helper, so
 * a box sized with one fits what the other paints. The digit advances come from a small per-thread
 * list that is filled on first use of a font.
 */
#include "presentation/painting/tabular_digits.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace velmora::TabularDigits {

namespace {

// ASCII only, because the drawing code subtracts '0' to index a table of ten; other scripts'
// digits go with the ordinary characters.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

struct DigitAdvances {
    double digit[10];
    double cell; // the widest
};

// The advances of the ten digits in the font of `metrics`. Measuring a digit shapes it, and
// counters and frame plates drawn by the hundred measured all ten each time: they are kept per
// font and resolution, for this thread.
const DigitAdvances& advancesOf(const QFont& font, const QFontMetricsF& metrics)
{
    struct Kept {
        QFont font;
        double dpi;
        DigitAdvances advances;
    };
    constexpr std::size_t kFonts = 32;
    thread_local std::vector<Kept> kept;
    const double dpi = metrics.fontDpi();
    for (const Kept& k : kept) {
        if (k.dpi == dpi && k.font == font)
            return k.advances;
    }
    DigitAdvances advances {};
    advances.cell = 0;
    for (int d = 0; d < 10; ++d) {
        advances.digit[d] = metrics.horizontalAdvance(QString(QChar(u'0' + d)));
        advances.cell = std::max(advances.cell, advances.digit[d]);
    }
    // The list is full at 32 fonts, and the one added first makes room, however recently it was
    // used.
    if (kept.size() == kFonts)
        kept.erase(kept.begin());
    kept.push_back({ font, dpi, advances });
    return kept.back().advances;
}

// Calls `run(start, length, isDigits)` for each stretch of digits and of other characters.
template<typename F> void forEachRun(const QString& text, F&& run)
{
    // "12:34" yields three runs: "12", ":" and "34". Runs are never empty, and an empty text
    // yields none.
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = isDigit(text[start]);
        qsizetype end = start + 1;
        while (end < text.size() && isDigit(text[end]) == digits)
            ++end;
        run(start, end - start, digits);
        start = end;
    }
}

double widthIn(const QFontMetricsF& metrics, double cell, const QString& text)
{
    double total = 0;
    forEachRun(text, [&](qsizetype start, qsizetype length, bool digits) {
        total
            += digits ? cell * double(length) : metrics.horizontalAdvance(text.mid(start, length));
    });
    return total;
}

} // namespace

double cellWidth(const QFont& font)
{
    return advancesOf(font, QFontMetricsF(font)).cell;
}

double width(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    return widthIn(metrics, advancesOf(font, metrics).cell, text);
}

void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    const QFont& font = painter.font();
    const QFontMetricsF metrics(font);
    const DigitAdvances& advances = advancesOf(font, metrics);
    const double cell = advances.cell;
    const double total = widthIn(metrics, cell, text);
    double x = rect.left();
    // Right wins over centre if both flags are set, and neither means left; the vertical flags
    // follow the same pattern with bottom, centre and top.
    if (flags & Qt::AlignRight)
        x = rect.right() - total;
    else if (flags & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - total) / 2;
    const double lineHeight = metrics.ascent() + metrics.descent();
    double top = rect.top();
    if (flags & Qt::AlignBottom)
        top = rect.bottom() - lineHeight;
    else if (flags & Qt::AlignVCenter)
        top = rect.top() + (rect.height() - lineHeight) / 2;
    // Drawing at a point places the baseline there, not the top of the line.
    const double baseline = top + metrics.ascent();
    forEachRun(text, [&](qsizetype start, qsizetype length, bool digits) {
        if (!digits) {
            const QString part = text.mid(start, length);
            painter.drawText(QPointF(x, baseline), part);
            x += metrics.horizontalAdvance(part);
            return;
        }
        for (qsizetype i = start; i < start + length; ++i) {
            const QString digit(text[i]);
            const double advance = advances.digit[text[i].unicode() - u'0'];
            // A digit 6 wide in a cell of 10 starts 2 further right, yet x moves on by the full
            // 10.
            painter.drawText(QPointF(x + (cell - advance) / 2, baseline), digit);
            x += cell;
        }
    });
}

} // namespace velmora::TabularDigits
