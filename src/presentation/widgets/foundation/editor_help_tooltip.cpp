#include "presentation/widgets/foundation/editor_help_tooltip.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "i18n/error_texts.h"

#include <QMouseEvent>
#include <QPainter>

namespace velmora {

namespace {
constexpr char32_t kLightbulb = 0xE0F0;
constexpr int kTextWidth = 200;
} // namespace

EditorHelpTooltip::EditorHelpTooltip(std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_onDismiss(std::move(onDismiss))
    , m_text(i18n::currentText(QStringLiteral("nudge.editorHelpHint")))
{
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

QSize EditorHelpTooltip::sizeHint() const
{
    const QFont font = currentTheme().texts.bodyMedium.font();
    const QRect text
        = QFontMetrics(font).boundingRect(QRect(0, 0, kTextWidth, 1000), Qt::TextWordWrap, m_text);
    return { 12 + 24 + 10 + text.width() + 14, std::max(48, text.height() + 24) };
}

void EditorHelpTooltip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), 12, 12);
    painter.setBrush(theme.scheme.surfaceContainerHighest.isValid()
            ? theme.scheme.surfaceContainerHighest
            : theme.scheme.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, -1, -2), 12, 12);
    const QColor accent
        = theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
    paintIcon(painter, QRectF(12, (height() - 24) / 2.0, 24, 24), kLightbulb, accent, 22);
    painter.setPen(theme.scheme.onSurface);
    painter.setFont(theme.texts.bodyMedium.font());
    painter.drawText(QRectF(46, 10, width() - 56, height() - 20),
        Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

void EditorHelpTooltip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_onDismiss)
        m_onDismiss();
}

} // namespace velmora
