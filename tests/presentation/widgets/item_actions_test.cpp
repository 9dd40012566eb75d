#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/routing/navigator.h"
#include "presentation/widgets/foundation/item_actions_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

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
        drainMicrotasks();
        scheduler.advance(300ms);
        drainMicrotasks();
    }
    QList<QAbstractButton*> rows() const
    {
        return button->sheet() ? button->sheet()->findChildren<QAbstractButton*>()
                               : QList<QAbstractButton*>();
    }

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
    EXPECT_EQ(log, QStringList({ QStringLiteral("opened"), QStringLiteral("selected delete") }));
    EXPECT_EQ(navigator->depth(), 1) << "the sheet closed";
}

TEST_F(ItemActionsTest, SheetClosedWithoutAPickIsACancel)
{
    show(QSize(900, 500));
    button->open();
    settle();
    QWidget* barrier = navigator->topRoute();
    ASSERT_NE(barrier, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(barrier, &escape);
    settle();
    EXPECT_EQ(log, QStringList({ QStringLiteral("opened"), QStringLiteral("cancelled") }));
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

} // namespace

} // namespace velmora
