/*
 * Draws the ground and marks of the start-up screens and lays out their texts. StartupColumnScreen
 * paints through its base class and stacks headlines and bodies, in the order they are added, in
 * one column centred on the ground.
 */
#include "presentation/widgets/common/startup_style.h"

#include "presentation/widgets/foundation/icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmora {

StartupGround::StartupGround(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
    // Tells Qt not to clear the area before painting, so paintEvent has to cover all of it with an
    // opaque colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StartupGround::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kStartupGround));
}

StartupIcon::StartupIcon(Kind kind, QColor color, int size, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_color(std::move(color))
    , m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void StartupIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shield's points are fractions of the size: at 100 px it starts at (50, 10) and its
    // outline is 7 px wide.
    const double s = m_size;
    QPen pen(m_color, s * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (m_kind) {
    case Kind::buildTool:
        paintIcon(p, rect(), ShellIcons::buildCircle, m_color, m_size);
        break;
    case Kind::lock:
        paintIcon(p, rect(), outlined(ShellIcons::lock), m_color, m_size);
        break;
    case Kind::privacy: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath shield;
        shield.moveTo(s * 0.5, s * 0.1);
        shield.lineTo(s * 0.82, s * 0.22);
        shield.cubicTo(s * 0.82, s * 0.6, s * 0.66, s * 0.8, s * 0.5, s * 0.9);
        shield.cubicTo(s * 0.34, s * 0.8, s * 0.18, s * 0.6, s * 0.18, s * 0.22);
        // Draws the last edge, from the upper left corner back to the tip at the top.
        shield.closeSubpath();
        p.drawPath(shield);
        break;
    }
    }
}

StartupColumnScreen::StartupColumnScreen(QWidget* parent)
    : StartupGround(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    auto* holder = new QWidget(this);
    holder->setMaximumWidth(480);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Centred by stretches rather than an alignment flag: an aligned item gets its size hint's
    // height, which for wrapped text is measured at another width and clips the last lines.
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The holder has the only stretch factor and takes the width first, up to its maximum; the
    // rest goes to the two sides. In a window 1000 px wide, 936 lie within the margins, so the
    // column gets 480 and each side 228. At 500 px the column takes all 436.
    auto* row = new QHBoxLayout();
    row->addStretch(0);
    row->addWidget(holder, 1);
    row->addStretch(0);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
}

QLabel* StartupColumnScreen::addHeadline(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(22);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    // The label is made without a parent; adding it to the layout hands it to the holder, which
    // then owns it.
    m_column->addWidget(label);
    return label;
}

QLabel* StartupColumnScreen::addBody(const QString& text)
{
    // Rich text for the 1.5 line height; the text itself is escaped.
    QString html;
    // Blank lines separate paragraphs and single breaks stay within one: "A\nB\n\nC" becomes a
    // paragraph of A and B on two lines and another with C. Escaping has to come before the
    // replacement, or the inserted break tags would be shown as text.
    for (const QString& paragraph : text.split(QStringLiteral("\n\n"))) {
        html += QStringLiteral("<p style=\"line-height: 150%; margin: 0 0 10px 0;\">")
            + paragraph.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
            + QStringLiteral("</p>");
    }
    auto* label = new QLabel(html);
    label->setTextFormat(Qt::RichText);
    QFont font = label->font();
    font.setPointSizeF(14);
    label->setFont(font);
    // An alpha of 179 out of 255 is the 70 % white.
    label->setStyleSheet(
        QStringLiteral("color: rgba(255, 255, 255, 179); background: transparent;"));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    m_column->addWidget(label);
    return label;
}

} // namespace velmora
