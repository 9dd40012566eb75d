#include "presentation/routing/leave_keys.h"
#include "presentation/routing/navigator.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora::routing {
namespace {

// A page with a field and, when `back`, a back control that pops it.
QWidget* page(Navigator& navigator, bool back)
{
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->addWidget(new QLineEdit(widget));
    if (back) {
        auto* control = new QPushButton(QStringLiteral("Back"), widget);
        QObject::connect(control, &QPushButton::clicked, &navigator,
            [&navigator, widget] { navigator.popRoute(widget); });
        markBackControl(control);
        column->addWidget(control);
    }
    return widget;
}

// The leave keys, each as a user sends it: to the field that has the focus, travelling on to
// the window when the field does not take it.
struct Way {
    const char* name;
    std::function<void(QWidget* at)> press;
};

void key(QWidget* at, int code, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(at, &press);
}

TEST(LeaveKeys, EachWayLeavesAPageWithABackControlAndNoOtherPage)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    const Way ways[] = {
        { "Escape", [](QWidget* at) { key(at, Qt::Key_Escape, Qt::NoModifier); } },
        { "Alt+Left", [](QWidget* at) { key(at, Qt::Key_Left, Qt::AltModifier); } },
        { "Back key", [](QWidget* at) { key(at, Qt::Key_Back, Qt::NoModifier); } },
        { "mouse back",
            [](QWidget* at) {
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2),
                    QPointF(2, 2), Qt::BackButton, Qt::BackButton, Qt::NoModifier);
                QApplication::sendEvent(at, &press);
            } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QWidget window;
        auto* navigator = new Navigator(&window);
        installLeaveKeys(navigator);
        navigator->resize(400, 300);
        window.resize(400, 300);
        window.show();
        navigator->go(QStringLiteral("/"), QStringLiteral("home"), page(*navigator, false));
        QWidget* top = page(*navigator, true);
        navigator->push(QStringLiteral("/a"), QStringLiteral("a"), top);
        auto* field = top->findChild<QLineEdit*>();
        way.press(field);
        drainMicrotasks();
        EXPECT_EQ(navigator->routeNames(), QStringList { QStringLiteral("home") });
        // The home has no back control: it stays.
        way.press(navigator->topPage()->findChild<QLineEdit*>());
        EXPECT_EQ(navigator->depth(), 1);
        // Nor does a page under a modal route leave: the route takes the keys.
        QWidget* covered = page(*navigator, true);
        navigator->push(QStringLiteral("/b"), QStringLiteral("b"), covered);
        navigator->showModal(Navigator::ModalKind::dialog, QStringLiteral("dialog"),
            new QLabel(QStringLiteral("Sure?")));
        way.press(&window);
        EXPECT_EQ(navigator->depth(), 3) << "a modal on top";
    }
}

} // namespace
} // namespace velmora::routing
