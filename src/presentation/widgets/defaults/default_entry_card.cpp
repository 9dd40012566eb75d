#include "presentation/widgets/defaults/default_entry_card.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "data/services/content/default_entry_text.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/foundation/contrast_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace velmora {

namespace {
constexpr double entryCardRadius = 12;
constexpr double entryBorder = 1.5;

// `text` on at most `lines` lines of `width`, the last cut with an ellipsis.
QStringList wrapped(const QString& text, const QFont& font, double width, int lines)
{
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int start = 0;
    while (out.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        start = line.textStart();
        out.append(text.mid(start, line.textLength()).trimmed());
    }
    layout.endLayout();
    if (!out.isEmpty() && start + 1 < text.size() && out.size() == lines) {
        const QString rest = text.mid(start).trimmed();
        out.last() = browserElided(rest, font, width);
    }
    return out;
}
} // namespace

QPainterPath paintDefaultCardGround(
    QPainter& painter, const QRectF& area, const QRectF& upper, const QColor& upperFill)
{
    const QRectF card
        = area.adjusted(entryBorder / 2, entryBorder / 2, -entryBorder / 2, -entryBorder / 2);
    QPainterPath outline;
    outline.addRoundedRect(card, entryCardRadius, entryCardRadius);
    painter.fillPath(outline, currentTheme().scheme.surface);
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(upper, upperFill);
    painter.restore();
    return outline;
}

std::optional<QColor> defaultSportColor(const QString& activityId)
{
    if (const auto sport = ActivityRegistry::instance().tryGet(activityId))
        return QColor::fromRgba(static_cast<QRgb>(sport->primaryColor()));
    return std::nullopt;
}

DefaultExampleTag::DefaultExampleTag(QColor color, QWidget* parent)
    : QWidget(parent)
    , m_color(std::move(color))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(browserText("defaults.exampleLabel"));
    resize(sizeHint());
}

QColor DefaultExampleTag::textColor() const
{
    return Tones::onColor(m_color);
}

QSize DefaultExampleTag::sizeHint() const
{
    QFont font = currentTheme().texts.labelSmall.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return { metrics.horizontalAdvance(browserText("defaults.exampleLabel")) + 12,
        metrics.height() + 4 };
}

void DefaultExampleTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    QFont font = currentTheme().texts.labelSmall.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignCenter, browserText("defaults.exampleLabel"));
}

DefaultEntryCard::DefaultEntryCard(state::ProviderContainer& container, DefaultEntry entry,
    std::optional<DefaultEntryBadge> badge, std::function<void(const DefaultEntry&)> onOpen,
    QWidget* parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
    , m_onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("defaultEntryCard:") + m_entry.id);
    raiseContrastCard(this, entryCardRadius);
    const QString name = DefaultEntryText::displayName(m_entry);
    setToolTip(name);
    setAccessibleName(name);
    if (m_entry.placeholder) {
        setEnabled(false);
    } else {
        setCursor(Qt::PointingHandCursor);
        m_thumbnail = new DefaultEntryThumbnail(container, m_entry.id, m_entry.activityId, this);
        m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (badge == DefaultEntryBadge::example)
        m_tag = new DefaultExampleTag(color(), this);
}

QColor DefaultEntryCard::color() const
{
    return defaultSportColor(m_entry.activityId).value_or(currentTheme().scheme.primary);
}

QRectF DefaultEntryCard::pictureRect() const
{
    const QRectF inner
        = QRectF(rect()).adjusted(entryBorder, entryBorder, -entryBorder, -entryBorder);
    return { inner.left(), inner.top(), inner.width(), inner.height() * 0.6 };
}

void DefaultEntryCard::resizeEvent(QResizeEvent*)
{
    const QRect picture = pictureRect().toAlignedRect().adjusted(0, 0, -1, 0);
    if (m_thumbnail) {
        m_thumbnail->setGeometry(picture);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(0, 0, picture.width(), picture.height() + entryCardRadius),
            entryCardRadius - entryBorder, entryCardRadius - entryBorder);
        m_thumbnail->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    }
    if (m_tag)
        m_tag->move(width() - 8 - m_tag->width(), 8);
}

void DefaultEntryCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    const QRectF card = QRectF(rect()).adjusted(
        entryBorder / 2, entryBorder / 2, -entryBorder / 2, -entryBorder / 2);
    const QRectF picture = pictureRect();
    const QPainterPath outline
        = paintDefaultCardGround(painter, QRectF(rect()), picture, browserThumbnailBackground());
    if (m_entry.placeholder) {
        QFont small = theme.texts.labelSmall.font();
        painter.setFont(small);
        painter.setPen(QColor(255, 255, 255, 200));
        painter.drawText(picture, Qt::AlignCenter, browserText("defaults.comingSoon"));
    }
    painter.setPen(QPen(color(), entryBorder));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    const QRectF text(card.left() + 10, picture.bottom() + 6, card.width() - 20,
        card.bottom() - picture.bottom() - 12);
    QFont title = theme.texts.titleSmall.font();
    painter.setFont(title);
    painter.setPen(m_entry.placeholder ? browserMutedColor() : theme.scheme.onSurface);
    const QFontMetricsF metrics(title);
    double y = text.top();
    for (const QString& line :
        wrapped(DefaultEntryText::displayName(m_entry), title, text.width(), 2)) {
        painter.drawText(QRectF(text.left(), y, text.width(), metrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}

void DefaultEntryCard::mousePressEvent(QMouseEvent* event)
{
    event->setAccepted(event->button() == Qt::LeftButton && !m_entry.placeholder);
}

void DefaultEntryCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (!m_entry.placeholder && m_onOpen)
        m_onOpen(m_entry);
}

} // namespace velmora
