#pragma once

#include <QWidget>

#include <functional>

namespace velmora {

// How Escape and the window's close button leave a dialog, as on every desktop: while it is idle
// they take the dialog's own way out (its Cancel, Close or Done); while its work runs they do
// nothing (no work of a dialog can be stopped half-way), so that the work is never left half done
// behind a vanished window.
struct DialogLeave {
    // Whether work runs now; none: never.
    std::function<bool()> busy {};
    // The dialog's own way out while idle; none: a QDialog's reject(), or for the content of a
    // sheet or an in-window dialog what its route does with Escape (it closes with none).
    std::function<void()> leave {};
};

// Makes Escape (from wherever inside `dialog` it is pressed) and, for a dialog window, its close
// button follow `leave` for the dialog's whole life. `dialog` is a QDialog or the content of a
// modal route.
void setDialogLeave(QWidget& dialog, DialogLeave leave);

} // namespace velmora
