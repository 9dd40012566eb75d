#include "presentation/widgets/editor/properties/panel_focus.h"

#include "presentation/widgets/field_editor/field_editor_widget.h"

#include "core/async/scheduler.h"
#include "core/state/state.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace velmora {

namespace {

// Watches the focus moving into its root; a control there that got it from a click hands it
// back to the canvas after the frame.
class CanvasKeysKeeper : public QObject {
public:
    CanvasKeysKeeper(QWidget* root, state::ProviderContainer& container)
        : QObject(root)
        , m_root(root)
        , m_container(&container)
    {
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            connect(app, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { focusMoved(now); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        watched->removeEventFilter(this);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A drop-down's list gives the focus back with PopupFocusReason once it closes.
        if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason)
            handBack(qobject_cast<QWidget*>(watched));
        return false;
    }

private:
    void focusMoved(QWidget* now)
    {
        if (!now || !m_root || !m_root->isAncestorOf(now) || isTextInput(now))
            return;
        // The focus-in event that follows says how the focus came.
        now->installEventFilter(this);
    }

    void handBack(QWidget* control)
    {
        const QPointer<QWidget> target(control);
        const QPointer<QObject> self(this);
        state::ProviderContainer* container = m_container;
        Scheduler::current().addPostFrameCallback([self, target, container] {
            if (!self || !target || QApplication::focusWidget() != target
                || QApplication::activePopupWidget())
                return;
            container->notifier(fieldEditorFocusNodeProvider)->requestFocus();
        });
    }

    QPointer<QWidget> m_root;
    state::ProviderContainer* m_container;
};

} // namespace

bool isTextInput(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

void keepCanvasKeys(QWidget* root, state::ProviderContainer& container)
{
    new CanvasKeysKeeper(root, container);
}

} // namespace velmora
