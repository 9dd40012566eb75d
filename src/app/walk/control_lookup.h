#pragma once

#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace velmora::walk {

// The shown, enabled control a user reads as `text` (its text, placeholder, accessible name or
// tooltip), searched under `root` including accessible children of painted controls. Empty when
// none. Among several, one not covered by another widget at its centre wins, then an input or
// button over a plain label, then the first in tree order. UI thread.
struct ControlHit {
    QPointer<QWidget> widget;
    QRect rect; // in widget coordinates
};
std::optional<ControlHit> findControl(QWidget* root, const QString& text);

// True when `text` has a printed character that is neither blank nor an icon glyph: what a
// person can read.
bool readsAsText(const QString& text);

// The texts of the buttons and labels shown under `root` and in the dialogs and popups over it,
// each once, at most `most` of them: what a failed walk step reports it saw.
QStringList shownTexts(QWidget* root, int most = 60);

// What keeps the control read as `text` (a label showing it first) from being seen whole: empty
// when it stands whole in its window (no parent clips it away, and a label has the room its text
// needs), else what cuts it.
// None when no such control is shown.
std::optional<QString> cutOf(QWidget* root, const QString& text);

// Press and release the primary button at the centre of the control, by hand-built QMouseEvents
// sent with QApplication::sendEvent. False when no such control is shown.
bool clickControl(QWidget* root, const QString& text);

// Presses the primary button at `from` and releases it at `to`, both fractions (0 to 1) of the
// control's width and height, with `steps` moves between them: a tap where the two are the same
// and `steps` is 0, else a drag. For boards and canvases a user works by position. False when no
// such control is shown.
bool pressControlAt(QWidget* root, const QString& text, QPointF from, QPointF to, int steps = 0);

// A right click at `at` (fractions of the control), with the context menu request that follows
// its press. False when no such control is shown.
bool secondaryClickControlAt(QWidget* root, const QString& text, QPointF at);

// Presses at `from` (fractions of the control read as `text`) and releases at `at` (fractions of
// the control read as `onto`, in the same window), with `steps` moves between: a row's handle
// dragged onto another row. The moves and the release go to the pressed widget, as the window
// system's grab sends them. False when either control is not shown.
bool dragControlOnto(QWidget* root, const QString& text, QPointF from, const QString& onto,
    QPointF at, int steps = 12);

// A drag that is pressed and moved but not yet released: where its moves went (the pressed
// widget) and its last point in the window.
struct HeldDrag {
    QPointer<QWidget> receiver;
    QPoint at;
};

// As dragControlOnto, without the release, so that what the drag shows can be looked at; none
// when either control is not shown. `releaseHeldDrag` ends it where it stands.
std::optional<HeldDrag> holdControlOnto(QWidget* root, const QString& text, QPointF from,
    const QString& onto, QPointF at, int steps = 12);
void releaseHeldDrag(const HeldDrag& drag);

// The shown, enabled controls (buttons, inputs, anything that takes the focus) in `root`'s window
// whose centre a press would not reach, each as "NAME under COVER": another widget lies over it.
// `checked` counts the controls looked at; a centre clipped away by a parent is not looked at.
QStringList coveredControls(QWidget* root, int* checked = nullptr);

// Presses the primary button at the centre of the control read as `text`, delivered to the
// widget the window holds at that point, as the window system delivers it: a covered control
// never hears it. Answers what took the press and whether that is the control (or lies inside
// it), or none when no such control is shown.
struct CentrePress {
    QString pressed;
    bool reached = false;
};
std::optional<CentrePress> pressAtCentre(QWidget* root, const QString& text);

// The mouse's back button pressed and released over the widget at the middle of `window`; what
// no widget takes travels on to the window.
void pressMouseBack(QWidget* window);
// The same over the centre of `hit`, to whatever widget lies there.
void pressMouseBackOver(const ControlHit& hit);

} // namespace velmora::walk
