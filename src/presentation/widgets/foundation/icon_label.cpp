/*
 * Turns a packed glyph into pixels: the form in its high bits picks the font, the code point
 * becomes the text, and one shared routine draws it centred for icon pixmaps and the label widget
 * alike. Font and text must come from the same glyph, since a number can name different icons in
 * different fonts.
 */
#include "presentation/widgets/foundation/icon_label.h"

#include "presentation/theme/theme_host.h"

#include <QPainter>
#include <QPixmap>

namespace velmora {

QFont iconFont(int pixelSize, IconForm form)
{
    QFont font;
    if (form == IconForm::symbolsOutlined) {
        // Its numbers mean other glyphs in the other fonts: no fallback to them.
        font.setFamilies({ QStringLiteral("Material Symbols Outlined 48pt"),
            QStringLiteral("Material Symbols Outlined") });
        font.setPixelSize(pixelSize);
        return font;
    }
    QStringList families { QStringLiteral("Material Icons"), QStringLiteral("MaterialIcons") };
    // Families are tried in order, so the prepended one wins where it is installed; otherwise the
    // same code point comes out filled from the base font.
    if (form == IconForm::outlined)
        families.prepend(QStringLiteral("Material Icons Outlined"));
    else if (form == IconForm::rounded)
        families.prepend(QStringLiteral("Material Icons Round"));
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    return font;
}

char32_t glyphOf(const IconGlyph& glyph)
{
    if (glyph.name.endsWith(u"_outlined"))
        return outlined(glyph.codePoint);
    if (glyph.name.endsWith(u"_rounded"))
        return rounded(glyph.codePoint);
    return glyph.codePoint;
}

QString glyphText(char32_t codePoint)
{
    // With a form in its top byte the value exceeds U+10FFFF, so the text is made from the code
    // point alone.
    const char32_t bare = codePointOf(codePoint);
    return QString::fromUcs4(&bare, 1);
}

void paintIcon(
    QPainter& painter, const QRectF& rect, char32_t codePoint, const QColor& color, int pixelSize)
{
    painter.save();
    painter.setFont(iconFont(pixelSize, formOf(codePoint)));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, glyphText(codePoint));
    painter.restore();
}

QIcon iconOfGlyph(char32_t codePoint, const QColor& color, int pixelSize)
{
    QPixmap pixmap(pixelSize * 2, pixelSize * 2);
    // For a pixelSize of 20 the pixmap is 40 by 40 but painted in coordinates 0 to 20; the ratio
    // is set before the painter opens on it.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintIcon(painter, QRectF(0, 0, pixelSize, pixelSize), codePoint, color, pixelSize);
    painter.end();
    return QIcon(pixmap);
}

IconLabel::IconLabel(char32_t codePoint, int size, QWidget* parent)
    : QWidget(parent)
    , m_codePoint(codePoint)
    , m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void IconLabel::setCodePoint(char32_t codePoint)
{
    m_codePoint = codePoint;
    update();
}

void IconLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // An unset colour is invalid; the theme is then read at each paint, so a new theme shows at
    // the next repaint.
    paintIcon(painter, rect(), m_codePoint,
        m_color.isValid() ? m_color : currentTheme().scheme.onSurface, m_size);
}

} // namespace velmora
