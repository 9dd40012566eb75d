#pragma once

#include "presentation/widgets/browser/browser_callbacks.h"
#include "presentation/widgets/browser/browser_selection.h"
#include "presentation/widgets/browser/parts/browser_drag.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_rerun.h"

#include <QWidget>

#include <array>
#include <utility>
#include <vector>

class QPainter;

namespace velmora {

class ItemActionsButton;

// A folder of a browser: the grid's card (preview of its first four items over a footer) or
// the list's row (indented, with an unfold chevron). Both are drop targets for dragged items
// when drops are possible; a drop reports the dragged item's batch. UI thread.
class BrowserFolderView : public QWidget {
public:
    enum class Form { card, row };
    struct State {
        BrowserFolder folder {};
        std::vector<BrowserItem> items {}; // card: the folder's items, for the preview
        int itemCount = 0; // items directly in the folder
        int subfolders = 0; // card: direct subfolders
        BrowserCallbacks callbacks {};
        BrowserSelection selection {};
        bool open = false; // row
        int depth = 0; // row
        bool dropsPossible = false;
    };
    static constexpr int rowHeight = 64;

    BrowserFolderView(Form form, State state, QWidget* parent = nullptr);

    void setState(State state);
    const State& state() const { return m_state; }
    Form form() const { return m_form; }
    bool isDropHovered() const { return m_dropHovered; }
    ItemActionsButton* actionsButton() const { return m_actions; }
    // A row's chevron: 0 pointing right (closed) to 1 pointing down (open), over 150 ms.
    double chevronTurn() const { return m_chevronTurn.value(); }
    // The folder's tint: its colour, else the accent.
    QColor tint() const;
    // The footer's count label: subfolders plus items on a card, items on a row.
    QString countLabel() const;
    // What a tap does: open (card) or unfold (row).
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuildChildren();
    void rebuildChildrenOnce();
    void paintPreview(QPainter& painter, const QRectF& area);
    void paintRestCount(QPainter& painter);
    void placePreviews();
    // The card's preview zone and the cells of its first items' thumbnails.
    QRectF previewArea() const;
    std::size_t previewCount() const;

    Form m_form;
    State m_state;
    ItemActionsButton* m_actions = nullptr;
    std::array<BrowserThumbnailSlot, 4> m_previews;
    BrowserPaintOverlay* m_restCount = nullptr;
    bool m_dropHovered = false;
    Tweened<double> m_chevronTurn { 0.0, Scheduler::Milliseconds(150) };
    BrowserRerun m_rerun;
};

class BrowserFolderCard : public BrowserFolderView {
public:
    explicit BrowserFolderCard(State state, QWidget* parent = nullptr)
        : BrowserFolderView(Form::card, std::move(state), parent)
    {
    }
};

class BrowserFolderTile : public BrowserFolderView {
public:
    explicit BrowserFolderTile(State state, QWidget* parent = nullptr)
        : BrowserFolderView(Form::row, std::move(state), parent)
    {
    }
};

// The pieces of a folder card's face, shared by the browser's folders and the built-in cards.
// Where up to four thumbnails go in the preview zone `area`: one centred at 1.6 to 1, two square
// side by side, three or four in a two-column grid of squares, 8 apart.
std::vector<QRectF> browserFolderPreviewCells(const QRectF& area, std::size_t shown);
// The large open-folder icon of a preview without thumbnails.
void paintBrowserEmptyFolderPreview(QPainter& painter, const QRectF& area, const QColor& tint);
// The "+N" pill of the items a preview does not show, white on half-transparent black, in the
// lower right of `area`; nothing when `rest` is not positive.
void paintBrowserFolderRest(QPainter& painter, const QRectF& area, int rest);
// The footer under a preview, inside `footer`: the leading icon (16, in the tint) and the name on
// the first line, with the trailing icon at its end when given; the details (muted) below. With
// `actions`, the details keep 42 free at their right, and the name too when it meets the dot.
struct BrowserFolderFooter {
    QColor tint;
    char32_t leadingIcon = 0;
    QString name;
    QString details;
    char32_t trailingIcon = 0;
    bool actions = false;
};
void paintBrowserFolderFooter(
    QPainter& painter, const QRectF& footer, const BrowserFolderFooter& look);
// The footer's two lines inside `footer`: the name's and the details'.
std::pair<QRectF, QRectF> browserFolderFooterLines(const QRectF& footer);

// The count label of `count` for a browser: the owner's label when it gives one, else
// "No strategies", "1 strategy", "n strategies".
QString browserCountLabel(const BrowserCallbacks& callbacks, int count);

} // namespace velmora
