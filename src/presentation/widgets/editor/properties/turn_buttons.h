#pragma once

#include "core/state/provider_container.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace velmora {

// Three buttons that turn the selected objects left by a quarter turn, right by one, or around;
// each press is one history entry (a press that turns nothing shows nothing).
//
//     auto* turns = new TurnButtons(container, { QStringLiteral("p1") }, row);
//
// UI thread.
class TurnButtons : public QWidget {
public:
    TurnButtons(state::ProviderContainer& container, std::vector<QString> selectedIds,
        QWidget* parent = nullptr);
    void setSelectedIds(std::vector<QString> selectedIds)
    {
        m_selectedIds = std::move(selectedIds);
    }
    // Left, right, around.
    QWidget* button(int index) const;

private:
    state::ProviderContainer* m_container;
    std::vector<QString> m_selectedIds;
    std::vector<QWidget*> m_buttons;
};

} // namespace velmora
