#include "presentation/widgets/timeline/branch_tree_layout.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_set>

namespace velmora::branch_tree {

namespace {

const QString mainId = QStringLiteral("main");

using NumberSet = std::set<int64_t>;
using NumberSets = std::unordered_map<QString, NumberSet>;
using Frames = std::vector<LineFrame>;

// The questions every pass asks of the branch records; each walk up over parents remembers the
// ids it met, so a cycle ends it.
class Tree {
public:
    explicit Tree(const TreeInput& input)
        : m_in(input)
    {
    }

    const TreeInput& input() const { return m_in; }
    bool hasMap() const { return m_in.visibility.has_value(); }
    const TimelineBranch* branch(const QString& id) const { return m_in.branches.find(id); }
    bool exists(const QString& id) const { return branch(id) != nullptr; }

    QString parentOf(const QString& id) const
    {
        const TimelineBranch* b = branch(id);
        return b && b->parentBranchId() ? *b->parentBranchId() : mainId;
    }
    int64_t branchPointOf(const QString& id) const
    {
        const TimelineBranch* b = branch(id);
        return b ? b->branchPoint() : 0;
    }
    bool shown(const QString& id) const
    {
        if (!m_in.visibility)
            return true;
        const bool* value = m_in.visibility->find(id);
        return value && *value;
    }
    const Frames& line(const QString& id) const
    {
        static const Frames none;
        const auto it = m_in.lines.find(id);
        return it == m_in.lines.end() ? none : it->second;
    }
    // The number of the frame at `id`'s fork position in `lineId`'s line.
    std::optional<int64_t> forkFrameIn(const QString& id, const QString& lineId) const
    {
        const int64_t at = branchPointOf(id);
        const Frames& frames = line(lineId);
        if (at < 0 || at >= static_cast<int64_t>(frames.size()))
            return std::nullopt;
        return frames[static_cast<size_t>(at)].number;
    }
    int64_t forkOrPosition(const QString& id, const QString& lineId) const
    {
        return forkFrameIn(id, lineId).value_or(branchPointOf(id));
    }
    // Branches other than "main" whose parent is `id`, in the map's order.
    std::vector<QString> children(const QString& id) const
    {
        std::vector<QString> out;
        for (const auto& [childId, child] : m_in.branches) {
            if (childId != mainId && parentOf(childId) == id)
                out.push_back(childId);
        }
        return out;
    }
    // Older first among equals; a stable sort keeps the map's order among full ties.
    void sortForRows(std::vector<QString>& ids) const
    {
        std::stable_sort(ids.begin(), ids.end(), [this](const QString& a, const QString& b) {
            const int64_t pa = branchPointOf(a);
            const int64_t pb = branchPointOf(b);
            if (pa != pb)
                return pa > pb;
            return branch(a)->createdAt().microsecondsSinceEpoch
                < branch(b)->createdAt().microsecondsSinceEpoch;
        });
    }
    // The ancestors of `id`, nearest first, ending at "main" or a parent with no record.
    std::vector<QString> ancestors(const QString& id) const
    {
        std::vector<QString> out;
        std::unordered_set<QString> seen { id };
        QString at = id;
        while (at != mainId) {
            const QString parent = parentOf(at);
            if (!seen.insert(parent).second)
                break;
            out.push_back(parent);
            if (!exists(parent))
                break;
            at = parent;
        }
        return out;
    }
    bool isAncestor(const QString& candidate, const QString& id) const
    {
        const std::vector<QString> up = ancestors(id);
        return std::find(up.begin(), up.end(), candidate) != up.end();
    }
    bool hasShownDescendants(const QString& id) const
    {
        std::unordered_set<QString> seen { id };
        std::function<bool(const QString&)> search = [&](const QString& at) {
            for (const QString& child : children(at)) {
                if (!seen.insert(child).second)
                    continue;
                if (shown(child) || search(child))
                    return true;
            }
            return false;
        };
        return search(id);
    }
    bool shownOrLeadsToShown(const QString& id) const
    {
        return shown(id) || hasShownDescendants(id);
    }
    // The nearest shown descendants of `id`.
    std::vector<QString> shownDescendants(const QString& id) const
    {
        std::vector<QString> out;
        std::unordered_set<QString> seen { id };
        std::function<void(const QString&)> search = [&](const QString& at) {
            for (const QString& child : children(at)) {
                if (!seen.insert(child).second)
                    continue;
                if (shown(child))
                    out.push_back(child);
                else
                    search(child);
            }
        };
        search(id);
        return out;
    }
    // The shown branches with parent `parent` forking at `branchPoint`, oldest first.
    std::vector<QString> shownForkingAt(const QString& parent, int64_t branchPoint) const
    {
        std::vector<QString> out;
        for (const QString& child : children(parent)) {
            if (shown(child) && branchPointOf(child) == branchPoint)
                out.push_back(child);
        }
        std::stable_sort(out.begin(), out.end(), [this](const QString& a, const QString& b) {
            return branch(a)->createdAt().microsecondsSinceEpoch
                < branch(b)->createdAt().microsecondsSinceEpoch;
        });
        return out;
    }
    // Whether `id` shares its fork with a shown, older sibling that shows the parent's frames.
    bool yieldsToOlderSibling(const QString& id) const
    {
        const std::vector<QString> same = shownForkingAt(parentOf(id), branchPointOf(id));
        return same.size() >= 2 && same.front() != id;
    }
    // `id`, its parent, grandparent...: each step appends the parent unless it is "main", and
    // the walk stops after the first shown parent or at a parent with no record.
    std::vector<QString> hiddenChain(const QString& id) const
    {
        std::vector<QString> chain { id };
        std::unordered_set<QString> seen { id };
        QString at = id;
        for (;;) {
            const QString parent = parentOf(at);
            if (parent == mainId || !exists(parent) || !seen.insert(parent).second)
                break;
            chain.push_back(parent);
            if (shown(parent))
                break;
            at = parent;
        }
        return chain;
    }
    bool hasShownChildOtherThan(const QString& id, const QString& other) const
    {
        for (const QString& child : children(id)) {
            if (child != other && shown(child))
                return true;
        }
        return false;
    }

private:
    const TreeInput& m_in;
};

void addUnique(Frames& out, std::set<int64_t>& seen, const LineFrame& frame)
{
    if (seen.insert(frame.number).second)
        out.push_back(frame);
}

class Builder {
public:
    explicit Builder(const TreeInput& input)
        : m_tree(input)
    {
    }

    TreeLayout build()
    {
        collectOwnFrames();
        if (m_tree.hasMap())
            collectNodesWithMap();
        else
            collectNodes();
        orderRows();
        orderMeasures();
        TreeLayout layout;
        bool anyFrames = false;
        for (const auto& [id, frames] : m_own)
            anyFrames = anyFrames || !frames.empty();
        layout.noFrames = !anyFrames;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            RowLayout row = layoutRow(m_rows[i]);
            row.y = static_cast<double>(i) * rowPitch;
            layout.rows.push_back(std::move(row));
        }
        return layout;
    }

private:
    const Frames& own(const QString& id) const
    {
        static const Frames none;
        const auto it = m_own.find(id);
        return it == m_own.end() ? none : it->second;
    }
    const NumberSet* nodesOf(const QString& id) const
    {
        const auto it = m_nodes.find(id);
        return it == m_nodes.end() ? nullptr : &it->second;
    }
    bool inSet(const NumberSets& sets, const QString& id, int64_t n) const
    {
        const auto it = sets.find(id);
        return it != sets.end() && it->second.count(n) > 0;
    }

    void collectOwnFrames()
    {
        for (const auto& [id, branch] : m_tree.input().branches) {
            Frames& frames = m_own[id];
            for (const LineFrame& frame : m_tree.line(id)) {
                if (id == mainId || frame.number > branch.branchPoint())
                    frames.push_back(frame);
            }
        }
        if (!m_own.count(mainId))
            m_own[mainId] = m_tree.line(mainId);
    }

    void collectNodes()
    {
        for (const auto& [id, branch] : m_tree.input().branches) {
            if (id == mainId)
                continue;
            const QString parent = m_tree.parentOf(id);
            NumberSet& entry = m_nodes[parent];
            if (const auto fork = m_tree.forkFrameIn(id, parent))
                entry.insert(*fork);
        }
    }

    void collectNodesWithMap()
    {
        const Tree& t = m_tree;
        std::vector<QString> ids;
        for (const auto& [id, branch] : t.input().branches)
            ids.push_back(id);
        for (const QString& id : ids) {
            if (id == mainId || !t.shown(id))
                continue;
            const QString parent = t.parentOf(id);
            if (const auto fork = t.forkFrameIn(id, parent))
                m_nodes[parent].insert(*fork);
        }
        for (const QString& id : ids) {
            const QString parent = t.parentOf(id);
            if (id == mainId || !t.shown(id) || t.shown(parent) || t.yieldsToOlderSibling(id))
                continue;
            if (t.exists(parent) && parent != mainId) {
                const QString grand = t.parentOf(parent);
                if (!t.shown(grand)) {
                    if (const auto fork = t.forkFrameIn(parent, grand))
                        m_ancestorNodes[id].insert(*fork);
                }
            }
            for (const QString& sibling : t.children(parent)) {
                if (sibling == id || !t.shown(sibling))
                    continue;
                if (const auto fork = t.forkFrameIn(sibling, parent))
                    m_nodes[id].insert(*fork);
            }
        }
        for (const QString& id : ids) {
            if (id == mainId || !t.shown(id))
                continue;
            std::unordered_set<QString> seen { id };
            QString at = t.parentOf(id);
            while (at != mainId && t.exists(at) && !t.shown(at) && seen.insert(at).second) {
                for (const QString& child : t.children(at)) {
                    if (child == id || !t.shownOrLeadsToShown(child))
                        continue;
                    const auto fork = t.forkFrameIn(child, at);
                    if (fork && !inSet(m_ancestorNodes, id, *fork))
                        m_nodes[id].insert(*fork);
                }
                at = t.parentOf(at);
            }
        }
        for (const QString& id : ids) {
            const QString parent = t.parentOf(id);
            if (id == mainId || t.shown(id) || !t.shown(parent) || !t.hasShownDescendants(id))
                continue;
            if (const auto fork = t.forkFrameIn(id, parent))
                m_nodes[parent].insert(*fork);
        }
    }

    void orderRows()
    {
        if (!m_tree.hasMap() || m_tree.shown(mainId))
            m_rows.push_back(mainId);
        std::unordered_set<QString> seen { mainId };
        std::function<void(const QString&)> add = [&](const QString& at) {
            std::vector<QString> shown;
            std::vector<QString> hidden;
            for (const QString& child : m_tree.children(at)) {
                if (!seen.insert(child).second)
                    continue;
                (m_tree.shown(child) ? shown : hidden).push_back(child);
            }
            m_tree.sortForRows(shown);
            for (const QString& child : shown) {
                m_rows.push_back(child);
                add(child);
            }
            for (const QString& child : hidden)
                add(child);
        };
        add(mainId);
    }

    // Node lines are measured in rows as they are shown (the rows below "main"), so a line
    // ends on its target row even where the shown descendants of a hidden branch come after
    // the shown siblings of that branch.
    void orderMeasures()
    {
        for (const QString& id : m_rows) {
            if (id != mainId)
                m_measure.push_back(id);
        }
    }

    // The hidden parent's frames a row shows in front of its own.
    Frames requiredAncestorFrames(const QString& id) const
    {
        const Tree& t = m_tree;
        if (!t.hasMap() || id == mainId || !t.exists(id))
            return {};
        const QString parent = t.parentOf(id);
        if (t.shown(parent) || t.yieldsToOlderSibling(id))
            return {};
        const Frames& line = t.line(parent);
        const int64_t last
            = std::min<int64_t>(t.branchPointOf(id), static_cast<int64_t>(line.size()) - 1);
        return Frames(line.begin(), line.begin() + std::max<int64_t>(last + 1, 0));
    }

    NumberSet framesShownElsewhere(const QString& id, const Frames& ancestorFrames) const
    {
        const Tree& t = m_tree;
        NumberSet out;
        if (!t.hasMap() || id == mainId)
            return out;
        for (const LineFrame& frame : ancestorFrames) {
            if (t.shown(frame.owner))
                out.insert(frame.number);
        }
        const std::vector<QString> chain = t.hiddenChain(id);
        bool sharedAbove = false;
        for (size_t i = 2; i < chain.size(); ++i)
            sharedAbove = sharedAbove || t.hasShownChildOtherThan(chain[i], id);
        // Every number from 0 to the parent's fork; only those of the row's frames matter.
        if (const int64_t upTo = t.branchPointOf(t.parentOf(id)); sharedAbove && upTo >= 0) {
            out.insert(0);
            for (const LineFrame& frame : ancestorFrames) {
                if (frame.number >= 0 && frame.number <= upTo)
                    out.insert(frame.number);
            }
        }
        return out;
    }

    double spacing(const QString& id)
    {
        if (const auto it = m_spacing.find(id); it != m_spacing.end())
            return it->second;
        // A parent cycle asks for a spacing still being worked out: it counts as 0.
        if (!m_spacingInProgress.insert(id).second)
            return 0;
        const double value = computeSpacing(id);
        m_spacingInProgress.erase(id);
        m_spacing[id] = value;
        return value;
    }

    double computeSpacing(const QString& id)
    {
        const Tree& t = m_tree;
        if (id == mainId || !t.exists(id))
            return 0;
        const Frames ancestorFrames = requiredAncestorFrames(id);
        if (t.hasMap() && !ancestorFrames.empty() && ancestorFrames.front().number == 0) {
            const std::vector<QString> up = t.ancestors(id);
            bool shared = false;
            for (size_t i = 1; i < up.size(); ++i)
                shared = shared || t.hasShownChildOtherThan(up[i], id);
            if (!shared)
                return 0;
        }
        const int64_t point = t.branchPointOf(id);
        if (point == 0)
            return 112;
        double base = static_cast<double>(point + 1) * 100 + 44.0 * countForksBelow(point, id);
        bool forkAtZero = false;
        for (const auto& [other, branch] : t.input().branches) {
            if (other != mainId && branch.branchPoint() == 0
                && (!t.hasMap() || t.shownOrLeadsToShown(other)))
                forkAtZero = true;
        }
        if (forkAtZero)
            base += 44;
        double extra = 0;
        if (t.hasMap()) {
            const QString parent = t.parentOf(id);
            if (t.shown(parent)) {
                extra = spacing(parent) + widthUpToFork(parent, id) + nodeGroupWidth - base;
            } else {
                const std::vector<QString> same = t.shownForkingAt(parent, point);
                if (same.size() < 2 || same.front() == id) {
                    extra = ancestorFrameWidth(id);
                } else {
                    const QString first = same.front();
                    const Frames frames = requiredAncestorFrames(first);
                    double w = frames.empty() || frames.front().number != 0 ? 32 : 0;
                    for (size_t i = 0; i < frames.size(); ++i) {
                        w += tileWidth;
                        if (i + 1 < frames.size())
                            w += isForkNumber(frames[i].number)
                                    || inSet(m_ancestorNodes, first, frames[i].number)
                                ? nodeGroupWidth
                                : connectorWidth;
                    }
                    extra = spacing(first) + w + nodeGroupWidth - base;
                }
            }
        }
        return std::max(0.0, base + extra - childConnectorWidth);
    }

    // Distinct fork positions below `point`: over all branches without a map, over the branches
    // on `id`'s line that lead to something shown with one.
    int countForksBelow(int64_t point, const QString& id) const
    {
        const Tree& t = m_tree;
        std::set<int64_t> points;
        if (!t.hasMap()) {
            for (const auto& [other, branch] : t.input().branches) {
                if (branch.branchPoint() < point)
                    points.insert(branch.branchPoint());
            }
            if (!t.exists(mainId) && 0 < point)
                points.insert(0);
            return static_cast<int>(points.size());
        }
        const std::vector<QString> up = t.ancestors(id);
        std::unordered_set<QString> parents(up.begin(), up.end());
        parents.insert(mainId);
        for (const auto& [other, branch] : t.input().branches) {
            const bool onLine = other == id
                || (other != mainId && std::find(up.begin(), up.end(), other) != up.end())
                || parents.count(t.parentOf(other)) > 0;
            if (onLine && branch.branchPoint() < point && t.shownOrLeadsToShown(other))
                points.insert(branch.branchPoint());
        }
        return static_cast<int>(points.size());
    }

    bool isForkNumber(int64_t number) const
    {
        for (const auto& [other, branch] : m_tree.input().branches) {
            if (other != mainId && m_tree.forkOrPosition(other, m_tree.parentOf(other)) == number)
                return true;
        }
        return false;
    }

    // The width of the shown parent's row up to and including the tile of `id`'s fork frame.
    double widthUpToFork(const QString& parent, const QString& id) const
    {
        const Frames ancestorFrames = requiredAncestorFrames(parent);
        double w
            = parent != mainId && (ancestorFrames.empty() || ancestorFrames.front().number != 0)
            ? childConnectorWidth
            : 0;
        Frames frames;
        std::set<int64_t> seen;
        for (const LineFrame& frame : ancestorFrames)
            addUnique(frames, seen, frame);
        for (const LineFrame& frame : own(parent))
            addUnique(frames, seen, frame);
        const int64_t fork = m_tree.forkOrPosition(id, parent);
        for (const LineFrame& frame : frames) {
            w += tileWidth;
            if (frame.number == fork)
                break;
            w += isForkNumber(frame.number) ? nodeGroupWidth : connectorWidth;
        }
        return w;
    }

    double ancestorFrameWidth(const QString& id) const
    {
        const Tree& t = m_tree;
        if (id == mainId || !t.exists(id) || !t.hasMap())
            return 0;
        const QString parent = t.parentOf(id);
        if (t.shown(parent))
            return 0;
        const Frames frames = requiredAncestorFrames(parent);
        double w = 0;
        for (const LineFrame& frame : frames)
            w += inSet(m_nodes, parent, frame.number)
                    || inSet(m_ancestorNodes, parent, frame.number)
                ? 144
                : 100;
        if (!frames.empty() && frames.front().number == 0)
            w -= 32;
        return w;
    }

    // The shown row whose columns a row with inherited frames lines up with, if any.
    std::optional<QString> referenceRow(
        const QString& id, const Frames& ancestorFrames, const NumberSet& elsewhere) const
    {
        const Tree& t = m_tree;
        for (const LineFrame& frame : ancestorFrames) {
            if (elsewhere.count(frame.number) || frame.owner != mainId)
                continue;
            if (t.shown(mainId))
                return mainId;
            break;
        }
        const std::vector<QString> chain = t.hiddenChain(id);
        if (chain.size() >= 3) {
            for (const auto& [other, branch] : t.input().branches) {
                if (other != id && other != mainId && t.shown(other)
                    && t.parentOf(other) == chain[2])
                    return other;
            }
        }
        return std::nullopt;
    }

    RowLayout layoutRow(const QString& id)
    {
        const Tree& t = m_tree;
        RowLayout row;
        row.branchId = id;
        const Frames ancestorFrames = requiredAncestorFrames(id);
        const NumberSet elsewhere = framesShownElsewhere(id, ancestorFrames);
        std::set<int64_t> seenNumbers;
        std::set<int64_t> inherited;
        Frames frames;
        for (const LineFrame& frame : ancestorFrames) {
            if (elsewhere.count(frame.number) || !seenNumbers.insert(frame.number).second)
                continue;
            frames.push_back(frame);
            inherited.insert(frame.number);
        }
        for (const LineFrame& frame : own(id))
            addUnique(frames, seenNumbers, frame);

        NumberSet nodes = nodesOf(id) ? *nodesOf(id) : NumberSet {};
        if (t.hasMap() && !frames.empty() && nodesOf(id)) {
            NumberSet kept;
            for (const int64_t n : nodes) {
                const auto frame = std::find_if(frames.begin(), frames.end(),
                    [n](const LineFrame& f) { return f.number == n; });
                if (frame == frames.end())
                    continue;
                bool keep = false;
                if (frame->owner == id) {
                    for (const QString& child : t.children(id)) {
                        if (t.forkFrameIn(child, id) == n && t.shownOrLeadsToShown(child))
                            keep = true;
                    }
                }
                if (frame->owner == mainId || t.isAncestor(frame->owner, id))
                    keep = true;
                if (keep)
                    kept.insert(n);
            }
            nodes = kept;
        }

        if (id != mainId) {
            row.spacing = spacing(id);
            if (t.hasMap() && !elsewhere.empty() && !frames.empty()) {
                if (const auto reference = referenceRow(id, ancestorFrames, elsewhere)) {
                    double sum = spacing(*reference);
                    Frames refFrames;
                    std::set<int64_t> seen;
                    for (const LineFrame& frame : requiredAncestorFrames(*reference))
                        addUnique(refFrames, seen, frame);
                    for (const LineFrame& frame : t.line(*reference)) {
                        if (frame.owner == *reference)
                            addUnique(refFrames, seen, frame);
                    }
                    std::stable_sort(refFrames.begin(), refFrames.end(),
                        [](const LineFrame& a, const LineFrame& b) { return a.number < b.number; });
                    if (refFrames.empty() || refFrames.front().number != 0)
                        sum += childConnectorWidth;
                    for (const LineFrame& frame : refFrames) {
                        if (frame.number >= frames.front().number)
                            continue;
                        sum += inSet(m_nodes, *reference, frame.number)
                                || inSet(m_ancestorNodes, *reference, frame.number)
                            ? 144
                            : 100;
                    }
                    row.startsAtZero = frames.front().number == 0;
                    row.spacing = row.startsAtZero ? sum : std::max(0.0, sum - 32);
                }
            }
            if (!ancestorFrames.empty() && !frames.empty() && frames.front().number == 0)
                row.startsAtZero = true;
        }

        double x = 0;
        if (id != mainId) {
            x = row.spacing;
            if (!row.startsAtZero) {
                row.connectors.push_back({ x, childConnectorWidth });
                x += childConnectorWidth;
            }
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            const LineFrame& frame = frames[i];
            if (i >= 1 && !nodes.count(frame.number - 1)) {
                const int64_t previous = frames[i - 1].number;
                const double width
                    = isForkInActiveLine(previous) || inSet(m_ancestorNodes, id, previous)
                    ? nodeGroupWidth
                    : connectorWidth;
                row.connectors.push_back({ x, width });
                x += width;
            }
            TileLayout tile;
            tile.frame = frame;
            tile.x = x;
            tile.inherited = inherited.count(frame.number) > 0;
            tile.inActiveLine = isFrameInActiveLine(t.input(), frame.number, frame.owner);
            row.tiles.push_back(tile);
            x += tileWidth;
            if (nodes.count(frame.number)) {
                row.connectors.push_back({ x, connectorWidth });
                NodeLayout node;
                node.frameNumber = frame.number;
                node.x = x + connectorWidth;
                node.lineLength = lineLength(id, frame.number, frames);
                row.nodes.push_back(node);
                row.connectors.push_back({ x + connectorWidth + nodeSlotWidth, connectorWidth });
                x += nodeGroupWidth;
            }
        }
        row.chipX = x + chipGap;
        return row;
    }

    bool isForkInActiveLine(int64_t number) const
    {
        for (const auto& [other, branch] : m_tree.input().branches) {
            if (other != mainId
                && m_tree.forkOrPosition(other, m_tree.input().activeBranchId) == number)
                return true;
        }
        return false;
    }

    double lineLength(const QString& id, int64_t number, const Frames& rowFrames) const
    {
        const Tree& t = m_tree;
        int64_t a = -1;
        if (id != mainId) {
            const auto at = std::find(m_measure.begin(), m_measure.end(), id);
            a = at == m_measure.end() ? -1 : static_cast<int64_t>(at - m_measure.begin());
        }
        const QString parent = t.parentOf(id);
        const bool parentHidden = id != mainId && t.hasMap() && !t.shown(parent);
        const auto firstHere = std::find_if(rowFrames.begin(), rowFrames.end(),
            [number](const LineFrame& f) { return f.number == number; });
        std::optional<int64_t> first;
        std::optional<int64_t> last;
        std::vector<QString> hiddenForks;
        if (t.hasMap() && firstHere != rowFrames.end()) {
            for (const auto& [h, branch] : t.input().branches) {
                if (h != mainId && !t.shown(h) && t.forkFrameIn(h, t.parentOf(h)) == number
                    && firstHere->owner == t.parentOf(h))
                    hiddenForks.push_back(h);
            }
        }
        for (size_t i = 0; i < m_measure.size(); ++i) {
            const QString& c = m_measure[i];
            const bool direct = t.parentOf(c) == id && c != id;
            const bool adopted = parentHidden && c != id && t.parentOf(c) == parent
                && t.branchPointOf(c) == t.branchPointOf(id);
            const bool forksHere = t.forkOrPosition(c, t.input().activeBranchId) == number;
            const auto index = static_cast<int64_t>(i);
            if ((direct || adopted) && forksHere) {
                last = index;
            } else if (!direct && !adopted && t.hasMap() && !first) {
                for (const QString& h : hiddenForks) {
                    const std::vector<QString> below = t.shownDescendants(h);
                    if (std::find(below.begin(), below.end(), c) != below.end()) {
                        first = index;
                        break;
                    }
                }
            }
        }
        const std::optional<int64_t> target = first ? first : last;
        if (!target)
            return 64;
        return std::max(0.0, static_cast<double>(*target - a) * rowPitch - 4);
    }

    Tree m_tree;
    std::unordered_map<QString, Frames> m_own;
    NumberSets m_nodes;
    NumberSets m_ancestorNodes;
    std::vector<QString> m_rows;
    std::vector<QString> m_measure;
    std::unordered_map<QString, double> m_spacing;
    std::unordered_set<QString> m_spacingInProgress;
};

} // namespace

bool isFrameInActiveLine(const TreeInput& input, int64_t number, const QString& owner)
{
    const Tree t(input);
    const QString& active = input.activeBranchId;
    if (owner == active)
        return true;
    std::unordered_set<QString> seen { active };
    QString at = active;
    while (at != mainId && t.exists(at)) {
        const QString parent = t.parentOf(at);
        if (owner == parent && t.forkOrPosition(at, active) >= number)
            return true;
        if (!seen.insert(parent).second)
            break;
        at = parent;
    }
    return false;
}

TreeLayout layoutTree(const TreeInput& input)
{
    return Builder(input).build();
}

} // namespace velmora::branch_tree
