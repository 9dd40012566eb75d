#include "presentation/dialogs/dialog_task.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <memory>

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
        for (QObject* sibling : window->children())
            watch(sibling);
        setGeometry(window->rect());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // It stays above everything the window holds: a panel added or raised while the dialog is
        // open would stand undimmed.
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize) {
                setGeometry(parentWidget()->rect());
            } else if (event->type() == QEvent::ChildAdded) {
                watch(static_cast<QChildEvent*>(event)->child());
                raise();
            }
        } else if (event->type() == QEvent::ZOrderChange
            && watched->objectName() != QLatin1String("DialogScrim")) {
            const QObjectList& siblings = parentWidget()->children();
            if (!siblings.isEmpty() && siblings.last() != this)
                raise();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void watch(QObject* sibling)
    {
        // Another dialog's ground is left alone: the two would raise each other without end.
        auto* widget = qobject_cast<QWidget*>(sibling);
        if (widget && widget != this && !widget->isWindow()
            && widget->objectName() != QLatin1String("DialogScrim"))
            widget->installEventFilter(this);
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
    QWidget* under = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const auto scrim = std::make_shared<QPointer<QWidget>>();
    const QPointer<QWidget> below(under);
    const auto lift = [scrim, below] {
        if (*scrim) {
            (*scrim)->hide();
            (*scrim)->deleteLater();
        }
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
    // A dialog that dims itself (a see-through one over the whole window) needs no scrim; one
    // drawn with rounded corners on a see-through ground still stands over the dimmed window.
    const bool coversWindow = dialog.testAttribute(Qt::WA_TranslucentBackground) && under
        && dialog.width() >= under->width() && dialog.height() >= under->height();
    if (under && !coversWindow && dialog.isVisible())
        *scrim = new DialogScrim(under);
    if (QWindow* window = dialog.windowHandle(); window && !window->isExposed())
        new ActivateWhenExposed(dialog, *window);
    dialog.raise();
    dialog.activateWindow();
    return answer.task();
}

} // namespace velmora
