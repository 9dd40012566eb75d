/*
 * Checks the button that offers a list of item actions, as a sheet in a phone-shaped window and as
 * a popup menu in a wide one. show() builds a page with the button inside a navigator, open()
 * brings up either form, and the button's callbacks write to a log that the tests compare. Timers
 * and animations run on a virtual scheduler, so they stand still until a test advances it. Later
 * tests cover a page rebuilt while its menu is open, the sheet's scrolling, and names that contain
 * markup.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/provider.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_style.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/holder_widget.h"
#include "support/mouse_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// One plain, one disabled and one destructive action, in this order. Tests reach them by index, so
// 1 has to stay the row that takes no tap and 2 the delete.
std::vector<ItemAction> actions()
{
    ItemAction rename;
    rename.id = QStringLiteral("rename");
    rename.icon = 0xE3C9;
    rename.label = QStringLiteral("Rename");
    ItemAction move;
    move.id = QStringLiteral("move");
    move.icon = 0xE2C7;
    move.label = QStringLiteral("Move");
    move.enabled = false;
    ItemAction remove;
    remove.id = QStringLiteral("delete");
    remove.icon = 0xE92E;
    remove.label = QStringLiteral("Delete");
    remove.destructive = true;
    return { rename, move, remove };
}

class ItemActionsTest : public ::testing::Test {
protected:
    void show(QSize size)
    {
        // Called again within a test, this replaces the old page: the main window owns its central
        // widget, and navigator and button are set to the new objects.
        navigator = new routing::Navigator();
        auto* page = new QWidget();
        button = new ItemActionsButton(QStringLiteral("More"), page);
        button->move(100, 100);
        button->setActions(actions());
        button->setHeader(QStringLiteral("Counter attack"), QStringLiteral("Play"));
        button->onSelected([this](const QString& id) { log << QStringLiteral("selected ") + id; });
        button->onCancelled([this] { log << QStringLiteral("cancelled"); });
        button->onOpened([this] { log << QStringLiteral("opened"); });
        navigator->go(QStringLiteral("/"), QStringLiteral("home"), page);
        window.setCentralWidget(navigator);
        window.resize(size);
        window.show();
        settle();
    }
    void settle()
    {
        // The first drain starts what is waiting, 300 ms let the sheet's entrance run out, and the
        // second drain delivers what its end queued.
        drainMicrotasks();
        scheduler.advance(300ms);
        drainMicrotasks();
    }
    QList<QAbstractButton*> rows() const
    {
        return button->sheet() ? button->sheet()->findChildren<QAbstractButton*>()
                               : QList<QAbstractButton*>();
    }

    // The scheduler is declared before the window, so it is destroyed after it and is still there
    // while the widgets go.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QMainWindow window;
    routing::Navigator* navigator = nullptr;
    ItemActionsButton* button = nullptr;
    QStringList log;
};

TEST_F(ItemActionsTest, PhoneShapedWindowOpensTheSheetAndAPickIsReportedOnce)
{
    // 900 wide but 500 high: the shorter side makes it a phone.
    show(QSize(900, 500));
    // Null means the sheet was chosen; in a wide window open() returns the menu. The sheet exists
    // at once, while the opened callback waits for the entrance to end.
    EXPECT_EQ(button->open(), nullptr);
    ASSERT_NE(button->sheet(), nullptr);
    settle();
    EXPECT_EQ(log, QStringList { QStringLiteral("opened") });
    // The header tile comes first, then the rows.
    QLabel* title = button->sheet()->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Counter attack"));
    const QList<QAbstractButton*> shown = rows();
    ASSERT_EQ(shown.size(), 3);
    // The disabled row takes no tap.
    EXPECT_FALSE(shown[1]->isEnabled());
    shown[1]->click();
    settle();
    EXPECT_EQ(log.size(), 1);
    shown[2]->click();
    settle();
    // The sheet closes through the pick, and that closing must not be logged as a cancel too.
    EXPECT_EQ(log, QStringList({ QStringLiteral("opened"), QStringLiteral("selected delete") }));
    EXPECT_EQ(navigator->depth(), 1) << "the sheet closed";
}

// The compact form draws a small faint disc but keeps the padded target: a press beside the
// disc, inside the target, still opens the menu.
TEST_F(ItemActionsTest, ACompactButtonDrawsASmallDiscInsideAPaddedTarget)
{
    show({ 1200, 800 });
    button->setCompact(true);
    EXPECT_EQ(button->size(), QSize(40, 40));
    QImage drawn(button->size(), QImage::Format_ARGB32_Premultiplied);
    // The fill is transparent and the flags leave out the window background, so alpha comes only
    // from what the button draws.
    drawn.fill(Qt::transparent);
    button->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    // A 28-pixel disc centred in 40 pixels leaves 6 on each side, so on the middle row x = 3 is
    // clear and x = 8 lies on the disc.
    EXPECT_EQ(qAlpha(drawn.pixel(3, 20)), 0) << "outside the 28-pixel disc";
    EXPECT_GT(qAlpha(drawn.pixel(8, 20)), 0) << "the disc's faint ground";
    test::click(button, QPointF(3, 3));
    settle();
    ASSERT_TRUE(button->menu());
    EXPECT_TRUE(button->menu()->isVisible());
    button->menu()->close();
    settle();
}

TEST_F(ItemActionsTest, SheetClosedWithoutAPickIsACancel)
{
    show(QSize(900, 500));
    button->open();
    settle();
    QWidget* barrier = navigator->topRoute();
    ASSERT_NE(barrier, nullptr);
    // The event goes straight to the top route, the barrier over the page, so the test does not
    // depend on keyboard focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(barrier, &escape);
    settle();
    EXPECT_EQ(log, QStringList({ QStringLiteral("opened"), QStringLiteral("cancelled") }));
}

// The sheet tells it opened when its entrance ends, not after a set time, and never when it was
// closed before; its motion is followed from the first frame until it goes.
TEST_F(ItemActionsTest, TheSheetOpensWhenItsEntranceEndsAndItsMotionIsFollowed)
{
    for (const bool closedEarly : { false, true }) {
        SCOPED_TRACE(closedEarly ? "closed while sliding in" : "left open");
        show(QSize(900, 500));
        log.clear(); // the window's former page and sheet are gone
        std::vector<double> positions;
        button->onSheetAnimation([&positions](double at) { positions.push_back(at); });
        button->open();
        drainMicrotasks();
        scheduler.runFrame();
        // 100 ms is part of the way in: positions have been reported, rise without a step back and
        // stay below 1.0.
        scheduler.advance(100ms);
        EXPECT_TRUE(log.isEmpty()) << "still sliding in";
        ASSERT_FALSE(positions.empty());
        EXPECT_LT(positions.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        if (closedEarly) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(navigator->topRoute(), &escape);
        }
        // Another 400 ms are enough for either case to end. The sheet closed early reports only
        // the cancel and runs back to 0.0; the other reaches 1.0 and reports that it opened.
        scheduler.advance(400ms);
        drainMicrotasks();
        EXPECT_EQ(log,
            closedEarly ? QStringList { QStringLiteral("cancelled") }
                        : QStringList { QStringLiteral("opened") });
        EXPECT_EQ(positions.back(), closedEarly ? 0.0 : 1.0);
        if (!closedEarly) {
            // No time passes after the pop, so the last 0.0 must be reported at once.
            navigator->pop();
            EXPECT_EQ(positions.back(), 0.0) << "told when it goes";
        }
    }
}

TEST_F(ItemActionsTest, DestructiveRowIsSetApartInTheSheetOnly)
{
    show(QSize(900, 500));
    button->open();
    settle();
    // Dividers in the sheet: under the header and above the destructive row (no dividerBefore).
    const auto* column = qobject_cast<QVBoxLayout*>(button->sheet()->layout());
    ASSERT_NE(column, nullptr);
    QStringList order;
    for (int i = 0; i < column->count(); ++i) {
        // Layout items without a widget are passed over. A frame that is no button counts as a
        // divider, and what is neither frame nor button is the header.
        QWidget* item = column->itemAt(i)->widget();
        if (!item)
            continue;
        if (qobject_cast<QFrame*>(item) && !qobject_cast<QAbstractButton*>(item))
            order << QStringLiteral("|");
        else if (auto* row = qobject_cast<QAbstractButton*>(item))
            order << row->text();
        else
            order << QStringLiteral("header");
    }
    EXPECT_EQ(order,
        QStringList({ QStringLiteral("header"), QStringLiteral("|"), QStringLiteral("Rename"),
            QStringLiteral("Move"), QStringLiteral("|"), QStringLiteral("Delete") }));
    navigator->pop();
    settle();

    // A wide window gets the popup menu: no divider before Delete, no header when asked.
    window.resize(1280, 800);
    settle();
    button->setShowHeaderInMenu(false);
    // The window's shorter side is now 800, so the same button opens the menu.
    QMenu* menu = button->open();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(entries,
        QStringList(
            { QStringLiteral("Rename"), QStringLiteral("Move"), QStringLiteral("Delete") }));
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    menu->close();
}

const state::StateProvider<int> revisionProvider { state::Lifetime::kept, 0 };

// A screen whose rows, their menus' buttons among them, are built again on every change.
class RebuiltRows : public HolderWidget {
public:
    RebuiltRows(state::ProviderContainer& container, QStringList& log, QWidget* parent)
        : HolderWidget(container, parent)
        , m_log(&log)
    {
        // Both calls run in the constructor, so the first rows exist as soon as the widget does
        // and builds is 1 from the start. The members rebuild() uses are already initialised here.
        watch(revisionProvider);
        rebuildNow();
    }
    ItemActionsButton* button = nullptr;
    int builds = 0;

protected:
    void rebuild() override
    {
        ++builds;
        // Deleting the button takes its callbacks with it, so a rebuild while its menu is open
        // could lose the pick. On the first build the pointer is null and the delete does nothing.
        delete button;
        button = new ItemActionsButton(QStringLiteral("More"), this);
        // The name is qualified because QWidget::actions() hides the free function inside this
        // class.
        button->setActions(velmora::actions());
        // The revision is captured by value, so a logged pick tells which build its button came
        // from.
        const int revision = container().read(revisionProvider);
        button->onSelected([this, revision](const QString& id) {
            *m_log << QStringLiteral("%1 of revision %2").arg(id).arg(revision);
        });
        button->move(100, 100);
        // Qt does not show a child by itself when it is added to a parent that is already visible.
        button->show();
    }

private:
    QStringList* m_log;
};

TEST_F(ItemActionsTest, AChangeWhileAMenuIsOpenKeepsTheMenuAndRebuildsOnceItCloses)
{
    state::ProviderContainer container;
    auto* page = new QWidget();
    auto* rows = new RebuiltRows(container, log, page);
    rows->resize(400, 300);
    navigator = new routing::Navigator();
    navigator->go(QStringLiteral("/"), QStringLiteral("home"), page);
    window.setCentralWidget(navigator);
    window.resize(1280, 800);
    window.show();
    settle();
    ASSERT_EQ(rows->builds, 1);

    // A QPointer turns null when the menu is deleted, so the checks below can tell a hidden menu
    // from a destroyed one.
    const QPointer<QMenu> menu = rows->button->open();
    ASSERT_NE(menu, nullptr);
    settle();
    ASSERT_TRUE(menu->isVisible());
    // Fresh data arrives while the user reads the menu.
    container.notifier(revisionProvider)->setState(1);
    settle();
    EXPECT_EQ(rows->builds, 1) << "the rows wait for the menu";
    ASSERT_FALSE(menu.isNull()) << "the open menu stays";
    EXPECT_TRUE(menu->isVisible());

    // The user picks an entry with the mouse: the pick reaches the row it was opened from, and
    // the rows follow the change after it.
    QAction* rename = menu->actions().front();
    // The menu's own geometry gives the point, and press and release are both sent, since a QMenu
    // triggers the entry on release.
    const QPoint at = menu->actionGeometry(rename).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(menu->mapToGlobal(at)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(menu->mapToGlobal(at)),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &release);
    settle();
    // The revision was already 1 at the pick; the 0 shows that the old button was kept until its
    // menu had reported. Only the second build takes up the change.
    EXPECT_EQ(log, QStringList { QStringLiteral("rename of revision 0") });
    EXPECT_EQ(rows->builds, 2);

    // With no menu open a change rebuilds at once.
    container.notifier(revisionProvider)->setState(2);
    settle();
    EXPECT_EQ(rows->builds, 3);
}

// However many actions a phone-shaped window is given, each row stands whole, 48 high, under
// the header, and the sheet scrolls to every one of them.
TEST_F(ItemActionsTest, EveryRowOfTheSheetIsWholeAndReachable)
{
    for (const int count : { 4, 8, 12 }) {
        SCOPED_TRACE(count);
        show(QSize(900, 500));
        std::vector<ItemAction> many;
        for (int i = 0; i < count; ++i) {
            ItemAction action;
            action.id = QStringLiteral("a%1").arg(i);
            action.icon = 0xE3C9;
            action.label = QStringLiteral("Action %1").arg(i);
            many.push_back(action);
        }
        button->setActions(many);
        button->open();
        settle();
        // Layout changes travel as posted Qt events, which the virtual scheduler does not run.
        QApplication::processEvents();
        QWidget* sheet = button->sheet();
        ASSERT_NE(sheet, nullptr);
        // A QScrollArea puts its widget inside a viewport, so the scroll area is the grandparent.
        auto* scroll = dynamic_cast<QScrollArea*>(sheet->parentWidget()->parentWidget());
        ASSERT_NE(scroll, nullptr) << "the content lies in the sheet's scroll";
        const QWidget* frame = scroll->parentWidget();
        EXPECT_LE(frame->height(), 500);
        const QWidget* header = sheet->findChild<QWidget*>(QStringLiteral("ItemActionsHeader"));
        ASSERT_NE(header, nullptr);
        EXPECT_GE(header->height(), header->sizeHint().height())
            << "the header's lines stand apart";
        const auto headerLabels = header->findChildren<QLabel*>();
        ASSERT_FALSE(headerLabels.isEmpty());
        EXPECT_EQ(headerLabels.front()->font().weight(), QFont::Weight(600)) << "the title";
        const QList<QAbstractButton*> shown = rows();
        ASSERT_EQ(shown.size(), count);
        EXPECT_GE(shown.front()->y(), header->geometry().bottom());
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(shown[i]->height(), 48) << i;
            if (i > 0) {
                // QRect::bottom() is the last line of pixels inside: a row at y = 0 and 48 high
                // ends at 47, and the next may start at 48.
                EXPECT_GE(shown[i]->y(), shown[i - 1]->geometry().bottom() + 1) << i;
            }
            scroll->ensureWidgetVisible(shown[i], 0, 0);
            // The row's place is measured in the viewport after scrolling, so it must be seen
            // whole, not just touched.
            const QRect inView(shown[i]->mapTo(scroll->viewport(), QPoint(0, 0)), shown[i]->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(inView)) << "row " << i << " reached";
        }
        // Four rows fit: nothing to scroll; twelve are taller than the window.
        if (count == 4) {
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        } else if (count == 12) {
            // Twelve rows need 12 x 48 = 576 pixels, more than the 500 of the window even without
            // the header.
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        }
        navigator->pop();
        settle();
        // takeCentralWidget() hands the widget over to the caller, so it is deleted here. After
        // this navigator and button must not be used until the next show() sets them again.
        delete window.takeCentralWidget();
    }
}

// A name holding markup is shown as the characters its owner typed, in the sheet's header, the
// menu's header and any other label: drawn exactly as a plain-text label of the same text.
TEST_F(ItemActionsTest, AMarkedUpNameIsShownAsItsOwnCharacters)
{
    ThemeStyle::install();
    // The samples hold a full tag, a tag never closed and an entity, each of which rich text would
    // swallow or change.
    const QString names[] = { QStringLiteral("<font color=red size=7>OWNER</font> player"),
        QStringLiteral("Sam <b>"), QStringLiteral("<i>Press</i> &amp; run") };
    // A label of plain text shows its characters; any other must look as it does when told its
    // text is plain.
    const auto drawnLiterally = [](QLabel* label) -> ::testing::AssertionResult {
        // Polishing comes first because a style can change a label at that point; the format read
        // before it could be out of date.
        label->ensurePolished();
        if (label->textFormat() == Qt::PlainText)
            return ::testing::AssertionSuccess();
        const auto drawing = [label] {
            QImage image(label->size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const QImage shown = drawing();
        const Qt::TextFormat format = label->textFormat();
        label->setTextFormat(Qt::PlainText);
        const QImage literal = drawing();
        // The format is put back before the comparison, so the check leaves the label as it was.
        label->setTextFormat(format);
        if (shown != literal)
            return ::testing::AssertionFailure()
                << "drawn as markup: " << label->text().toStdString();
        return ::testing::AssertionSuccess();
    };
    const auto labelShowing = [](QWidget* root, const QString& text) -> QLabel* {
        for (QLabel* label : root->findChildren<QLabel*>()) {
            if (label->text() == text)
                return label;
        }
        return nullptr;
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        show(QSize(900, 500));
        button->setHeader(name, name);
        button->open();
        settle();
        ASSERT_NE(button->sheet(), nullptr);
        QLabel* inSheet = labelShowing(button->sheet(), name);
        ASSERT_NE(inSheet, nullptr) << "the sheet's header";
        EXPECT_TRUE(drawnLiterally(inSheet));
        navigator->pop();
        settle();
        delete window.takeCentralWidget();

        show(QSize(1280, 800));
        button->setHeader(name, name);
        button->setShowHeaderInMenu(true);
        QMenu* menu = button->open();
        ASSERT_NE(menu, nullptr);
        QLabel* inMenu = labelShowing(menu, name);
        ASSERT_NE(inMenu, nullptr) << "the menu's header";
        EXPECT_TRUE(drawnLiterally(inMenu));
        menu->close();
        settle();
        delete window.takeCentralWidget();

        // Any label of the application: the style keeps a typed text as text.
        QWidget page;
        auto* label = new QLabel(name, &page);
        // Both drawings take the label's size, and this label has no layout to give it one.
        label->resize(400, 60);
        EXPECT_TRUE(drawnLiterally(label)) << "a plain label";
    }
}

} // namespace

} // namespace velmora
