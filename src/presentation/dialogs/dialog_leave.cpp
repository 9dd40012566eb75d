#include "presentation/dialogs/dialog_leave.h"

#include "presentation/routing/leave_keys.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

namespace velmora {

namespace {

// Watches the dialog's own key presses (Escape reaches it from any child that leaves it alone)
// and its close requests, before QDialog or the modal route turns either into a dismissal.
class DialogLeaveFilter final : public QObject {
public:
    DialogLeaveFilter(QWidget& dialog, DialogLeave leave)
        : QObject(&dialog)
        , m_dialog(&dialog)
        , m_leave(std::move(leave))
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog || !m_dialog->isVisible())
            return false;
        auto* window = qobject_cast<QDialog*>(m_dialog);
        const bool escape = event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier;
        const bool close = window && event->type() == QEvent::Close;
        if (!escape && !close)
            return false;
        if (m_leave.busy && m_leave.busy()) {
            // The key goes no further; the close is refused.
            event->setAccepted(escape);
            return true;
        }
        if (!m_leave.leave && !window)
            return false;
        const QPointer<QWidget> dialog(m_dialog);
        // A copy: the way out may delete the dialog, and this filter with it.
        if (const std::function<void()> leave = m_leave.leave)
            leave();
        else
            window->reject();
        // A close that left the dialog shown is refused; one that hid it goes on, so that a
        // dialog deleted on close still goes.
        event->setAccepted(escape || !dialog || !dialog->isVisible());
        return true;
    }

private:
    QWidget* m_dialog;
    DialogLeave m_leave;
};

} // namespace

void setDialogLeave(QWidget& dialog, DialogLeave leave)
{
    // The content of a route also keeps Escape from the route's own ground.
    if (!qobject_cast<QDialog*>(&dialog) && leave.busy)
        routing::keepEscapeWhile(dialog, leave.busy);
    new DialogLeaveFilter(dialog, std::move(leave));
}

} // namespace velmora
