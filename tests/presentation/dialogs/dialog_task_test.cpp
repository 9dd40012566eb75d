#include "core/async/microtask_queue.h"
#include "presentation/dialogs/dialog_task.h"

#include <QApplication>
#include <QDialog>
#include <QImage>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The shown grounds of the dialogs open over `window`.
QList<QWidget*> shownScrims(const QWidget& window)
{
    QList<QWidget*> shown;
    for (QWidget* child :
        window.findChildren<QWidget*>(QStringLiteral("DialogScrim"), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            shown.append(child);
    }
    return shown;
}

// The topmost shown child of `window` that is not a window of its own.
QWidget* topChild(const QWidget& window)
{
    const QObjectList& children = window.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* widget = qobject_cast<QWidget*>(*it);
        if (widget && !widget->isWindow() && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// A dialog opens over its window dimmed to 54 %, stays above what the window raises meanwhile,
// and takes the dimming with it when it goes; two open in turn over one window each dim it
// and nothing raises without end.
TEST(OpenDialog, TheWindowBeneathIsDimmedWhileTheDialogIsOpen)
{
    QWidget window;
    window.resize(800, 600);
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 0, 800, 600);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    window.show();
    QApplication::processEvents();

    auto* first = new QDialog(&window);
    const Task<int> firstOpen = openDialog(*first);
    ASSERT_EQ(shownScrims(window).size(), 1);
    EXPECT_EQ(shownScrims(window).front()->geometry(), window.rect());
    QImage image(window.size(), QImage::Format_ARGB32);
    window.render(&image);
    const QColor dimmed = image.pixelColor(400, 300);
    EXPECT_NEAR(dimmed.red(), 255 * (1 - 0x8A / 255.0), 3) << "white under black at 54 %";

    // A panel raised while the dialog is open stays under the ground.
    panel->raise();
    EXPECT_EQ(topChild(window)->objectName(), QStringLiteral("DialogScrim"));
    auto* late = new QWidget(&window);
    late->show();
    late->raise();
    EXPECT_EQ(topChild(window)->objectName(), QStringLiteral("DialogScrim"));

    // A second dialog over the same window, while the first is open.
    auto* second = new QDialog(&window);
    const Task<int> secondOpen = openDialog(*second);
    EXPECT_EQ(shownScrims(window).size(), 2);
    second->reject();
    drainMicrotasks();
    ASSERT_TRUE(secondOpen.isReady());
    EXPECT_EQ(shownScrims(window).size(), 1);
    first->accept();
    drainMicrotasks();
    ASSERT_TRUE(firstOpen.isReady());
    EXPECT_EQ(firstOpen.result(), int(QDialog::Accepted));
    EXPECT_TRUE(shownScrims(window).isEmpty()) << "the ground goes with the dialog";
    delete first;
    delete second;
    QApplication::processEvents();
}

} // namespace
} // namespace velmora
