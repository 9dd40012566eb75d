#pragma once

#include "domain/timeline/branch_node.h"

#include "core/ordered_map.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QMenu;

namespace velmora {

// The branches a branch picker lists: the visible ones, "main" first, the others oldest first.
std::vector<BranchNode> visibleBranchesOf(const OrderedMap<QString, BranchNode>& branches);

// A compact branch picker placed over a player: a pill with the chosen branch's label that
// opens a menu of the visible branches; shows nothing with fewer than two. UI thread.
class StrategyBranchMenu : public QWidget {
public:
    StrategyBranchMenu(OrderedMap<QString, BranchNode> branches, QString selectedBranchId,
        std::function<void(const QString&)> onSelected, QWidget* parent = nullptr);

    void setBranches(OrderedMap<QString, BranchNode> branches);
    void setSelectedBranchId(QString branchId);
    // The visible branch shown as chosen: the selected one, else the first visible one.
    QString shownBranchId() const;
    QString shownLabel() const;
    // The open menu, for walks and tests; null when closed.
    QMenu* menu() const { return m_menu; }
    void openMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();

    OrderedMap<QString, BranchNode> m_branches;
    QString m_selected;
    std::function<void(const QString&)> m_onSelected;
    std::vector<BranchNode> m_visible;
    QPointer<QMenu> m_menu; // gone with the menu, also while this widget is destroyed
};

} // namespace velmora
