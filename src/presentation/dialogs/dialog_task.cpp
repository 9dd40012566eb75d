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
    return answer.task();
}

} // namespace velmora
