#include "presentation/widgets/editor/chrome/tab_focus_controls.h"

#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace velmora {

namespace {

bool takesText(const QWidget* widget)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// Watches every widget of the tree for children: panels rebuild their rows, and a widget's own
// constructor may set its focus policy after it was added, so a new widget is taken once it is
// polished (or at once when it arrives already polished, moved from elsewhere).
class TabFocusKeeper : public QObject {
public:
    explicit TabFocusKeeper(QWidget* root)
        : QObject(root)
        , m_root(root)
    {
        adopt(root);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ChildPolished && type != QEvent::ChildAdded)
            return false;
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (!child->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(child);
        if (type == QEvent::ChildPolished || widget->testAttribute(Qt::WA_WState_Polished))
            adopt(widget);
        return false;
    }

private:
    // Dialogs and pop-ups opened from the tree keep their own focus rules.
    void adopt(QWidget* widget)
    {
        if (widget != m_root && widget->isWindow())
            return;
        take(widget);
        for (QWidget* inner : widget->findChildren<QWidget*>())
            if (inner->window() == widget->window())
                take(inner);
    }

    void take(QWidget* widget)
    {
        // Installing twice keeps one filter.
        widget->installEventFilter(this);
        if ((widget->focusPolicy() & Qt::ClickFocus) && !takesText(widget))
            widget->setFocusPolicy(Qt::TabFocus);
    }

    QWidget* m_root; // the keeper's parent, so it outlives the keeper
};

} // namespace

void tabFocusOnlyControls(QWidget* root)
{
    if (root)
        new TabFocusKeeper(root);
}

} // namespace velmora
