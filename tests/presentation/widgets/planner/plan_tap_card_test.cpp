/*
 * Sends key events and accessibility queries to a tap card in a shown window, to check that it
 * acts as one button for keyboard and assistive technology alike. Both looks go through the same
 * steps, each in a fresh window with a line edit ahead of the card, so Tab has somewhere to start
 * from. The card's callback counts taps, and the checks compare differences in that count. The
 * second test asks the target sheet's tiles for the same role and focus policy without showing the
 * sheet.
 */
#include "presentation/widgets/planner/plan_target_sheet.h"
#include "presentation/widgets/planner/planner_parts.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Runs the pending events after the release, so effects that were queued are in place when it
// returns. The ASSERT leaves only this helper: a null widget records a failure and the calling
// test goes on.
void pressKey(QWidget* to, int key, const QString& text = {})
{
    ASSERT_TRUE(to);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
    QApplication::processEvents();
}

// A keyboard user reaches a plan card with Tab and opens it with Enter or Space, as a tap would;
// assistive technology meets one pressable button by the card's name, without its labels but
// with the card's own buttons.
TEST(PlanTapCard, TabReachesItAndEnterOrSpaceOpensItAsOneButton)
{
    for (const auto look : { PlanTapCard::Look::framed, PlanTapCard::Look::plain }) {
        SCOPED_TRACE(look == PlanTapCard::Look::framed ? "framed" : "plain");
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* search = new QLineEdit(&window);
        column->addWidget(search);
        int taps = 0;
        auto* card = new PlanTapCard(
            QStringLiteral("Tuesday drills, 45 min"), [&] { ++taps; }, &window, look);
        auto* line = new QHBoxLayout(card);
        line->addWidget(new QLabel(QStringLiteral("Tuesday drills"), card));
        auto* remove = new QToolButton(card);
        remove->setAccessibleName(QStringLiteral("Remove"));
        line->addWidget(remove);
        column->addWidget(card);
        window.show();
        window.activateWindow();
        // Focus belongs to the active window; without one, focusWidget() would be null and the Tab
        // check below could not hold.
        QApplication::setActiveWindow(&window);
        search->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();

        pressKey(search, Qt::Key_Tab, QStringLiteral("\t"));
        ASSERT_EQ(QApplication::focusWidget(), card) << "Tab reaches the card";
        struct Key {
            int key;
            const char* text;
            int taps;
        };
        // Return and Enter are separate key codes, so each has its own row. The letter A is the
        // counter-check: it must leave the count alone.
        for (const Key& k : { Key { Qt::Key_Return, "\r", 1 }, Key { Qt::Key_Enter, "\r", 1 },
                 Key { Qt::Key_Space, " ", 1 }, Key { Qt::Key_A, "a", 0 } }) {
            const int before = taps;
            pressKey(QApplication::focusWidget(), k.key, QString::fromLatin1(k.text));
            EXPECT_EQ(taps - before, k.taps) << k.text;
        }

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::Button);
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Tuesday drills, 45 min"));
        ASSERT_EQ(face->childCount(), 1) << "the label is left out, the remove button kept";
        EXPECT_EQ(face->child(0)->text(QAccessible::Name), QStringLiteral("Remove"));
        // Index and child must mirror each other: the button is the second widget in the card but
        // the first accessible child, so 0 is right, not 1.
        EXPECT_EQ(face->indexOfChild(face->child(0)), 0);
        auto* action = face->actionInterface();
        ASSERT_TRUE(action);
        const int before = taps;
        action->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(taps - before, 1) << "pressed through assistive technology";
    }
}

// The new-session sheet's tiles are such cards too.
TEST(PlanTapCard, TheTargetSheetsTilesAreFocusableButtons)
{
    PlanTargetSheet sheet(std::nullopt);
    const auto tiles = sheet.findChildren<QFrame*>(QStringLiteral("plan-target-tile"));
    ASSERT_EQ(tiles.size(), 2);
    for (QFrame* tile : tiles) {
        // The search above is by object name and QFrame, so the cast is what proves the real type.
        EXPECT_NE(dynamic_cast<PlanTapCard*>(tile), nullptr);
        EXPECT_EQ(tile->focusPolicy(), Qt::StrongFocus);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tile);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::Button);
        EXPECT_EQ(face->childCount(), 0);
    }
}

} // namespace
} // namespace velmora
