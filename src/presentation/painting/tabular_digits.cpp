#include "presentation/painting/tabular_digits.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace velmora::TabularDigits {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

double cellOf(const QFontMetricsF& metrics)
{
    double widest = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QString(QChar(d))));
    return widest;
}

// Calls `run(start, length, isDigits)` for each stretch of digits and of other characters.
template<typename F> void forEachRun(const QString& text, F&& run)
{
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
    return cellOf(QFontMetricsF(font));
}

double width(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    return widthIn(metrics, cellOf(metrics), text);
}

void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    const double cell = cellOf(metrics);
    const double total = widthIn(metrics, cell, text);
    double x = rect.left();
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
            painter.drawText(
                QPointF(x + (cell - metrics.horizontalAdvance(digit)) / 2, baseline), digit);
            x += cell;
        }
    });
}

} // namespace velmora::TabularDigits
