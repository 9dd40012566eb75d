/*
 * Drives the role selection screen through synthetic mouse, wheel and key events on a virtual
 * clock, and checks the card stack, the chosen role and what confirming it does. A swap is
 * followed by its angles: the stack swings from orbitFrom to orbitTo, half a turn apart, and a
 * finished swing leaves both equal at 165 or 345 degrees. The fixture replaces the consent and
 * sign-in providers and records the role_chosen events. Helpers that send input settle the screen
 * afterwards, so a test can check the outcome at once, while animations move on only when the
 * clock is advanced.
 */
#include "presentation/screens/role_selection_screen.h"

#include "routed_screen_fixture.h"

#include "core/analytics/analytics_service.h"
#include "data/providers/auth_provider.h"
#include "data/providers/consent_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/services/sync/sync_engine_service.h"
#include "presentation/dialogs/analytics_consent_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_glyphs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <nlohmann/json.hpp>

#include <cmath>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using routing::AppRouter;

// Claims a running sync for as long as inFlight is true, so that confirming a role has to use up
// its whole waiting time.
class BusySync final : public SyncEngineService {
public:
    bool hasSyncInFlight() const override { return inFlight; }
    bool inFlight = true;
};

// Each test starts with open(); the helpers below reach the screen through the router, so they
// need the role screen to be the top page.
class RoleSelectionTest : public RoutedScreenTest {
protected:
    void SetUp() override
    {
        RoutedScreenTest::SetUp();
        // Factories left by another test go first, then this screen's route is registered, so the
        // router builds the real screen for "/".
        AppRouter::clearScreenFactoriesForTesting();
        RoleSelectionScreen::registerRoute();
        // The former sink is kept for TearDown. Other events are dropped, and a role event is
        // stored as its name, a space and its properties as JSON, which lets a test compare whole
        // strings.
        m_previousSink = setAnalyticsSink([this](const AnalyticsEvent& event) {
            if (event.name != QStringLiteral("role_chosen"))
                return;
            events.push_back(event.name + QLatin1Char(' ')
                + QString::fromStdString(event.properties ? event.properties->dump() : ""));
        });
        addOverrides();
    }
    // Kept apart from SetUp because restart() drops the container and has to give the same
    // overrides again before the next open().
    void addOverrides()
    {
        // The provider shares the flag with the fixture instead of copying its value, so a test
        // can change the answer after the override was made.
        const auto asked = consentAsked;
        overrideWith(analyticsConsentManagerProvider.overrideWith([asked] {
            class Fixed final : public AnalyticsConsentManager {
            public:
                explicit Fixed(std::shared_ptr<bool> asked)
                    : m_asked(std::move(asked))
                {
                }
                Task<ConsentChoices> build() override { return Task<ConsentChoices>::ready({}); }
                Task<bool> wasConsentAsked() override { return Task<bool>::ready(*m_asked); }
                std::shared_ptr<bool> m_asked;
            };
            return std::make_shared<Fixed>(asked);
        }));
        // Signed out and ready at once, so no test here waits for an account to load.
        overrideWith(authProvider.overrideWith([] {
            class Fixed final : public Auth {
            public:
                Task<AuthState> build() override
                {
                    return Task<AuthState>::ready(AuthState::signedOut());
                }
            };
            return std::make_shared<Fixed>();
        }));
    }
    // The sink set in SetUp captures this fixture, so the former one has to be back before the
    // fixture is destroyed.
    void TearDown() override
    {
        // The consent dialog is a window of its own and may outlive the screen's window, so it is
        // looked for among the top-level widgets. The list is returned by value, so deleting a
        // dialog does not change the list being walked.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = dynamic_cast<AnalyticsConsentDialog*>(top))
                delete dialog;
        }
        closeWindow();
        AppRouter::clearScreenFactoriesForTesting();
        setAnalyticsSink(m_previousSink);
        RoutedScreenTest::TearDown();
    }

    // Closes the window and the container; the next open() starts afresh.
    void restart()
    {
        closeWindow();
        dropContainer();
        addOverrides();
    }
    // Steps the clock a millisecond at a time until `done` holds (at most `limit`).
    template<typename F> void advanceUntil(F done, std::chrono::milliseconds limit = 2000ms)
    {
        // The condition is tested before each step, so one that already holds costs no time, and
        // the clock stops on the first millisecond at which it becomes true.
        for (auto spent = 0ms; !done() && spent < limit; spent += 1ms)
            advance(1ms);
        // A failed ASSERT leaves this helper only; the calling test goes on and fails at its own
        // checks.
        ASSERT_TRUE(done());
    }
    // Opens the library and shows "/".
    void open(bool withStorage = true)
    {
        showAt(QStringLiteral("/"), withStorage);
        ASSERT_NE(screen(), nullptr);
    }
    RoleSelectionScreen* screen()
    {
        // Null while another page is on top, as after a role was confirmed. It is looked up on
        // each call, so no pointer survives a restart().
        return dynamic_cast<RoleSelectionScreen*>(router->navigator()->topPage());
    }
    CardStackWithGestures& stack() { return *screen()->cardStack(); }
    // Reads the value back from storage rather than from the screen, so it proves that the role
    // was written. It needs a library opened by open() with storage.
    std::optional<QString> storedRole()
    {
        return await(valueOf(storageRepositoryProvider)
                         ->metadata()
                         .getValue<QString>(QStringLiteral("user_role")));
    }

    // Takes `at` in the stack's own coordinates. A move passes NoButton as the button that changed
    // and the left button as the one held, as Qt reports a drag.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget& target = stack();
        QMouseEvent event(type, at, target.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
        settle();
    }
    // A left-button drag from `from` by `dx` in steps, then the release.
    void drag(QPointF from, double dx)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // The moves cover the way in quarters: a dx of 80 moves to 20, 40, 60 and 80. The last
        // move and the release share a point, so the distance measured is dx exactly.
        for (int step = 1; step <= 4; ++step) {
            mouse(
                QEvent::MouseMove, from + QPointF(dx * step / 4, 0), Qt::NoButton, Qt::LeftButton);
        }
        mouse(QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::LeftButton, Qt::NoButton);
    }
    void tap(UserRole role)
    {
        // A point of the card that the other card never covers at rest.
        const QRectF card = stack().cardRect(role);
        // At rest the front card fills the lower left and the back card the upper right. Twenty
        // pixels in from those corners hits the card meant, whichever of the two roles is in
        // front.
        const QPointF at = role == stack().frontRole() ? card.bottomLeft() + QPointF(20, -20)
                                                       : card.topRight() + QPointF(-20, 20);
        // No move between press and release: that is what tells a tap from a drag.
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // One notch of a mouse wheel, down (towards the user) or up.
    void notch(bool down)
    {
        const QPointF at = stack().rect().center();
        // Qt counts 120 units to one notch of an ordinary wheel, and a negative y means turning
        // down. The pixel delta stays empty, as with a plain mouse.
        QWheelEvent event(at, stack().mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&stack(), &event);
        settle();
    }
    QPointF centre() { return stack().cardRect(stack().frontRole()).center(); }

    // True by default, so the consent dialog does not come between confirming a role and going
    // home.
    std::shared_ptr<bool> consentAsked = std::make_shared<bool>(true);
    std::vector<QString> events;

private:
    AnalyticsSink m_previousSink;
};

TEST(CardGeometry, NumbersOfTheRestingAngle)
{
    // The peeks are fractions of the card's width: how far the back card stands out beside and
    // above the front one.
    EXPECT_NEAR(CardGeometry::peekX(), 0.0647, 1e-4);
    EXPECT_NEAR(CardGeometry::peekY(), 0.0869, 1e-4);
    // A card is 1 wide and 1.5 tall, and the stack adds two peeks each way: (1 + 2 x 0.0647) /
    // (1.5 + 2 x 0.0869) is 1.1294 / 1.6739, about 0.6747.
    EXPECT_NEAR(CardGeometry::stackAspectRatio(), 0.6747, 1e-4);
    // The narrower of the two limits wins.
    EXPECT_NEAR(CardGeometry::cardWidthFor(1000, 300), 300 / (2 * 0.086933 + 1.5), 1e-3);
    // Here the width decides: 200 / 1.1294 gives about 177, while the height of 1000 would allow
    // about 597. In the case above the height decides, with about 179 against 885.
    EXPECT_NEAR(CardGeometry::cardWidthFor(200, 1000), 200 / (2 * 0.064705 + 1), 1e-3);
}

TEST(RoleCardFeatures, EachRowWearsItsIconInItsForm)
{
    // Arrays are compared element by element, so the order of the three rows counts as well as
    // their icons.
    const struct {
        UserRole role;
        std::array<char32_t, 3> icons;
    } cases[] = {
        // Edit note, animation and share.
        { UserRole::coach, { ShellIcons::editNote, 0xE71C, ShellIcons::share } },
        // The outlined eye, the play circle outline and the outlined school cap.
        { UserRole::player,
            { outlined(ShellIcons::visibility), ShellIcons::playCircleOutline,
                outlined(ShellIcons::school) } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlippableRoleCard::featureIcons(c.role), c.icons) << int(c.role);
}

TEST_F(RoleSelectionTest, CoachStartsInFrontWithTheBackCardPeekingOutAbove)
{
    open();
    EXPECT_EQ(stack().frontRole(), UserRole::coach);
    EXPECT_EQ(screen()->selectedRole(), UserRole::coach);
    EXPECT_EQ(screen()->continueButton()->text(), QStringLiteral("Continue as Coach"));
    EXPECT_EQ(screen()->continueButton()->objectName(), QStringLiteral("role-selection-continue"));
    EXPECT_LE(screen()->continueButton()->width(), 480);
    // A 1280 x 800 screen allows a stack 0.6 x 800 tall.
    const QRectF box = stack().box();
    EXPECT_NEAR(box.height(), 480, 1);
    // The width follows from the height: 480 x 0.6747 is about 324. The tolerance of one leaves
    // room for rounding to whole pixels.
    EXPECT_NEAR(box.width(), 480 * CardGeometry::stackAspectRatio(), 1);
    const QRectF front = stack().cardRect(UserRole::coach);
    const QRectF back = stack().cardRect(UserRole::player);
    EXPECT_NEAR(front.height(), 1.5 * front.width(), 1e-9);
    // Front card in the lower left corner, back card in the upper right, both inside the box.
    // (The box is whole pixels: the cards fill it to within half a pixel.)
    EXPECT_NEAR(front.left(), box.left(), 0.5);
    EXPECT_NEAR(front.bottom(), box.bottom(), 0.5);
    EXPECT_NEAR(back.top(), box.top(), 0.5);
    EXPECT_NEAR(back.right(), box.right(), 0.5);
    // The front card is the raised one and on top.
    FlippableRoleCard* coach = stack().card(UserRole::coach);
    FlippableRoleCard* player = stack().card(UserRole::player);
    // Elevation follows the cosine of a card's angle. At 345 degrees it is (0.966 + 1) x 10 + 4,
    // about 23.7; the back card, half a turn away at 165, gets (-0.966 + 1) x 10 + 4, about 4.3.
    EXPECT_NEAR(coach->elevation(), (std::cos(345 * M_PI / 180) + 1) * 10 + 4, 1e-9);
    EXPECT_NEAR(player->elevation(), (std::cos(165 * M_PI / 180) + 1) * 10 + 4, 1e-9);
    // Qt paints later children over earlier ones, so the higher index is the card on top.
    EXPECT_GT(stack().children().indexOf(coach), stack().children().indexOf(player));
    EXPECT_EQ(coach->objectName(), RoleSelectionScreen::cardKey(UserRole::coach));
    // The front card reads out its description too, the back card just its name, because its text
    // is covered.
    EXPECT_EQ(coach->accessibleName(), QStringLiteral("Coach. Draw, animate and share your plays"));
    EXPECT_EQ(player->accessibleName(), QStringLiteral("Player"));
}

TEST_F(RoleSelectionTest, DragsFartherThanEightyPixelsSwap)
{
    struct Case {
        double dx;
        bool swaps;
        double orbitTo; // while the swing runs
    };
    // Exactly 80 is not enough in either direction. From 345 a drag to the right adds half a turn
    // (525), one to the left takes it off (165); both end with the player in front.
    const Case cases[]
        = { { 80, false, 345 }, { -80, false, 345 }, { 81, true, 525 }, { -81, true, 165 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        open();
        drag(centre(), c.dx);
        // The swing starts with the release itself, before any time passes.
        EXPECT_EQ(stack().isSwinging(), c.swaps);
        EXPECT_EQ(stack().orbitTo(), c.orbitTo);
        EXPECT_FALSE(stack().isDragging());
        EXPECT_EQ(stack().dragDx(), 0);
        advance(720ms);
        EXPECT_FALSE(stack().isSwinging());
        const UserRole front = c.swaps ? UserRole::player : UserRole::coach;
        EXPECT_EQ(stack().frontRole(), front);
        EXPECT_EQ(screen()->selectedRole(), front);
        // A finished swing is brought back into one turn: 525 - 360 is 165, the same value the
        // leftward swing reaches directly.
        EXPECT_EQ(stack().orbitFrom(), c.swaps ? 165 : 345);
        EXPECT_EQ(stack().orbitTo(), stack().orbitFrom());
        EXPECT_EQ(screen()->continueButton()->text(),
            c.swaps ? QStringLiteral("Continue as Player") : QStringLiteral("Continue as Coach"));
        // A full stop separates name and description, so finding one shows that the description
        // has moved to the new front card.
        EXPECT_EQ(stack().card(front)->accessibleName().contains(QLatin1Char('.')), true);
        // The next case needs the coach in front again, which a fresh screen gives.
        restart();
    }
}

TEST_F(RoleSelectionTest, DragMovesTheCardsAFewPixelsUntilReleased)
{
    open();
    const QRectF rest = stack().cardRect(UserRole::coach);
    const QPointF from = centre();
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPointF(200, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(stack().isDragging());
    EXPECT_EQ(stack().dragDx(), 200);
    // Clamped at one: 3 px across and 1.5 px down.
    EXPECT_NEAR(stack().cardRect(UserRole::coach).left() - rest.left(), 3, 1e-9);
    EXPECT_NEAR(stack().cardRect(UserRole::coach).top() - rest.top(), 1.5, 1e-9);
    // The pointer went 200 px out but comes back to 40, under the limit of 80. A stack that kept
    // the farthest point would swap here.
    mouse(QEvent::MouseMove, from + QPointF(40, 0), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPointF(40, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(stack().isSwinging()) << "only where the drag ends counts";
    // The small shift belongs to the drag alone and must leave nothing behind.
    EXPECT_EQ(stack().cardRect(UserRole::coach), rest);
    EXPECT_FALSE(stack().card(UserRole::coach)->isFlipped()) << "a drag is no tap";
}

TEST_F(RoleSelectionTest, WheelSwapsAtMostOnceEachThreeHundredMillisecondsAndNeverMidSwing)
{
    open();
    // The screen's creation counts as the last swap.
    notch(true);
    EXPECT_FALSE(stack().isSwinging());
    advance(300ms);
    notch(true);
    EXPECT_TRUE(stack().isSwinging());
    EXPECT_EQ(stack().orbitTo(), 525) << "scrolling down swaps forward";
    advance(200ms);
    // Sent 200 ms into the swing. Were it kept for later, a second swing would follow and the
    // coach would be in front again.
    notch(true);
    advanceUntil([this] { return !stack().isSwinging(); });
    EXPECT_FALSE(stack().isSwinging());
    EXPECT_EQ(stack().frontRole(), UserRole::player) << "the notch during the swing was dropped";
    // Taken on the very millisecond the swing ends, so the 300 ms are not counted from the end of
    // a swing.
    notch(false);
    EXPECT_TRUE(stack().isSwinging());
    // 165 - 180 is -15, the same direction as 345, and that is how orbitFrom gives it after the
    // swing.
    EXPECT_EQ(stack().orbitTo(), -15) << "scrolling up swaps backward";
    advance(720ms);
    EXPECT_EQ(stack().frontRole(), UserRole::coach);
    EXPECT_EQ(stack().orbitFrom(), 345);
    // A trackpad's empty begin or end event carries no direction.
    advance(400ms);
    // By now 400 ms have passed since the swing, more than the wheel's pause, so nothing but the
    // zero delta can keep this event from swapping.
    QWheelEvent empty(stack().rect().center(), stack().mapToGlobal(stack().rect().center()),
        QPoint(), QPoint(), Qt::NoButton, Qt::NoModifier, Qt::ScrollBegin, false);
    QApplication::sendEvent(&stack(), &empty);
    settle();
    EXPECT_FALSE(stack().isSwinging());
}

TEST_F(RoleSelectionTest, FrontCardFlipsAndTurnsBackBeforeASwap)
{
    open();
    FlippableRoleCard* coach = stack().card(UserRole::coach);
    tap(UserRole::coach);
    EXPECT_TRUE(coach->isFlipped());
    // The turn takes 600 ms; the extra 20 let the last frame arrive, so the value is exactly 1.
    advance(620ms);
    EXPECT_EQ(coach->flipValue(), 1.0);
    EXPECT_FALSE(stack().isSwinging());
    // Swapping turns the card back (600 ms), waits 100 ms, then swings.
    advance(300ms);
    notch(true);
    // The card counts as unflipped as soon as the swap is asked for, although it is still drawn
    // turning.
    EXPECT_FALSE(coach->isFlipped());
    // Ten milliseconds short of the full turn: the card is not quite back, and the swing must not
    // have begun.
    advance(590ms);
    EXPECT_GT(coach->flipValue(), 0.0);
    EXPECT_FALSE(stack().isSwinging());
    // A second swap asked for meanwhile is part of the first one.
    tap(UserRole::player);
    drag(centre(), 120);
    // The wait starts when the card is really flat, so the test finds that millisecond first. Then
    // 99 ms must not start the swing and one more must.
    advanceUntil([coach] { return coach->flipValue() == 0.0; }, 30ms);
    advance(99ms);
    EXPECT_FALSE(stack().isSwinging());
    advance(1ms);
    EXPECT_TRUE(stack().isSwinging());
    EXPECT_EQ(stack().orbitTo(), 525);
    advance(720ms);
    EXPECT_EQ(stack().frontRole(), UserRole::player);
    EXPECT_FALSE(stack().isSwinging());
    // A swing is over within 720 ms, so one started right after the first would have finished by
    // now and brought the coach back.
    advance(1000ms);
    EXPECT_EQ(stack().frontRole(), UserRole::player) << "no second swing";
}

TEST_F(RoleSelectionTest, UpAndDownOnAnOverflowingBackFaceScrollsItInsteadOfSwapping)
{
    open();
    // The window and the navigator are sized one by one, as when they were opened, so both have to
    // shrink.
    host->resize(640, 420);
    router->navigator()->resize(640, 420);
    settle();
    FlippableRoleCard* coach = stack().card(UserRole::coach);
    tap(UserRole::coach);
    advance(620ms);
    ASSERT_TRUE(coach->isFlipped());
    // Scrolling by zero moves nothing; its result just tells whether there is anything to scroll.
    // Without overflow the rest of the test would prove nothing.
    ASSERT_TRUE(coach->scrollBack(0)) << "the back face overflows a card this small";
    const QPointF from = centre();
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPointF(0, -30), Qt::NoButton, Qt::LeftButton);
    // Far more than the content can scroll, so the offset runs into its end and the next call has
    // nothing left to move.
    mouse(QEvent::MouseMove, from + QPointF(0, -1000), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPointF(0, -1000), Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(coach->backScroll(), 0);
    const double end = coach->backScroll();
    coach->scrollBack(50);
    EXPECT_EQ(coach->backScroll(), end) << "it stops at the end of the content";
    EXPECT_TRUE(coach->isFlipped()) << "a scroll is no tap";
    EXPECT_FALSE(stack().isSwinging());
    // On the front face the same gesture does nothing.
    tap(UserRole::coach);
    advance(620ms);
    // The card has been turned to its front again. An upward drag there has nothing to scroll, and
    // with no sideways distance it must not swap or count as a tap.
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPointF(0, -100), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPointF(0, -100), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(coach->isFlipped());
    EXPECT_FALSE(stack().isSwinging());
}

TEST_F(RoleSelectionTest, TapsOnTheBackCardSwapAndTwoSwapsComeBackToCoach)
{
    open();
    tap(UserRole::player);
    EXPECT_TRUE(stack().isSwinging());
    advance(350ms);
    // Mid-swing the cards stand out past the box's sides, whole: nothing cuts them off.
    for (const UserRole role : { UserRole::coach, UserRole::player }) {
        // Qt clips a child widget to its parent, so a card is whole only while its geometry lies
        // inside the stack. The stack is therefore wider than the box that holds the resting
        // cards.
        const FlippableRoleCard* each = stack().card(role);
        EXPECT_TRUE(stack().rect().contains(each->geometry())) << int(role);
    }
    // The farthest that either card reaches past the left or right side of the box. It starts at
    // zero, so cards inside the box leave it there.
    double overhang = 0;
    for (const UserRole role : { UserRole::coach, UserRole::player }) {
        const QRectF card = stack().cardRect(role);
        overhang = std::max(
            { overhang, stack().box().left() - card.left(), card.right() - stack().box().right() });
    }
    EXPECT_GT(overhang, 10) << "a card swings out past a side of the box";
    // Mid-swing another tap on the back card does not swap again.
    tap(UserRole::player);
    EXPECT_EQ(stack().orbitTo(), 525);
    // With the 350 ms above this makes 720, the time allowed for one swing.
    advance(370ms);
    EXPECT_EQ(stack().frontRole(), UserRole::player);
    EXPECT_EQ(stack().orbitFrom(), 165);
    EXPECT_FALSE(stack().card(UserRole::player)->isFlipped()) << "it was the back card then";
    // The coach is the back card now, so this is another forward swap: 165 + 180 brings the angle
    // to 345, with no extra turns piling up.
    tap(UserRole::coach);
    advance(720ms);
    EXPECT_EQ(stack().frontRole(), UserRole::coach);
    EXPECT_EQ(stack().orbitFrom(), 345);
    EXPECT_EQ(stack().orbitTo(), 345);
    EXPECT_EQ(screen()->selectedRole(), UserRole::coach);
    EXPECT_NEAR(stack().cardRect(UserRole::coach).left(), stack().box().left(), 0.5);
}

// Right and Left turn the cards wherever the focus is, and through a swing the button names
// the card drawn on top: never the one behind.
TEST_F(RoleSelectionTest, TheArrowsTurnTheCardsAndTheButtonNamesTheCardOnTop)
{
    open();
    screen()->continueButton()->setFocus();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Sent to the focused button, not to the stack, to show that the keys work from there too.
    QApplication::sendEvent(screen()->continueButton(), &right);
    ASSERT_TRUE(stack().isSwinging());
    EXPECT_EQ(stack().orbitTo(), 525) << "forward, as a drag to the right";
    // Works out the expected text from the drawing order instead of from frontRole(), so the two
    // are compared independently. The const_cast is needed because the list holds non-const
    // pointers; nothing is changed through it.
    const auto onTop = [&] {
        const QWidget* coach = stack().card(UserRole::coach);
        const QWidget* player = stack().card(UserRole::player);
        const QObjectList& order = stack().children();
        return order.indexOf(const_cast<QWidget*>(coach))
                > order.indexOf(const_cast<QWidget*>(player))
            ? QStringLiteral("Continue as Coach")
            : QStringLiteral("Continue as Player");
    };
    // 36 steps of 20 ms cover the 720 ms of a swing, so the comparison also falls on both sides of
    // the moment the cards change places.
    for (int step = 0; step < 36; ++step) {
        advance(20ms);
        EXPECT_EQ(screen()->continueButton()->text(), onTop()) << step * 20 << " ms";
    }
    EXPECT_EQ(stack().frontRole(), UserRole::player);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(screen()->continueButton(), &left);
    EXPECT_EQ(stack().orbitTo(), stack().orbitFrom() - 180) << "backward";
    advance(720ms);
    EXPECT_EQ(screen()->continueButton()->text(), QStringLiteral("Continue as Coach"));
}

TEST_F(RoleSelectionTest, ConfirmingTwiceQuicklyStoresOnce)
{
    // Its flag stays true throughout, so the sync never finishes and the wait has to end by its
    // time limit.
    const auto sync = std::make_shared<BusySync>();
    overrideWith(
        activeSyncEngineProvider.overrideWithValue(std::shared_ptr<SyncEngineService>(sync)));
    open();
    QPushButton* button = screen()->continueButton();
    button->click();
    EXPECT_TRUE(screen()->isSaving());
    EXPECT_FALSE(button->isEnabled());
    // Qt ignores click() on a disabled button, so the direct call below is what tests the guard
    // inside selectRole. It asks for the other role, so a choice that slipped through would show
    // in the event and in storage.
    button->click();
    const Task<void> second = screen()->selectRole(UserRole::player);
    EXPECT_TRUE(second.isReady()) << "a second choice while saving does nothing";
    advance(500ms);
    EXPECT_EQ(location(), QStringLiteral("/"));
    // The running sync is waited for at most 1 s.
    advance(500ms);
    EXPECT_EQ(location(), QStringLiteral("/coach"));
    // One event for the three attempts, and it names the first choice.
    EXPECT_EQ(events, std::vector<QString>({ QStringLiteral("role_chosen {\"role\":\"coach\"}") }));
    EXPECT_EQ(storedRole(), QStringLiteral("coach"));
}

TEST_F(RoleSelectionTest, ChoosingGoesHomeAsksConsentOnlyWhenNeverAsked)
{
    struct Case {
        bool asked;
        UserRole role;
        const char* home;
        const char* event;
    };
    const Case cases[] = {
        { true, UserRole::player, "/player", "role_chosen {\"role\":\"player\"}" },
        { false, UserRole::coach, "/coach", "role_chosen {\"role\":\"coach\"}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home);
        *consentAsked = c.asked;
        events.clear();
        open();
        // The button confirms the front card, so the player has to be swung there first.
        if (c.role == UserRole::player) {
            tap(UserRole::player);
            advance(720ms);
        }
        screen()->continueButton()->click();
        settle();
        EXPECT_EQ(storedRole(), userRoleName(c.role));
        EXPECT_EQ(events, std::vector<QString>({ QString::fromLatin1(c.event) }));
        AnalyticsConsentDialog* dialog = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Hidden dialogs do not count: one from an earlier round may still exist.
            if (auto* found = dynamic_cast<AnalyticsConsentDialog*>(top);
                found && found->isVisible())
                dialog = found;
        }
        EXPECT_EQ(dialog != nullptr, !c.asked);
        if (dialog) {
            EXPECT_EQ(location(), QStringLiteral("/")) << "home only once the dialog closed";
            // Closing the dialog is what lets the navigation go on; the settle() after it runs
            // that remainder.
            dialog->done(QDialog::Accepted);
            settle();
        }
        EXPECT_EQ(location(), QString::fromLatin1(c.home));
        restart();
    }
}

TEST_F(RoleSelectionTest, FailedStoreShowsTheSnackBarAndFreesTheButton)
{
    // The provider succeeds but hands out no repository, so the failure appears when saving and
    // not while loading. The library is left unopened for the same reason.
    overrideWith(storageRepositoryProvider.overrideWith(
        [](state::Ref&) { return Task<std::shared_ptr<StorageRepository>>::ready(nullptr); }));
    open(false);
    screen()->continueButton()->click();
    settle();
    const SnackBar* snack = AppSnack::current(host.get());
    ASSERT_NE(snack, nullptr);
    EXPECT_TRUE(snack->text().startsWith(QStringLiteral("Failed to set role: ")));
    EXPECT_TRUE(snack->text().contains(QStringLiteral("Unable to save")))
        << snack->text().toStdString();
    EXPECT_EQ(location(), QStringLiteral("/"));
    // Both the saving state and the button must be released, or the user could not try again.
    EXPECT_FALSE(screen()->isSaving());
    EXPECT_TRUE(screen()->continueButton()->isEnabled());
    // A role that was not stored must not be reported as chosen.
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace velmora::testing
