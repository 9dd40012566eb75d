#pragma once

#include "presentation/widgets/browser/browser_item.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace velmora {

// The "more" button of a card or row: it opens a popup menu (never a nested loop) whose first,
// inert entry names the item and whose other entries are the item's actions; a chosen action is
// reported with its id. The destructive ones are drawn in the error colour. UI thread.
class BrowserActionsButton : public QWidget {
public:
    struct Header {
        QString title;
        QString subtitle;
    };
    BrowserActionsButton(bool compact, std::function<std::vector<ItemAction>()> actions,
        std::function<Header()> header, std::function<void(const QString& actionId)> onChosen,
        QWidget* parent = nullptr);
    ~BrowserActionsButton() override;

    // Opens the menu (what a click does).
    void openMenu();
    // The menu while it is open, else none.
    QMenu* menu() const { return m_menu; }
    // Chooses an entry of the open menu by action id (tests and shots).
    bool choose(const QString& actionId);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_compact;
    std::function<std::vector<ItemAction>()> m_actions;
    std::function<Header()> m_header;
    std::function<void(const QString&)> m_onChosen;
    QPointer<QMenu> m_menu;
};

} // namespace velmora
