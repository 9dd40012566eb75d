#pragma once

#include "editor_test_support.h"

#include "presentation/screens/editor/strategy_editor_screen.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

namespace velmora::testing {

// The editor screen in a shown main window over the test library, navigations recorded.
class EditorWindowTest : public EditorTest {
protected:
    StrategyEditorScreen& show(StrategyEditorParameters parameters, QSize size = { 1280, 800 })
    {
        openLibrary();
        window = std::make_unique<QMainWindow>();
        window->resize(size);
        screen = new StrategyEditorScreen(container(), std::move(parameters), nullptr);
        screen->setNavigation([this](const QString& kind, const QString& location) {
            navigations.append(kind + QLatin1Char(' ') + location);
        });
        window->setCentralWidget(screen);
        window->show();
        settleUi();
        return *screen;
    }
    // The microtasks, frames and window events of a few 10 ms steps.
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

    std::unique_ptr<QMainWindow> window;
    StrategyEditorScreen* screen = nullptr;
    QStringList navigations;
};

} // namespace velmora::testing
