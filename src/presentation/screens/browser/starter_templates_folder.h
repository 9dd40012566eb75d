#pragma once

#include "data/services/content/default_content_service.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace velmora {

// The folder of built-in starter templates at the head of the template gallery: a header row
// (sparkle, "Starter Templates", the number of entries, the open or closed chevron) that opens and
// closes it, one row per entry while open, and a divider. Hidden without entries. UI thread.
class StarterTemplatesFolder : public QWidget {
public:
    static constexpr int headerHeight = 52;
    static constexpr int rowHeight = 56;
    static constexpr int dividerHeight = 9;

    struct Hooks {
        std::function<void()> onToggle;
        // Never called for a placeholder entry.
        std::function<void(const DefaultContentEntry&)> onOpen;
    };

    StarterTemplatesFolder(Hooks hooks, QWidget* parent = nullptr);

    void setState(std::vector<DefaultContentEntry> entries, bool expanded);
    const std::vector<DefaultContentEntry>& entries() const { return m_entries; }
    bool isExpanded() const { return m_expanded; }
    // The header's area, and the area of the entry at `index` while open.
    QRect headerRect() const;
    QRect entryRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Hooks m_hooks;
    std::vector<DefaultContentEntry> m_entries;
    bool m_expanded = false;
};

} // namespace velmora
