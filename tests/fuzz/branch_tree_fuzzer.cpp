// Fuzzed branch maps for the branch tree's rows, nodes and spacings: parents that are missing,
// point at themselves or form cycles, fork positions out of range or negative, presets hiding
// any branch. The layout must end and stay within what it was given.

#include "presentation/widgets/timeline/branch_tree_layout.h"

#include <cmath>
#include <cstdlib>

using namespace velmora;
using namespace velmora::branch_tree;

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool empty() const { return m_at >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

QString idOf(int index)
{
    return index == 0 ? QStringLiteral("main") : QStringLiteral("b%1").arg(index);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    TreeInput input;
    const int count = 1 + in.next() % 16;
    const bool withMap = in.next() & 1;
    if (withMap)
        input.visibility.emplace();
    for (int i = 0; i < count; ++i) {
        const uint8_t parentByte = in.next();
        std::optional<QString> parent;
        if (i > 0 || parentByte & 0x80) {
            // Any branch, this one included, or an id with no record.
            const int p = parentByte % (count + 1);
            parent = p == count ? QStringLiteral("missing") : idOf(p);
        }
        const int64_t branchPoint = static_cast<int8_t>(in.next());
        const int own = in.next() % 6;
        const uint8_t flags = in.next();
        const QString id = idOf(i);
        input.branches.set(id,
            TimelineBranch({ .id = id,
                .name = QStringLiteral("n%1").arg(i),
                .parentBranchId = parent,
                .branchPoint = branchPoint,
                .createdAt = DateTime { int64_t(in.next()), true } }));
        // The line: the parent's line (when already built) up to the fork, then own frames;
        // now and then frame numbers that do not follow the positions.
        std::vector<LineFrame> line;
        if (parent) {
            const auto above = input.lines.find(*parent);
            if (above != input.lines.end()) {
                for (int64_t k = 0; k <= branchPoint && k < int64_t(above->second.size()); ++k)
                    line.push_back(above->second[size_t(k)]);
            }
        }
        for (int k = 0; k < own; ++k) {
            const int64_t number = flags & 2 ? int64_t(in.next() % 12) : int64_t(line.size());
            line.push_back({ number, flags & 4 ? idOf(in.next() % count) : id });
        }
        input.lines[id] = line;
        if (withMap && !(flags & 8))
            input.visibility->set(id, flags & 1);
    }
    input.activeBranchId = idOf(in.next() % count);

    const TreeLayout layout = layoutTree(input);
    if (layout.rows.size() > size_t(count))
        std::abort();
    for (const RowLayout& row : layout.rows) {
        if (!input.branches.find(row.branchId) || !std::isfinite(row.spacing) || row.spacing < 0)
            std::abort();
        for (const NodeLayout& node : row.nodes) {
            if (!std::isfinite(node.lineLength) || node.lineLength < 0)
                std::abort();
        }
        for (const TileLayout& tile : row.tiles)
            (void)isFrameInActiveLine(input, tile.frame.number, tile.frame.owner);
    }
    return 0;
}
