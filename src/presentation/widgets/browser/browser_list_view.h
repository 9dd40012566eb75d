#pragma once

#include "presentation/widgets/browser/browser_callbacks.h"
#include "presentation/widgets/browser/browser_layout.h"
#include "presentation/widgets/browser/browser_selection.h"
#include "presentation/widgets/browser/parts/browser_drag.h"

#include <QHash>
#include <QWidget>

#include <memory>

namespace velmora {

class BrowserLazyArea;

// What both views keep of their own: the item being dragged from them, so that the other
// selected items are drawn as carried, and the release reset that clears it when the drag's
// own end never comes. UI thread.
class BrowserDragTracking {
public:
    explicit BrowserDragTracking(std::function<void()> changed);
    // The owner's callbacks with the view's drag hooks in front of the owner's.
    BrowserCallbacks tracked(const BrowserCallbacks& owner);
    const std::optional<QString>& draggingId() const { return m_draggingId; }
    bool isCarried(const BrowserSelection& selection, const QString& id) const
    {
        return selection.isCarriedBy(id, m_draggingId);
    }

private:
    std::function<void()> m_changed;
    std::optional<QString> m_draggingId;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    BrowserDragReleaseReset m_reset;
    BrowserCallbacks m_owner;
};

// The indented tree of folder rows and item rows; rows are built as they scroll into view.
class BrowserListView : public QWidget {
public:
    struct Input {
        BrowserItemList items;
        std::vector<BrowserFolder> folders;
        BrowserCallbacks callbacks;
        BrowserSelection selection;
        QHash<QString, bool> expanded;
    };
    static constexpr int uncategorizedHeight = 44;

    explicit BrowserListView(Input input, QWidget* parent = nullptr);
    ~BrowserListView() override;

    // A new input from the owner; rows whose key stays keep their widgets.
    void setInput(Input input);
    // Shown above the first row, scrolling with the rows; owned.
    void setHeader(QWidget* header);
    // Places the rows again after the header's height changed.
    void headerChanged() { relayout(); }
    BrowserLazyArea* area() const { return m_area; }
    // The row keys in order ("folder:" or "item:" and an id, "uncategorized").
    QStringList rowKeys() const;
    QWidget* rowWidget(const QString& key) const;
    const std::optional<QString>& draggingId() const { return m_tracking.draggingId(); }

private:
    void relayout();

    Input m_input;
    BrowserCallbacks m_tracked;
    std::vector<BrowserListRow> m_rows;
    BrowserLazyArea* m_area;
    BrowserDragTracking m_tracking;
};

// The "Uncategorized" header of the list: a drop target that moves the batch to the top level
// when the owner takes drops on folders.
class BrowserUncategorizedHeader : public QWidget {
public:
    BrowserUncategorizedHeader(
        int count, BrowserCallbacks callbacks, BrowserSelection selection, QWidget* parent);
    void setState(int count, BrowserCallbacks callbacks, BrowserSelection selection);
    bool isDropHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    BrowserCallbacks m_callbacks;
    BrowserSelection m_selection;
    bool m_hovered = false;
};

} // namespace velmora
