#pragma once

#include "domain/editor/selection_shape.h"

#include <QString>

#include <vector>

namespace velmora {

// One object that a pointer hit. `depth` is the object's index in the play's object list as the
// hit tester walks it (later objects are deeper). Immutable value.
struct ObjectHitCandidate {
    QString objectId;
    int depth = 0;
    SelectionHit hit;
};

// A total order: direct before tolerance; among direct hits the deeper first, then the nearer;
// among tolerance hits the nearer first, then the deeper. Distances use the total order of
// doubles (-0 before 0, NaN after every number). Negative when a ranks first.
int compareHitCandidates(const ObjectHitCandidate& a, const ObjectHitCandidate& b);
// The candidates' ids, best first; the input is left alone.
std::vector<QString> rankHitCandidates(const std::vector<ObjectHitCandidate>& candidates);

} // namespace velmora
