#include "domain/editor/spatial_index.h"

#include <algorithm>
#include <unordered_set>

namespace velmora {

namespace {
// QString equality, the last unit looked at first: a moved object is sought among the ids of
// every leaf its rectangle overlaps, and ids of one kind share their length and most of their
// start, so the end tells most of them apart without the library's comparison.
bool sameId(const QString& a, const QString& b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    if (n == 0 || a.constData() == b.constData())
        return true;
    return a.constData()[n - 1] == b.constData()[n - 1] && a == b;
}
} // namespace

bool SpatialIndex::overlaps(const QRectF& a, const QRectF& b)
{
    return b.right() > a.left() && a.right() > b.left() && b.bottom() > a.top()
        && a.bottom() > b.top();
}

bool SpatialIndex::overlaps(const QRectF& r, const Bounds& b)
{
    return b.right > r.left() && r.right() > b.left && b.bottom > r.top() && r.bottom() > b.top;
}

SpatialIndex::SpatialIndex()
{
    m_root.bounds = Bounds { -0.25, -0.25, 1.25, 1.25 };
}

void SpatialIndex::rebuild(const OrderedMap<QString, QRectF>& rects)
{
    m_root.clear();
    m_rects.clear();
    for (const auto& [id, rect] : rects)
        insert(id, rect);
}

void SpatialIndex::insert(const QString& id, const QRectF& rect)
{
    m_rects.set(id, rect);
    m_root.insert(Entry { id, rect });
}

const OrderedSet<QString>& SpatialIndex::query(const QRectF& rect)
{
    m_results.clear();
    m_root.query(rect, m_root.bounds, m_results);
    return m_results;
}

void SpatialIndex::remove(const QString& id)
{
    const std::optional<QRectF> rect = m_rects.value(id);
    if (!rect)
        return;
    m_rects.erase(id);
    m_root.remove(id, *rect);
}

void SpatialIndex::move(const QString& id, const QRectF& rect)
{
    if (QRectF* present = m_rects.find(id)) {
        m_root.remove(id, *present);
        *present = rect;
    } else {
        m_rects.set(id, rect);
    }
    m_root.insert({ id, rect });
}

SpatialIndex::NodeView SpatialIndex::snapshot() const
{
    return m_root.view();
}

std::size_t SpatialIndex::storedEntryCount() const
{
    return m_root.count();
}

void SpatialIndex::Node::insert(const Entry& entry)
{
    if (!overlaps(entry.rect, bounds))
        return;
    if (children) {
        for (Node& child : *children)
            child.insert(entry);
        return;
    }
    entries.push_back(entry);
    if (entries.size() > maxEntriesPerLeaf && depth < maxDepth)
        subdivide();
}

void SpatialIndex::Node::subdivide()
{
    const double cx = (bounds.left + bounds.right) / 2;
    const double cy = (bounds.top + bounds.bottom) / 2;
    children = std::make_unique<std::array<Node, 4>>();
    const Bounds quadrants[4] = {
        { bounds.left, bounds.top, cx, cy },
        { cx, bounds.top, bounds.right, cy },
        { bounds.left, cy, cx, bounds.bottom },
        { cx, cy, bounds.right, bounds.bottom },
    };
    for (int i = 0; i < 4; ++i) {
        (*children)[i].bounds = quadrants[i];
        (*children)[i].depth = depth + 1;
    }
    std::vector<Entry> moving;
    moving.swap(entries);
    for (const Entry& e : moving)
        for (Node& child : *children)
            child.insert(e);
}

void SpatialIndex::Node::clear()
{
    entries.clear();
    children.reset();
}

void SpatialIndex::Node::query(
    const QRectF& rect, const Bounds& root, OrderedSet<QString>& results) const
{
    if (!overlaps(rect, bounds))
        return;
    if (children) {
        for (const Node& child : *children)
            child.query(rect, root, results);
        return;
    }
    for (const Entry& e : entries) {
        if (reportsHere(e, rect, root))
            results.insert(e.id);
    }
}

bool SpatialIndex::Node::reportsHere(const Entry& e, const QRectF& rect, const Bounds& root) const
{
    if (!overlaps(e.rect, rect))
        return false;
    // An entry sits in every leaf it overlaps; only the leaf holding the top-left corner of its
    // overlap with the query (kept inside the root) reports it, so the set sees each id once.
    // That leaf always holds the entry and is always walked, since both rectangles strictly
    // overlap it.
    const double x = std::max({ e.rect.left(), rect.left(), root.left });
    const double y = std::max({ e.rect.top(), rect.top(), root.top });
    return bounds.left <= x && x < bounds.right && bounds.top <= y && y < bounds.bottom;
}

bool SpatialIndex::reports(const QString& id, const QRectF& rect) const
{
    const QRectF* stored = m_rects.find(id);
    return stored && m_root.reports({ id, *stored }, rect, m_root.bounds);
}

bool SpatialIndex::Node::reports(const Entry& entry, const QRectF& rect, const Bounds& root) const
{
    // Only the nodes the query walks and the entry is stored in.
    if (!overlaps(rect, bounds) || !overlaps(entry.rect, bounds))
        return false;
    if (children) {
        for (const Node& child : *children)
            if (child.reports(entry, rect, root))
                return true;
        return false;
    }
    for (const Entry& e : entries)
        if (sameId(e.id, entry.id) && reportsHere(e, rect, root))
            return true;
    return false;
}

void SpatialIndex::Node::remove(const QString& id, const QRectF& rect)
{
    if (!overlaps(rect, bounds))
        return;
    if (!children) {
        std::erase_if(entries, [&](const Entry& e) { return sameId(e.id, id); });
        return;
    }
    std::size_t total = 0;
    for (Node& child : *children) {
        child.remove(id, rect);
        total += child.children ? maxEntriesPerLeaf + 1 : child.entries.size();
    }
    if (total > maxEntriesPerLeaf)
        return;
    // An entry that straddles quadrants sits in several children: gather it once, or every
    // collapse would multiply it and remove/insert cycles would grow the tree without end.
    std::vector<Entry> gathered;
    collectAll(gathered);
    std::unordered_set<QString> seen;
    std::vector<Entry> unique;
    unique.reserve(gathered.size());
    for (Entry& e : gathered)
        if (seen.insert(e.id).second)
            unique.push_back(std::move(e));
    children.reset();
    entries = std::move(unique);
}

void SpatialIndex::Node::collectAll(std::vector<Entry>& out) const
{
    if (!children) {
        out.insert(out.end(), entries.begin(), entries.end());
        return;
    }
    for (const Node& child : *children)
        child.collectAll(out);
}

SpatialIndex::NodeView SpatialIndex::Node::view() const
{
    NodeView v { QRectF(QPointF(bounds.left, bounds.top), QPointF(bounds.right, bounds.bottom)),
        depth, {}, {} };
    for (const Entry& e : entries)
        v.entryIds.push_back(e.id);
    if (children)
        for (const Node& child : *children)
            v.children.push_back(child.view());
    return v;
}

std::size_t SpatialIndex::Node::count() const
{
    if (!children)
        return entries.size();
    std::size_t n = 0;
    for (const Node& child : *children)
        n += child.count();
    return n;
}

} // namespace velmora
