#include "../../screens/editor/editor_test_support.h"

#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

class EditorTutorialTest : public EditorTest {
protected:
    StrategyEditorScreen& show(StrategyEditorParameters parameters)
    {
        openLibrary();
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 800);
        screen = new StrategyEditorScreen(container(), std::move(parameters), nullptr);
        screen->setNavigation([](const QString&, const QString&) {});
        window->setCentralWidget(screen);
        window->show();
        settleUi();
        return *screen;
    }
    void settleUi()
    {
        for (int i = 0; i < 8; ++i) {
            settle();
            scheduler().advance(std::chrono::milliseconds(10));
            QApplication::processEvents();
        }
        settle();
    }
    void TearDown() override
    {
        window.reset();
        settleUi();
        EditorTest::TearDown();
    }
    StrategyEditorParameters lesson()
    {
        overrideWith(state::Override(defaultContentServiceProvider.overrideWithValue(
            std::shared_ptr<DefaultContentService>(std::make_shared<OneEntryContent>(
                playWith(QStringLiteral("default_demo"), QStringLiteral("Demo"), 2),
                DefaultContentEntry::Kind::tutorial)))));
        StrategyEditorParameters parameters;
        parameters.sandbox = true;
        parameters.defaultId = QStringLiteral("default_demo");
        parameters.tutorialId = QStringLiteral("basics");
        return parameters;
    }

    std::unique_ptr<QMainWindow> window;
    StrategyEditorScreen* screen = nullptr;
};

TEST_F(EditorTutorialTest, OnlyATutorialSandboxGetsTheLayerAboveTheChromeBelowTheOverlays)
{
    show(StrategyEditorParameters {});
    EXPECT_FALSE(screen->tutorialLayer());
    window.reset();
    settleUi();

    show(lesson());
    TutorialLayer* layer = screen->tutorialLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->geometry(), screen->rect());
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QObjectList order = screen->children();
    EXPECT_GT(order.indexOf(layer), order.indexOf(screen->appBar()));
    EXPECT_LT(order.indexOf(layer), order.indexOf(screen->loadingOverlay()));
    EXPECT_LT(order.indexOf(layer), order.indexOf(screen->cleaningOverlay()));
}

TEST_F(EditorTutorialTest, TheLessonSpotlightsTheEditorsOwnControlsAndStopsWithTheScreen)
{
    show(lesson());
    TutorialLayer* layer = screen->tutorialLayer();
    ASSERT_TRUE(layer);
    TutorialStepDefinition undo;
    undo.id = QStringLiteral("undo");
    undo.title = QStringLiteral("Undo");
    undo.targetWidgetKey = QStringLiteral("undo_button");
    TutorialStepDefinition menu = undo;
    menu.id = QStringLiteral("menu");
    menu.targetWidgetKey = QStringLiteral("overflow_menu");
    container()
        .notifier(tutorialGuidanceProvider)
        ->startGuidance(QStringLiteral("basics"), { undo, menu });
    settleUi();
    for (const QString& name : { QStringLiteral("undo_button"), QStringLiteral("overflow_menu") }) {
        QWidget* control = screen->findChild<QWidget*>(name);
        ASSERT_TRUE(control) << name.toStdString();
        EXPECT_EQ(
            layer->spotlightTarget(), QRect(control->mapTo(screen, QPoint(0, 0)), control->size()))
            << name.toStdString();
        EXPECT_TRUE(layer->guidancePanel()->isVisible());
        container().notifier(tutorialGuidanceProvider)->nextStep();
        settleUi();
    }
    window.reset();
    settleUi();
    EXPECT_FALSE(container().read(tutorialGuidanceProvider));
}

} // namespace
} // namespace velmora::testing
