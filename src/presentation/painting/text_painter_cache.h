#pragma once

#include "domain/editor/text_block.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <utility>

namespace velmora {

// The process-wide cache of laid-out texts, least recently used first, at most `capacity`
// entries. The key covers every input of the layout, so two styles never share a block.
// UI thread only; not locked.
class TextPainterCache {
public:
    static constexpr std::size_t capacity = 2000;

    static TextPainterCache& instance();

    // The block for these inputs, laid out on a miss; the entry becomes the most recent one.
    TextBlockPtr get(int64_t ink, const QString& text, double fontSize, int fontWeight = 700,
        std::optional<double> letterSpacing = {}, std::optional<double> lineHeight = {},
        std::optional<double> maxWidth = {});

    static QString keyOf(const QString& text, double fontSize, int64_t ink, int fontWeight,
        std::optional<double> maxWidth, std::optional<double> letterSpacing,
        std::optional<double> lineHeight);

    std::size_t size() const { return m_entries.size(); }
    bool contains(const QString& key) const { return m_index.contains(key); }
    void clear();

private:
    using Entry = std::pair<QString, TextBlockPtr>;
    std::list<Entry> m_entries; // least recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};

} // namespace velmora
