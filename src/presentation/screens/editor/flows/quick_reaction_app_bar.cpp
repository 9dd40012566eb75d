/*
 * Builds the top bar of a quick reaction from two child buttons and a title that the bar paints
 * itself. The constructor makes the buttons and ties their clicks to the callbacks it is given;
 * resizeEvent then places them at the two ends. paintEvent fits the title between the buttons'
 * current positions, so it depends on that placement having run.
 */
#include "presentation/screens/editor/flows/quick_reaction_app_bar.h"

#include "presentation/routing/leave_keys.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/toolbars/editor_icon_button.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/parent_painted.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace velmora {

namespace {

constexpr char32_t kPublish = 0xE255;

QFont titleFont()
{
    // The size is in pixels, so the title keeps its proportion to the fixed 56 px bar whatever the
    // font DPI.
    QFont font;
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    return font;
}

// The filled publish button: icon (18 px) and label on the accent.
class PublishButton final : public QAbstractButton {
public:
    explicit PublishButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(editorText("general.publish"));
        setCursor(Qt::PointingHandCursor);
        // The same font is measured here and later used by paintEvent through font(); a change to
        // one alone would make the fixed width wrong for the label.
        QFont f;
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        // Width is 16 px padding, the 18 px icon, an 8 px gap, the label and 16 px padding: a 60
        // px label gives 118.
        setFixedSize(QFontMetrics(f).horizontalAdvance(text()) + 18 + 8 + 32, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        const QColor fill = editorAccent(theme);
        // The ink follows whether the scheme has a valid tertiary colour. It has to pair with the
        // fill that editorAccent returns, or the label loses contrast.
        const QColor ink
            = theme.scheme.tertiary.isValid() ? theme.scheme.onTertiary : theme.scheme.onSecondary;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QRectF icon(16, r.center().y() - 9, 18, 18);
        paintIcon(p, icon, kPublish, ink, 18);
        p.setPen(ink);
        p.setFont(font());
        // The icon ends at x = 34, so the label starts at 42; subtracting r.left() cancels the
        // half pixel inset of r.
        p.drawText(r.adjusted(icon.right() + 8 - r.left(), 0, -16, 0),
            Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace

QuickReactionAppBar::QuickReactionAppBar(
    std::function<void()> onDiscard, std::function<void()> onPublish, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("quick_reaction_app_bar"));
    auto* discard = new EditorIconButton(ShellIcons::close, editorText("general.discard"), this);
    discard->setObjectName(QStringLiteral("quick_reaction_discard"));
    discard->setGlyphColor(Qt::white);
    m_discard = discard;
    // Escape and Alt+Left leave a quick reaction as its close control does: asking first.
    routing::markBackControl(discard);
    m_publish = new PublishButton(this);
    m_publish->setObjectName(QStringLiteral("quick_reaction_publish"));
    QObject::connect(m_discard, &QAbstractButton::clicked, this, std::move(onDiscard));
    QObject::connect(m_publish, &QAbstractButton::clicked, this, std::move(onPublish));
}

void QuickReactionAppBar::resizeEvent(QResizeEvent*)
{
    // Plain height is the class constant 56, which hides QWidget::height(), while the call on the
    // button is the widget's own. The 40 px publish button thus sits at y = 8.
    m_discard->move(8, (height - m_discard->height()) / 2);
    m_publish->move(width() - 8 - m_publish->width(), (height - m_publish->height()) / 2);
}

void QuickReactionAppBar::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Transparent over the canvas's dark backdrop: light ink keeps the title readable.
    p.setPen(QColor(Qt::white));
    p.setFont(titleFont());
    // QRect::right() is the last pixel inside the rectangle: a button 40 px wide at x = 8 gives
    // 47, so the title starts at 63. The title's area stops 8 px before the publish button.
    const int left = m_discard->geometry().right() + 16;
    p.drawText(QRect(left, 0, m_publish->x() - left - 8, height), Qt::AlignVCenter | Qt::AlignLeft,
        editorText("community.quickReaction"));
    paintParentPainted(*this, p, event->rect());
}

} // namespace velmora
