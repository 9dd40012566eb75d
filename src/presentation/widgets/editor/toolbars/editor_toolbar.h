#pragma once

#include "presentation/widgets/editor/toolbars/scrolling_button_row.h"
#include "presentation/widgets/editor/toolbars/toolbar_items.h"
#include "presentation/widgets/holder_widget.h"

#include <QColor>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QHBoxLayout;
class QMenu;
class QScrollArea;

namespace velmora {

class EditorIconButton;

// The commands a toolbar runs; each may be left empty.
struct EditorToolbarActions {
    std::function<void()> deleteSelection;
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<void()> toggleGrid;
    std::function<void()> exitPresentation;
    std::function<void()> zoomFit;
    std::function<void()> zoomHalfField;
    // The toolbar's facts of the moment: activity, window width, presentation mode.
    std::function<ToolbarInputs()> inputs;
};

// The app bar's toolbar: the edit toolbar while the play is editable, the view controls while
// it is read-only. A horizontally scrolling row of small buttons with a fade and a border at
// each end that still hides buttons; the wheel scrolls it. Rebuilds its row when a watched
// holder changes. UI thread.
class EditorToolbar : public HolderWidget {
public:
    enum class Mode { edit, viewControls };

    EditorToolbar(state::ProviderContainer& container, Mode mode, EditorToolbarActions actions,
        QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    // The item names in the row, in order.
    const std::vector<QString>& items() const { return m_items; }
    // The button of an item ("undo", "grid", ...), or null.
    QWidget* item(const QString& name) const;
    ToolbarFades fades() const { return m_fades; }
    void updateGradients();
    QScrollArea* scrollArea() const { return m_scroll; }
    // Opens the colour or stroke-width menu (the buttons do it on a press).
    QMenu* openColorMenu();
    QMenu* openStrokeWidthMenu();
    QMenu* openZoomPresetsMenu();
    // Rebuilds the row now (also after the inputs' facts changed).
    void refresh();

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    // Makes the row's widgets anew for m_items.
    void makeRow(bool paths, bool grid, bool curves, bool areas, bool canUndo, bool canRedo);
    void layoutRow();
    EditorIconButton* toggle(const QString& name, char32_t glyph, bool on, const QString& tooltip,
        std::function<void()> action);
    QWidget* colorButton();
    QWidget* strokeWidthButton();

    Mode m_mode;
    EditorToolbarActions m_actions;
    ScrollingButtonRow m_buttons;
    QScrollArea* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_layout;
    QWidget* m_leftFade;
    QWidget* m_rightFade;
    std::vector<QString> m_items;
    std::vector<std::pair<QString, QWidget*>> m_widgets;
    // What the row's widgets were made from: a fill that finds the same keeps them, so that the
    // many refreshes of a screen's load do not make every button again.
    struct Made {
        std::vector<QString> items;
        bool paths = false;
        bool grid = false;
        bool curves = false;
        bool areas = false;
        bool canUndo = false;
        bool canRedo = false;
        int64_t color = 0;
        double strokeWidth = 0;
        const void* texts = nullptr;
        QRgb accent = 0;
        QRgb ink = 0;
        friend bool operator==(const Made&, const Made&) = default;
    };
    std::optional<Made> m_made;
    ToolbarFades m_fades;
};

} // namespace velmora
