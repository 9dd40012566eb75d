#pragma once

#include "core/async/task.h"

#include <QDialog>

namespace velmora {

// Opens `dialog` window-modal with open() (never a nested loop) and completes with its result
// code when it finishes; a dialog destroyed unanswered completes with QDialog::Rejected.
Task<int> openDialog(QDialog& dialog);

} // namespace velmora
