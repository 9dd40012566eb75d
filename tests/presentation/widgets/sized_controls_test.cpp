/*
 * Checks that buttons and menu entries come out at fixed pixel sizes under the application's
 * themes. The fixture starts each test in the light theme, on a virtual scheduler, and puts the
 * earlier theme back at the end. Each test shows its widget, calls settle() and only then reads
 * geometry, and does the same again after a theme switch or after opening a menu.
 */
#include "presentation/widgets/foundation/sized_controls.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/tutorial/coach_tutorial_card.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velmora {

namespace {

// The application's style sheet in force, light then dark, and the theme before it after.
class SizedControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false); }
    void TearDown() override { ThemeHost::instance().setTheme(before, false); }
    // Runs pending work in order: microtasks, one frame of the virtual scheduler, then Qt's
    // events, among them the posted layout requests. Geometry read without it could still be that
    // of the earlier layout.
    void settle()
    {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
    }

    // Read while the fixture is constructed, which googletest does before SetUp, so it holds the
    // theme from before the light one is set.
    AppTheme before = currentTheme();
    VirtualScheduler scheduler;
    // Declared after the scheduler it is built from: members are destroyed in reverse order, so
    // this one goes first.
    ScopedCurrentScheduler scoped { scheduler };
};

TEST_F(SizedControlsTest, IconButtonsKeepTheirSizeAndTheirGlyphsPlaceInEveryTheme)
{
    // A bare glyph button at the end of a row, as the cards and banners hold it, with its own
    // sheet as those set it.
    for (const int side : { 28, 30, 32, 40 }) {
        SCOPED_TRACE(side);
        QWidget row;
        auto* line = new QHBoxLayout(&row);
        line->setContentsMargins(0, 0, 8, 0);
        line->addStretch(1);
        auto* button = new QPushButton(&row);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; border: none; }"));
        keepIconButtonSize(button, side);
        auto* glyph = new IconLabel(0xE5CD, 16, button);
        // Placed by hand and not by a layout, for example at 6, 6 in a button of 28. It stays
        // there if the button changes size, and the comparison of centres below then fails.
        glyph->move((side - 16) / 2, (side - 16) / 2);
        line->addWidget(button);
        row.resize(400, 60);
        row.show();
        // The same row goes through both themes, so the dark pass also covers a switch on a button
        // already laid out.
        for (const bool dark : { false, true }) {
            ThemeHost::instance().setTheme(
                dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme(), false);
            settle();
            EXPECT_EQ(button->size(), QSize(side, side)) << "dark " << dark;
            // QRect::right() is left + width - 1, so the last pixel is 391: a button of 28 starts
            // at 364.
            EXPECT_EQ(button->geometry().right(), 400 - 8 - 1) << "at the row's end";
            EXPECT_EQ(button->rect().center(), glyph->geometry().center());
        }
    }
}

TEST_F(SizedControlsTest, TheTutorialCardsCloseButtonKeepsItsSizeAtTheRowsEnd)
{
    CoachTutorialCard card(QStringLiteral("Your first play"), 0xE037, 1, 3, {}, {});
    card.resize(480, 160);
    card.show();
    settle();
    auto* close = card.findChild<QPushButton*>(QStringLiteral("coach-tutorial-dismiss"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->size(), QSize(32, 32));
    EXPECT_EQ(close->geometry().right(), card.width() - 8 - 1);
}

// The item actions menu: the header entry and every action 48 high, every divider 16.
TEST_F(SizedControlsTest, TheItemActionsMenusEntriesAre48HighAndItsDividers16)
{
    std::vector<ItemAction> entries;
    for (const char* id : { "rename", "duplicate", "delete" }) {
        ItemAction action;
        action.id = QString::fromLatin1(id);
        action.icon = 0xE3C9;
        action.label = QString::fromLatin1(id);
        action.dividerBefore = action.id == QStringLiteral("delete");
        entries.push_back(action);
    }
    for (const bool subtitle : { false, true }) {
        SCOPED_TRACE(subtitle);
        QWidget page;
        page.resize(600, 400);
        auto* button = new ItemActionsButton(QStringLiteral("More"), &page);
        button->move(300, 40);
        button->setActions(entries);
        button->setHeader(
            QStringLiteral("Counter attack"), subtitle ? QStringLiteral("Play") : QString());
        page.show();
        settle();
        QMenu* menu = button->open();
        ASSERT_NE(menu, nullptr);
        settle();
        QStringList heights;
        for (QAction* action : menu->actions())
            heights << (action->isSeparator() ? QStringLiteral("divider ") : QString())
                    + QString::number(menu->actionGeometry(action).height());
        // Taking the header out leaves a list that is the same with and without a subtitle. Were
        // the first entry a divider, toInt() would give 0 and either check would fail.
        const QString header = heights.takeFirst();
        if (subtitle)
            EXPECT_GE(header.toInt(), kMenuEntryHeight) << "the header grows for its subtitle";
        else
            EXPECT_EQ(header.toInt(), kMenuEntryHeight);
        // In order: the divider under the header, rename, duplicate, the divider that delete asks
        // for through dividerBefore, and delete.
        EXPECT_EQ(heights, QStringList({ "divider 16", "48", "48", "divider 16", "48" }));
        // Closed and settled while the page and its button still exist, as both go at the end of
        // this round.
        menu->close();
        settle();
    }
}

} // namespace
} // namespace velmora
