#include "presentation/theme/theme_style.h"

#include "presentation/theme/keyboard_focus.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

#include <cmath>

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

// A radio button: a 2 px ring in onSurfaceVariant, in the accent with a dot inside it when chosen.
void drawRadioButton(const QStyleOption& option, QPainter& painter)
{
    const ColorScheme& scheme = currentTheme().scheme;
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool on = option.state & QStyle::State_On;
    const double side = std::min(option.rect.width(), option.rect.height());
    const QRectF ring = QRectF(QPointF(0, 0), QSizeF(side, side))
                            .translated(QRectF(option.rect).center() - QPointF(side / 2, side / 2))
                            .adjusted(2, 2, -2, -2);
    const QColor ink = faded(on ? scheme.primary : scheme.onSurfaceVariant, enabled);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        const double dot = ring.width() / 2 - 3;
        painter.drawEllipse(ring.center(), dot, dot);
    }
    painter.restore();
}

// A slider: a 4 px track, the part from the minimum to the thumb in the accent and the rest in
// the accent at 24 %, a round thumb in the accent and, while pointed at, pressed or focused, the
// accent at 12 % around it.
void drawSlider(const QStyleOptionSlider& option, QPainter& painter, const QRect& groove,
    const QRect& handle, bool pointed)
{
    const QColor accent
        = faded(currentTheme().scheme.primary, option.state & QStyle::State_Enabled);
    QColor rest = accent;
    rest.setAlphaF(accent.alphaF() * 0.24);
    QColor overlay = accent;
    overlay.setAlphaF(accent.alphaF() * 0.12);
    const bool horizontal = option.orientation == Qt::Horizontal;
    const QPointF centre = QRectF(handle).center();
    const QRectF track = horizontal ? QRectF(groove.left(), centre.y() - 2, groove.width(), 4)
                                    : QRectF(centre.x() - 2, groove.top(), 4, groove.height());
    // The minimum lies at the left (right when reversed) or at the bottom (top when reversed).
    QRectF active = track;
    if (horizontal && !option.upsideDown)
        active.setRight(centre.x());
    else if (horizontal)
        active.setLeft(centre.x());
    else if (option.upsideDown)
        active.setTop(centre.y());
    else
        active.setBottom(centre.y());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rest);
    painter.drawRoundedRect(track, 2, 2);
    painter.setBrush(accent);
    painter.drawRoundedRect(active, 2, 2);
    const double thumb = std::min({ handle.width(), handle.height(), 20 }) / 2.0;
    if (pointed) {
        painter.setBrush(overlay);
        painter.drawEllipse(centre, thumb + 6, thumb + 6);
    }
    painter.setBrush(accent);
    painter.drawEllipse(centre, thumb, thumb);
    painter.restore();
}

// A tab: no shape of its own, a 3 px accent line on the side facing the page when selected.
void drawTabShape(const QStyleOptionTab& tab, QPainter& painter)
{
    if (!(tab.state & QStyle::State_Selected))
        return;
    const QRect r = tab.rect;
    constexpr int kLine = 3;
    QRect line;
    switch (tab.shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
        line = QRect(r.left(), r.top(), r.width(), kLine);
        break;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
        line = QRect(r.right() - kLine + 1, r.top(), kLine, r.height());
        break;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
        line = QRect(r.left(), r.top(), kLine, r.height());
        break;
    default:
        line = QRect(r.left(), r.bottom() - kLine + 1, r.width(), kLine);
        break;
    }
    painter.fillRect(line, faded(currentTheme().scheme.primary, tab.state & QStyle::State_Enabled));
}

// How far a raised button's shadow reaches below it (across: half that) at `elevation`.
int shadowRings(double elevation)
{
    return static_cast<int>(std::ceil(std::min(elevation, 12.0) / 2));
}

// The shadow of a raised (default-kind) button: a sibling stacked just under it that follows its
// place, drawn only while the button is shown, enabled and in the theme's own look (not given
// a kind, flat, or restyled by a sheet of its own or of a parent's).
class ButtonShadow final : public QWidget {
public:
    static void attach(QPushButton* button)
    {
        if (button->parentWidget() && !button->property(kShadow).isValid())
            new ButtonShadow(button);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_button) {
            switch (event->type()) {
            case QEvent::ParentChange:
                hide();
                setParent(m_button->parentWidget());
                place();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::EnabledChange:
            case QEvent::DynamicPropertyChange:
            case QEvent::StyleChange:
            case QEvent::ZOrderChange:
                place();
                break;
            default:
                break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!m_button)
            return; // gone, this goes next
        const AppTheme& theme = currentTheme();
        const int rings = shadowRings(theme.controls.buttonElevation);
        const QRectF body = QRectF(m_button->geometry().translated(-pos()));
        const double radius = theme.controls.buttonRadius;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 28));
        // A few stacked translucent outlines stand in for a blurred shadow; the button covers
        // their middle.
        for (int i = rings; i >= 1; --i)
            painter.drawRoundedRect(
                body.adjusted(-i * 0.5, 0, i * 0.5, i * 0.8), radius + i * 0.5, radius + i * 0.5);
    }

private:
    static constexpr const char* kShadow = "velmoraButtonShadow";

    explicit ButtonShadow(QPushButton* button)
        : QWidget(button->parentWidget())
        , m_button(button)
    {
        setObjectName(QStringLiteral("buttonShadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        button->setProperty(kShadow, true);
        button->installEventFilter(this);
        QObject::connect(button, &QObject::destroyed, this, [this] {
            hide();
            deleteLater();
        });
        place();
    }

    bool raised() const
    {
        if (!m_button->parentWidget() || m_button->isFlat() || !m_button->isEnabled())
            return false;
        // A button of no kind is the raised one, as is the "elevated" kind named so. Looked up
        // after the plain flags: a property is found by its name, on each move of the button.
        const QVariant kind = m_button->property("buttonKind");
        if ((kind.isValid() && kind.toString() != QLatin1String("elevated"))
            || !m_button->isVisibleTo(parentWidget()))
            return false;
        for (const QWidget* w = m_button; w; w = w->parentWidget()) {
            if (w->styleSheet().contains(QLatin1String("QPushButton"))
                || (w == m_button && !w->styleSheet().isEmpty()))
                return false;
            if (w->isWindow())
                break;
        }
        return true;
    }

    void place()
    {
        if (!m_button || !raised()) {
            hide();
            return;
        }
        const int rings = shadowRings(currentTheme().controls.buttonElevation);
        const int across = (rings + 1) / 2;
        setGeometry(m_button->geometry().adjusted(
            -across, 0, across, static_cast<int>(std::ceil(rings * 0.8))));
        stackUnder(m_button);
        show();
        update();
    }

    QPointer<QPushButton> m_button;
};

// A list of its own (not a drop-down's or a completer's popup) lays its rows out as tiles.
bool isTileList(const QWidget* widget)
{
    const auto* list = qobject_cast<const QListView*>(widget);
    return list && list->viewMode() == QListView::ListMode
        && list->window()->windowType() != Qt::Popup;
}

constexpr int kTileInsetH = 16;
constexpr int kTileInsetV = 8; // the inset of 4, raised to the minimum of 8

} // namespace

QColor ThemeStyle::selectedTileInk()
{
    const AppTheme& theme = currentTheme();
    return Tones::onContainer(theme.scheme.primary, selectedTileGround());
}

QColor ThemeStyle::selectedTileGround()
{
    const AppTheme& theme = currentTheme();
    return Tones::blend(theme.scheme.primary, 0.12, theme.baseSurface);
}

void ThemeStyle::drawSwitch(QPainter& painter, const QRectF& track, bool on, bool enabled)
{
    const ColorScheme& scheme = currentTheme().scheme;
    const double radius = track.height() / 2;
    QColor onTrack = scheme.primary;
    onTrack.setAlphaF(0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(on ? Qt::NoPen : QPen(faded(scheme.outline, enabled), 1.5));
    painter.setBrush(faded(on ? onTrack : scheme.surfaceContainerHighest, enabled));
    painter.drawRoundedRect(track, radius, radius);
    const double thumb = track.height() - 6;
    const double x = on ? track.right() - 3 - thumb : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(on ? scheme.primary : scheme.outline, enabled));
    painter.drawEllipse(QRectF(x, track.top() + 3, thumb, thumb));
    painter.restore();
}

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
    if (element == PE_IndicatorRadioButton && option && painter) {
        drawRadioButton(*option, *painter);
        return;
    }
    // A selected list tile: rounded 8, the accent at 12 % behind it.
    if (element == PE_PanelItemViewItem && option && painter && isTileList(widget)) {
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (item && item->backgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(item->rect, item->backgroundBrush);
        if (option->state & State_Selected) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            QColor ground = currentTheme().scheme.primary;
            ground.setAlphaF(0.12);
            painter->setBrush(ground);
            painter->drawRoundedRect(QRectF(option->rect), 8, 8);
            painter->restore();
        }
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
    if (element == CE_TabBarTabShape) {
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            drawTabShape(*tab, *painter);
            return;
        }
    }
    // A tab's label: the accent when selected, onSurfaceVariant otherwise.
    if (element == CE_TabBarTabLabel) {
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            QStyleOptionTab copy = *tab;
            const AppTheme& theme = currentTheme();
            const QColor ink = (tab->state & State_Selected) ? theme.accentText()
                                                             : theme.scheme.onSurfaceVariant;
            copy.palette.setColor(QPalette::Active, QPalette::WindowText, ink);
            copy.palette.setColor(QPalette::Inactive, QPalette::WindowText, ink);
            copy.palette.setColor(QPalette::Disabled, QPalette::WindowText, faded(ink, false));
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
    }
    // A list tile: its content inset 16 across, in the accent when selected.
    if (element == CE_ItemViewItem && isTileList(widget)) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
            drawPrimitive(PE_PanelItemViewItem, item, painter, widget);
            QStyleOptionViewItem copy = *item;
            copy.rect.adjust(kTileInsetH, 0, -kTileInsetH, 0);
            copy.backgroundBrush = Qt::NoBrush;
            // The tile's ground marks the current row; the base style's focus frame would cut
            // across the tile's insets.
            copy.state &= ~State_HasFocus;
            if (item->state & State_Selected) {
                copy.state &= ~State_Selected;
                const QColor ink = selectedTileInk();
                for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
                    copy.palette.setColor(group, QPalette::Text, ink);
            }
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
    QPainter* painter, const QWidget* widget) const
{
    if (control == CC_Slider && painter) {
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            if (slider->subControls & SC_SliderTickmarks) {
                QStyleOptionSlider ticks = *slider;
                ticks.subControls = SC_SliderTickmarks;
                QProxyStyle::drawComplexControl(control, &ticks, painter, widget);
            }
            const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
            const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
            const bool pointed = (slider->state & (State_MouseOver | State_HasFocus))
                || ((slider->state & State_Sunken)
                    && (slider->activeSubControls & SC_SliderHandle));
            drawSlider(*slider, *painter, groove, handle, pointed);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QSize ThemeStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ItemViewItem && isTileList(widget))
        result += QSize(2 * kTileInsetH, 2 * kTileInsetV);
    return result;
}

int ThemeStyle::pixelMetric(
    PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight
        || metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight)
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
    if (auto* button = qobject_cast<QPushButton*>(widget))
        ButtonShadow::attach(button);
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
