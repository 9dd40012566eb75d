#pragma once

#include "presentation/widgets/browser/browser_callbacks.h"
#include "presentation/widgets/browser/browser_selection.h"
#include "presentation/widgets/browser/parts/browser_drag.h"
#include "presentation/widgets/browser/parts/browser_rerun.h"

#include <QWidget>

namespace velmora {

class BrowserActionsButton;

// An item of a browser: the grid's card or the list's row. The views build one per item that
// scrolls into view and hand it a fresh state on every rebuild (`setState`), so a card keeps its
// identity, and a drag it started, while the owner's lists change around it. Every gesture
// leaves through the callbacks. UI thread.
class BrowserItemView : public QWidget {
public:
    enum class Form { card, row };
    struct State {
        BrowserItem item;
        BrowserSelection selection {};
        BrowserCallbacks callbacks {};
        bool carried = false;
    };
    // Row height without the 8 px gap below it.
    static constexpr int rowHeight = 78;

    BrowserItemView(Form form, State state, QWidget* parent = nullptr);
    ~BrowserItemView() override;

    void setState(State state);
    const State& state() const { return m_state; }
    Form form() const { return m_form; }
    // 1, 0.6 (dimmed) or 0.35 (carried).
    double shownOpacity() const;
    bool isDropHovered() const { return m_dropHovered; }
    // The widget the pointer presses and drags (the card's painted body).
    QWidget* body() const;
    BrowserActionsButton* actionsButton() const { return m_actions; }
    // What a tap does: "select" while a selection is active, else open.
    void tap();
    // The room the badges after a row's title take.
    double titleBadgesWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Body;
    void rebuildChildren();
    void rebuildChildrenOnce();
    void placeChildren();
    void applyOpacity();

    Form m_form;
    State m_state;
    Body* m_body = nullptr;
    BrowserActionsButton* m_actions = nullptr;
    BrowserDragSource* m_dragSource = nullptr;
    BrowserDropArea* m_dropArea = nullptr;
    std::vector<std::pair<BrowserBadgeSlot, QWidget*>> m_badges;
    bool m_dropHovered = false;
    BrowserRerun m_rerun;
};

// The grid's card of an item.
class BrowserItemCard : public BrowserItemView {
public:
    explicit BrowserItemCard(State state, QWidget* parent = nullptr)
        : BrowserItemView(Form::card, std::move(state), parent)
    {
    }
};

// The list's row of an item.
class BrowserItemTile : public BrowserItemView {
public:
    explicit BrowserItemTile(State state, QWidget* parent = nullptr)
        : BrowserItemView(Form::row, std::move(state), parent)
    {
    }
};

// The drag images of a row (300 wide) and of a card (150 x 168): the thumbnail and the name,
// or "…" while the item has none.
BrowserDragImage browserRowDragFeedback(const BrowserItem& item);
BrowserDragImage browserCardDragFeedback(const BrowserItem& item);

// Paints a thumbnail source into `rect` on the thumbnail background: a stored thumbnail's
// picture covering the rect (or a plain pitch while there is none), a ghost for a pending one,
// nothing else for none.
void paintBrowserThumbnail(
    QPainter& painter, const QRectF& rect, double radius, const BrowserThumbnailSource& source);
// Where stored thumbnails come from (the application installs `BrowserThumbnails`); none gives
// the plain pitch. A picture not ready yet repaints `requester` (the painted widget) later.
using BrowserThumbnailLookup
    = std::function<std::optional<QImage>(const StoredThumbnail&, QWidget* requester)>;
void setBrowserThumbnailLookup(BrowserThumbnailLookup lookup);

} // namespace velmora
