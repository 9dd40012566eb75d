#pragma once

#include "presentation/widgets/browser/browser_callbacks.h"
#include "presentation/widgets/browser/browser_selection.h"
#include "presentation/widgets/browser/parts/browser_drag.h"
#include "presentation/widgets/browser/parts/browser_rerun.h"
#include "presentation/widgets/foundation/tweened.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmora {

class ItemActionsButton;

// The round corners of a thumbnail view: the card's top corners, a row's four.
struct BrowserThumbnailCorners {
    double top = 0;
    double bottom = 0;
};
// Makes the view of a stored thumbnail inside `parent` (the application installs one over its
// state container: the play's StrategyThumbnailWidget). Without one, stored thumbnails show the
// plain pitch their owners paint.
using BrowserThumbnailViewMaker
    = std::function<QWidget*(const StoredThumbnail&, BrowserThumbnailCorners, QWidget* parent)>;
void setBrowserThumbnailViewMaker(BrowserThumbnailViewMaker maker);
// The view of a thumbnail source: the installed view of a stored thumbnail; none for a pending
// one or none (the owner paints the ghost and the empty frame) and while no maker is installed.
// The view lets the pointer through to the card under it.
QWidget* browserThumbnail(
    const BrowserThumbnailSource& source, BrowserThumbnailCorners corners, QWidget* parent);

// One thumbnail place of a card or row: keeps its view while the source stays the same, so a
// rebuild does not load or paint the picture again. UI thread.
class BrowserThumbnailSlot {
public:
    // Shows `source` in `parent` below the parent's other children.
    void show(
        const BrowserThumbnailSource& source, BrowserThumbnailCorners corners, QWidget* parent);
    void place(const QRectF& rect);
    void clear();
    QWidget* view() const { return m_view; }
    // What the view shows now (for drag images); null without a view.
    QPixmap picture() const;

private:
    BrowserThumbnailSource m_source;
    QPointer<QWidget> m_view;
};

// Paints a thumbnail frame into `rect`: the thumbnail background, then `picture` covering it
// when given (a grabbed view), else a plain pitch for a stored thumbnail, a ghost for a pending
// one, nothing else for none.
void paintBrowserThumbnail(QPainter& painter, const QRectF& rect, double radius,
    const BrowserThumbnailSource& source, const QPixmap& picture = {});

// The 96 x 54 frame of a row's thumbnail, corners of radius 8 on the thumbnail background,
// holding the thumbnail's view; the header of an item's actions shows the same frame. A
// folder's frame holds its icon in the folder's tint instead.
class BrowserRowThumbnailShell : public QWidget {
public:
    explicit BrowserRowThumbnailShell(
        const BrowserThumbnailSource& source, QWidget* parent = nullptr);
    BrowserRowThumbnailShell(char32_t icon, const QColor& tint, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BrowserThumbnailSource m_source;
    char32_t m_icon = 0;
    QColor m_tint;
    QPointer<QWidget> m_view;
};

// The actions button of a card (compact) or a row, without a header entry in its menu:
// `refresh` sets the actions and header of the moment right before each opening, a choice goes
// to `chosen`. Shown in `parent`, which owns it.
ItemActionsButton* browserActionsButton(bool compact, QWidget* parent,
    std::function<void(ItemActionsButton&)> refresh, std::function<void(const QString&)> chosen);

// Paints over its parent's children (marks, outlines); lets the pointer through.
class BrowserPaintOverlay : public QWidget {
public:
    BrowserPaintOverlay(std::function<void(QPainter&)> paint, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&)> m_paint;
};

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
    // The opacity drawn now: it moves to `shownOpacity` over 150 ms.
    double drawnOpacity() const { return m_opacity.value(); }
    bool isDropHovered() const { return m_dropHovered; }
    // The widget the pointer presses and drags (the card's painted body).
    QWidget* body() const;
    ItemActionsButton* actionsButton() const { return m_actions; }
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
    void showOpacity();

    Form m_form;
    State m_state;
    Body* m_body = nullptr;
    BrowserThumbnailSlot m_thumbnail;
    BrowserPaintOverlay* m_marks = nullptr;
    ItemActionsButton* m_actions = nullptr;
    BrowserDragSource* m_dragSource = nullptr;
    BrowserDropArea* m_dropArea = nullptr;
    std::vector<std::pair<BrowserBadgeSlot, QWidget*>> m_badges;
    bool m_dropHovered = false;
    Tweened<double> m_opacity { 1.0, Scheduler::Milliseconds(150) };
    bool m_opacityPlaced = false;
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
// `picture` is what the item's thumbnail view shows, when it has one.
BrowserDragImage browserRowDragFeedback(const BrowserItem& item, const QPixmap& picture = {});
BrowserDragImage browserCardDragFeedback(const BrowserItem& item, const QPixmap& picture = {});

} // namespace velmora
