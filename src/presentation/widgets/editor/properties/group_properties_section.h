#pragma once

#include "presentation/widgets/editor/properties/group_selection.h"
#include "presentation/widgets/editor/properties/panel_controls.h"

#include "core/state/provider_container.h"

#include <functional>
#include <vector>

namespace velmora {

// The properties panel's section for two or more selected objects: colour, elevation (players
// or balls alone), visibility (texts, areas, polygons, linings, measures), line style and width
// (linings, measures, drawings) and turning when players or balls are among them. Built for one
// set of rows (`rowsKey`); `refresh` shows new common values. Writes through `GroupUpdates`;
// nothing enters the undo history. Controls are named "color", "elevation.inAir",
// "visibility", "lineStyle", "lineWidth" ... UI thread.
class GroupPropertiesSection : public PropertySection {
public:
    GroupPropertiesSection(state::ProviderContainer& container, const GroupSelectionInfo& info,
        QWidget* parent = nullptr);

    // Which rows a group shows, and for which ids: a section is rebuilt when this changes.
    static QString rowsKey(const GroupSelectionInfo& info);
    const QString& key() const { return m_key; }
    void refresh(const GroupSelectionInfo& info);

private:
    using Refresher = std::function<void(const GroupSelectionInfo&)>;

    void addColorRow();
    void addElevationRow();
    void addVisibilityRow();
    void addLineRows();
    // The failure of a state write goes to the error handler; what was changed stays.
    void report(std::exception_ptr failure);

    state::ProviderContainer* m_container;
    std::vector<QString> m_ids;
    QString m_key;
    std::optional<GroupSelectionInfo> m_info;
    std::vector<Refresher> m_refreshers;
};

// The title of a group: "3 Cones", "3 mixed objects".
QString groupTitle(const GroupSelectionInfo& info);

} // namespace velmora
