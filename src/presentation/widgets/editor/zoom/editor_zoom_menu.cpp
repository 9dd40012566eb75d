/*
 * Lays out, sizes and paints the floating zoom control. `build` is the centre: the constructor,
 * new inputs, showing the menu and the row's toggle all end there, and it replaces the buttons and
 * the layout as a whole. It picks the form from the window's size and the available height,
 * measures the new controls and hands that size to the tween, whose steps resize the widget around
 * its bottom right corner. Painting is gathered in the menu's own paint event: first the panel and
 * the rules, then the buttons on top.
 */
#include "presentation/widgets/editor/zoom/editor_zoom_menu.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/tab_focus_controls.h"
#include "presentation/widgets/editor/rail/panel_tones.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/ui_text.h"
#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/parent_painted.h"

#include "i18n/error_texts.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr char32_t removeGlyph = 0xE15B;

// A square icon button: the whole square is the hit area. The menu paints it, as the menu is
// painted with the window on every playback step.
class ZoomButton : public ParentPainted {
public:
    ZoomButton(char32_t glyph, QColor color, const QString& tip, double extent, double icon,
        std::function<void()> onPress, QWidget* parent)
        : ParentPainted(parent)
        , m_glyph(glyph)
        , m_color(color)
        , m_icon(icon)
        , m_onPress(std::move(onPress))
    {
        const int side = static_cast<int>(std::lround(extent));
        setFixedSize(side, side);
        setToolTip(tip);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    void paintContent(QPainter& canvas, double ratio) override
    {
        const bool hovered = underMouse();
        // Hover is the only part of the look that changes during a button's life, so it alone
        // makes the key. Glyph and colour are fixed at construction; `build` makes a new button
        // for a new look.
        m_drawing.paint(
            canvas, size(), ratio, lookKey(hovered), [this, hovered](QPainter& painter) {
                painter.setRenderHint(QPainter::Antialiasing);
                if (hovered) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(withAlpha(currentTheme().scheme.onSurface, 0.08));
                    painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
                }
                paintIcon(painter, QRectF(rect()), m_glyph, m_color,
                    static_cast<int>(std::lround(m_icon)));
            });
    }

protected:
    bool event(QEvent* event) override
    {
        // The hover ring comes and goes with the pointer.
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            refresh();
        return ParentPainted::event(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the square does nothing, so a press can be abandoned by dragging off
        // the button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onPress)
            m_onPress();
    }

private:
    char32_t m_glyph;
    QColor m_color;
    double m_icon;
    std::function<void()> m_onPress;
    KeptDrawing m_drawing;
};

// The accent rule between buttons; across the column or upright in the row. It takes its place
// in the layout and is painted with the menu's own drawing: the menu is painted on every
// playback step, and a widget of its own would cost a paint of its own each time.
class Rule : public QSpacerItem {
public:
    // A flat rule is one pixel high and its line is inset by 8 on both sides: 30 long at an extent
    // of 46. An upright one is 5 wide and its line takes 0.6 of the height.
    Rule(bool upright, double extent)
        : QSpacerItem(upright ? 5 : int(std::lround(extent)),
            upright ? int(std::lround(extent)) : 1, QSizePolicy::Fixed, QSizePolicy::Fixed)
        , m_upright(upright)
        , m_length(upright ? 0.6 * extent : extent - 16)
    {
    }
    // The line within the menu, at the rule's place.
    QRectF line() const
    {
        // A layout item's geometry is in the coordinates of the widget that owns the layout, so
        // the menu can paint this line without mapping it.
        const QRectF box = geometry();
        return m_upright
            ? QRectF(box.left() + 2, box.top() + (box.height() - m_length) / 2, 1, m_length)
            : QRectF(box.left() + 8, box.top(), m_length, 1);
    }

private:
    bool m_upright;
    double m_length;
};

} // namespace

EditorZoomMenu::FullSize EditorZoomMenu::fullSize(QSizeF screen)
{
    // A 1024 by 768 window has a diagonal of 1280 and gets the middle sizes; 1280 by 800 gives
    // about 1509 and the largest.
    const double diagonal
        = std::sqrt(screen.width() * screen.width() + screen.height() * screen.height());
    if (diagonal >= 1300)
        return { 28, 20, 46 };
    if (diagonal >= 900)
        return { 22, 18, 44 };
    return { 20, 16, 40 };
}

EditorZoomMenu::Layout EditorZoomMenu::layoutFor(QSizeF screen, double availableHeight)
{
    const double extent = fullSize(screen).buttonExtent;
    // The 4 below is the height of the column's four flat rules. With an extent of 46 the buttons
    // take 230: from 234 up the column has full scale, at 188 it reaches 0.8, from 36.8 to below
    // 188 the row is used, and under 36.8 nothing is shown.
    const double column = 5 * extent;
    if (availableHeight >= 0.8 * column + 4)
        return { Form::column, std::clamp((availableHeight - 4) / column, 0.8, 1.0) };
    if (availableHeight < 0.8 * extent)
        return { Form::nothing, 0.8 };
    return { Form::row, 0.8 };
}

EditorZoomMenu::EditorZoomMenu(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    tabFocusOnlyControls(this);
    m_size.onChanged([this] {
        const QRect before = geometry();
        setFixedSize(m_size.value());
        // `QRect::right` is the last pixel inside, hence the + 1: a box at x 100 and 40 wide that
        // grows to 60 moves to x 80 and still ends at 140. Until the first build is done the
        // position is left alone.
        if (m_placed)
            move(before.right() + 1 - width(), before.bottom() + 1 - height());
    });
    build();
}

void EditorZoomMenu::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    build();
}

QWidget* EditorZoomMenu::button(const QString& tooltip) const
{
    // Buttons replaced by `build` have lost their parent, so only current ones are found.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->toolTip() == tooltip)
            return child;
    }
    return nullptr;
}

QSize EditorZoomMenu::sizeHint() const
{
    return m_size.value();
}

void EditorZoomMenu::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The controls stay laid out at their full size, at the bottom right of the moving box.
    if (QLayout* box = layout())
        box->setGeometry(
            QRect(QPoint(width() - m_hint.width(), height() - m_hint.height()), m_hint));
}

void EditorZoomMenu::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The form depends on the size of the window, which may have changed since the last build.
    build();
}

void EditorZoomMenu::build()
{
    // This must come first, as a widget accepts no second layout while it has one. It deletes the
    // rules, which are layout items, but not the buttons, which belong to the menu.
    delete layout();
    // A toggle rebuilds from inside its own click: the old buttons leave now and go later.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        // Without a parent the old button is out of reach of `button` and of the loop that shows
        // the new ones.
        child->setParent(nullptr);
        child->deleteLater();
    }
    // The "screen" here is the window that holds the menu, not the monitor.
    const QSizeF screen = QSizeF(window()->size());
    const Layout placed = layoutFor(screen, m_inputs.availableHeight);
    m_form = placed.form;
    if (m_form == Form::nothing) {
        m_hint = QSize(0, 0);
        m_size.jumpTo(m_hint);
        setFixedSize(0, 0);
        // When the controls return, the next build takes its size at once instead of growing from
        // zero.
        m_placed = false;
        update();
        return;
    }
    const FullSize full = fullSize(screen);
    const double extent = full.buttonExtent * placed.scale;
    const double icon = full.iconSize * placed.scale;
    m_radius = full.cornerRadius * placed.scale;
    const QColor onSurface = currentTheme().scheme.onSurface;
    // An invalid colour stands for the theme's `onSurface`. Each button keeps its own copy of the
    // command, so a command may call `setInputs`, which replaces `m_inputs`, while it is still
    // running. An empty command makes the button do nothing.
    const auto make = [&](char32_t glyph, const char* tip, const std::function<void()>& run,
                          QColor color = QColor()) {
        return new ZoomButton(
            glyph, color.isValid() ? color : onSurface, uiText(tip), extent, icon,
            [run] {
                if (run)
                    run();
            },
            this);
    };
    const bool locked = m_inputs.isViewLocked;
    // The glyph shows the present state and the tooltip names the action. Both variants run the
    // same command; the look changes when the host passes a new `isViewLocked`.
    const auto lock = [&] {
        return locked ? make(ShellIcons::lock, "fieldEditor.unlockView", m_inputs.onToggleLock,
                   QColor(0xFF, 0x44, 0x36))
                      : make(ShellIcons::lockOpen, "fieldEditor.lockView", m_inputs.onToggleLock);
    };

    QBoxLayout* box = nullptr;
    if (m_form == Form::column) {
        box = new QVBoxLayout(this);
        box->setSpacing(0);
        box->addWidget(make(ShellIcons::add, "fieldEditor.zoomIn", m_inputs.onZoomIn));
        box->addItem(new Rule(false, extent));
        box->addWidget(lock());
        box->addItem(new Rule(false, extent));
        box->addWidget(make(ShellIcons::rotateRight, "fieldEditor.rotateField", m_inputs.onRotate));
        box->addItem(new Rule(false, extent));
        box->addWidget(make(ShellIcons::fitScreen, "fieldEditor.fitToScreen", m_inputs.onFit));
        box->addItem(new Rule(false, extent));
        box->addWidget(make(removeGlyph, "fieldEditor.zoomOut", m_inputs.onZoomOut));
    } else {
        box = new QHBoxLayout(this);
        box->setSpacing(0);
        // The toggle is leftmost and the zoom buttons rightmost, so the zoom buttons keep their
        // place as the row opens. With buttons 37 wide the row goes from 3 * 37 + 5 = 116 to 6 *
        // 37 + 10 = 232.
        box->addWidget(m_showMore
                ? make(ShellIcons::chevronRight, "fieldEditor.fewerViewControls",
                    [this] {
                        // The flag outlives the build, so an open row stays open when new inputs
                        // arrive.
                        m_showMore = false;
                        build();
                    })
                : make(ShellIcons::chevronLeft, "fieldEditor.moreViewControls", [this] {
                      m_showMore = true;
                      build();
                  }));
        if (m_showMore) {
            box->addItem(new Rule(true, extent));
            box->addWidget(lock());
            box->addWidget(
                make(ShellIcons::rotateRight, "fieldEditor.rotateField", m_inputs.onRotate));
            box->addWidget(make(ShellIcons::fitScreen, "fieldEditor.fitToScreen", m_inputs.onFit));
        }
        box->addItem(new Rule(true, extent));
        box->addWidget(make(ShellIcons::add, "fieldEditor.zoomIn", m_inputs.onZoomIn));
        box->addWidget(make(removeGlyph, "fieldEditor.zoomOut", m_inputs.onZoomOut));
    }
    box->setContentsMargins(0, 0, 0, 0);
    // The box's size is the moving one, not the layout's.
    box->setSizeConstraint(QLayout::SetNoConstraint);
    // New buttons of a shown menu would appear only after the event loop: the size is measured
    // now.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    m_hint = box->sizeHint();
    // Only a menu already on show with a real size glides to the new one; a first build or a
    // hidden menu jumps.
    if (m_placed && isVisible() && !size().isEmpty())
        m_size.animateTo(m_hint);
    else
        m_size.jumpTo(m_hint);
    setFixedSize(m_size.value());
    // At the start of a glide the size has not changed yet, so no resize event would place the new
    // controls. While the box is smaller than they are, the offset is negative: a width of 116 for
    // a hint of 232 gives x -116, which leaves the right half in view.
    if (QLayout* laid = layout())
        laid->setGeometry(
            QRect(QPoint(width() - m_hint.width(), height() - m_hint.height()), m_hint));
    m_placed = true;
    update();
}

void EditorZoomMenu::paintEvent(QPaintEvent* event)
{
    if (m_form == Form::nothing)
        return;
    std::vector<QRectF> rules;
    if (QLayout* box = layout()) {
        for (int i = 0; i < box->count(); ++i) {
            if (const auto* rule = dynamic_cast<const Rule*>(box->itemAt(i)))
                rules.push_back(rule->line());
        }
    }
    // The key holds the radius and the place of each rule, because the rules shift within the box
    // while it grows.
    QByteArray look = lookKey(m_radius);
    for (const QRectF& line : rules)
        look += lookKey(line.x(), line.y(), line.width(), line.height());
    QPainter canvas(this);
    m_drawing.paint(canvas, size(), devicePixelRatioF(), look, [&](QPainter& painter) {
        const AppTheme& theme = currentTheme();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(EditorChrome::editorPanelColor(theme));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        // Drawn as a rule widget would be: snapped to whole pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const QRectF& line : rules)
            paintAccentRule(painter, line, editorAccent(theme));
    });
    // The buttons come last, through the same painter, so that they lie over the panel.
    paintParentPainted(*this, canvas, event->rect());
}

} // namespace velmora
