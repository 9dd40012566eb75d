/*
 * Exercises the browser's grid, list, cards, rows, action bar and scope banner as real widgets.
 * Callbacks write what they receive into string lists, and the tests compare those with the exact
 * sequence expected. Input is synthetic: mouse, touch and key events are sent to chosen widgets,
 * while delays and animations follow a virtual scheduler that the tests advance by hand. After a
 * change a test usually settles, letting microtasks and Qt events run, before it reads geometry or
 * state.
 */
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/browser_action_bar.h"
#include "presentation/widgets/browser/browser_grid_view.h"
#include "presentation/widgets/browser/browser_list_view.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_folder_card.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_lazy_area.h"
#include "presentation/widgets/foundation/app_search_field.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/widget_lookup.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "support/mouse_input.h"
#include "support/touch_screens.h"

#include "presentation/widgets/browser/parts/browser_badges.h"
#include <QAbstractButton>
#include <QApplication>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QToolButton>
#include <QTouchEvent>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Makes a soccer play named after its id in capitals, so "a" is called "A". Without a folder
// argument it belongs to no folder.
BrowserItem browserItem(const QString& id, std::optional<QString> folder = std::nullopt)
{
    BrowserItem::Fields f;
    f.id = id;
    f.name = id.toUpper();
    f.activityId = QStringLiteral("soccer");
    f.folderId = std::move(folder);
    f.thumbnail = PendingThumbnail {};
    return BrowserItem(std::move(f));
}

BrowserItemList items(std::vector<BrowserItem> list)
{
    return BrowserItemList(std::move(list));
}

class BrowserViews : public ::testing::Test {
public:
    // The offscreen screen is 800 x 600: pointers beyond it find no window.
    void SetUp() override { window.resize(780, 580); }
    void TearDown() override
    {
        // The drag is held in static state and would reach the next test if an assertion ended
        // this one halfway. The drain then runs what the cancel may have queued while the window
        // still exists.
        BrowserDragController::cancel();
        drainMicrotasks();
    }
    void settle()
    {
        // Repeated because microtasks can post Qt events and handling those can queue microtasks
        // again. The virtual clock stands still here, so debounces, long presses and animations
        // need an explicit advance.
        for (int i = 0; i < 3; ++i) {
            drainMicrotasks();
            QApplication::processEvents();
        }
    }
    // The callbacks refer to this fixture and must not outlive it. Announcements of shown cards go
    // to their own list, so their number and order can be checked apart from opens, actions and
    // drops.
    BrowserCallbacks callbacks()
    {
        BrowserCallbacks c;
        c.onOpen = [this](const QString& id) { log.append(QStringLiteral("open ") + id); };
        c.onItemAction = [this](const QString& a, const QString& id) {
            log.append(a + QLatin1Char(' ') + id);
        };
        c.itemActions = [](const QString&) { return std::vector<ItemAction> {}; };
        c.onToggleFolder
            = [this](const QString& id) { log.append(QStringLiteral("toggle ") + id); };
        c.onOpenFolder = [this](const QString& id) { log.append(QStringLiteral("folder ") + id); };
        c.onItemShown = [this](const QString& id) { shown.append(id); };
        // An absent folder id means the top level and is logged as root: dropping a and b there
        // gives "drop a,b on root".
        c.onDropOnFolder = [this](const BrowserIdSet& ids, const std::optional<QString>& f) {
            QStringList list(ids.elements().begin(), ids.elements().end());
            log.append(QStringLiteral("drop %1 on %2")
                           .arg(list.join(QLatin1Char(',')), f.value_or(QStringLiteral("root"))));
        };
        // Uses the same wording as a drop on a folder, so only the id after "on" tells the two
        // apart in the log.
        c.onDropOnItem = [this](const QString& target, const BrowserIdSet& ids) {
            QStringList list(ids.elements().begin(), ids.elements().end());
            log.append(QStringLiteral("drop %1 on %2").arg(list.join(QLatin1Char(',')), target));
        };
        return c;
    }

    // A grid of 200 plays "p000" to "p199", many rows more than the window holds, shown unless
    // told otherwise.
    BrowserGridView* shownGridOf200(bool show = true)
    {
        std::vector<BrowserItem> list;
        // The number is padded to three digits, 7 giving "p007", so the order by name is also the
        // order by number.
        for (int i = 0; i < 200; ++i)
            list.push_back(browserItem(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'))));
        auto* grid = new BrowserGridView({ items(list), {}, {}, callbacks(), {}, {}, {} }, &window);
        grid->resize(780, 580);
        if (show)
            window.show();
        settle();
        return grid;
    }

    // The scheduler comes first because members are destroyed in reverse order: it must outlive
    // both the scope that makes it current and the widgets in the window.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QWidget window;
    QStringList log;
    QStringList shown;
};

TEST_F(BrowserViews, GridBuildsOnlyTheCardsInView)
{
    BrowserGridView* grid = shownGridOf200();
    // The keys cover the whole list, while widgets exist only for entries near the viewport. The
    // two counts must therefore differ widely.
    EXPECT_EQ(grid->entryKeys().size(), 200);
    const int built = grid->area()->builtKeys().size();
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 60) << "a 580 px high view holds a few rows of cards";
    EXPECT_EQ(shown.size(), built) << "each built card was announced";
    // A jump to the end has to build the last card and also drop the first from the built set;
    // otherwise the number of widgets would grow with scrolling.
    grid->area()->verticalScrollBar()->setValue(grid->area()->verticalScrollBar()->maximum());
    settle();
    EXPECT_TRUE(grid->area()->builtKeys().contains(QStringLiteral("item:p199")));
    EXPECT_FALSE(grid->area()->builtKeys().contains(QStringLiteral("item:p000")));
}

TEST_F(BrowserViews, AHiddenGridBuildsNoCardsUntilItIsShown)
{
    // The helper settles even when it shows nothing, so an empty result means that building was
    // held back, not that it had no chance to run.
    BrowserGridView* grid = shownGridOf200(false);
    EXPECT_TRUE(grid->area()->builtKeys().isEmpty());
    EXPECT_TRUE(shown.isEmpty()) << "no play asked for before its card can be seen";
    window.show();
    settle();
    EXPECT_FALSE(grid->area()->builtKeys().isEmpty());
    EXPECT_TRUE(shown.contains(QStringLiteral("p000")));
}

TEST_F(BrowserViews, CardsInViewAreAnnouncedBeforeThoseAheadOfIt)
{
    BrowserGridView* grid = shownGridOf200();
    // Forgets the first screen's announcements, so what follows comes from the scroll alone.
    shown.clear();
    QScrollBar* bar = grid->area()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    // The visible part in the coordinates of the scrolled content, which the cards' geometry uses
    // as well. Its top is therefore the scroll value and not 0.
    const QRect view(
        0, bar->value(), grid->area()->viewport()->width(), grid->area()->viewport()->height());
    const auto inView = [&](const QString& id) {
        const QWidget* card = grid->entryWidget(QStringLiteral("item:") + id);
        // An id whose card has no widget counts as outside the view.
        return card && card->geometry().intersects(view);
    };
    // A copy taken before any microtask runs, so it holds just what setValue itself announced.
    // Draining first would mix in the cards built ahead, and the two groups could not be told
    // apart.
    const QStringList first = shown;
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), inView)) << "the scroll's own step";
    drainMicrotasks();
    EXPECT_GT(shown.size(), first.size()) << "the cards ahead, above and below, after it";
    // Skips the first group and checks the rest. The view rectangle still applies, since nothing
    // has scrolled in between.
    EXPECT_TRUE(std::none_of(shown.begin() + first.size(), shown.end(), inView));
}

TEST_F(BrowserViews, GridCellWidthsAndTheEmptyFolder)
{
    struct Case {
        int width;
        double maxCard;
    };
    // With both margins taken off, 1200, 840 and 1300 px are left for the cells.
    for (const Case c : { Case { 1200 + 2 * BrowserGridView::margin, 210 },
             Case { 840 + 2 * BrowserGridView::margin, 200 },
             Case { 1300 + 2 * BrowserGridView::margin, 220 } }) {
        BrowserGridView grid(
            { items({ browserItem(QStringLiteral("a")) }), {}, {}, callbacks(), {}, {}, {} });
        // The scroll bar's width is added on top, so the bar does not eat into the room meant for
        // the cells.
        grid.resize(c.width + grid.area()->verticalScrollBar()->sizeHint().width(), 600);
        grid.show();
        settle();
        EXPECT_LE(grid.cellWidth(), c.maxCard) << c.width;
        // The lower bound catches too many columns: in the 1200 px case a cell must be wider than
        // 150 and at most 210.
        EXPECT_GT(grid.cellWidth(), c.maxCard - 60) << c.width;
    }
    const BrowserFolder folder { .id = QStringLiteral("f"), .name = QStringLiteral("F") };
    // The empty-folder state depends on the scope. This view is opened inside folder f, while the
    // one after it stands at the top level and has no plays either, yet must not report an empty
    // folder.
    BrowserGridView scoped({ items({}), { folder }, {}, callbacks(), {}, QStringLiteral("f"), {} });
    EXPECT_TRUE(scoped.showsEmptyFolder());
    BrowserGridView top({ items({}), {}, {}, callbacks(), {}, {}, {} });
    EXPECT_FALSE(top.showsEmptyFolder());
}

TEST_F(BrowserViews, ListShowsTheTreeAndTheUncategorizedHeaderOnlyWithFolders)
{
    const BrowserFolder f2 { .id = QStringLiteral("f2"),
        .name = QStringLiteral("Two"),
        .sortOrder = 2,
        .isExpanded = true };
    const BrowserFolder f1 {
        .id = QStringLiteral("f1"), .name = QStringLiteral("One"), .sortOrder = 1
    };
    // The folders are passed as f2, f1, so the expected order can only come from sortOrder.
    BrowserListView list({ items({ browserItem(QStringLiteral("a"), QStringLiteral("f2")),
                               browserItem(QStringLiteral("b")) }),
        { f2, f1 }, callbacks(), {}, {} });
    // f1 keeps its row although it is empty. Play a follows its expanded folder f2, and b, which
    // has no folder, comes under the extra header.
    EXPECT_EQ(list.rowKeys(),
        (QStringList { QStringLiteral("folder:f1"), QStringLiteral("folder:f2"),
            QStringLiteral("item:a"), QStringLiteral("uncategorized"), QStringLiteral("item:b") }));
    // Replaces the whole input of the same widget. With no folders left there is nothing to set b
    // apart from, so the header has to go as well.
    list.setInput({ items({ browserItem(QStringLiteral("b")) }), {}, callbacks(), {}, {} });
    EXPECT_EQ(list.rowKeys(), (QStringList { QStringLiteral("item:b") }));
}

TEST_F(BrowserViews, DraggingASelectedCardCarriesTheOthersAndALiftClearsThem)
{
    const BrowserSelection selection = BrowserSelection()
                                           .toggle(QStringLiteral("a"))
                                           .toggle(QStringLiteral("b"))
                                           .toggle(QStringLiteral("c"));
    const BrowserFolder folder { .id = QStringLiteral("f"), .name = QStringLiteral("F") };
    auto* grid = new BrowserGridView(
        { items({ browserItem(QStringLiteral("a")), browserItem(QStringLiteral("b")),
              browserItem(QStringLiteral("c")), browserItem(QStringLiteral("d")) }),
            { folder }, {}, callbacks(), selection, {}, {} },
        &window);
    grid->resize(780, 580);
    window.show();
    settle();
    // The cast gives access to the item's body, state and opacity. A missing entry or another type
    // of widget gives null, and the assertion below stops the test before the pointers are used.
    auto* a = dynamic_cast<BrowserItemView*>(grid->entryWidget(QStringLiteral("item:a")));
    auto* b = dynamic_cast<BrowserItemView*>(grid->entryWidget(QStringLiteral("item:b")));
    auto* d = dynamic_cast<BrowserItemView*>(grid->entryWidget(QStringLiteral("item:d")));
    QWidget* f = grid->entryWidget(QStringLiteral("folder:f"));
    ASSERT_TRUE(a && b && d && f);

    // The whole gesture goes to a's body, even when the pointer is over other cards, as the
    // pressed widget keeps the mouse until the release. What lies under the pointer is found from
    // the global position.
    test::mouse(a->body(), QEvent::MouseButtonPress, test::centre(a), Qt::LeftButton);
    // A move of 5 px on both axes, about 7 px in a straight line, is enough to turn the press into
    // a drag.
    test::mouse(a->body(), QEvent::MouseMove, test::centre(a) + QPoint(5, 5), Qt::LeftButton);
    settle();
    ASSERT_TRUE(BrowserDragController::isDragging());
    EXPECT_EQ(grid->draggingId(), QStringLiteral("a"));
    // Only the other selected cards are marked as carried; the card that was grabbed is known by
    // draggingId instead.
    EXPECT_TRUE(b->state().carried);
    EXPECT_FALSE(a->state().carried);
    EXPECT_EQ(b->shownOpacity(), 0.35);
    // The drag image carries a count badge: wider than the bare card image.
    EXPECT_GT(BrowserDragController::imageWidget()->width(), 150);

    // Hovering a selected card is refused; an unselected one accepts.
    test::mouse(a->body(), QEvent::MouseMove, test::centre(b), Qt::LeftButton);
    settle();
    EXPECT_FALSE(b->isDropHovered());
    test::mouse(a->body(), QEvent::MouseMove, test::centre(d), Qt::LeftButton);
    settle();
    EXPECT_TRUE(d->isDropHovered());
    test::mouse(a->body(), QEvent::MouseMove, test::centre(f), Qt::LeftButton);
    test::mouse(a->body(), QEvent::MouseButtonRelease, test::centre(f), Qt::NoButton);
    settle();
    // The drop carries the whole selection although only a was pressed, and d, hovered on the way,
    // receives nothing.
    EXPECT_EQ(log, (QStringList { QStringLiteral("drop a,b,c on f") }));
    EXPECT_FALSE(BrowserDragController::isDragging());
    EXPECT_EQ(grid->draggingId(), std::nullopt);
    EXPECT_FALSE(b->state().carried);
}

TEST_F(BrowserViews, TouchNeedsALongPressAndAShortPressOpens)
{
    // Static, so the device is made once and stays valid for the events that point to it.
    static const QPointingDevice* const device
        = test::newTouchScreen(QStringLiteral("views touch"), 78);
    // Sends one touch point directly to a widget. The local position is derived from the global
    // one, so a point over the folder that is sent to a's body lies outside a, just as when a
    // finger slides away.
    const auto touch = [](QWidget* to, QEvent::Type type, QEventPoint::State state, QPoint global) {
        QEventPoint point(0, state, QPointF(to->mapFromGlobal(global)), QPointF(global));
        QTouchEvent event(type, device, Qt::NoModifier, { point });
        QApplication::sendEvent(to, &event);
    };
    const BrowserFolder folder { .id = QStringLiteral("f"), .name = QStringLiteral("F") };
    auto* grid = new BrowserGridView(
        { items({ browserItem(QStringLiteral("a")) }), { folder }, {}, callbacks(), {}, {}, {} },
        &window);
    grid->resize(780, 580);
    window.show();
    settle();
    auto* a = dynamic_cast<BrowserItemView*>(grid->entryWidget(QStringLiteral("item:a")));
    QWidget* f = grid->entryWidget(QStringLiteral("folder:f"));
    touch(a->body(), QEvent::TouchBegin, QEventPoint::Pressed, test::centre(a));
    // The clock has not moved since the press, so this is a short tap.
    touch(a->body(), QEvent::TouchEnd, QEventPoint::Released, test::centre(a));
    settle();
    EXPECT_EQ(log, (QStringList { QStringLiteral("open a") }));

    log.clear();
    touch(a->body(), QEvent::TouchBegin, QEventPoint::Pressed, test::centre(a));
    // 200 ms must not lift the card yet, and 350 ms in all must; the long-press delay lies between
    // the two.
    scheduler.advance(200ms);
    EXPECT_FALSE(BrowserDragController::isDragging());
    scheduler.advance(150ms);
    settle();
    ASSERT_TRUE(BrowserDragController::isDragging());
    touch(a->body(), QEvent::TouchUpdate, QEventPoint::Updated, test::centre(f));
    touch(a->body(), QEvent::TouchEnd, QEventPoint::Released, test::centre(f));
    settle();
    // The log was cleared before this press, so a long press that also opened the play would show
    // up as an extra "open a".
    EXPECT_EQ(log, (QStringList { QStringLiteral("drop a on f") }));
}

TEST_F(BrowserViews, ActionBarReportsSortViewAndDebouncedSearch)
{
    QStringList events;
    BrowserActionBar::Config config;
    config.searchHint = QStringLiteral("Search");
    config.onToggleSearch = [&] { events.append(QStringLiteral("toggle")); };
    config.onSearchChanged
        = [&](const QString& text) { events.append(QStringLiteral("search ") + text); };
    config.viewMode = BrowserViewMode::grid;
    config.onViewModeChanged = [&](BrowserViewMode m) {
        events.append(m == BrowserViewMode::list ? QStringLiteral("list") : QStringLiteral("grid"));
    };
    config.sortOption = BrowserSortOption::name;
    config.onSortChanged = [&](BrowserSortOption o) { events.append(browserSortOptionName(o)); };
    // On the stack although the window is its parent: it is destroyed before the window and takes
    // itself off the parent's list of children, so it is not deleted twice.
    BrowserActionBar bar(config, &window);
    window.show();
    // The tooltip names the mode a click leads to, not the current one, which is grid.
    EXPECT_EQ(bar.viewModeButton()->toolTip(), QStringLiteral("Switch to list"));
    bar.viewModeButton()->click();
    bar.setSearchOpen(true);
    // Qt emits textEdited for typing and not for setText, so the signal is sent by hand.
    bar.searchField()->setText(QStringLiteral("ki"));
    Q_EMIT bar.searchField()->textEdited(QStringLiteral("ki"));
    // The second edit arrives after 100 ms and starts the wait anew, so "ki" is not reported at
    // all. At 249 ms after "kick" nothing may have been sent; one more millisecond completes the
    // 250.
    scheduler.advance(100ms);
    Q_EMIT bar.searchField()->textEdited(QStringLiteral("kick"));
    scheduler.advance(249ms);
    EXPECT_FALSE(events.contains(QStringLiteral("search kick")));
    scheduler.advance(1ms);
    // Over the other menus' roomy padding, as the application's style sets it.
    window.setStyleSheet(QStringLiteral("QMenu::item { padding: 10px 24px 10px 16px; }"));
    bar.openSortMenu();
    ASSERT_NE(bar.sortMenu(), nullptr);
    for (QAction* option : bar.sortMenu()->actions())
        EXPECT_EQ(bar.sortMenu()->actionGeometry(option).height(), 48)
            << option->text().toStdString();
    // The name order is already in use, yet choosing it again is still reported.
    bar.sortMenu()->actions().front()->trigger(); // the current one again
    // The list has no "toggle": opening the search through setSearchOpen does not call the owner
    // back.
    EXPECT_EQ(events,
        (QStringList {
            QStringLiteral("list"), QStringLiteral("search kick"), QStringLiteral("name") }));
}

// The bar's search is the shared field: Escape clears its text first (reported at once) and
// dismisses it when empty; it opens and closes over 250 ms and the panel follows over 200 ms.
TEST_F(BrowserViews, TheActionBarsSearchIsTheSharedFieldAndTheBarMovesToItsSize)
{
    QStringList events;
    BrowserActionBar::Config config;
    config.searchHint = QStringLiteral("Search");
    config.onToggleSearch = [&] { events.append(QStringLiteral("toggle")); };
    config.onSearchChanged
        = [&](const QString& text) { events.append(QStringLiteral("search ") + text); };
    BrowserActionBar bar(config, &window);
    bar.resize(600, bar.sizeHint().height());
    window.show();
    settle();
    ASSERT_NE(bar.search(), nullptr);
    EXPECT_EQ(bar.searchField(), bar.search()->field());
    // Taken while the search is shut. It serves as the base for the open height and, at the end,
    // as the height to return to.
    const int closedHeight = bar.height();
    EXPECT_EQ(bar.searchSlot()->height(), 0);

    bar.setSearchOpen(true);
    settle();
    const int fieldHeight = bar.search()->sizeHint().height();
    // Settling after the advance lets posted layout events run, so the heights read next belong to
    // this moment of the animation.
    scheduler.advance(125ms);
    settle();
    EXPECT_GT(bar.searchSlot()->height(), 0);
    EXPECT_LT(bar.searchSlot()->height(), fieldHeight) << "half way through its 250 ms";
    EXPECT_LT(bar.height(), closedHeight + fieldHeight);
    scheduler.advance(125ms);
    settle();
    EXPECT_EQ(bar.searchSlot()->height(), fieldHeight);
    // The slot is at full height after 250 ms, but the panel around it may still be moving and
    // gets its own 200 ms to catch up.
    scheduler.advance(200ms);
    settle();
    EXPECT_EQ(bar.height(), bar.layout()->sizeHint().height())
        << "the panel has come to its new size";
    // A lower bound only, as the layout may add spacing around the field.
    EXPECT_GE(bar.height(), closedHeight + fieldHeight);

    // Typed text waits for the debounce; Escape clears it at once, then asks to close.
    bar.searchField()->setText(QStringLiteral("kick"));
    Q_EMIT bar.searchField()->textEdited(QStringLiteral("kick"));
    scheduler.advance(250ms);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The clock does not move between the two presses, so the "search " in the log cannot come
    // from the debounce.
    QApplication::sendEvent(bar.searchField(), &escape);
    EXPECT_EQ(bar.searchField()->text(), QString());
    QApplication::sendEvent(bar.searchField(), &escape);
    EXPECT_EQ(events,
        (QStringList {
            QStringLiteral("search kick"), QStringLiteral("search "), QStringLiteral("toggle") }));

    // The owner's query shown quietly is the reported one: deleting it is reported.
    events.clear();
    bar.setSearchTextQuietly(QStringLiteral("ab"));
    scheduler.advance(300ms);
    EXPECT_TRUE(events.isEmpty());
    // The last query reported through the callback was empty too. A field that compared the edit
    // with that one, and not with the quiet "ab", would see no change and stay silent.
    bar.searchField()->setText(QString());
    Q_EMIT bar.searchField()->textEdited(QString());
    scheduler.advance(250ms);
    EXPECT_EQ(events, (QStringList { QStringLiteral("search ") }));

    // Closing takes the same two steps: 250 ms until the slot is flat and hidden, then 200 ms
    // until the panel is back at its first height.
    bar.setSearchOpen(false);
    scheduler.advance(250ms);
    settle();
    EXPECT_EQ(bar.searchSlot()->height(), 0);
    EXPECT_FALSE(bar.searchSlot()->isVisible());
    scheduler.advance(200ms);
    settle();
    EXPECT_EQ(bar.height(), closedHeight);
}

// A card's opacity and a folder row's chevron move over 150 ms, not at once.
TEST_F(BrowserViews, ACardsOpacityAndAFolderRowsChevronMoveOver150Ms)
{
    BrowserItemView::State state { .item = browserItem(QStringLiteral("a")),
        .callbacks = callbacks() };
    auto* card = new BrowserItemCard(state, &window);
    card->resize(200, 240);
    const BrowserFolder folder { .id = QStringLiteral("f"), .name = QStringLiteral("F") };
    auto* row = new BrowserFolderTile({ .folder = folder, .callbacks = callbacks() }, &window);
    row->resize(500, BrowserFolderView::rowHeight + 8);
    window.show();
    settle();
    EXPECT_EQ(card->drawnOpacity(), 1.0) << "a new card stands at once";
    EXPECT_EQ(row->chevronTurn(), 0.0);

    // setState takes a complete state, so the first one is kept, changed in one field and passed
    // again with the same item and callbacks.
    state.carried = true;
    card->setState(state);
    row->setState({ .folder = folder, .callbacks = callbacks(), .open = true });
    settle();
    // shownOpacity is the target and changes at once, while drawnOpacity is still on its way
    // there.
    EXPECT_EQ(card->shownOpacity(), 0.35);
    scheduler.advance(75ms);
    EXPECT_GT(card->drawnOpacity(), 0.35);
    EXPECT_LT(card->drawnOpacity(), 1.0);
    EXPECT_GT(row->chevronTurn(), 0.0);
    EXPECT_LT(row->chevronTurn(), 1.0);
    // 75 + 90 = 165 ms, slightly more than the 150, so the frame that lands on the end value has
    // run and exact comparison is possible.
    scheduler.advance(90ms); // its last frame
    EXPECT_EQ(card->drawnOpacity(), 0.35);
    EXPECT_EQ(row->chevronTurn(), 1.0);
}

// The pointer over a card's "½" finds the badge, whose tooltip names the half-field mode; over
// a badge without a tooltip it finds the card beneath.
TEST_F(BrowserViews, HoveringTheHalfFieldBadgeNamesTheMode)
{
    BrowserItem::Fields f;
    f.id = QStringLiteral("h");
    f.name = QStringLiteral("Half");
    f.activityId = QStringLiteral("soccer");
    f.thumbnail = PendingThumbnail {};
    // The badge comes from a function that is given its parent, so the widget is created inside
    // the card and belongs to it.
    f.badges.append({ BrowserBadgeSlot::topRight, [](QWidget* parent) {
                         auto* holder = new QWidget(parent);
                         auto* row = new QHBoxLayout(holder);
                         row->setContentsMargins(0, 0, 0, 0);
                         row->addWidget(makeHalfFieldBadge(holder));
                         row->addWidget(makePresetCountChip(2, holder));
                         // Gives the holder the size its layout asks for, with both badges side by
                         // side.
                         holder->adjustSize();
                         return holder;
                     } });
    BrowserItemView::State state { .item = BrowserItem(std::move(f)), .callbacks = callbacks() };
    auto* card = new BrowserItemCard(state, &window);
    card->resize(200, 240);
    window.show();
    settle();
    const QList<QWidget*> badges = card->findChildren<QWidget*>();
    QWidget* half = nullptr;
    QWidget* chip = nullptr;
    // The chip has no tooltip to go by, so it is taken as the first sibling listed after the
    // half-field badge. This relies on the badge being added to the row before the chip.
    for (QWidget* w : badges) {
        if (w->toolTip() == QStringLiteral("Half-Field Mode"))
            half = w;
        else if (half && !chip && w->parentWidget() == half->parentWidget())
            chip = w;
    }
    ASSERT_NE(half, nullptr);
    ASSERT_NE(chip, nullptr);
    const QPoint overHalf = half->mapTo(card, half->rect().center());
    EXPECT_EQ(card->childAt(overHalf), half);
    const QPoint overChip = chip->mapTo(card, chip->rect().center());
    // childAt passes over widgets that are transparent for the mouse, so it gives the widget a
    // real press would reach.
    EXPECT_NE(card->childAt(overChip), chip) << "presses over it reach the card";
}

// Top-right badges of their own slots stand in their given order, the last 8 from the edge.
TEST_F(BrowserViews, TopRightBadgesKeepTheirOrder)
{
    BrowserItem::Fields f;
    f.id = QStringLiteral("o");
    f.activityId = QStringLiteral("soccer");
    f.thumbnail = PendingThumbnail {};
    for (const char* name : { "first", "second" }) {
        // The name is captured by value because the function is called by the card, after the loop
        // variable is gone.
        f.badges.append({ BrowserBadgeSlot::topRight, [name](QWidget* parent) {
                             QWidget* badge = makePresetCountChip(3, parent);
                             badge->setObjectName(QLatin1String(name));
                             return badge;
                         } });
    }
    auto* card = new BrowserItemCard(
        { .item = BrowserItem(std::move(f)), .callbacks = callbacks() }, &window);
    card->resize(200, 240);
    window.show();
    settle();
    QWidget* first = card->findChild<QWidget*>(QStringLiteral("first"));
    QWidget* second = card->findChild<QWidget*>(QStringLiteral("second"));
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->mapTo(card, QPoint()).x(), second->mapTo(card, QPoint()).x());
    // Compares right edges in the card's coordinates: if the parent of the badges ends at x = 200,
    // the second badge must end at 192.
    EXPECT_EQ(second->mapTo(card, QPoint(second->width(), 0)).x(),
        first->parentWidget()->mapTo(card, QPoint(first->parentWidget()->width(), 0)).x() - 8);
}

// A list row's name and subtitle take up to two lines each, cut with "…" after the second; the
// subtitle keeps one line when the name needs both. Read from the drawn rows: which bands of the
// text zone hold ink.
TEST_F(BrowserViews, ListRowsShowNamesAndSubtitlesOnUpToTwoLines)
{
    const QString longText = QStringLiteral(
        "Overlap on the left wing with the full back running past the winger into space");
    // Paints one row off screen and returns each y at which the text zone holds ink. The last
    // entry tells how far down the text reaches.
    const auto inkRows = [](const QString& name, const QString& subtitle) {
        BrowserItem::Fields f;
        f.id = QStringLiteral("p1");
        f.name = name;
        f.activityId = QStringLiteral("soccer");
        f.subtitle = subtitle;
        f.thumbnail = PendingThumbnail {};
        BrowserItemTile tile({ BrowserItem(std::move(f)), {}, {} });
        tile.resize(420, BrowserItemView::rowHeight + 8);
        // The tile is not shown, so the style and fonts have to be applied explicitly before it is
        // measured and grabbed.
        tile.ensurePolished();
        const QImage image = tile.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A pixel near the top edge, above the text, gives the ground colour the others are
        // compared with.
        const QColor ground = image.pixelColor(130, 4);
        // Rows of the text zone (right of the thumbnail, left of the actions) with ink in them.
        std::vector<int> rows;
        for (int y = 8; y < BrowserItemView::rowHeight; ++y) {
            for (int x = 124; x < 420 - 64; ++x) {
                const QColor c = image.pixelColor(x, y);
                // The margin of 60 lightness steps leaves out faint shades, and the break records
                // a row once however much ink it holds.
                if (std::abs(c.lightness() - ground.lightness()) > 60) {
                    rows.push_back(y);
                    break;
                }
            }
        }
        return rows;
    };
    // The zone starts 10 down: a name line, a gap of 2 and a subtitle line end here.
    const AppTheme& theme = currentTheme();
    // With line heights of 20 and 16 this would be 10 + 20 + 2 + 16 = 48, so ink below 48 means
    // that a text has wrapped.
    const int oneEach = 10 + static_cast<int>(QFontMetricsF(theme.texts.titleSmall.font()).height())
        + 2 + static_cast<int>(QFontMetricsF(theme.texts.bodySmall.font()).height());
    struct Case {
        const char* name;
        QString title;
        QString subtitle;
        bool beyondOneEach;
    };
    const Case cases[] = {
        { "one line each", QStringLiteral("Wing"), QStringLiteral("Soccer play"), false },
        { "two lines of name", longText, QStringLiteral("Soccer play"), true },
        { "two lines of subtitle", QStringLiteral("Wing"), longText, true },
        { "both long", longText, longText, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> rows = inkRows(c.title, c.subtitle);
        ASSERT_FALSE(rows.empty());
        // The last inked row decides: it lies past the limit exactly when the name, the subtitle
        // or both need a second line.
        EXPECT_EQ(rows.back() > oneEach, c.beyondOneEach) << rows.back();
        EXPECT_LT(rows.back(), BrowserItemView::rowHeight - 8) << "nothing past the text zone";
    }
}

TEST_F(BrowserViews, ScopeBannerPathAndDrops)
{
    const BrowserFolder a { .id = QStringLiteral("a"), .name = QStringLiteral("A") };
    const BrowserFolder b {
        .id = QStringLiteral("b"), .name = QStringLiteral("B"), .parentId = QStringLiteral("a")
    };
    const BrowserFolder c { .id = QStringLiteral("c"),
        .name = QStringLiteral("C"),
        .parentId = QStringLiteral("b"),
        .description = QStringLiteral("  wide \n\n  play ") };
    QStringList events;
    BrowserScopeBanner banner({ .path = { a, b, c },
        .count = 2,
        .rootLabel = QStringLiteral("Playbook"),
        .selection = BrowserSelection().toggle(QStringLiteral("x")).toggle(QStringLiteral("y")),
        .onNavigate
        = [&](std::optional<QString> id) { events.append(id.value_or(QStringLiteral("root"))); },
        .onDrop =
            [&](const BrowserIdSet& ids, std::optional<QString> id) {
                events.append(QStringLiteral("%1 to %2")
                                  .arg(ids.size())
                                  .arg(id.value_or(QStringLiteral("root"))));
            } });
    // The first crumb is the root, so three crumbs for a path of three folders leave the last
    // folder to the title.
    EXPECT_EQ(banner.crumbs().size(), 3u);
    EXPECT_EQ(banner.title(), QStringLiteral("C"));
    // Runs of blanks and line breaks in the description shrink to single spaces and the ends are
    // trimmed, before the count is appended.
    EXPECT_EQ(banner.details(), QStringLiteral("wide play · 2 strategies"));
    banner.goUp();
    // Calls the drop handler directly, without a drag. The dragged x is part of the selection of x
    // and y, so both are moved and the event reads "2 to root".
    BrowserDropArea::under(banner.crumbs()[0])->handlers().onDrop(QStringLiteral("x"));
    EXPECT_EQ(events, (QStringList { QStringLiteral("b"), QStringLiteral("2 to root") }));

    BrowserScopeBanner single({ .path = { a },
        .count = 0,
        .rootLabel = QStringLiteral("Playbook"),
        .onNavigate
        = [&](std::optional<QString> id) { events.append(id.value_or(QStringLiteral("root"))); } });
    // With a single folder in the path the level above is the root, reported as an absent id.
    single.goUp();
    EXPECT_EQ(events.last(), QStringLiteral("root"));
    EXPECT_EQ(single.details(), QStringLiteral("No strategies"));
    EXPECT_EQ(BrowserDropArea::under(single.crumbs()[0]), nullptr) << "no drops without a handler";

    bool closed = false;
    BrowserScopePanel panel({ .tint = Qt::blue,
        .background = new QWidget,
        .onClose = [&] { closed = true; },
        .banner = nullptr,
        .content = new QWidget,
        .onBackdropDrop = {} });
    panel.resize(1200, 700);
    // The sheet is limited to 900 px and centred: (1200 - 900) / 2 leaves 150 on the left.
    EXPECT_EQ(panel.sheetRect().width(), 900);
    EXPECT_EQ(panel.sheetRect().left(), 150);
    (void)closed;
}

// The actions button of each card and row: the actions its owner gives at the moment of the
// tap (the card outlives many states), no header entry in the popup menu, and on a phone the
// sheet headed by the item's picture frame, its name ("Loading..." while unresolved) and its
// subtitle; a folder's frame holds its icon and the subtitle counts its items.
TEST(BrowserCardActions, ActionsAndHeaderAreThoseOfTheMomentOfTheTap)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    // Unlike the fixture's version this one advances the clock, by 300 ms a call, so transitions
    // can end before the widgets are examined.
    const auto settle = [&scheduler] {
        drainMicrotasks();
        scheduler.advance(300ms);
        drainMicrotasks();
    };
    enum class Kind { card, tile, unresolvedTile, folderCard };
    struct Case {
        Kind kind;
        QString title;
        QString subtitle;
    };
    const Case cases[] = {
        { Kind::card, QStringLiteral("P1"), QStringLiteral("Soccer play") },
        { Kind::tile, QStringLiteral("P1"), QStringLiteral("Soccer play") },
        { Kind::unresolvedTile, QStringLiteral("Loading..."), QString() },
        { Kind::folderCard, QStringLiteral("Drills"), QStringLiteral("3 strategies") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.title + QLatin1Char(' ') + QString::number(int(c.kind))));
        QStringList log;
        // Raised before each tap and read by reference when the actions are requested. An id of
        // "rename1" in the log would mean that the actions were stored when the card was built.
        int generation = 1;
        const auto actionsNow = [&generation](const QString&) {
            ItemAction rename;
            rename.id = QStringLiteral("rename%1").arg(generation);
            rename.icon = 0xE3C9;
            rename.label = QStringLiteral("Rename");
            return std::vector<ItemAction> { rename };
        };
        BrowserCallbacks callbacks;
        callbacks.itemActions = actionsNow;
        callbacks.folderActions = actionsNow;
        callbacks.onItemAction = [&log](const QString& a, const QString& id) {
            log.append(a + QLatin1Char(' ') + id);
        };
        // Plays and folders log through the same function, so the expected entries differ only in
        // the id.
        callbacks.onFolderAction = callbacks.onItemAction;

        QMainWindow window;
        auto* navigator = new routing::Navigator();
        auto* page = new QWidget();
        QWidget* view = nullptr;
        if (c.kind == Kind::folderCard) {
            BrowserFolderView::State state;
            state.folder.id = QStringLiteral("f1");
            state.folder.name = QStringLiteral("Drills");
            state.itemCount = 3;
            state.subfolders = 2; // not counted in the header
            state.callbacks = callbacks;
            view = new BrowserFolderCard(state, page);
        } else {
            BrowserItem::Fields f;
            f.id = QStringLiteral("p1");
            // The unresolved play keeps an empty name, activity and subtitle, which is what makes
            // the header fall back to "Loading..." alone.
            if (c.kind != Kind::unresolvedTile) {
                f.name = QStringLiteral("P1");
                f.activityId = QStringLiteral("soccer");
                f.subtitle = QStringLiteral("Soccer play");
            }
            f.thumbnail = PendingThumbnail {};
            BrowserItemView::State state { BrowserItem(std::move(f)), {}, callbacks };
            view = c.kind == Kind::card ? static_cast<QWidget*>(new BrowserItemCard(state, page))
                                        : new BrowserItemTile(state, page);
        }
        view->resize(
            c.kind == Kind::card || c.kind == Kind::folderCard ? QSize(200, 220) : QSize(600, 78));
        navigator->go(QStringLiteral("/"), QStringLiteral("home"), page);
        // The window now owns the navigator and deletes it at the end of the case.
        window.setCentralWidget(navigator);
        window.resize(1280, 800);
        window.show();
        settle();
        auto* button = findWidget<ItemActionsButton>(view);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isCompact(), c.kind == Kind::card || c.kind == Kind::folderCard)
            << "compact on cards";
        EXPECT_EQ(button->width(), 40) << "a padded target in both forms";

        // A wide window: the menu, with the actions given now and no header entry.
        generation = 2;
        // open() returns the popup menu in a wide window and null when it uses the sheet, which is
        // how the two forms are told apart here.
        QMenu* menu = button->open();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->data().toString(), QStringLiteral("rename2"));
        menu->actions()[0]->trigger();
        // Triggering an action from code does not dismiss the menu, so it is closed before the
        // window changes its shape.
        menu->close();
        settle();

        // A phone-shaped window: the sheet and its header.
        window.resize(900, 500);
        settle();
        generation = 3;
        EXPECT_EQ(button->open(), nullptr);
        ASSERT_NE(button->sheet(), nullptr);
        settle();
        QWidget* header = button->sheet()->findChild<QWidget*>(QStringLiteral("ItemActionsHeader"));
        ASSERT_NE(header, nullptr);
        auto* leading = findWidget<BrowserRowThumbnailShell>(header);
        ASSERT_NE(leading, nullptr);
        EXPECT_EQ(leading->size(), QSize(96, 54));
        QStringList texts;
        for (const QLabel* label : header->findChildren<QLabel*>())
            texts << label->text();
        // Labels are compared as a complete list, so an empty subtitle label for the unresolved
        // play would fail as well.
        QStringList wanted { c.title };
        if (!c.subtitle.isEmpty())
            wanted << c.subtitle;
        EXPECT_EQ(texts, wanted);
        // The leading frame paints the thumbnail ground, drawn over by nothing else here.
        const QImage picture = leading->grab().toImage();
        // The point is half way across the 96 px frame and 2 px from its top, away from the
        // corners and from an icon in the middle.
        EXPECT_EQ(picture.pixelColor(48, 2).rgb(), browserThumbnailBackground().rgb());
        const QList<QAbstractButton*> rows = button->sheet()->findChildren<QAbstractButton*>();
        ASSERT_EQ(rows.size(), 1);
        rows[0]->click();
        settle();
        const QString id = c.kind == Kind::folderCard ? QStringLiteral("f1") : QStringLiteral("p1");
        // One entry comes from the menu and one from the sheet, each with the generation set just
        // before its tap: "rename2 p1", then "rename3 p1".
        EXPECT_EQ(
            log, QStringList({ QStringLiteral("rename2 ") + id, QStringLiteral("rename3 ") + id }));
    }
}

} // namespace
} // namespace velmora
