#pragma once

#include <QSizeF>
#include <QWidget>

#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/kept_drawing.h"

#include <functional>

namespace velmora {

// The floating view control at the lower right of the editor canvas: zoom in and out, the view
// lock, a quarter turn of the field and fitting it to the screen. With enough height it is a
// column of five buttons; otherwise a row whose lock, rotate and fit open behind a toggle; with
// less than one button's height it shows nothing.
//
//     EditorZoomMenu::Inputs in;
//     in.availableHeight = bodyHeight - chrome;
//     in.onZoomIn = [&] { ... };   // and the other four commands
//     auto* menu = new EditorZoomMenu(in, body);
//
// The host passes new inputs with setInputs (the lock, the height). UI thread.
class EditorZoomMenu : public QWidget {
public:
    struct Inputs {
        double availableHeight = 0;
        bool isViewLocked = false;
        std::function<void()> onZoomIn {}, onZoomOut {}, onToggleLock {}, onRotate {}, onFit {};
    };

    struct FullSize {
        double cornerRadius;
        double iconSize;
        double buttonExtent;
        friend bool operator==(const FullSize&, const FullSize&) = default;
    };
    // The unscaled sizes for a screen (diagonal below 900, to under 1300, and above).
    static FullSize fullSize(QSizeF screen);

    enum class Form { column, row, nothing };
    struct Layout {
        Form form;
        double scale;
    };
    // Column when availableHeight >= 0.8 x five buttons + 4, scaled to fit within [0.8, 1];
    // else a row at 0.8, or nothing below one scaled button.
    static Layout layoutFor(QSizeF screen, double availableHeight);

    EditorZoomMenu(Inputs inputs, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);

    Form form() const { return m_form; }
    bool showsMore() const { return m_showMore; }
    // The button with this tooltip, or null.
    QWidget* button(const QString& tooltip) const;
    // Its size now: a change of form or of the extra controls moves there over 200 ms.
    QSize sizeHint() const override;
    // The size its controls take, where its size is going.
    QSize contentSize() const { return m_hint; }
    double radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();

    Inputs m_inputs;
    bool m_showMore = false;
    Form m_form = Form::nothing;
    double m_radius = 0;
    KeptDrawing m_drawing;
    QSize m_hint;
    // Anchored at the bottom right, so the row grows to the left when the extra controls open;
    // the controls keep their places there and the box reveals them.
    Tweened<QSize> m_size { QSize(), Scheduler::Milliseconds { 200 } };
    bool m_placed = false;
};

} // namespace velmora
