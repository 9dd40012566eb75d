#pragma once

#include "data/models/timeline_branch.h"

#include "core/ordered_map.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace velmora::branch_tree {

// Geometry of the branch tree, in logical pixels.
inline constexpr double rowHeight = 60;
inline constexpr double rowPitch = 68;
inline constexpr double tileWidth = 80;
inline constexpr double connectorWidth = 20;
inline constexpr double nodeSlotWidth = 24;
inline constexpr double nodeGroupWidth = 64; // connector, node slot, connector
inline constexpr double childConnectorWidth = 32;
inline constexpr double chipGap = 16;
inline constexpr double margin = 8;

// One keyframe of a branch's resolved line: its number and the branch owning it.
struct LineFrame {
    int64_t number = 0;
    QString owner;
    friend bool operator==(const LineFrame&, const LineFrame&) = default;
};

// What the tree is computed from: the branch records ("main" included), each branch's resolved
// line, the active branch and, while a visibility preset is in force, its branch map.
struct TreeInput {
    TimelineBranchMap branches;
    std::unordered_map<QString, std::vector<LineFrame>> lines;
    QString activeBranchId = QStringLiteral("main");
    std::optional<OrderedMap<QString, bool>> visibility;
};

struct TileLayout {
    LineFrame frame;
    double x = 0; // left edge
    bool inherited = false; // shown for a hidden parent
    bool inActiveLine = false;
};

struct NodeLayout {
    int64_t frameNumber = 0;
    double x = 0; // left edge of the 24-wide slot; the centre is x + 12
    double lineLength = 64; // from 4 below the node's centre downwards
};

struct ConnectorLayout {
    double x = 0;
    double width = 0;
};

struct RowLayout {
    QString branchId;
    double y = 0; // top, inside the margin
    double spacing = 0; // the blank before the row's first element
    bool startsAtZero = false;
    std::vector<ConnectorLayout> connectors;
    std::vector<TileLayout> tiles;
    std::vector<NodeLayout> nodes;
    double chipX = 0; // left edge of the branch chip
};

struct TreeLayout {
    std::vector<RowLayout> rows;
    // No branch shows a frame: the view draws its "No frames" placeholder below the rows.
    bool noFrames = false;
};

// Lays out the rows of the tree: their order, left spacing, tiles, nodes and node lines. Each
// upward walk over parents visits an id once, so a parent cycle in a received play ends. Pure.
TreeLayout layoutTree(const TreeInput& input);

// Whether the keyframe numbered `number` and owned by `owner` lies on the active branch's line.
bool isFrameInActiveLine(const TreeInput& input, int64_t number, const QString& owner);

} // namespace velmora::branch_tree
