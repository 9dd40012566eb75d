#pragma once

#include "data/models/sharing/received_share_models.h"

#include "core/async/task.h"

#include <QDialog>

#include <optional>

class QWidget;

namespace velmora {

// "Discard reaction?": true for "Discard", false for "Keep editing", none when dismissed.
Task<std::optional<bool>> showDiscardReactionDialog(QWidget* parent);

// The alert of an ended share: its icon in red, title, reason and that the copy goes; "OK"
// closes it. Tapping outside does not.
Task<void> showShareEndedDialog(QWidget* parent, ShareUpdateStatus status);

// "Updating strategy..." with a spinner, open until the caller closes it; Escape does not.
QDialog* openUpdatingStrategyDialog(QWidget* parent);

} // namespace velmora
