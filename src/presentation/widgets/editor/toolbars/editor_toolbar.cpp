/*
 * Turns a list of item names into a scrolling row of buttons and keeps that row in step with the
 * editor's state. Control meets in fill(): it watches the state providers, asks toolbar_items for
 * the names that suit the mode, and calls makeRow() if anything the widgets depend on differs from
 * the snapshot in m_made. The buttons then run a command from EditorToolbarActions, flip a
 * provider or open a menu; a changed provider leads back through rebuild() to fill(), so buttons
 * are replaced and not updated in place. Layout follows each fill and each resize: layoutRow()
 * sizes the scroll area, and updateGradients() decides which ends show a fade and a border line.
 */
#include "presentation/widgets/editor/toolbars/editor_toolbar.h"

#include "presentation/field_editor/derived_state.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/screens/editor/editor_types.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/app_bar/save_status_indicator.h"
#include "presentation/widgets/editor/chrome/tab_focus_controls.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/rail/panel_tones.h"
#include "presentation/widgets/editor/toolbars/editor_icon_button.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/parent_painted.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/wheel_delta.h"

#include "domain/editor/history_manager_provider.h"
#include "domain/editor/selection_manager.h"

#include "i18n/locale_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>

namespace velmora {

namespace {

namespace Glyph {
constexpr char32_t timeline = 0xE922;
constexpr char32_t zoomOutMap = 0xE56B;
constexpr char32_t cropLandscape = 0xE3C3;
} // namespace Glyph

// The thin vertical divider between groups.
class GradientDivider final : public PaintedByParent<QWidget> {
public:
    explicit GradientDivider(QWidget* parent)
        : PaintedByParent(parent)
    {
        // The 1 px line at x = 8 leaves 8 px free on either side, so the 17 px width is also the
        // gap between two groups.
        setFixedSize(17, 32);
    }

    void paintContent(QPainter& target, double ratio) override
    {
        // The key is empty because nothing the divider stores can change its look. The accent
        // comes from the theme, and a new accent makes fill() build the row anew, which brings new
        // dividers with new drawings.
        m_drawing.paint(target, size(), ratio, {}, [this](QPainter& painter) {
            QLinearGradient gradient(0, 0, 0, height());
            const QColor accent = editorAccent(currentTheme());
            gradient.setColorAt(0, withAlpha(accent, 0));
            gradient.setColorAt(0.5, withAlpha(accent, 0.3));
            gradient.setColorAt(1, withAlpha(accent, 0));
            // The alpha runs from 0 over 0.3 at mid-height back to 0; at y = 8 of 32, a quarter of
            // the way down, it is 0.15.
            painter.fillRect(QRectF(8, 0, 1, height()), gradient);
        });
    }

private:
    KeptDrawing m_drawing;
};

// A button with a leading picture and a drop-down arrow: the colour swatch or the brush and
// width.
class MenuButton final : public QAbstractButton {
public:
    // The face is called on each paint with the area left of the arrow, so it must hold by value
    // whatever it draws from. It may reach beyond that area, as the stroke width's outline does.
    MenuButton(std::function<void(QPainter&, QRectF)> face, int width, const QString& tooltip,
        QWidget* parent)
        : QAbstractButton(parent)
        , m_face(std::move(face))
    {
        setToolTip(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(width, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The body spans x = 2 to width - 16 and the arrow starts at width - 18, so they share 2
        // px. For a 44 px button that is 2 to 28 for the body and 26 to 42 for the arrow.
        const QRectF body(2, 6, width() - 18, 24);
        m_face(painter, body);
        paintIcon(painter, QRectF(width() - 18, 6, 16, 24), ShellIcons::arrowDropDown,
            currentTheme().scheme.onSurface, 16);
    }

private:
    std::function<void(QPainter&, QRectF)> m_face;
};

// A palette swatch; selected ones carry a border, a glow and a check mark.
class Swatch final : public QAbstractButton {
public:
    // The colour is an ARGB value carried in 64 bits, of which the low 32 are used. The selection
    // is fixed for the swatch's life; that is enough because a pick closes the menu and the next
    // opening makes new swatches.
    Swatch(int64_t argb, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , m_color(QColor::fromRgba(static_cast<QRgb>(argb)))
        , m_selected(selected)
    {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        setToolTip(paletteHexName(argb));
    }
    bool selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 3 px margin leaves a box of 38 px and gives the selected swatch room for the outer
        // half of its 2.5 px border and for part of its glow.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (m_selected) {
            // A soft glow of its own colour (spread 1, blur 4) shows round the border.
            paintPanelShadow(painter, box.adjusted(-1, -1, 1, 1), 7,
                { EditorShadow { withAlpha(m_color, 0.4), QPointF(0, 0), 4.0 } });
        }
        painter.setBrush(m_color);
        painter.setPen(
            m_selected ? QPen(currentTheme().scheme.primary, 2.5) : QPen(QColor(0xFFBDBDBD), 1));
        painter.drawRoundedRect(box, 6, 6);
        if (m_selected) {
            // The check mark's colour is derived from the swatch's own, since one fixed colour
            // would vanish on some of the palette.
            paintIcon(painter, box, ShellIcons::checkCircle, Tones::onColor(m_color), 20);
        }
    }

private:
    QColor m_color;
    bool m_selected;
};

// The stroke width's preview: a bar as tall as the width with fully rounded ends, centred in a
// 20 px tall box.
class StrokePreviewBar final : public QWidget {
public:
    // The bar takes its length from the layout and only its thickness from the width. The box is
    // 20 px tall, so the slider's widths of 1 to 10 fit without clipping.
    StrokePreviewBar(double width, QWidget* parent)
        : QWidget(parent)
        , m_width(width)
    {
        setObjectName(QStringLiteral("stroke_width_bar"));
        setFixedHeight(20);
    }
    void setStrokeWidth(double width)
    {
        m_width = width;
        update();
    }
    double strokeWidth() const { return m_width; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(currentTheme().scheme.onSurface);
        // A width of 5 gives a bar from y = 7.5 to 12.5, and the corner radius of 2.5 below makes
        // each end a half circle.
        const QRectF bar(0, (height() - m_width) / 2.0, width(), m_width);
        painter.drawRoundedRect(bar, m_width / 2.0, m_width / 2.0);
    }

private:
    double m_width;
};

// Shows the menu 40 px below the anchor's top, which is 4 px under a 36 px button, and returns at
// once without waiting for a choice. The menu deletes itself when it closes, so callers may use
// the returned pointer only while it is open.
QMenu* popupBelow(QWidget* anchor, QMenu* menu)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(anchor->mapToGlobal(QPoint(0, 40)));
    return menu;
}

} // namespace

// The pointers to the scroll area, row, layout and fades belong to m_buttons, which the class
// declares before them. Members are initialised in declaration order, so moving m_buttons below
// them would read it before it exists.
EditorToolbar::EditorToolbar(
    state::ProviderContainer& container, Mode mode, EditorToolbarActions actions, QWidget* parent)
    : HolderWidget(container, parent)
    , m_mode(mode)
    , m_actions(std::move(actions))
    , m_buttons(
          this, [] { return withAlpha(editorAccent(currentTheme()), 0.3); }, false)
    , m_scroll(m_buttons.scroller())
    , m_row(m_buttons.row())
    , m_layout(m_buttons.layout())
    , m_leftFade(m_buttons.leftFade())
    , m_rightFade(m_buttons.rightFade())
{
    setMinimumHeight(44);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(0);
    // The border lines of paintEvent() lie beneath this child widget; an opaque background would
    // cover them.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Wheel events over the buttons arrive at the viewport, not at the toolbar, hence the filter;
    // see eventFilter().
    m_scroll->viewport()->installEventFilter(this);
    QObject::connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { updateGradients(); });
    // The range needs its own connection: when the row grows while scrolled to the start, the
    // value stays 0 though the right end now hides buttons.
    QObject::connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
        [this] { updateGradients(); });
    fill();
    // A click on a tool leaves the keys with the canvas.
    tabFocusOnlyControls(this);
}

// Returns the first widget noted under the name, so with several dividers "divider" gives the
// leftmost. The result is null for a name that is not in the row, and it goes stale as soon as the
// row is made again, so it should be looked up anew each time.
QWidget* EditorToolbar::item(const QString& name) const
{
    for (const auto& [key, widget] : m_widgets) {
        if (key == name)
            return widget;
    }
    return nullptr;
}

// Needed after the facts behind m_actions.inputs change, because those are asked for during a fill
// and not watched. The widgets stay as they are if the outcome is the same.
void EditorToolbar::refresh()
{
    fill();
}

void EditorToolbar::rebuild()
{
    fill();
}

// Makes an icon button and notes it in m_widgets, but leaves adding it to the layout to makeRow().
// The on state is no more than a colour: the accent when on, the on-surface colour at half
// strength when off. A click does not recolour the button; the new look comes with the next row.
EditorIconButton* EditorToolbar::toggle(const QString& name, char32_t glyph, bool on,
    const QString& tooltip, std::function<void()> action)
{
    auto* button = new EditorIconButton(glyph, tooltip, m_row);
    const AppTheme& theme = currentTheme();
    button->setGlyphColor(on ? editorAccent(theme) : withAlpha(theme.scheme.onSurface, 0.5));
    QObject::connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    m_widgets.emplace_back(name, button);
    return button;
}

// Unlike toggle(), this does not note the button in m_widgets; makeRow() does. The colour is
// captured as it is now, which holds because fill() watches it and makes a new button when it
// changes.
QWidget* EditorToolbar::colorButton()
{
    const int64_t color = container().read(currentDrawingColorProvider);
    auto* button = new MenuButton(
        [color](QPainter& painter, QRectF body) {
            // With the body at y = 6 to 30 the swatch lies at y = 8 to 28 and x = 4 to 24.
            const QRectF swatch(body.left() + 2, body.center().y() - 10, 20, 20);
            painter.setPen(QPen(QColor(0x8A000000), 1));
            painter.setBrush(QColor::fromRgba(static_cast<QRgb>(color)));
            painter.drawRoundedRect(swatch, 3, 3);
        },
        44, editorText("fieldEditor.selectColor"), m_row);
    QObject::connect(button, &QAbstractButton::clicked, this, [this] { openColorMenu(); });
    return button;
}

// Works like colorButton(): the width is captured by value, and a new width brings a new button.
QWidget* EditorToolbar::strokeWidthButton()
{
    const double width = container().read(currentStrokeWidthProvider);
    auto* button = new MenuButton(
        [width](QPainter& painter, QRectF body) {
            const AppTheme& theme = currentTheme();
            painter.setPen(QPen(withAlpha(theme.scheme.onSurface, 0.4), 1));
            painter.setBrush(Qt::NoBrush);
            // Widened by 16 px so that the outline runs round the arrow as well: from x = 2 to 78
            // on this 78 px button.
            painter.drawRoundedRect(body.adjusted(0, 0, 16, 0), 4, 4);
            paintIcon(painter, QRectF(body.left() + 2, body.top(), 20, body.height()),
                ShellIcons::brush, theme.scheme.onSurface, 16);
            painter.setPen(theme.scheme.onSurface);
            painter.setFont(theme.texts.labelMedium.font());
            // The brush takes x = 4 to 24, so the label starts at 26 and has 36 px up to the
            // body's end at 62.
            painter.drawText(body.adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                strokeWidthLabel(width));
        },
        78, editorText("fieldEditor.strokeWidth"), m_row);
    QObject::connect(button, &QAbstractButton::clicked, this, [this] { openStrokeWidthMenu(); });
    return button;
}

// Brings the row up to date. It may be called at any time and as often as wanted, since the costly
// part, makeRow(), is skipped when the snapshot matches.
void EditorToolbar::fill()
{
    // The watches are taken afresh on each fill, so the earlier ones are dropped first.
    clearWatches();
    const bool hasSelection = watch(hasObjectsSelectedProvider);
    const QString tool = watch(currentToolProvider);
    const bool paths = watch(showObjectPathsProvider);
    const bool grid = watch(showGridProvider);
    const bool curves = watch(trajectoryCaptureEnabledProvider);
    const bool areas = watch(showSelectionAreasProvider);
    const int64_t color = watch(currentDrawingColorProvider);
    const double strokeWidth = watch(currentStrokeWidthProvider);
    const HistoryManagerState history = watch(historyManagerProvider);
    // Without a history component both buttons are made disabled.
    const bool canUndo = history.component && history.component->canUndo();
    const bool canRedo = history.component && history.component->canRedo();

    ToolbarInputs inputs = m_actions.inputs ? m_actions.inputs() : ToolbarInputs {};
    // The watched selection and tool replace whatever the inputs callback put in these two fields.
    // They matter to the row only through the item names that come out of them.
    inputs.hasSelection = hasSelection;
    inputs.tool = tool;
    m_items = m_mode == Mode::edit ? editToolbarItems(inputs) : viewControlsToolbarItems(inputs);
    const AppTheme& theme = currentTheme();
    // Everything the widgets capture or are coloured by belongs in this snapshot; a value left out
    // would leave stale buttons standing. The first edit, for example, turns canUndo from false to
    // true and the row is made again, while a second edit leaves it true and keeps the row. The
    // translations are compared by address, not by their contents.
    Made made { .items = m_items,
        .paths = paths,
        .grid = grid,
        .curves = curves,
        .areas = areas,
        .canUndo = canUndo,
        .canRedo = canRedo,
        .color = color,
        .strokeWidth = strokeWidth,
        .texts = &i18n::LocaleSettings::instance().translations(),
        .accent = editorAccent(theme).rgba(),
        .ink = theme.scheme.onSurface.rgba() };
    if (m_made != made) {
        // Noted once the row stands: a row left half made is made again by the next fill.
        m_made.reset();
        makeRow(paths, grid, curves, areas, canUndo, canRedo);
        m_made = std::move(made);
    }
    m_row->adjustSize();
    // The height follows the row's natural one, and layoutRow() then centres the scroll area with
    // it, so the row must be measured first.
    m_scroll->setFixedHeight(m_row->sizeHint().height());
    layoutRow();
    // The fades are judged once more after the frame, when the scroll bar has taken in the new row
    // size. The toolbar may be destroyed before then, hence the guarded pointer.
    Scheduler::current().addPostFrameCallback([self = QPointer<EditorToolbar>(this)] {
        if (self)
            self->updateGradients();
    });
}

void EditorToolbar::makeRow(
    bool paths, bool grid, bool curves, bool areas, bool canUndo, bool canRedo)
{
    // Deletion is deferred because the row can be made again from within the click of one of these
    // very buttons. They are hidden at once so that the old ones do not show among the new until
    // they are deleted.
    for (const auto& [name, widget] : m_widgets) {
        widget->hide();
        widget->deleteLater();
    }
    m_widgets.clear();
    // takeAt() hands over the layout item, which must be deleted here; this clears the spacings
    // too and does not touch the widgets.
    while (QLayoutItem* old = m_layout->takeAt(0))
        delete old;

    // Wraps a command that may be empty in one that can be called regardless. The copy lets the
    // button keep its command independently of m_actions.
    const auto run = [](const std::function<void()>& action) {
        return [action] {
            if (action)
                action();
        };
    };
    // The provider is held by reference, so it must outlive the button; pass long-lived providers
    // here, not temporaries.
    const auto flip = [this](const auto& provider) {
        return [this, &provider] { container().notifier(provider)->toggle(); };
    };
    for (const QString& name : m_items) {
        QWidget* widget = nullptr;
        if (name == QStringLiteral("divider")) {
            widget = new GradientDivider(m_row);
            m_widgets.emplace_back(name, widget);
        } else if (name == QStringLiteral("delete")) {
            widget = toggle(name, ShellIcons::deleteOutline, false, editorText("general.delete"),
                run(m_actions.deleteSelection));
            widget->setObjectName(QStringLiteral("delete_button"));
            // An invalid colour makes the button fall back to the full on-surface colour, undoing
            // the half strength that toggle() gives to anything not on. Undo, redo and the zoom
            // presets do the same, as they are commands without an on state.
            static_cast<EditorIconButton*>(widget)->setGlyphColor(QColor());
        } else if (name == QStringLiteral("undo")) {
            widget = toggle(
                name, ShellIcons::undo, false, editorText("general.undo"), run(m_actions.undo));
            widget->setObjectName(QStringLiteral("undo_button"));
            static_cast<EditorIconButton*>(widget)->setGlyphColor(QColor());
            widget->setEnabled(canUndo);
        } else if (name == QStringLiteral("redo")) {
            widget = toggle(
                name, ShellIcons::redo, false, editorText("general.redo"), run(m_actions.redo));
            widget->setObjectName(QStringLiteral("redo_button"));
            static_cast<EditorIconButton*>(widget)->setGlyphColor(QColor());
            widget->setEnabled(canRedo);
        } else if (name == QStringLiteral("color")) {
            widget = colorButton();
            widget->setObjectName(QStringLiteral("drawing_color_button"));
            m_widgets.emplace_back(name, widget);
        } else if (name == QStringLiteral("stroke_width")) {
            m_layout->addSpacing(4);
            widget = strokeWidthButton();
            widget->setObjectName(QStringLiteral("stroke_width_button"));
            m_widgets.emplace_back(name, widget);
        } else if (name == QStringLiteral("paths")) {
            // The tooltip names what a click will do, so it depends on the present state; this is
            // one more reason why a flip needs a new button.
            widget = toggle(name, Glyph::timeline, paths,
                editorText(paths ? "fieldEditor.hidePaths" : "fieldEditor.showPaths"),
                [this, flipPaths = flip(showObjectPathsProvider)] {
                    flipPaths();
                    tellLesson(container(), AutoAdvanceCondition::pathToggled, {}, true);
                });
            widget->setObjectName(QStringLiteral("path_toggle"));
        } else if (name == QStringLiteral("grid")) {
            // A given toggleGrid command takes the place of flipping the provider directly; the
            // two are not run together, which would flip the grid twice.
            widget = toggle(name, ShellIcons::grid4x4, grid,
                editorText(grid ? "fieldEditor.hideGrid" : "fieldEditor.showGrid"),
                [this,
                    flipGrid = m_actions.toggleGrid
                        ? std::function<void()>(run(m_actions.toggleGrid))
                        : std::function<void()>(flip(showGridProvider))] {
                    flipGrid();
                    // Read after the flip, so that the lesson hears the new state: a click while
                    // the grid is off reports "on".
                    const bool on = container().read(showGridProvider);
                    tellLesson(container(), AutoAdvanceCondition::gridToggled,
                        on ? QStringLiteral("on") : QStringLiteral("off"), true);
                });
            widget->setObjectName(QStringLiteral("grid_toggle"));
        } else if (name == QStringLiteral("curves")) {
            widget = toggle(name, ShellIcons::gesture, curves,
                editorText(curves ? "fieldEditor.curveDragsOn" : "fieldEditor.curveDragsOff"),
                flip(trajectoryCaptureEnabledProvider));
        } else if (name == QStringLiteral("areas")) {
            widget = toggle(name, ShellIcons::radioButtonUnchecked, areas,
                editorText(
                    areas ? "fieldEditor.hideSelectionAreas" : "fieldEditor.showSelectionAreas"),
                flip(showSelectionAreasProvider));
        } else if (name == QStringLiteral("save_status")) {
            // Added to the layout right here because its spacing has to follow it; the loop then
            // skips the common adding below, which would insert it a second time.
            widget = new SaveStatusIndicator(container(), m_row);
            m_widgets.emplace_back(name, widget);
            m_layout->addWidget(widget);
            m_layout->addSpacing(4);
            // Shown now like every other item: a rebuilt row measured without it is too short,
            // and its items then overlap.
            widget->show();
            continue;
        } else if (name == QStringLiteral("exit_presentation")) {
            widget = toggle(name, ShellIcons::lock, true,
                editorText("fieldEditor.exitPresentationModeMenu"),
                run(m_actions.exitPresentation));
        } else if (name == QStringLiteral("zoom_presets")) {
            auto* button = toggle(name, Glyph::zoomOutMap, false,
                editorText("fieldEditor.zoomPresets"), [this] { openZoomPresetsMenu(); });
            button->setGlyphColor(QColor());
            button->setCornerGlyph(ShellIcons::arrowDropDown);
            widget = button;
        }
        // A name that no branch knows yields no widget and is passed over, though it still appears
        // in items().
        if (widget) {
            m_layout->addWidget(widget);
            // Shown now, not on the layout's later show, so that the row measures it below.
            widget->show();
        }
    }
}

QMenu* EditorToolbar::openColorMenu()
{
    // The toolbar is the parent, not the button, because choosing a value can make the row anew
    // and delete the button while its menu is still open.
    auto* menu = new QMenu(this);
    auto* panel = new QWidget(menu);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 8, 12, 12);
    auto* heading = new QLabel(editorText("fieldEditor.colorSelection"), panel);
    heading->setFont(currentTheme().texts.titleSmall.font());
    column->addWidget(heading);
    auto* gridBox = new QWidget(panel);
    // Three 44 px swatches and two 6 px gaps take 144 px, which fits in the 150 px box for three
    // columns and three rows.
    gridBox->setFixedSize(150, 150);
    auto* gridLayout = new QGridLayout(gridBox);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(6);
    const int64_t current = container().read(currentDrawingColorProvider);
    const auto& palette = drawingPalette();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int64_t color = palette[i];
        const bool selected = current == color;
        auto* swatch = new Swatch(color, selected, gridBox);
        // Filled row by row, three to a row: index 4 lands in row 1, column 1, the middle of the
        // grid.
        gridLayout->addWidget(swatch, int(i / 3), int(i % 3));
        QObject::connect(swatch, &QAbstractButton::clicked, menu, [this, menu, color, selected] {
            container().notifier(currentDrawingColorProvider)->setState(color);
            // Closing only schedules the menu's deletion, so the captured values can still be read
            // afterwards.
            menu->close();
            // Picking the colour that was current on opening closes the menu too, but does not
            // count as a change for the lesson.
            if (!selected)
                tellLesson(container(), AutoAdvanceCondition::drawingColorChanged, {}, true);
        });
    }
    column->addWidget(gridBox);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(panel);
    menu->addAction(action);
    // If the row has no colour item at the moment, the menu opens at the toolbar itself.
    QWidget* anchor = item(QStringLiteral("color"));
    return popupBelow(anchor ? anchor : this, menu);
}

// Each slider step writes the width at once, so the toolbar's button is replaced while the menu
// stays open. The labels and the bar belong to the menu and are updated in place.
QMenu* EditorToolbar::openStrokeWidthMenu()
{
    auto* menu = new QMenu(this);
    auto* panel = new QWidget(menu);
    panel->setFixedWidth(250);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 8, 12, 12);
    auto* heading = new QLabel(editorText("fieldEditor.strokeWidth"), panel);
    heading->setFont(currentTheme().texts.titleSmall.font());
    column->addWidget(heading);
    const double width = container().read(currentStrokeWidthProvider);
    // The slider with its value label, which reads like the button.
    auto* sliderRow = new QHBoxLayout;
    auto* slider = new QSlider(Qt::Horizontal, panel);
    slider->setObjectName(QStringLiteral("stroke_width_slider"));
    slider->setRange(1, 10);
    // Qt's default page step of 10 would cross the whole range of 1 to 10 with one click beside
    // the handle.
    slider->setPageStep(1);
    slider->setTickInterval(1);
    // Set before valueChanged is connected, so that opening the menu does not write the width
    // back. The slider holds whole numbers: a width of 2.5 puts it at 2, while the labels and the
    // bar still show 2.5 until it is moved.
    slider->setValue(static_cast<int>(width));
    sliderRow->addWidget(slider, 1);
    auto* value = new QLabel(strokeWidthLabel(width), panel);
    value->setObjectName(QStringLiteral("stroke_width_value"));
    sliderRow->addWidget(value);
    column->addLayout(sliderRow);
    // The preview: the width as text in 40 px, and a bar as tall as the width with round ends.
    auto* previewRow = new QHBoxLayout;
    auto* preview = new QLabel(strokeWidthLabel(width), panel);
    preview->setObjectName(QStringLiteral("stroke_width_preview"));
    preview->setFixedWidth(40);
    previewRow->addWidget(preview);
    auto* bar = new StrokePreviewBar(width, panel);
    previewRow->addWidget(bar, 1);
    column->addLayout(previewRow);
    QObject::connect(slider, &QSlider::valueChanged, menu, [this, value, preview, bar](int next) {
        container().notifier(currentStrokeWidthProvider)->setState(double(next));
        value->setText(strokeWidthLabel(next));
        preview->setText(strokeWidthLabel(next));
        bar->setStrokeWidth(next);
    });
    // Reported on release, so that one drag counts once and not for each step it passes.
    QObject::connect(slider, &QSlider::sliderReleased, menu,
        [this] { tellLesson(container(), AutoAdvanceCondition::strokeWidthChanged, {}, true); });
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(panel);
    menu->addAction(action);
    QWidget* anchor = item(QStringLiteral("stroke_width"));
    return popupBelow(anchor ? anchor : this, menu);
}

QMenu* EditorToolbar::openZoomPresetsMenu()
{
    auto* menu = new QMenu(this);
    QAction* fit = menu->addAction(editorText("fieldEditor.fitToScreen"));
    fit->setData(QStringLiteral("zoom_fit"));
    QAction* half = menu->addAction(editorText("fieldEditor.fitHalfFieldToScreen"));
    half->setData(QStringLiteral("zoom_half_field"));
    // The command is looked up when the entry is chosen, and an empty one makes the choice do
    // nothing.
    QObject::connect(fit, &QAction::triggered, this, [this] {
        if (m_actions.zoomFit)
            m_actions.zoomFit();
    });
    QObject::connect(half, &QAction::triggered, this, [this] {
        if (m_actions.zoomHalfField)
            m_actions.zoomHalfField();
    });
    const QColor ink = currentTheme().scheme.onSurface;
    fit->setIcon(iconOfGlyph(ShellIcons::fitScreen, ink, 20));
    half->setIcon(iconOfGlyph(Glyph::cropLandscape, ink, 20));
    QWidget* anchor = item(QStringLiteral("zoom_presets"));
    return popupBelow(anchor ? anchor : this, menu);
}

void EditorToolbar::updateGradients()
{
    const ToolbarFades next = m_buttons.fades();
    // Scrolling within the middle of the row changes nothing and ends here. The visibility is
    // checked too, because the stored fades can be right while the left fade widget does not yet
    // show them.
    if (next == m_fades && m_leftFade->isVisible() == next.left)
        return;
    m_fades = next;
    m_buttons.showFades();
    // The fades are widgets of their own, but the border lines are drawn by paintEvent() from
    // m_fades and need a repaint.
    update();
}

void EditorToolbar::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    layoutRow();
}

// The row keeps its natural width up to the bar's; wider rows scroll under the fades.
void EditorToolbar::layoutRow()
{
    const int rowHeight = m_row->sizeHint().height();
    // A 44 px row in a 56 px bar starts at y = 6; a row taller than the bar starts at 0 and not
    // above it.
    const int top = std::max(0, (height() - rowHeight) / 2);
    // In a 300 px bar a 200 px row gets 200 px and does not scroll, while a 500 px row gets 300 px
    // and scrolls.
    m_scroll->setGeometry(0, top, std::min(width(), m_row->sizeHint().width()), rowHeight);
    m_buttons.placeFades(0, std::min(width(), m_scroll->width()), 48, height());
    updateGradients();
}

void EditorToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor accent = editorAccent(currentTheme());
    if (m_fades.left)
        painter.fillRect(QRect(0, 0, 1, height()), accent);
    // The right line stands at the scroll area's end, which lies left of the toolbar's own edge
    // when the row is narrower.
    if (m_fades.right)
        painter.fillRect(QRect(m_scroll->width() - 1, 0, 1, height()), accent);
}

bool EditorToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The row moves right on scrolling down.
        const double dy = wheelDelta(*wheel).y();
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        // Clamped to the scroll range: at 30 a move of -50 stops at 0.
        bar->setValue(std::clamp(int(bar->value() + dy), 0, bar->maximum()));
        // Marks the event as handled, so the scroll area does not scroll a second time on its own.
        return true;
    }
    return HolderWidget::eventFilter(watched, event);
}

} // namespace velmora
