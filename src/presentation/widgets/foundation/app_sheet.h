#pragma once

#include "core/async/task.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QDialog;
class QScrollArea;

#include <any>
#include <optional>

namespace velmora {

namespace routing {
class Navigator;
}

// The navigator that shows `widget` (its nearest ancestor), or none.
routing::Navigator* navigatorOf(const QWidget* widget);

// The sizes a draggable sheet takes, as shares of the window's height: it opens at `initial`
// and its handle drags it between `min` and `max`; a drag well below `min` dismisses it.
struct AppSheetSizes {
    double initial = 0.5;
    double min = 0.25;
    double max = 0.9;
};

// What a caller may change of the sheet's look.
struct AppSheetLook {
    std::optional<QColor> background {};
    int cornerRadius = 16;
    // The drag handle: its width, its corner radius and its distance from the top edge.
    int handleWidth = 32;
    double handleRadius = 2;
    int handleTop = 10;
    // None: the sheet is as high as its content, at most 90 % of the window.
    std::optional<AppSheetSizes> sizes {};
};

// The look of every bottom sheet: a drag handle, the two top corners rounded (16 unless the
// look says otherwise), at most 720 wide and centred, the theme's surface (or the look's
// background). Content taller than the sheet scrolls. Escape, a tap outside or a drag down the
// handle closes it with none; a sheet with sizes is dragged between them instead. Owns the
// content.
class AppSheetFrame : public QWidget {
public:
    static constexpr int kMaxWidth = 720;
    AppSheetFrame(QWidget* content, std::optional<QColor> background, QWidget* parent = nullptr);
    AppSheetFrame(QWidget* content, AppSheetLook look, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    const AppSheetLook& look() const { return m_look; }
    QRect panelRect() const;
    QSize sizeHint() const override;
    // The share of the window's height a sheet with sizes stands at now.
    double heightShare() const { return m_share; }
    // Gives the keys to the field the content focused before it was put in the sheet (a move
    // to another parent drops that request); false when it focused none.
    bool focusAsked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int roomHeight() const;

    QWidget* m_content;
    QScrollArea* m_scroll;
    QPointer<QWidget> m_asked;
    AppSheetLook m_look;
    double m_share = 0;
    std::optional<QPointF> m_dragFrom;
    int m_dragHeight = 0;
};

// The dialog window `context` shows in when that window lies above its navigator's (what the
// navigator shows would open under it); none otherwise.
QDialog* dialogWindowOf(const QWidget* context);
// Shows `content` modally inside `dialog` over a dimmed ground: at its bottom as a sheet, else
// in its middle; completes as `showAppSheet` does, with none when the dialog goes first.
Task<std::any> showInDialogWindow(QDialog* dialog, QWidget* content, bool sheet);

// Shows `content` as a modal bottom sheet over the window of `context` (inside it when that
// window is a dialog); completes with the value the sheet is popped with (see `popModalOf`),
// none when it is dismissed. Fails with StateError when no navigator shows `context`.
Task<std::any> showAppSheet(
    QWidget* context, QWidget* content, std::optional<QColor> background = std::nullopt);
// The same with a look of the caller's own (corner radius, handle, draggable sizes).
Task<std::any> showAppSheet(QWidget* context, QWidget* content, AppSheetLook look);
// Pops the modal route or the dialog's sheet that holds `widget` with `result`.
bool popModalOf(QWidget* widget, std::any result = {});

} // namespace velmora
