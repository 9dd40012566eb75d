/*
 * Shows a message on a card whose position is worked out from the canvas size and the text's font
 * metrics. A new message goes through `setMessage`, `place` and `moveTo`, which either sets the
 * geometry at once or starts `m_change`. Its listener then blends `m_from` into `m_to` and lays
 * out the children on each step. `place` stores `m_textSize` before it calls `moveTo`, because
 * `layoutContent` depends on it. Nothing here watches the canvas size, so `place` has to be called
 * again when the canvas is resized.
 */
#include "presentation/widgets/field_editor/canvas_error_banner.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr int padX = 16;
constexpr int padY = 10;
constexpr int infoSize = 18;
constexpr int closeSize = 16;
constexpr int gapAfterInfo = 10;
constexpr int gapBeforeClose = 4;
constexpr double radius = 12;

// The close icon: a press on it closes the banner.
class CloseIcon : public IconLabel {
public:
    // Acts on the release, not the press: a left press dragged off the icon before release closes
    // nothing. An empty `onClose` leaves the icon without effect.
    CloseIcon(std::function<void()> onClose, QWidget* parent)
        : IconLabel(ShellIcons::close, closeSize, parent)
        , m_onClose(std::move(onClose))
    {
        setObjectName(QStringLiteral("canvas_error_close"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(editorText("general.close"));
        setToolTip(editorText("general.close"));
    }

protected:
    // Accepting the press keeps it from going on to the canvas below and lets the matching release
    // arrive here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onClose)
            m_onClose();
    }

private:
    std::function<void()> m_onClose;
};

// A theme may leave `onSurfaceVariant` unset, which shows as an invalid colour; the icons then
// take `onSurface`.
QColor iconColour(const AppTheme& theme)
{
    return theme.scheme.onSurfaceVariant.isValid() ? theme.scheme.onSurfaceVariant
                                                   : theme.scheme.onSurface;
}

} // namespace

// The banner gets no geometry here. The label starts empty, so a first `setMessage` with an empty
// string returns early and places nothing.
CanvasErrorBanner::CanvasErrorBanner(std::function<void()> onClose, QWidget* canvas)
    : QWidget(canvas)
    , m_text(new QLabel(this))
    , m_info(new IconLabel(ShellIcons::infoOutline, infoSize, this))
    , m_close(new CloseIcon(std::move(onClose), this))
{
    setObjectName(QStringLiteral("canvas_error_banner"));
    // Lets the canvas show through the shadow margin and around the rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
    m_text->setObjectName(QStringLiteral("canvas_error_message"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    restyle();
    // Each edge and size is blended on its own and rounded to whole pixels: a left edge going from
    // 100 to 140 stands at 110 when the value is 0.25.
    m_changed = m_change.addListener([this] {
        const double t = m_change.value();
        const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        setGeometry(QRect(QPoint(mix(m_from.left(), m_to.left()), mix(m_from.top(), m_to.top())),
            QSize(mix(m_from.width(), m_to.width()), mix(m_from.height(), m_to.height()))));
        layoutContent();
    });
}

QString CanvasErrorBanner::message() const
{
    return m_text->text();
}

// An unchanged message returns before `place`, so setting it again does not refresh the position.
void CanvasErrorBanner::setMessage(const QString& message)
{
    if (m_text->text() == message)
        return;
    m_text->setText(message);
    setAccessibleName(message);
    place();
}

QWidget* CanvasErrorBanner::closeIcon() const
{
    return m_close;
}

QRect CanvasErrorBanner::cardRect() const
{
    return rect().adjusted(shadow, shadow, -shadow, -shadow);
}

void CanvasErrorBanner::place()
{
    const QWidget* canvas = parentWidget();
    if (!canvas)
        return;
    const int available = std::max(0, canvas->width() - 2 * sideMargin);
    const int chrome = 2 * padX + infoSize + gapAfterInfo + gapBeforeClose + closeSize;
    const int natural = QFontMetrics(m_text->font()).horizontalAdvance(m_text->text()) + 1;
    const int textWidth = std::max(0, std::min(natural, available - chrome));
    // The text height never falls below the information icon's, so a short line cannot make the
    // card too low for it.
    const int textHeight = std::max(m_text->heightForWidth(textWidth), infoSize);
    const QSize card(chrome + textWidth, 2 * padY + textHeight);
    const int left = sideMargin + (available - card.width()) / 2;
    const int top = canvas->height() - bottomMargin - card.height();
    m_textSize = QSize(textWidth, textHeight);
    moveTo(
        QRect(left - shadow, top - shadow, card.width() + 2 * shadow, card.height() + 2 * shadow));
}

void CanvasErrorBanner::moveTo(const QRect& geometry)
{
    // A repeated call with the same target must not restart a motion that is already on its way
    // there.
    if (geometry == m_to && (m_change.isAnimating() || this->geometry() == geometry)) {
        layoutContent();
        return;
    }
    m_to = geometry;
    // A banner coming up stands at once; a shown one glides to its new place and size.
    if (isHidden() || this->geometry().isEmpty()) {
        // Stopped first, so that an unfinished motion cannot pull the banner back towards an older
        // target.
        m_change.stop();
        setGeometry(geometry);
        layoutContent();
        return;
    }
    // Starting from the current geometry, not the old target, lets a change in mid-glide carry on
    // without a jump. The listener reads `m_from`, so it is set before the motion starts.
    m_from = this->geometry();
    m_change.forward(0.0);
}

void CanvasErrorBanner::layoutContent()
{
    // The text keeps its final height and takes what width the card has on the way, so the
    // icons stay inside the card as it moves.
    const int chrome = 2 * padX + infoSize + gapAfterInfo + gapBeforeClose + closeSize;
    // The upper bound must not be negative, which `place` ensures; a default `QSize` has a width
    // of -1.
    const int textWidth = std::clamp(width() - 2 * shadow - chrome, 0, m_textSize.width());
    const int middle = height() / 2;
    int x = (width() - (chrome - 2 * padX + textWidth)) / 2;
    m_info->setGeometry(x, middle - infoSize / 2, infoSize, infoSize);
    x += infoSize + gapAfterInfo;
    m_text->setGeometry(x, middle - m_textSize.height() / 2, textWidth, m_textSize.height());
    x += textWidth + gapBeforeClose;
    m_close->setGeometry(x, middle - closeSize / 2, closeSize, closeSize);
}

void CanvasErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // Elevation 4: a soft shadow a little below the card.
    for (int step = shadow; step > 0; --step) {
        QPainterPath ring;
        ring.addRoundedRect(
            card.adjusted(-step, -step + 2, step, step + 2), radius + step, radius + step);
        painter.fillPath(ring, QColor(0, 0, 0, 10));
    }
    const AppTheme& theme = currentTheme();
    const QColor fill = theme.scheme.surfaceContainerHighest.isValid()
        ? theme.scheme.surfaceContainerHighest
        : theme.scheme.surface;
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    painter.fillPath(shape, fill);
}

void CanvasErrorBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

// `place` measures with the font set here, so the constructor calls this before any message can
// arrive. The palette goes on the label, not the banner, so it does not raise another palette
// change here.
void CanvasErrorBanner::restyle()
{
    const AppTheme& theme = currentTheme();
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onSurface);
    m_text->setPalette(palette);
    m_text->setFont(theme.texts.bodySmall.font());
    m_info->setColor(iconColour(theme));
    m_close->setColor(iconColour(theme));
}

} // namespace velmora
