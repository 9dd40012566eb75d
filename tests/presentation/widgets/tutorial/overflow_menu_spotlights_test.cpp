/*
 * Exercises the spotlights that light certain entries of the editor's overflow menu during a
 * lesson step and veil everything else. A test starts guidance on a step, opens the button and
 * lets the test clock settle; a veil then lies in the layer and a second one over the menu or
 * sheet, and both must go when that closes. To see what is lit, the veil is rendered into an
 * image, where an alpha of 0 means lit. One fixture has a plain screen that opens a menu, the
 * other a phone-sized window with a navigator that opens a bottom sheet.
 */
#include "presentation/widgets/foundation/item_action.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/tutorial/overflow_menu_spotlights.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"

#include "presentation/routing/navigator.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>

#include <gtest/gtest.h>

#include "tutorial_test_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// The editor's overflow menu button on a screen with the lesson layer over it.
class OverflowMenuSpotlightsTest : public TutorialClockTest {
protected:
    // The screen owns the button and the layer, so the raw pointers hold as long as it does. The
    // layer is created after the button and therefore stacks above it.
    OverflowMenuSpotlightsTest()
    {
        screen.resize(1000, 800);
        screen.show();
        button = new ItemActionsButton(QStringLiteral("More"), &screen);
        button->setObjectName(QStringLiteral("overflow_menu"));
        button->setGeometry(950, 10, 40, 40);
        std::vector<ItemAction> actions;
        // The id serves as the label too. entries() finds an action again by the id in its data,
        // so the button has to pass the id on to the menu's actions.
        for (const char* id : { "share", "share_to_team", "publish_community", "link_video" })
            actions.push_back({ .id = QString::fromLatin1(id), .label = QString::fromLatin1(id) });
        button->setActions(actions);
        button->show();
        layer = new TutorialLayer(container, &screen);
        layer->show();
    }
    // Builds the spotlights before the guidance starts, so they are there when the step begins. In
    // a loop the new object is constructed before the assignment destroys the one of the previous
    // case. The guidance runs as share_publish in each call; `tutorialId` goes to the spotlights
    // alone.
    void start(std::vector<const char*> stepIds, std::optional<QString> tutorialId = {})
    {
        spotlights = std::make_unique<OverflowMenuSpotlights>(
            container, &screen, layer, std::move(tutorialId));
        std::vector<TutorialStepDefinition> steps;
        for (const char* id : stepIds) {
            TutorialStepDefinition step;
            step.id = QString::fromLatin1(id);
            steps.push_back(step);
        }
        container.notifier(tutorialGuidanceProvider)
            ->startGuidance(QStringLiteral("share_publish"), steps);
        settle();
    }
    // The rectangle of the menu entries `ids`, in the layer, grown by 6.
    QRect entries(QMenu* menu, std::vector<QString> ids)
    {
        // Uniting with a null rectangle yields the other one, so the first match sets the area. If
        // no id matched, the null rectangle would still be grown, to 12 by 12 around the origin,
        // so callers must pass ids that are in the menu.
        QRect united;
        for (QAction* action : menu->actions())
            if (std::find(ids.begin(), ids.end(), action->data().toString()) != ids.end())
                united |= QRect(
                    layer->mapFromGlobal(menu->mapToGlobal(menu->actionGeometry(action).topLeft())),
                    menu->actionGeometry(action).size());
        return united.adjusted(-6, -6, 6, 6);
    }

    // Members are destroyed in reverse order, so the spotlights go while the screen, with the
    // button and the layer it owns, still exists. Moving this below them would leave them with
    // dangling pointers.
    QWidget screen;
    ItemActionsButton* button = nullptr;
    TutorialLayer* layer = nullptr;
    std::unique_ptr<OverflowMenuSpotlights> spotlights;
};

TEST_F(OverflowMenuSpotlightsTest, EachStepLightsItsEntriesWhileTheMenuIsOpen)
{
    struct Case {
        const char* step;
        std::vector<QString> lit; // none: no spotlight
    };
    // The second case lights two entries through one united rectangle, whose centre is sampled
    // below. That works because share_to_team and publish_community are neighbours in the menu.
    const Case cases[] = {
        { "share_option", { "share" } },
        { "discover_other_options", { "publish_community", "share_to_team" } },
        { "attach_video", {} }, // only in the narrow editor's video lesson
        { "explore_share_dialog", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The extra step keeps the tested one from being the last of the lesson.
        start({ c.step, "after" });
        QMenu* menu = button->open();
        ASSERT_TRUE(menu);
        settle();
        QWidget* veil = layer->spotlight(OverflowMenuSpotlights::slot);
        if (c.lit.empty()) {
            EXPECT_FALSE(veil);
            menu->close();
            settle();
            continue;
        }
        ASSERT_TRUE(veil);
        QWidget* overMenu = layer->windowSpotlight(OverflowMenuSpotlights::slot);
        ASSERT_TRUE(overMenu) << "the menu is a window of its own";
        EXPECT_EQ(overMenu->parentWidget(), menu);
        EXPECT_TRUE(layer->floatingGuidance());
        // DrawChildren without the window background leaves just what the veil and its children
        // paint, so an alpha of 0 means that nothing covers the pixel.
        QImage picture(veil->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        veil->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect hole = entries(menu, c.lit);
        EXPECT_EQ(qAlpha(picture.pixel(hole.center())), 0) << "the entries are lit";
        // The point lies far from the button at (950, 10), well away from the lit entries.
        EXPECT_GT(qAlpha(picture.pixel(100, 700)), 0) << "the rest is veiled";
        // Closed without a choice: both go.
        menu->close();
        settle();
        EXPECT_FALSE(layer->spotlight(OverflowMenuSpotlights::slot));
        EXPECT_FALSE(layer->floatingGuidance());
    }
}

TEST_F(OverflowMenuSpotlightsTest, TheVideoStepLightsLinkVideoInANarrowEditorOnly)
{
    // 600 is the first of the two widths that no longer counts as narrow: the spotlight must
    // appear at 500 and stay away at 600. This bare screen gets a menu at 500 by 800 as well,
    // unlike the fixture with a navigator below.
    for (const int width : { 500, 600 }) {
        SCOPED_TRACE(width);
        screen.resize(width, 800);
        button->move(width - 50, 10);
        start({ "attach_video", "after" }, QStringLiteral("customize_objects"));
        QMenu* menu = button->open();
        ASSERT_TRUE(menu);
        settle();
        EXPECT_EQ(layer->spotlight(OverflowMenuSpotlights::slot) != nullptr, width < 600);
        menu->close();
        settle();
    }
}

// A phone-sized window (500 by 800) opens the same menu as a bottom sheet above the editor.
class OverflowSheetSpotlightsTest : public TutorialClockTest {
protected:
    // The main window takes ownership of its central widget, hence a navigator on the heap. The
    // layer comes last, once the screen is in the navigator and the window is shown.
    OverflowSheetSpotlightsTest()
    {
        navigator = new routing::Navigator;
        screen = new QWidget;
        button = new ItemActionsButton(QStringLiteral("More"), screen);
        button->setObjectName(QStringLiteral("overflow_menu"));
        button->setGeometry(450, 10, 40, 40);
        std::vector<ItemAction> actions;
        for (const char* id : { "share", "share_to_team", "publish_community", "link_video" }) {
            ItemAction action { .id = QString::fromLatin1(id), .label = QString::fromLatin1(id) };
            // The key is the object name by which veilOverRow() finds a row in the sheet, so just
            // the two rows that the cases ask about need one.
            if (action.id == QStringLiteral("share"))
                action.key = QStringLiteral("share_item");
            if (action.id == QStringLiteral("link_video"))
                action.key = QStringLiteral("link_video_item");
            actions.push_back(action);
        }
        button->setActions(actions);
        navigator->go(QStringLiteral("/e"), QStringLiteral("editor"), screen);
        window.setCentralWidget(navigator);
        window.resize(500, 800);
        window.show();
        layer = new TutorialLayer(container, screen);
        layer->show();
        settle();
    }
    // The veil's alpha over the sheet row `name`, from the veil that lies over the sheet.
    int veilOverRow(const QString& name)
    {
        QWidget* veil = layer->windowSpotlight(OverflowMenuSpotlights::slot);
        QWidget* row = button->sheet() ? button->sheet()->findChild<QWidget*>(name) : nullptr;
        if (!veil || !row)
            return -1;
        QImage picture(veil->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        veil->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        // The row and the veil sit under different parents, so the row's centre is taken through
        // global coordinates.
        return qAlpha(picture.pixel(veil->mapFromGlobal(row->mapToGlobal(row->rect().center()))));
    }

    QMainWindow window;
    routing::Navigator* navigator = nullptr;
    QWidget* screen = nullptr;
    ItemActionsButton* button = nullptr;
    TutorialLayer* layer = nullptr;
    std::unique_ptr<OverflowMenuSpotlights> spotlights;
};

TEST_F(OverflowSheetSpotlightsTest, TheSheetFormLightsTheStepsRowAboveTheSheet)
{
    struct Case {
        const char* tutorial;
        const char* step;
        const char* lit;
        const char* veiled;
    };
    // The cases mirror each other: the row lit in one is veiled in the other, so a hole at a fixed
    // place could not pass both.
    const Case cases[] = {
        { "customize_objects", "attach_video", "link_video_item", "share_item" },
        { "share_publish", "share_option", "share_item", "link_video_item" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        spotlights = std::make_unique<OverflowMenuSpotlights>(
            container, screen, layer, QString::fromLatin1(c.tutorial));
        TutorialStepDefinition step;
        step.id = QString::fromLatin1(c.step);
        container.notifier(tutorialGuidanceProvider)
            ->startGuidance(QString::fromLatin1(c.tutorial), { step });
        settle();
        EXPECT_EQ(button->open(), nullptr) << "a phone-sized window opens the sheet";
        ASSERT_TRUE(button->sheet());
        // Gives the sheet time to come to rest before the row positions are compared with the
        // hole.
        advance(500ms);
        ASSERT_TRUE(layer->spotlight(OverflowMenuSpotlights::slot));
        QWidget* overSheet = layer->windowSpotlight(OverflowMenuSpotlights::slot);
        ASSERT_TRUE(overSheet) << "the sheet lies above the screen: it is veiled too";
        // The veil belongs inside the navigator but outside the screen. As a child of the screen
        // it would lie beneath the sheet and veil none of its rows.
        EXPECT_TRUE(navigator->isAncestorOf(overSheet));
        EXPECT_FALSE(screen->isAncestorOf(overSheet));
        EXPECT_EQ(veilOverRow(QString::fromLatin1(c.lit)), 0) << "the step's row is lit";
        EXPECT_GT(veilOverRow(QString::fromLatin1(c.veiled)), 0) << "the other rows are veiled";
        EXPECT_TRUE(layer->floatingGuidance());
        // Closed without a choice: both go.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The key goes straight to the top route, which is the sheet's while the sheet is open.
        QApplication::sendEvent(navigator->topRoute(), &escape);
        advance(500ms);
        EXPECT_FALSE(layer->spotlight(OverflowMenuSpotlights::slot));
        EXPECT_FALSE(layer->windowSpotlight(OverflowMenuSpotlights::slot));
        EXPECT_FALSE(layer->floatingGuidance());
        // Destroyed before the next case starts its guidance, so the old spotlights cannot react
        // to the new step on the same layer.
        spotlights.reset();
    }
}

} // namespace
} // namespace velmora::testing
