#pragma once

#include "data/services/content/default_content_service.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
}

class DefaultEntryRow;

// The folder of built-in starter templates at the head of the template gallery: a header row
// (sparkle, "Starter Templates", the number of entries, the open or closed chevron) that opens and
// closes it, one DefaultEntryRow per entry while open, and a divider. Hidden without entries.
// UI thread.
class StarterTemplatesFolder : public QWidget {
public:
    static constexpr int headerHeight = 52;
    static constexpr int rowHeight = 70;
    static constexpr int rowIndent = 20;
    static constexpr int dividerHeight = 9;

    struct Hooks {
        std::function<void()> onToggle;
        // Never called for a placeholder entry.
        std::function<void(const DefaultEntry&)> onOpen;
    };

    StarterTemplatesFolder(
        state::ProviderContainer& container, Hooks hooks, QWidget* parent = nullptr);

    void setState(std::vector<DefaultEntry> entries, bool expanded);
    const std::vector<DefaultEntry>& entries() const { return m_entries; }
    bool isExpanded() const { return m_expanded; }
    // The header's area, and the area of the entry at `index` while open.
    QRect headerRect() const;
    QRect entryRect(int index) const;
    // The entries' rows, in order (hidden while closed).
    const std::vector<DefaultEntryRow*>& rows() const { return m_rows; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeRows();

    state::ProviderContainer& m_container;
    Hooks m_hooks;
    std::vector<DefaultEntryRow*> m_rows;
    std::vector<DefaultEntry> m_entries;
    bool m_expanded = false;
};

} // namespace velmora
