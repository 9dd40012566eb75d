#pragma once

#include "domain/magnetism/magnetism_link.h"

#include "data/models/position.h"

#include "core/ordered_map.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class QPainter;

namespace velmora {

// The editor canvas's magnetism overlay: links of the selection coloured by stretch, anchor
// dots, a warning on stretched links, a magnet mark above their players, and while a ball is
// moved, a field around it with arrows towards the players that could catch it. Keeps nothing
// between calls.
namespace MagnetismPainter {

struct Inputs {
    const MagnetismLinkMap* links = nullptr; // by ball id
    const QHash<QString, Position>* positions = nullptr;
    const QHash<QString, double>* scales = nullptr; // a missing entry counts as 1
    const QHash<QString, double>* proximityDistances = nullptr; // a missing entry counts as 1
    const OrderedMap<QString, QStringList>* proximityCandidates = nullptr; // by ball id
    double height = 0.0;
    double width = 0.0;
    const QSet<QString>* selectedIds = nullptr;
};

void paintMagnetismEffects(QPainter& canvas, const Inputs& inputs);

// The colour (ARGB, opacity applied), dash pattern (on, off; empty for solid) and width of a
// link stretched `e` (normalised units) at scale s.
struct LinkStyle {
    int64_t color = 0;
    std::vector<double> dashes;
    double width = 0.0;
};
LinkStyle linkStyleFor(double stretch, double scale);

} // namespace MagnetismPainter

} // namespace velmora
