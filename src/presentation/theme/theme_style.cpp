#include "presentation/theme/theme_style.h"

#include "presentation/theme/keyboard_focus.h"
#include "presentation/theme/theme_host.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace velmora {

namespace {

constexpr int kBox = 18;

// The text colour a label took from an ancestor (absent when it has its own or the theme's).
constexpr const char* kInheritedInk = "velmoraInheritedInk";
constexpr QPalette::ColorGroup kGroups[]
    = { QPalette::Active, QPalette::Inactive, QPalette::Disabled };

QPalette::ResolveMask inkBits()
{
    QPalette palette;
    palette.setResolveMask(0);
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette.resolveMask();
}

// Under a style sheet the toolkit hands a parent's palette to no child, so a page coloured for a
// dark ground would leave its labels in the theme's text colour. Just before a label paints,
// one without a colour of its own takes its nearest coloured ancestor's text colour, and gives
// it back when no ancestor is coloured any more.
class LabelInk final : public QObject {
public:
    static LabelInk& instance()
    {
        static auto* ink = new LabelInk;
        return *ink;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* label = qobject_cast<QLabel*>(watched))
                follow(label);
        return false;
    }

private:
    static void follow(QLabel* label)
    {
        QPalette palette = label->palette();
        const QVariant taken = label->property(kInheritedInk);
        const QColor current = palette.color(QPalette::Active, QPalette::WindowText);
        if (palette.isBrushSet(QPalette::Active, QPalette::WindowText)) {
            if (!taken.isValid())
                return; // its own colour
            if (taken.value<QColor>() != current) {
                label->setProperty(kInheritedInk, QVariant()); // coloured since by its screen
                return;
            }
        }
        const QWidget* coloured = nullptr;
        for (const QWidget* w = label->parentWidget(); w && !coloured; w = w->parentWidget()) {
            if (w->palette().isBrushSet(QPalette::Active, QPalette::WindowText))
                coloured = w;
            if (w->isWindow())
                break;
        }
        if (coloured) {
            const QPalette& from = coloured->palette();
            if (taken.isValid() && from.color(QPalette::Active, QPalette::WindowText) == current)
                return;
            for (const QPalette::ColorGroup group : kGroups)
                palette.setColor(
                    group, QPalette::WindowText, from.color(group, QPalette::WindowText));
            label->setProperty(kInheritedInk, from.color(QPalette::Active, QPalette::WindowText));
            label->setPalette(palette);
        } else if (taken.isValid()) {
            palette.setResolveMask(palette.resolveMask() & ~inkBits());
            label->setProperty(kInheritedInk, QVariant());
            label->setPalette(palette);
        }
    }
};

QColor faded(QColor color, bool enabled)
{
    if (!enabled)
        color.setAlphaF(color.alphaF() * 0.38);
    return color;
}

void drawCheckBox(const QStyleOption& option, QPainter& painter)
{
    const ColorScheme& scheme = currentTheme().scheme;
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool on = option.state & QStyle::State_On;
    const bool partly = option.state & QStyle::State_NoChange;
    const QRectF box = QRectF(option.rect).adjusted(1, 1, -1, -1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!on && !partly) {
        painter.setPen(QPen(faded(scheme.onSurfaceVariant, enabled), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(scheme.primary, enabled));
    painter.drawRoundedRect(box, 2, 2);
    QPen mark(faded(scheme.onPrimary, enabled), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    const double w = box.width();
    const double h = box.height();
    if (partly) {
        painter.drawLine(QPointF(box.left() + w * 0.25, box.center().y()),
            QPointF(box.right() - w * 0.25, box.center().y()));
    } else {
        QPainterPath check;
        check.moveTo(box.left() + w * 0.2, box.top() + h * 0.52);
        check.lineTo(box.left() + w * 0.42, box.top() + h * 0.74);
        check.lineTo(box.left() + w * 0.8, box.top() + h * 0.3);
        painter.drawPath(check);
    }
    painter.restore();
}

} // namespace

ThemeStyle::ThemeStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
    QPainter* painter, const QWidget* widget) const
{
    if (element == PE_IndicatorCheckBox && option && painter) {
        drawCheckBox(*option, *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
    const QWidget* widget) const
{
    // A line frame is a divider: the theme's outline colour, as thick as the theme says.
    if (element == CE_ShapedFrame) {
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
            frame && (frame->frameShape == QFrame::HLine || frame->frameShape == QFrame::VLine)) {
            painter->fillRect(frame->rect, currentTheme().scheme.outline);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int ThemeStyle::pixelMetric(
    PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight)
        return kBox;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void ThemeStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // The toolkit's automatic format reads "<b>" in a name as markup; the toolkit's own dialogs
    // (their labels named "qt_...") keep theirs.
    // A dialog's dismissing button is a text button unless it was given a kind: it never stands
    // as prominent as the dialog's action.
    if (auto* button = qobject_cast<QPushButton*>(widget);
        button && !button->property("buttonKind").isValid()) {
        auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
        const QDialogButtonBox::ButtonRole role
            = box ? box->buttonRole(button) : QDialogButtonBox::InvalidRole;
        if (role == QDialogButtonBox::RejectRole || role == QDialogButtonBox::NoRole)
            button->setProperty("buttonKind", QStringLiteral("text"));
    }
    if (auto* line = qobject_cast<QFrame*>(widget);
        line && (line->frameShape() == QFrame::HLine || line->frameShape() == QFrame::VLine)) {
        const int thickness
            = std::max(1, static_cast<int>(currentTheme().controls.dividerThickness));
        if (line->frameShape() == QFrame::HLine)
            line->setFixedHeight(thickness);
        else
            line->setFixedWidth(thickness);
    }
    auto* label = qobject_cast<QLabel*>(widget);
    if (label)
        label->installEventFilter(&LabelInk::instance());
    if (label && label->textFormat() == Qt::AutoText
        && !label->objectName().startsWith(QLatin1String("qt_")))
        label->setTextFormat(Qt::PlainText);
}

void ThemeStyle::install()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // With the application's style sheet, QApplication::style() is the sheet's style over this
    // one: the style put on is remembered instead.
    static QPointer<QStyle> installed;
    if (installed)
        return;
    auto* style = new ThemeStyle;
    installed = style;
    QApplication::setStyle(style);
    KeyboardFocus::install();
}

} // namespace velmora
