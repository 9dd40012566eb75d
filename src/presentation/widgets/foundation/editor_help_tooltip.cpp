#include "presentation/widgets/foundation/editor_help_tooltip.h"

#include "core/animation/curves.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "i18n/error_texts.h"

#include <QMouseEvent>
#include <QPainter>

namespace velmora {

namespace {
constexpr int kTextWidth = 200;
constexpr int kTooltipIcon = 18;
constexpr int kTooltipGap = 10;
constexpr int kTooltipInsetX = 16;
constexpr int kTooltipInsetY = 10;
// Room around the card for its shadow (blur 8, offset 2 down).
constexpr int kShadow = 8;

QFont hintFont()
{
    return currentTheme().texts.bodySmall.font();
}

QRect textBox(const QString& text)
{
    return QFontMetrics(hintFont())
        .boundingRect(QRect(0, 0, kTextWidth, 1000), Qt::TextWordWrap, text);
}
} // namespace

EditorHelpTooltip::EditorHelpTooltip(std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_onDismiss(std::move(onDismiss))
    , m_text(i18n::currentText(QStringLiteral("nudge.editorHelpHint")))
{
    setObjectName(QStringLiteral("EditorHelpTooltip"));
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
    m_fadeChanges = m_fade.addListener([this] { update(); });
    m_fadeStatus = m_fade.addStatusListener([this](AnimationStatus status) {
        if (status == AnimationStatus::dismissed && m_dismissing && m_onDismiss)
            m_onDismiss();
    });
    m_fade.forward();
    // The timer goes with the tooltip, so a removed tooltip is never dismissed late.
    m_autoDismiss = Scheduler::current().singleShot(kShownFor, [this] { dismiss(); });
}

EditorHelpTooltip::~EditorHelpTooltip()
{
    m_autoDismiss.cancel();
    m_fadeStatus.reset();
    m_fadeChanges.reset();
}

double EditorHelpTooltip::opacity() const
{
    return Curves::easeOut.transform(m_fade.value());
}

void EditorHelpTooltip::dismiss()
{
    if (m_dismissing)
        return;
    m_dismissing = true;
    m_autoDismiss.cancel();
    m_fade.reverse();
}

QSize EditorHelpTooltip::sizeHint() const
{
    const QRect text = textBox(m_text);
    return { kShadow * 2 + kTooltipInsetX * 2 + kTooltipIcon + kTooltipGap + text.width(),
        kShadow * 2 + kTooltipInsetY * 2 + std::max(kTooltipIcon, text.height()) };
}

QMargins EditorHelpTooltip::shadowMargins()
{
    return { kShadow, kShadow - 2, kShadow, kShadow + 2 };
}

void EditorHelpTooltip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const AppTheme& theme = currentTheme();
    const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins()));
    // A soft shadow: rings of falling alpha summing to about 15 % black, 2 px lower.
    painter.setPen(Qt::NoPen);
    for (int ring = kShadow; ring > 0; ring -= 2) {
        QColor shadow(Qt::black);
        shadow.setAlphaF(0.15 * (1.0 - double(ring) / (kShadow + 2)) / 2.5);
        painter.setBrush(shadow);
        painter.drawRoundedRect(
            card.translated(0, 2).adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0),
            12 + ring / 2.0, 12 + ring / 2.0);
    }
    const QColor accent
        = theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
    QColor border = accent;
    border.setAlphaF(0.3);
    painter.setBrush(theme.scheme.surface);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRectF content
        = card.adjusted(kTooltipInsetX, kTooltipInsetY, -kTooltipInsetX, -kTooltipInsetY);
    paintIcon(painter,
        QRectF(
            content.left(), content.center().y() - kTooltipIcon / 2.0, kTooltipIcon, kTooltipIcon),
        ShellIcons::lightbulbOutline, accent, kTooltipIcon);
    QColor ink = theme.scheme.onSurface;
    ink.setAlphaF(0.8);
    painter.setPen(ink);
    painter.setFont(hintFont());
    painter.drawText(QRectF(content.left() + kTooltipIcon + kTooltipGap, content.top(),
                         content.width() - kTooltipIcon - kTooltipGap, content.height()),
        Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

void EditorHelpTooltip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dismiss();
}

} // namespace velmora
