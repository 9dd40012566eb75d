#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmora {

class CanvasErrorBanner;
class FieldEditorWidget;
class QuickPropertiesFab;
class TextAnnotationInputWidget;
class TurnAngleChip;

// The dimmed layer over the canvas while a text annotation waits for its text: it takes every
// press and key, and centres a 350 px card holding the text annotation input.
class TextInputOverlay : public QWidget {
public:
    TextInputOverlay(std::function<void(const QString&)> onSubmit, std::function<void()> onCancel,
        QWidget* canvasFocus, QWidget* parent);
    TextAnnotationInputWidget* card() const { return m_card; }
    // The card's rectangle in the overlay.
    QRect cardRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QWidget* m_frame;
    TextAnnotationInputWidget* m_card;
};

// The layers the panels put over the editor canvas, from the canvas state: the turn-angle chip
// while a turn runs, the error banner while the canvas has a message, the text input overlay while
// a text annotation waits for its text, and the quick properties bar at the canvas's position and
// corner while it is open (its close button closes it in the canvas state). The layers follow the
// canvas one frame after it painted, so every change the canvas shows reaches them; a single
// object's bar follows its object, and closes when the object has no state in the frame any more.
//
//     CanvasPanelLayers::mount(canvas); // once, when the canvas is made
//
// Owned by the canvas; UI thread.
class CanvasPanelLayers : public QObject {
public:
    static CanvasPanelLayers* mount(FieldEditorWidget& canvas);
    // The layers of `canvas`, or null when none were mounted.
    static CanvasPanelLayers* of(const FieldEditorWidget& canvas);
    ~CanvasPanelLayers() override;

    // Null while the layer is not shown.
    QuickPropertiesFab* quickProperties() const { return m_fab; }
    TextInputOverlay* textInput() const { return m_textInput; }
    TurnAngleChip* turnChip() const;
    CanvasErrorBanner* errorBanner() const { return m_errorBanner; }

    // Brings the layers up to date with the canvas state now.
    void sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CanvasPanelLayers(FieldEditorWidget& canvas);
    void scheduleSync();
    void syncTurnChip();
    void syncTextInput();
    void syncQuickProperties();
    void syncErrorBanner();
    void closeQuickProperties();
    void textInputDone();
    void restack();

    FieldEditorWidget* m_canvas;
    TurnAngleChip* m_turnChip = nullptr;
    TextInputOverlay* m_textInput = nullptr;
    QuickPropertiesFab* m_fab = nullptr;
    CanvasErrorBanner* m_errorBanner = nullptr;
    bool m_syncPending = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
