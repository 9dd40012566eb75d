#pragma once

#include "core/ordered_map.h"
#include "core/ordered_set.h"

#include <QRectF>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace velmora {

// A region quadtree over object rectangles in field-normalised units, for culling what the
// canvas paints (never for hit testing). The root reaches a quarter field beyond every side.
// Overlap is strict throughout: rectangles that only touch along an edge do not overlap, so such
// an object is counted by length() but never returned. An entry overlapping several quadrants
// is stored in each of them. UI thread only; queries are not reentrant (one reused result set).
class SpatialIndex {
public:
    static constexpr std::size_t maxEntriesPerLeaf = 16;
    static constexpr int maxDepth = 8;

    SpatialIndex();

    // Replaces the whole content, inserting in the map's order.
    void rebuild(const OrderedMap<QString, QRectF>& rects);
    // Stores the id's rectangle and inserts it. An id already present must be removed first:
    // the earlier entry is not replaced.
    void insert(const QString& id, const QRectF& rect);
    // The ids whose rectangles overlap `rect`, once each. The set is the index's own and is
    // emptied by the next query: copy it to keep it.
    const OrderedSet<QString>& query(const QRectF& rect);
    // Whether query(rect) would hold the id, found without a query: one object's culling.
    bool reports(const QString& id, const QRectF& rect) const;
    // Drops the id from the map and the tree; nothing for an unknown id.
    void remove(const QString& id);
    // Gives the id a new rectangle (inserts it when unknown): a remove and an insert, without
    // renumbering the map's other ids.
    void move(const QString& id, const QRectF& rect);
    std::size_t length() const { return m_rects.size(); }

    // Shape of the tree, for tests and diagnostics.
    struct NodeView {
        QRectF bounds;
        int depth = 0;
        std::vector<QString> entryIds; // the leaf's entries in order
        std::vector<NodeView> children;
    };
    NodeView snapshot() const;
    // Entries held by every leaf together (an id in several leaves counts once per leaf).
    std::size_t storedEntryCount() const;

    // a overlaps b when each one's right lies beyond the other's left and likewise downwards.
    static bool overlaps(const QRectF& a, const QRectF& b);

private:
    struct Bounds;
    static bool overlaps(const QRectF& r, const Bounds& b);
    struct Entry {
        QString id;
        QRectF rect;
    };
    // Edges kept as given: a QRectF would recompute right and bottom from its width and height,
    // and neighbouring quadrants could then leave a gap or overlap along their shared edge.
    struct Bounds {
        double left = 0, top = 0, right = 0, bottom = 0;
    };
    struct Node {
        Bounds bounds;
        int depth = 0;
        std::vector<Entry> entries;
        std::unique_ptr<std::array<Node, 4>> children;

        void insert(const Entry& entry);
        void subdivide();
        void clear();
        void query(const QRectF& rect, const Bounds& root, OrderedSet<QString>& results) const;
        // Whether `query` reports `entry` (held with that rectangle) from this node down.
        bool reports(const Entry& entry, const QRectF& rect, const Bounds& root) const;
        // Whether this leaf is the one that reports its entry `e` to a query of `rect`.
        bool reportsHere(const Entry& e, const QRectF& rect, const Bounds& root) const;
        void remove(const QString& id, const QRectF& rect);
        void collectAll(std::vector<Entry>& out) const;
        NodeView view() const;
        std::size_t count() const;
    };

    Node m_root;
    OrderedMap<QString, QRectF> m_rects;
    OrderedSet<QString> m_results;
};

} // namespace velmora
