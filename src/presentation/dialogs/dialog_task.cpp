#include "presentation/dialogs/dialog_task.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

namespace velmora {

namespace {

// The ground a modal dialog stands on: the window beneath dimmed to 54 %, as the in-window
// dialogs and sheets dim theirs, for as long as the dialog is open.
class DialogScrim final : public QWidget {
public:
    explicit DialogScrim(QWidget* window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("DialogScrim"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        window->installEventFilter(this);
        setGeometry(window->rect());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
            raise();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, 0x8A));
    }
};

// Activates the dialog once its window is on the screen: asked before the window is mapped,
// the activation is dropped where no window manager hands the focus on, and the keys
// (Escape among them) keep going to the window under it.
class ActivateWhenExposed final : public QObject {
public:
    ActivateWhenExposed(QDialog& dialog, QWindow& window)
        : QObject(&dialog)
        , m_dialog(&dialog)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            if (m_dialog && m_dialog->isVisible()) {
                m_dialog->raise();
                m_dialog->activateWindow();
            }
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QDialog> m_dialog;
};

} // namespace

Task<int> openDialog(QDialog& dialog)
{
    const Completer<int> answer;
    // A dialog that dims itself (a see-through one over the whole window) needs no scrim.
    QWidget* under = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    QPointer<QWidget> scrim = under && !dialog.testAttribute(Qt::WA_TranslucentBackground)
        ? new DialogScrim(under)
        : nullptr;
    const QPointer<QWidget> below(under);
    const auto lift = [scrim, below] {
        if (scrim)
            scrim->deleteLater();
        // The keys go back to the window beneath (the dialog still open under this one, else the
        // window it stood over): without a window manager nobody else hands them on.
        QWidget* next = QApplication::activeModalWidget();
        if (!next)
            next = below;
        if (next && next->isVisible())
            next->activateWindow();
    };
    QObject::connect(&dialog, &QDialog::finished, &dialog, [answer, lift](int result) {
        lift();
        if (!answer.isCompleted())
            answer.complete(result);
    });
    QObject::connect(&dialog, &QObject::destroyed, [answer, lift] {
        lift();
        if (!answer.isCompleted())
            answer.complete(int(QDialog::Rejected));
    });
    dialog.open();
    if (QWindow* window = dialog.windowHandle(); window && !window->isExposed())
        new ActivateWhenExposed(dialog, *window);
    dialog.raise();
    dialog.activateWindow();
    return answer.task();
}

} // namespace velmora
