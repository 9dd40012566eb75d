/*
 * Drives a page stack, and the router built on it, through virtual time and checks the outcome:
 * which page shows, where the focus sits, what a push receives back and which events are recorded.
 * The first tests call a bare Navigator and read its observer's log; the later ones enter through
 * router locations, so redirects, screen factories and analytics take part. Tests act, let queued
 * work and animations run with settle or scheduler.advance, and then assert. Stack changes such as
 * the depth show straight after the call, while task results are read after settling.
 */
#include "core/analytics/analytics_service.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/links/link_secret_vault.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/leave_keys.h"
#include "presentation/routing/navigator.h"
#include "presentation/routing/router_fixture.h"
#include "presentation/theme/keyboard_focus.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_style.h"
#include "support/mouse_input.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {

using namespace routing;
using namespace std::chrono_literals;

namespace {

// Turns each observer call into one line of text, so a whole sequence can be compared as a list. A
// false page flag adds the modal suffix: a dialog dlg over a becomes "push dlg over a (modal)". A
// page with nothing beneath it leaves the name after "over" empty, trailing space included.
class Recorder final : public NavigatorObserver {
public:
    QStringList log;
    void didPush(const QString& name, const QString& previous, bool page) override
    {
        log.append(QStringLiteral("push %1 over %2%3").arg(name, previous, page ? "" : " (modal)"));
    }
    void didPop(const QString& name, const QString& previous, bool page) override
    {
        log.append(QStringLiteral("pop %1 to %2%3").arg(name, previous, page ? "" : " (modal)"));
    }
};

// Delivers the press synchronously to the given widget, whichever widget holds the focus. No
// release follows, so this suits handlers that act on the press.
void sendKey(QWidget* to, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
}

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        navigator.resize(800, 600);
        navigator.addObserver(&recorder);
        navigator.show();
    }
    // Runs queued work in the order one step may start the next: microtasks first, then a frame,
    // then Qt's own posted events, and a last drain for microtasks the frame or the events queued.
    // Dropping the last drain could leave a task unfinished when the test reads it. Animations
    // that need time to pass use scheduler.advance instead.
    void settle()
    {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
        drainMicrotasks();
    }
    // The object name lets a test find the page again with findChild once it is in the navigator's
    // widget tree. The label starts without a parent; the navigator receives it through go or
    // push.
    QWidget* page(const QString& name)
    {
        auto* widget = new QLabel(name);
        widget->setObjectName(name);
        return widget;
    }

    // Members are destroyed in reverse order, so the navigator goes first, while the recorder
    // observing it and the current scheduler still exist. Keep the navigator last.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    Recorder recorder;
    Navigator navigator;
};

TEST_F(NavigatorTest, PopHandsItsResultToThePushAndGoReplacesTheStack)
{
    navigator.go(QStringLiteral("/a"), QStringLiteral("a"), page(QStringLiteral("a")));
    QWidget* b = page(QStringLiteral("b"));
    // The returned task stands for the answer of the page on top. It stays with the caller and
    // completes when that page leaves the stack, by pop or by replacement.
    Task<std::any> pushed = navigator.push(QStringLiteral("/b"), QStringLiteral("b"), b);
    EXPECT_EQ(navigator.depth(), 2);
    EXPECT_TRUE(navigator.isCovered(navigator.findChild<QWidget*>(QStringLiteral("a"))));
    EXPECT_FALSE(navigator.isCovered(b));
    EXPECT_FALSE(navigator.findChild<QWidget*>(QStringLiteral("a"))->isVisible());
    // The QString travels inside a std::any, so the any_cast below must name exactly QString; any
    // other type would throw.
    EXPECT_TRUE(navigator.pop(QStringLiteral("picked")));
    settle();
    ASSERT_TRUE(pushed.hasValue());
    EXPECT_EQ(std::any_cast<QString>(pushed.result()), QStringLiteral("picked"));
    EXPECT_FALSE(navigator.pop()) << "the last page stays";

    Task<std::any> dropped
        = navigator.push(QStringLiteral("/c"), QStringLiteral("c"), page(QStringLiteral("c")));
    // Replacing the stack removes both a and the waiting c. The task of c must still complete, or
    // its caller would wait forever; it completes with an empty std::any, which tells the caller
    // that no result was given.
    navigator.go(QStringLiteral("/d"), QStringLiteral("d"), page(QStringLiteral("d")));
    settle();
    ASSERT_TRUE(dropped.hasValue());
    EXPECT_FALSE(dropped.result().has_value());
    EXPECT_EQ(navigator.routeNames(), QStringList { QStringLiteral("d") });
    // The log shows how go differs from pop: a and c vanish without pop lines, and d is reported
    // over an empty name.
    EXPECT_EQ(recorder.log,
        QStringList({ QStringLiteral("push a over "), QStringLiteral("push b over a"),
            QStringLiteral("pop b to a"), QStringLiteral("push c over a"),
            QStringLiteral("push d over ") }));
}

TEST_F(NavigatorTest, RoutesSettleWhenTheirEntranceEnds)
{
    QStringList settled;
    navigator.setRouteSettled([&](const QString& name) { settled.append(name); });
    QWidget* a = page(QStringLiteral("a"));
    navigator.go(QStringLiteral("/a"), QStringLiteral("a"), a);
    // The first check falls inside the entrance, the second at 300 ms in total, after it. In
    // between the page must move from below its place (y above 0) to the navigator's full
    // rectangle, and the settled callback must have run exactly once.
    scheduler.advance(100ms);
    EXPECT_FALSE(navigator.isSettled(a));
    EXPECT_GT(a->y(), 0) << "still rising into place";
    scheduler.advance(200ms);
    EXPECT_TRUE(navigator.isSettled(a));
    EXPECT_EQ(a->geometry(), navigator.rect());
    EXPECT_EQ(settled, QStringList { QStringLiteral("a") });
}

// A dialog opened to type into (a play's name) takes the keys at once; without a chosen field the
// first control does, never a label.
TEST_F(NavigatorTest, AModalGivesTheKeysToTheFieldItChoseElseItsFirstControl)
{
    navigator.go(QStringLiteral("/a"), QStringLiteral("a"), page(QStringLiteral("a")));
    auto* named = new QWidget;
    new QLabel(QStringLiteral("New Strategy"), named);
    auto* button = new QPushButton(QStringLiteral("Cancel"), named);
    // Created after the Cancel button on purpose for the check: by child order the button would
    // win, so focus on this edit shows that the focus proxy decides.
    auto* name = new QLineEdit(named);
    named->setFocusProxy(name);
    navigator.showModal(Navigator::ModalKind::dialog, QStringLiteral("name"), named);
    scheduler.advance(300ms);
    // The parent is the barrier the navigator puts around the content. QWidget::focusWidget
    // reports the last descendant given the focus, so this check does not need an active window.
    EXPECT_EQ(named->parentWidget()->focusWidget(), name);
    navigator.pop();
    settle();

    auto* plain = new QWidget;
    new QLabel(QStringLiteral("Delete?"), plain);
    auto* ok = new QPushButton(QStringLiteral("OK"), plain);
    navigator.showModal(Navigator::ModalKind::dialog, QStringLiteral("plain"), plain);
    scheduler.advance(300ms);
    EXPECT_EQ(plain->parentWidget()->focusWidget(), ok);
    (void)button;
}

TEST_F(NavigatorTest, ModalRoutesCloseOnEscapeAndBarrierTapButNotInside)
{
    navigator.go(QStringLiteral("/a"), QStringLiteral("a"), page(QStringLiteral("a")));
    auto* content = new QWidget;
    content->setMinimumSize(300, 200);
    auto* first = new QLineEdit(content);
    auto* second = new QPushButton(QStringLiteral("OK"), content);
    second->move(0, 100);
    Task<std::any> dialog
        = navigator.showModal(Navigator::ModalKind::dialog, QStringLiteral("dlg"), content);
    scheduler.advance(300ms);
    // The barrier fills the area around the content and takes the taps and keys of the modal. Keys
    // and clicks are sent to it below, with points in its own coordinates, which are also those of
    // content->geometry().
    QWidget* barrier = content->parentWidget();
    EXPECT_TRUE(navigator.findChild<QWidget*>(QStringLiteral("a"))->isVisible())
        << "the page stays drawn";
    EXPECT_EQ(content->geometry().center(), navigator.rect().center());

    // Tab cycles inside the content only.
    first->setFocus();
    sendKey(barrier, Qt::Key_Tab);
    EXPECT_EQ(barrier->focusWidget(), second);
    sendKey(barrier, Qt::Key_Tab);
    EXPECT_EQ(barrier->focusWidget(), first) << "Tab wraps inside the content";
    test::click(barrier, content->geometry().center());
    settle();
    EXPECT_FALSE(dialog.isReady()) << "a tap inside keeps it open";

    // Escape is pressed in the edit, not on the barrier, so it must also work from a control
    // inside the content. The task then completes without a value, as it does for any cancelled
    // dialog here.
    sendKey(first, Qt::Key_Escape);
    settle();
    ASSERT_TRUE(dialog.hasValue());
    EXPECT_FALSE(dialog.result().has_value());

    auto* sheet = new QWidget;
    sheet->setMinimumSize(100, 120);
    Task<std::any> sheetTask
        = navigator.showModal(Navigator::ModalKind::bottomSheet, QStringLiteral("sheet"), sheet);
    scheduler.advance(300ms);
    // A bottom sheet keeps its height and takes the full width: 600 - 120 gives the top edge 480,
    // and the minimum width of 100 is stretched to 800.
    EXPECT_EQ(sheet->geometry(), QRect(0, 480, 800, 120));
    test::click(sheet->parentWidget(), QPoint(10, 10));
    settle();
    EXPECT_TRUE(sheetTask.hasValue());

    auto* fixed = new QWidget;
    fixed->setMinimumSize(100, 100);
    // The false argument turns off closing by a tap on the barrier, and the point is the wanted
    // top left corner. At x = 750 a width of 100 would end at 850, past the window's 800, so x
    // moves back to 700. The height of 100 makes the starting offset 5, hence y = 20 - 5 = 15.
    Task<std::any> pinned = navigator.showModal(
        Navigator::ModalKind::popup, QStringLiteral("menu"), fixed, false, QPoint(750, 20));
    // It drops into place from 5 % of its height above, fading in, over 180 ms.
    EXPECT_EQ(fixed->geometry(), QRect(700, 15, 100, 100)) << "kept inside the window";
    ASSERT_NE(qobject_cast<QGraphicsOpacityEffect*>(fixed->graphicsEffect()), nullptr);
    EXPECT_LT(qobject_cast<QGraphicsOpacityEffect*>(fixed->graphicsEffect())->opacity(), 0.05);
    // Half of the 180 ms has passed, so the top edge must lie strictly between 15 and 20. The next
    // advance brings the total to 210 ms, past the end, where the opacity effect must be gone too.
    scheduler.advance(90ms);
    EXPECT_GT(fixed->geometry().top(), 15);
    EXPECT_LT(fixed->geometry().top(), 20);
    scheduler.advance(120ms);
    EXPECT_EQ(fixed->geometry(), QRect(700, 20, 100, 100));
    EXPECT_EQ(fixed->graphicsEffect(), nullptr) << "drawn plainly once in place";
    test::click(fixed->parentWidget(), QPoint(10, 10));
    settle();
    EXPECT_FALSE(pinned.isReady());
    // The route is named by its content widget, and code may still close it although the barrier
    // may not. The int 7 reaches the task the same way a pop result does.
    EXPECT_TRUE(navigator.popRoute(fixed, 7));
    settle();
    EXPECT_EQ(std::any_cast<int>(pinned.result()), 7);
    // The first entry, the push of page a, is skipped. Each modal logs one push and one pop
    // whichever way it was closed.
    EXPECT_EQ(recorder.log.mid(1),
        QStringList({ QStringLiteral("push dlg over a (modal)"),
            QStringLiteral("pop dlg to a (modal)"), QStringLiteral("push sheet over a (modal)"),
            QStringLiteral("pop sheet to a (modal)"), QStringLiteral("push menu over a (modal)"),
            QStringLiteral("pop menu to a (modal)") }));
}

// Whatever takes the user back to the page below (its back control clicked, a leave key, a dialog
// over it closed, a new page replacing it), the page below holds the focus again without the
// keyboard's ring on any of its controls; Tab then marks its first control.
TEST_F(NavigatorTest, ThePageBelowTakesTheFocusBackWithoutARingAndTabStillMarksIt)
{
    ThemeStyle::install();
    // A separate window with its own navigator is used here, because this test needs the real
    // application focus and the leave keys, which the fixture's navigator does not have installed.
    QWidget window;
    auto* routes = new Navigator(&window);
    installLeaveKeys(routes);
    window.resize(400, 300);
    routes->resize(400, 300);
    window.show();
    // QApplication::focusWidget is null while no window of the application is active, so the
    // window is activated before any focus is read.
    QApplication::setActiveWindow(&window);
    // Returns the buttons in the order of the texts, since findChildren follows the order in which
    // children were added. Index 0 is therefore the first control Tab should reach.
    const auto buttons = [](QWidget* page, const QStringList& texts) {
        auto* column = new QVBoxLayout(page);
        for (const QString& text : texts)
            column->addWidget(new QPushButton(text, page));
        return page->findChildren<QPushButton*>();
    };
    // Unlike sendKey, this sends the key to whatever holds the focus now, so a focus left on the
    // wrong widget makes the key go astray and the test fail.
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr) << "the keys reach the focused widget";
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(at, &event);
    };
    // The order matters: the focus and the missing ring are checked before Tab is pressed, because
    // Tab moves the focus and brings the ring back. The focus must sit on the page widget itself,
    // not on one of its buttons.
    const auto expectReturnedTo = [&](QWidget* below) {
        QWidget* focused = QApplication::focusWidget();
        EXPECT_EQ(focused, below) << "the focus is on "
                                  << (focused ? focused->metaObject()->className() : "nothing");
        EXPECT_EQ(KeyboardFocus::ring(), nullptr);
        press(Qt::Key_Tab);
        QPushButton* first = below->findChildren<QPushButton*>().value(0);
        EXPECT_EQ(QApplication::focusWidget(), first);
        ASSERT_NE(KeyboardFocus::ring(), nullptr);
        EXPECT_TRUE(KeyboardFocus::ring()->geometry().contains(first->geometry()));
    };

    auto* home = new QWidget;
    // The second button opens the other page. If the focus went back to the opener, it would land
    // on More, and that would differ from both the page itself and Open, the first control Tab
    // must mark.
    QPushButton* opener = buttons(home, { QStringLiteral("Open"), QStringLiteral("More") }).at(1);
    routes->go(QStringLiteral("/"), QStringLiteral("home"), home);
    // Each way back from a page or a dialog opened over the page by the pointer or by the keys.
    const struct {
        const char* name;
        // True opens the content with showModal; false pushes it as a page and marks its first
        // button as the back control.
        bool dialog;
        std::function<void(QPushButton* close)> leave;
    } ways[] = {
        { "its back control clicked", false,
            [](QPushButton* close) {
                close->setFocus(Qt::MouseFocusReason);
                test::click(close);
            } },
        { "Escape", false, [&](QPushButton*) { press(Qt::Key_Escape); } },
        { "Alt+Left", false, [&](QPushButton*) { press(Qt::Key_Left, Qt::AltModifier); } },
        { "Escape on its back control after Tab", false,
            [&](QPushButton* close) {
                // This row leaves from a control focused with the Tab reason, so the page below
                // must come back without a ring even after keyboard use.
                close->setFocus(Qt::TabFocusReason);
                press(Qt::Key_Escape);
            } },
        { "a dialog's button clicked", true,
            [](QPushButton* close) {
                close->setFocus(Qt::MouseFocusReason);
                test::click(close);
            } },
        { "a dialog's Escape", true, [&](QPushButton*) { press(Qt::Key_Escape); } },
    };
    for (const auto& way : ways) {
        // Six ways times two openings make twelve passes over one navigator. Each pass must end
        // with home alone on the stack, since the next one starts from there; that is why the
        // route names are asserted rather than expected.
        for (const bool byKey : { false, true }) {
            SCOPED_TRACE(
                std::string(way.name) + (byKey ? ", opened by a key" : ", opened by a click"));
            // Shift triggers nothing on a button, so it puts a key press before the opening
            // without changing the page.
            if (byKey)
                sendKey(opener, Qt::Key_Shift);
            opener->setFocus(byKey ? Qt::TabFocusReason : Qt::MouseFocusReason);
            auto* over = new QWidget;
            QPushButton* close
                = buttons(over, { QStringLiteral("Back"), QStringLiteral("Save") }).at(0);
            // Closing by widget takes away this very route. Using routes as the context object
            // ends the connection if the navigator is destroyed first.
            QObject::connect(
                close, &QPushButton::clicked, routes, [routes, over] { routes->popRoute(over); });
            if (way.dialog) {
                (void)routes->showModal(
                    Navigator::ModalKind::dialog, QStringLiteral("dialog"), over);
            } else {
                markBackControl(close);
                (void)routes->push(QStringLiteral("/over"), QStringLiteral("over"), over);
            }
            scheduler.advance(300ms);
            // The focus must have moved into the new content first. Otherwise the keys in leave
            // would go to a button of home and the pass would test nothing.
            ASSERT_TRUE(over->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == over);
            way.leave(close);
            settle();
            ASSERT_EQ(routes->routeNames(), QStringList { QStringLiteral("home") });
            expectReturnedTo(home);
        }
    }

    // A page replacing the stack takes the focus the page it replaces held.
    auto* fresh = new QWidget;
    buttons(fresh, { QStringLiteral("Start") });
    // The focus is placed inside home, so the replacement happens while the page being removed
    // holds it.
    opener->setFocus(Qt::MouseFocusReason);
    routes->go(QStringLiteral("/fresh"), QStringLiteral("fresh"), fresh);
    settle();
    expectReturnedTo(fresh);
}

// The router over a container whose sign-in flags and role the test sets.

TEST_F(RouterTest, StartsAtInitUnlessThePlatformHandsAnotherRoute)
{
    start();
    EXPECT_EQ(router->navigator()->currentLocation(), QStringLiteral("/init"));
    // The text of a placeholder screen is its route name, a bar, and then its arguments, one per
    // line. This screen has none, so nothing follows the bar.
    EXPECT_EQ(topText(), QStringLiteral("initialization | "));
    // The first router and host are dropped so that the second start builds new ones with the
    // platform's route as the first location.
    router.reset();
    host.reset();
    start(QStringLiteral("/settings"));
    EXPECT_EQ(router->navigator()->currentName(), QStringLiteral("settings"));
}

TEST_F(RouterTest, ErrorPageNamesThePathAndGoesHome)
{
    start();
    router->go(QStringLiteral("/main-menu"));
    settle();
    EXPECT_EQ(topText(), QStringLiteral("Page not found: /main-menu"));
    EXPECT_EQ(top()->findChild<QLabel*>(QStringLiteral("appBarTitle"))->text(),
        QStringLiteral("Page Not Found"));
    // The path in the theme's small headline.
    const QFont shown = top()->findChild<QLabel*>(QStringLiteral("errorPath"))->font();
    const QFont headline = currentTheme().texts.headlineSmall.font();
    // A QFont sized in pixels reports -1 as its point size, and the other way round, so both sizes
    // are compared to cover either way of setting it.
    EXPECT_EQ(shown.pointSizeF(), headline.pointSizeF());
    EXPECT_EQ(shown.pixelSize(), headline.pixelSize());
    EXPECT_EQ(shown.weight(), headline.weight());
    auto* home = top()->findChild<QPushButton*>(QStringLiteral("goHome"));
    EXPECT_EQ(home->text(), QStringLiteral("Go Home"));
    home->click();
    settle();
    EXPECT_EQ(router->navigator()->currentName(), QStringLiteral("role-selection"));
}

TEST_F(RouterTest, TheErrorPageAndScreenViewsHoldNoQueryOrFragmentOfTheLocation)
{
    start();
    QStringList recorded;
    // The sink captures a local list, so the previous sink is put back before the assertions: a
    // failing ASSERT leaves the test at once and would skip the restore.
    const AnalyticsSink previous = setAnalyticsSink([&recorded](const AnalyticsEvent& event) {
        recorded.append(event.name + QLatin1Char(' ')
            + QString::fromStdString(event.properties ? event.properties->dump() : std::string()));
    });
    router->go(QStringLiteral("/main-menu?t=invite-token#share-key"));
    settle();
    EXPECT_EQ(topText(), QStringLiteral("Page not found: /main-menu"));
    EXPECT_FALSE(router->navigator()->currentLocation().contains(QStringLiteral("share-key")));
    router->go(QStringLiteral("/join?t=invite-token#share-key"));
    settle();
    setAnalyticsSink(previous);
    ASSERT_EQ(recorded, QStringList { QStringLiteral("screen_view {\"screen\":\"team-join\"}") })
        << "the error page is no screen; the join screen is named, not its link";
    for (const QString& event : std::as_const(recorded)) {
        EXPECT_FALSE(event.contains(QStringLiteral("invite-token"))) << event.toStdString();
        EXPECT_FALSE(event.contains(QStringLiteral("share-key"))) << event.toStdString();
    }
}

TEST_F(RouterTest, RedirectsEndOnTheErrorPageBeyondTheLimit)
{
    start();
    int hops = 0;
    // Each answer is a new location (/loop1, /loop2 and so on), so the chain has no natural end.
    // Five redirects are followed, and the sixth answer crosses the limit, which leaves hops at 6.
    router->setRedirect(
        [&hops](const RouteLocation& at, const RedirectState&) -> std::optional<QString> {
            if (!at.path.startsWith(QStringLiteral("/loop")))
                return std::nullopt;
            ++hops;
            return QStringLiteral("/loop") + QString::number(hops);
        });
    const Resolution looped = router->resolve(QStringLiteral("/loop"));
    EXPECT_TRUE(looped.isError());
    EXPECT_EQ(hops, 6);
    hops = 0;
    router->setRedirect(
        [&hops](const RouteLocation& at, const RedirectState&) -> std::optional<QString> {
            if (!at.path.startsWith(QStringLiteral("/loop")))
                return std::nullopt;
            ++hops;
            // The chain runs /loop, /loopx, /loop, /loopx, /loop, and the fifth call answers
            // /settings. Coming back to an earlier location is therefore no error in itself; the
            // number of redirects decides.
            if (hops == 5)
                return QStringLiteral("/settings");
            return at.path == QStringLiteral("/loop") ? QStringLiteral("/loopx")
                                                      : QStringLiteral("/loop");
        });
    const Resolution five = router->resolve(QStringLiteral("/loop"));
    ASSERT_FALSE(five.isError()) << "five redirects are allowed";
    EXPECT_EQ(five.route->name, QStringLiteral("settings"));
    // A redirect to the location being shown is no redirect.
    router->setRedirect(
        [](const RouteLocation& at, const RedirectState&) -> std::optional<QString> {
            return at.withoutFragment();
        });
    EXPECT_EQ(router->resolve(QStringLiteral("/settings")).route->name, QStringLiteral("settings"));
}

TEST_F(RouterTest, RedirectRunsAgainWhenSignInChanges)
{
    start();
    router->go(QStringLiteral("/settings"));
    settle();
    shared->auth.needsRecoverySetup = true;
    // The changed flag lies behind a provider, so it is invalidated, read again and given time to
    // finish before the router hears of the change. Notifying earlier could let the redirect see
    // the old sign-in state.
    container->invalidate(authProvider);
    container->read(authProvider);
    drainMicrotasks();
    router->notifyAuthChanged();
    settle();
    // The page the user was on is kept in the return parameter, with its slash encoded as %2F, and
    // reaches the screen decoded as /settings.
    EXPECT_EQ(router->navigator()->currentLocation(),
        QStringLiteral("/auth/recovery-codes?return=%2Fsettings"));
    EXPECT_EQ(topText(),
        QStringLiteral("recovery-codes | returnLocation: \"/settings\"\nregenerate: false"));
}

TEST_F(RouterTest, RoleLoadingSendsNobodyToRoleSelection)
{
    shared->roleLoading = true;
    start();
    router->go(QStringLiteral("/strategy-browser"));
    settle();
    EXPECT_EQ(router->navigator()->currentName(), QStringLiteral("strategy-browser"));
    // Completing with no value means the role is known to be missing, which differs from still
    // loading. The same location, asked for again, now leads to role selection, while the
    // community post below opens without a role.
    shared->pending.complete(std::nullopt);
    drainMicrotasks();
    router->go(QStringLiteral("/strategy-browser"));
    settle();
    EXPECT_EQ(router->navigator()->currentName(), QStringLiteral("role-selection"));
    router->go(QStringLiteral("/c/p1"));
    settle();
    EXPECT_EQ(topText(), QStringLiteral("community-post-short | postId: \"p1\""));
}

TEST_F(RouterTest, TemplateGalleryEndsOnTheTemplatesTabAndFactoriesBuildScreens)
{
    // Factories are registered on the class by route name, before a router exists, and take the
    // place of the placeholder screen. This one shows the one argument the test is about.
    AppRouter::setScreenFactory(QStringLiteral("strategy-browser"),
        [](const ScreenArguments& arguments, AppRouter&, QWidget* parent) -> QWidget* {
            auto* label = new QLabel(parent);
            label->setObjectName(QStringLiteral("Browser"));
            label->setText(
                QString::number(arguments.value(QStringLiteral("initialTabIndex")).toInt()));
            return label;
        });
    start();
    router->go(QStringLiteral("/template-gallery/xyz"));
    settle();
    // The id xyz is dropped on the way, and tab=templates becomes the tab index 1 for the screen.
    EXPECT_EQ(
        router->navigator()->currentLocation(), QStringLiteral("/strategy-browser?tab=templates"));
    EXPECT_EQ(top()->objectName(), QStringLiteral("Browser"));
    EXPECT_EQ(static_cast<QLabel*>(top())->text(), QStringLiteral("1"));
}

TEST_F(RouterTest, ScreenViewsOncePerChangeOfPage)
{
    start();
    router->go(QStringLiteral("/settings"));
    router->go(QStringLiteral("/settings"));
    Task<std::any> pushed = router->push(QStringLiteral("/shares"));
    auto* content = new QWidget;
    router->showModal(Navigator::ModalKind::dialog, QStringLiteral("confirm"), content);
    router->pop();
    router->pop();
    settle();
    // The second go to /settings adds nothing, and neither does opening or closing the dialog. The
    // last pop uncovers settings again, and that counts as a new view.
    EXPECT_EQ(events,
        QStringList({ QStringLiteral("screen_view initialization"),
            QStringLiteral("screen_view settings"), QStringLiteral("screen_view share-management"),
            QStringLiteral("screen_view settings") }));
}

TEST_F(RouterTest, FragmentsNeverStayInTheShownLocation)
{
    start();
    // The fragment is handed to the screen as linkKey and cut from the location. The id stays
    // encoded in the location, so a%2Fb remains one path segment, and is decoded to a/b for the
    // screen.
    router->go(QStringLiteral("/s/a%2Fb#secret"));
    settle();
    EXPECT_EQ(router->navigator()->currentLocation(), QStringLiteral("/s/a%2Fb"));
    EXPECT_EQ(topText(), QStringLiteral("received-share | shareId: \"a/b\"\nlinkKey: \"secret\""));
}

} // namespace

} // namespace velmora
