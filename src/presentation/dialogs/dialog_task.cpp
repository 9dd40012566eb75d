#include "presentation/dialogs/dialog_task.h"

namespace velmora {

Task<int> openDialog(QDialog& dialog)
{
    const Completer<int> answer;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [answer](int result) {
        if (!answer.isCompleted())
            answer.complete(result);
    });
    QObject::connect(&dialog, &QObject::destroyed, [answer] {
        if (!answer.isCompleted())
            answer.complete(int(QDialog::Rejected));
    });
    dialog.open();
    // A dialog is a window of its own: without a window manager to activate it (or with one
    // that leaves a frameless one alone) its keys, Escape among them, went to the window under.
    dialog.activateWindow();
    return answer.task();
}

} // namespace velmora
