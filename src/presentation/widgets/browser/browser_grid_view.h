#pragma once

#include "presentation/widgets/browser/browser_list_view.h"

namespace velmora {

// One level of the folder tree as a grid of folder cards and then item cards; cards are built
// as they scroll into view. Cells are at most `browserGridMaxCardWidth` wide, 12 apart, with a
// width-to-height ratio of 0.85. UI thread.
class BrowserGridView : public QWidget {
public:
    struct Input {
        BrowserItemList items;
        std::vector<BrowserFolder> folders;
        QHash<QString, std::vector<BrowserItem>> itemsByFolder;
        BrowserCallbacks callbacks;
        BrowserSelection selection;
        std::optional<QString> scopeFolderId;
        // Builds the view above the grid for the card width; none: no header.
        std::function<QWidget*(double cardWidth, QWidget* parent)> headerBuilder;
    };
    static constexpr int margin = 16;
    static constexpr int spacing = 12;

    explicit BrowserGridView(Input input, QWidget* parent = nullptr);
    ~BrowserGridView() override;

    void setInput(Input input);
    // Places the cells again after the header's height changed.
    void headerChanged() { relayout(); }
    BrowserLazyArea* area() const { return m_area; }
    QStringList entryKeys() const;
    QWidget* entryWidget(const QString& key) const;
    // The width of one cell at the current size.
    double cellWidth() const;
    int columns() const;
    // Whether the compact empty-folder state is shown.
    bool showsEmptyFolder() const;
    const std::optional<QString>& draggingId() const { return m_tracking.draggingId(); }

private:
    void relayout();

    Input m_input;
    BrowserCallbacks m_tracked;
    std::vector<BrowserGridEntry> m_entries;
    BrowserLazyArea* m_area;
    BrowserDragTracking m_tracking;
    double m_headerCardWidth = -1;
};

// The compact empty state of an opened folder with nothing in it.
QWidget* makeBrowserEmptyFolderState(QWidget* parent);

} // namespace velmora
