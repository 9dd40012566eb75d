#pragma once

#include "editor_test_support.h"

#include "presentation/screens/editor/strategy_editor_screen.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>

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
    // A press on `canvas` at `from`, moved in five 16 ms steps to `to` when they differ, and
    // released there; then the window settles.
    void tapOrDrag(QWidget* canvas, QPointF from, QPointF to)
    {
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button,
                              Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(canvas, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        if (from != to) {
            for (int i = 1; i <= 5; ++i) {
                scheduler().advance(std::chrono::milliseconds(16));
                send(QEvent::MouseMove, from + (to - from) * (i / 5.0), Qt::NoButton,
                    Qt::LeftButton);
            }
        }
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        settleUi();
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
