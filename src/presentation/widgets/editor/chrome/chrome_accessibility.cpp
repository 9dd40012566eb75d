/*
 * Gives two custom-painted widgets a button's accessible interface. The factory recognises them by
 * type and wraps them in a ChromeButton, whose press action runs the same callback as a tap.
 */
#include "presentation/widgets/editor/chrome/chrome_accessibility.h"

#include "presentation/widgets/editor/chrome/editor_panel_handle.h"
#include "presentation/widgets/editor/chrome/tool_rail_header.h"

#include <QAccessibleWidget>

namespace velmora {

namespace {

class ChromeButton : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The header reports expanded and collapsed as opposites; a panel handle keeps the plain
        // widget state.
        if (const auto* header = dynamic_cast<const ToolRailHeader*>(widget())) {
            s.expandable = true;
            s.expanded = header->fields().isExpanded;
            s.collapsed = !header->fields().isExpanded;
        }
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList { QAccessibleActionInterface::pressAction() };
    }
    void doAction(const QString& action) override
    {
        if (action != QAccessibleActionInterface::pressAction())
            return;
        if (auto* header = dynamic_cast<ToolRailHeader*>(widget())) {
            // The header's callback may be empty and is checked here, while
            // EditorPanelHandle::tap() makes that check itself.
            if (header->fields().onTap)
                header->fields().onTap();
        } else if (auto* handle = dynamic_cast<EditorPanelHandle*>(widget())) {
            handle->tap();
        }
    }
};

QAccessibleInterface* chromeFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // A null or non-widget object leaves a null pointer, which fails both casts. The null result
    // tells Qt to try its other factories.
    if (dynamic_cast<ToolRailHeader*>(widget) || dynamic_cast<EditorPanelHandle*>(widget))
        return new ChromeButton(widget, QAccessible::Button);
    return nullptr;
}

} // namespace

void installEditorChromeAccessibility()
{
    // The initialiser of a local static runs once, so the handles can each call this from their
    // constructor.
    static const bool installed = [] {
        QAccessible::installFactory(chromeFactory);
        return true;
    }();
    (void)installed;
}

} // namespace velmora
