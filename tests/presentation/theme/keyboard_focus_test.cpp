/*
 * Drives keyboard focus through real windows and checks two effects: which widget gets the focus
 * ring, and which button a Return press clicks. The ring tests send key or mouse events straight
 * to widgets, let Qt settle the focus, then read the current ring through KeyboardFocus::ring(),
 * where null means nothing is marked. The Return test counts clicked signals instead.
 * ThemeStyle::install() runs before the widgets are built in each test, and a window has to be
 * active before focus in it counts.
 */
#include "presentation/theme/keyboard_focus.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_style.h"
#include "presentation/theme/tones.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Sends a press and a release synchronously to the given widget, so the caller's processEvents()
// is needed only for what the key queues. Every key but Tab carries the text "\r", Escape
// included. On a null target ASSERT_TRUE leaves this helper alone; the calling test runs on.
void pressKey(QWidget* to, int key)
{
    ASSERT_TRUE(to);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
        key == Qt::Key_Tab ? QStringLiteral("\t") : QStringLiteral("\r"));
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
}

// Qt reports a focus widget only inside the active window, so without these steps setFocus() would
// merely be remembered and the focus checks would fail. The closing processEvents() delivers the
// show and activation events.
void activateWindowOf(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
}

// Tab through a dialog marks the focused control with the theme's ring; a click marks nothing.
TEST(KeyboardFocus, TabMarksTheFocusedControlAndAClickDoesNot)
{
    ThemeStyle::install();
    // The theme is pinned because the ring's pixel is compared with this theme's accent further
    // down.
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(24, 24, 24, 24);
    auto* name = new QLineEdit(&dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    auto* create = new QPushButton(QStringLiteral("Create"), &dialog);
    column->addWidget(name);
    column->addWidget(cancel);
    column->addWidget(create);
    dialog.resize(300, 220);
    activateWindowOf(dialog);
    name->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(KeyboardFocus::ring(), nullptr) << "a click marks nothing";

    pressKey(name, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), cancel);
    QWidget* ring = KeyboardFocus::ring();
    ASSERT_NE(ring, nullptr);
    // Both rectangles are read as dialog coordinates, which also makes the ring's geometry usable
    // for picking a pixel from the dialog's picture.
    EXPECT_TRUE(ring->geometry().contains(cancel->geometry()));
    const QImage image = dialog.grab().toImage();
    // One pixel in from the ring's left edge at half its height lies on the straight part of the
    // line, clear of the corners. A contrast ratio of 1 means equal luminance, so a limit of 1.3
    // leaves a little room for blended pixels.
    const QPoint left(ring->geometry().left() + 1, ring->geometry().center().y());
    const QColor ink = image.pixelColor(left);
    EXPECT_LT(Tones::contrastRatio(ink, currentTheme().accentText()), 1.3)
        << "the ring is drawn in the accent's readable shade";

    pressKey(cancel, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), create);
    // The ring is fetched again after every move, since the pointer taken for the Cancel button
    // need not still be valid.
    ASSERT_NE(KeyboardFocus::ring(), nullptr);
    EXPECT_TRUE(KeyboardFocus::ring()->geometry().contains(create->geometry()));

    // A field that draws its own focused outline gets no ring around it.
    name->setProperty(KeyboardFocus::kOwnOutline, true);
    // Create is last in the tab order, so Tab wraps round to the field, whose property was set
    // before the focus reaches it.
    pressKey(create, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(KeyboardFocus::ring(), nullptr);
    pressKey(name, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_NE(KeyboardFocus::ring(), nullptr) << "the next control is marked again";

    // The position is local to the field and mapped to global for the event. No events are
    // processed between the press and the check, so the ring has to go while the press itself is
    // handled.
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, name->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(name, &press);
    EXPECT_EQ(KeyboardFocus::ring(), nullptr);
}

// A page or list that takes the focus after a key (a route opened by Enter focusing its scroll
// area) is no control: no ring washes over it, while its own controls still get one.
TEST(KeyboardFocus, APageThatTakesTheFocusAfterAKeyShowsNoRing)
{
    ThemeStyle::install();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* page = new QScrollArea(&window);
    auto* inside = new QWidget;
    auto* insideColumn = new QVBoxLayout(inside);
    auto* save = new QPushButton(QStringLiteral("Save"), inside);
    insideColumn->addWidget(save);
    page->setWidget(inside);
    page->setWidgetResizable(true);
    column->addWidget(page);
    // A scroll area accepts focus by itself; this plain frame does so only through its policy,
    // which covers a container that is not a scroll area.
    auto* panel = new QFrame(&window);
    panel->setFocusPolicy(Qt::StrongFocus);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->addWidget(new QLineEdit(panel));
    column->addWidget(panel);
    window.resize(400, 300);
    activateWindowOf(window);
    for (QWidget* container : { static_cast<QWidget*>(page), static_cast<QWidget*>(panel) }) {
        // Escape makes a key the latest input without moving the focus. Without it, a missing ring
        // could simply mean that no key came before, and the check would prove nothing.
        pressKey(&window, Qt::Key_Escape);
        container->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(KeyboardFocus::ring(), nullptr) << container->metaObject()->className();
    }
    pressKey(&window, Qt::Key_Escape);
    // The same key and the same focus reason as for the containers now give a ring, so the
    // difference comes from the widget that takes the focus.
    save->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_NE(KeyboardFocus::ring(), nullptr) << "a control after a key is marked";
}

// Outside dialogs Return presses the focused button, else the page's default one, never both and
// never from a text input; in a dialog the dialog's own pressing is left alone (one click).
TEST(KeyboardFocus, ReturnPressesTheFocusedOrTheDefaultButtonOnce)
{
    ThemeStyle::install();
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    // A focusable card of the page that has no use for Return.
    auto* card = new QWidget(&page);
    card->setFocusPolicy(Qt::StrongFocus);
    auto* field = new QLineEdit(&page);
    auto* other = new QPushButton(QStringLiteral("Back"), &page);
    auto* next = new QPushButton(QStringLiteral("Continue as Coach"), &page);
    // A QPushButton with the default flag clicks itself on Return, so a second press from
    // elsewhere would show up as a count of 2 in the first case.
    next->setDefault(true);
    for (QWidget* w : std::initializer_list<QWidget*> { card, field, other, next })
        column->addWidget(w);
    int nexts = 0;
    int others = 0;
    QObject::connect(next, &QPushButton::clicked, [&nexts] { ++nexts; });
    QObject::connect(other, &QPushButton::clicked, [&others] { ++others; });
    activateWindowOf(page);

    struct Case {
        const char* name;
        QWidget* focus;
        int nexts;
        int others;
    };
    const Case cases[] = {
        { "the default button focused", next, 1, 0 },
        { "another button focused", other, 0, 1 },
        { "a card focused: the page's default", card, 1, 0 },
        { "a text field keeps its Return", field, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambdas count into these variables by reference, so they restart for each case.
        // Without the reset the card case would see nexts at 2, its own click plus the one from
        // the first case.
        nexts = others = 0;
        c.focus->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        pressKey(c.focus, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(nexts, c.nexts);
        EXPECT_EQ(others, c.others);
    }

    QDialog dialog;
    auto* row = new QVBoxLayout(&dialog);
    // A push button inside a QDialog is auto-default, so Qt already clicks it on Return; a count
    // of 1 shows that nothing was added to that.
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    row->addWidget(ok);
    int oks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&oks] { ++oks; });
    activateWindowOf(dialog);
    ok->setFocus(Qt::TabFocusReason);
    pressKey(ok, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(oks, 1);
}

} // namespace
} // namespace velmora
