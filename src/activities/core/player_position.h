#pragma once

#include "activities/core/object_property.h"

#include <QString>

#include <functional>
#include <vector>

namespace velmora {

// A named playing position. The label and group are looked up at every read, so a catalogue
// built once follows later language changes.
struct PlayerPosition {
    QString code; // stored in a player's properties under "positionCode"
    std::function<QString()> label;
    std::function<QString()> group;

    // A position whose name and group name are read from the text tree under these key paths.
    static PlayerPosition fromKeys(QString code, QString labelKeyPath, QString groupKeyPath);
};

using PositionCatalog = std::vector<PlayerPosition>;

// The position dropdown of a catalogue: key "positionCode", label "Position", default the empty
// text; options the empty text then the codes in order; a code is shown as code + separator +
// name, the empty text as "No position", an unknown code unchanged.
ObjectPropertyPtr positionDropdown(const PositionCatalog& catalog, QString separator);

// The group key path activities.positionGroups.<group>.
QString positionGroupKey(QStringView group);

} // namespace velmora
