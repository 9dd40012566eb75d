#pragma once

#include "activities/core/object_property.h"
#include "activities/kit/sport_kit_common.h"

#include "data/models/json_map.h"
#include "data/models/strategy_object.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// Lists that several sports of the soccer, net-court and staged families share, built anew on
// every call so that labels follow the current language.

// The tool menu: the player tool, the ball tool when given, then cone, triangle cone, cross
// mark, text, area highlight, polygon, lining, measure and radius.
std::vector<ActivityTool> sportTools(std::optional<ActivityTool> ball);

// The field sports (soccer, volleyball) list the shared teamSportObjectTypes().
// player, ball, cone, triangleCone, crossMark, marker, areaHighlight, polygonAnnotation, lining,
// measure (tennis, badminton, table tennis, tchoukball).
std::vector<StrategyObjectType> courtSportObjectTypes();
// The shared team-sport list without the ball (dancing, theatre, synchronised swimming).
std::vector<StrategyObjectType> stagedObjectTypes();

// A dropdown whose label is read from the text tree now; each choice shows as itself.
ObjectPropertyPtr textDropdown(
    QString key, QStringView labelKeyPath, QStringList options, QString defaultValue);

// A ball property map for balls the shared round/oval description cannot hold (the shuttlecock,
// the ping-pong ball): the same keys in the same order, with the shape, dimensions and air
// resistance given here.
struct CustomBallSpec {
    QString ballType;
    QString ballShape;
    std::vector<std::pair<QString, double>> dimensions; // metres, in order
    QString texture;
    double mass = 0.0;
    double bounceFactor = 0.0;
    double rollingResistance = 0.0;
    double airResistance = 0.0;
};
JsonMap customBallPropertyMap(const CustomBallSpec& ballSpec);

} // namespace velmora
