/*
 * Checks the preview of what a viewer will see, from its rules up to the finished sheet. The plain
 * tests cover pure functions: when the gate must show, which buttons it offers, and the device and
 * inset geometry. The fixture tests then run the same rules through checkFrameBeforeSending(), the
 * inline panel and the sheet opened on demand. Time is driven by hand: settle() lets pending work
 * finish, while advance() and single frames reach the moments within the sheet's entrance. The
 * "seen" flag is kept in storage for each user, so the order of the calls within a test decides
 * whether a gate appears.
 */
#include "../settings/settings_fixture.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/sharing/viewer_preview.h"
#include "support/high_contrast_look.h"
#include "support/shown_preview_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace velmora::testing {
namespace {

TEST(ViewerPreviewGateRules, WhenTheGateShowsAndWhatItOffers)
{
    // The rows follow one rule: a clipping frame gates regardless of the other two flags; any
    // other fit gates only when an introduction is asked for and has not been seen. So
    // holds/true/false gates, while holds/true/true and holds/false/false pass.
    const struct {
        FrameFit fit;
        bool introduce, seen, gate;
    } checks[] = {
        { FrameFit::automatic, true, true, false },
        { FrameFit::holds, true, true, false },
        { FrameFit::holds, false, false, false },
        { FrameFit::automatic, true, false, true },
        { FrameFit::holds, true, false, true },
        { FrameFit::clips, true, true, true },
        { FrameFit::clips, false, true, true },
    };
    for (const auto& c : checks)
        EXPECT_EQ(frameGateNeeded(c.fit, c.introduce, c.seen), c.gate)
            << int(c.fit) << c.introduce << c.seen;

    const QString send = QStringLiteral("Share to Team");
    // Flattens the buttons into one string with the main one in brackets, so a single comparison
    // covers labels, order and which button is main.
    const auto labels = [](const std::vector<GateButton>& buttons) {
        QStringList out;
        for (const GateButton& button : buttons)
            out << (button.main ? QStringLiteral("[") + button.label + QStringLiteral("]")
                                : button.label);
        return out.join('|');
    };
    // A clipping frame makes adjusting the main choice and demotes sending to "Continue anyway".
    // Where no framing is offered, sending is the one button left and so becomes the main one.
    EXPECT_EQ(labels(gateButtons(true, send, true, true)),
        QStringLiteral("Continue anyway|Automatic framing|[Adjust framing]"));
    EXPECT_EQ(labels(gateButtons(true, send, false, false)), QStringLiteral("[Continue anyway]"));
    // Automatic framing only for a frame that clips.
    EXPECT_EQ(labels(gateButtons(false, send, true, true)),
        QStringLiteral("Adjust framing|[Share to Team]"));
    // When nothing is cut off, the send button keeps the action's name and stays the main one,
    // with or without framing on offer.
    EXPECT_EQ(labels(gateButtons(false, send, false, false)), QStringLiteral("[Share to Team]"));
}

TEST(ViewerPreviewDevices, SizesAspectsAndTheMockKeepsItsShape)
{
    EXPECT_EQ(previewDeviceSize(PreviewDevice::phone), QSizeF(390, 780));
    EXPECT_EQ(previewDeviceSize(PreviewDevice::tablet), QSizeF(768, 1024));
    EXPECT_EQ(previewDeviceSize(PreviewDevice::desktop), QSizeF(1280, 720));
    EXPECT_EQ(previewDeviceLabel(PreviewDevice::tablet), QStringLiteral("Tablet"));
    // The largest box of the device's aspect within the area.
    EXPECT_EQ(ViewerPreview::boxWithin(PreviewDevice::phone, QSizeF(400, 400)), QSizeF(200, 400));
    // A phone is 1:2, so in 400 by 400 the height decides and the box is 200 wide. A desktop is
    // 16:9, so in 320 by 400 the width decides and the box is 320 * 9 / 16 = 180 high. An area
    // without width gives an empty box.
    EXPECT_EQ(ViewerPreview::boxWithin(PreviewDevice::desktop, QSizeF(320, 400)), QSizeF(320, 180));
    EXPECT_TRUE(ViewerPreview::boxWithin(PreviewDevice::tablet, QSizeF(0, 100)).isEmpty());
    // The study card keeps the title band, the rail and the transport bar clear.
    EXPECT_EQ(ViewerPreview::playInsetsOf(PreviewDestination::study, QSizeF(390, 780)),
        QMarginsF(0, 124, 72, 48));
    // The margins are left, top, right, bottom. On a 390 by 780 phone, study leaves 318 by 608 for
    // the play; a link has just the bar at the bottom and leaves 390 by 732.
    EXPECT_EQ(ViewerPreview::playInsetsOf(PreviewDestination::link, QSizeF(390, 780)),
        QMarginsF(0, 0, 0, 48));
}

class ViewerPreviewTest : public SettingsScreenTest {
protected:
    // The registry is shared by the whole process, so registration is skipped when an earlier test
    // has already filled it.
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
    }
    static QWidget* gate() { return test::shownPreviewSheet(); }
    // Runs the check as a link is about to be created, with a play that has no authored frame.
    // Nothing can clip, so the introduction alone decides whether the gate opens. The returned
    // Task is ready at once if the play passes, and waits while the gate is up.
    Task<std::optional<FrameGate>> check(bool introduce = true)
    {
        Task<std::optional<FrameGate>> checking = checkFrameBeforeSending(topPage(), container(),
            true, PreviewDestination::link, QStringLiteral("Create Link"),
            test::samplePlay(QStringLiteral("rugby"), rugbyField(), {}), introduce);
        settle();
        return checking;
    }
};

TEST_F(ViewerPreviewTest, TheFirstSendIntroducesThePreviewOnceForEachUser)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // Without a user the flag is kept under "guest", so signed-out use has a flag of its own.
    EXPECT_EQ(ViewerPreviewIntroSeen::keyFor(std::nullopt),
        QStringLiteral("viewer_preview_intro_seen_guest"));
    EXPECT_EQ(ViewerPreviewIntroSeen::keyFor(QStringLiteral("u1")),
        QStringLiteral("viewer_preview_intro_seen_u1"));

    // Without the introduction asked for, a play without a frame passes at once.
    Task<std::optional<FrameGate>> quiet = check(false);
    ASSERT_TRUE(quiet.isReady());
    // This pass must not count as an introduction: the next check, which asks for one, still opens
    // the gate.
    EXPECT_EQ(quiet.result(), std::optional(FrameGate::proceed));

    Task<std::optional<FrameGate>> first = check();
    ASSERT_TRUE(gate());
    EXPECT_TRUE(shownTexts(gate()).contains(QStringLiteral("What they'll see")));
    EXPECT_FALSE(shown(gate(), QStringLiteral("Automatic framing"))) << "no frame to drop";
    ASSERT_TRUE(shown(gate(), QStringLiteral("Create Link")));
    // The gate's send button carries the name the caller gave to the action, and pressing it is
    // the answer `proceed`.
    click(shown(gate(), QStringLiteral("Create Link")));
    settle();
    ASSERT_TRUE(first.isReady());
    EXPECT_EQ(first.result(), std::optional(FrameGate::proceed));
    // Read back from storage and not from the provider, to show that the flag was really saved.
    const auto storage = valueOf(storageRepositoryProvider);
    EXPECT_EQ(await(storage->metadata().getValue<bool>(
                  QStringLiteral("viewer_preview_intro_seen_guest"))),
        std::optional(true));

    Task<std::optional<FrameGate>> again = check();
    ASSERT_TRUE(again.isReady()) << "seen: no gate";
    EXPECT_EQ(again.result(), std::optional(FrameGate::proceed));

    // Another account has its own flag; dismissing the gate sends nothing but marks it seen.
    publishAuth(signedIn(AuthStatus::authenticated, QStringLiteral("ann@club.org")));
    // The guest's flag is already set at this point, so a gate opening here proves that the flags
    // are kept apart.
    Task<std::optional<FrameGate>> dismissed = check();
    ASSERT_TRUE(gate());
    popModalOf(gate());
    settle();
    ASSERT_TRUE(dismissed.isReady());
    // No value means that the user backed out, and the caller must not send.
    EXPECT_EQ(dismissed.result(), std::nullopt);
    EXPECT_EQ(await(storage->metadata().getValue<bool>(
                  QStringLiteral("viewer_preview_intro_seen_user-1"))),
        std::optional(true));
}

TEST_F(ViewerPreviewTest, ThePanelWarnsOfAClippingFrameAndOffersOnlyTheGivenWaysOut)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    test::SamplePlayCounts counts;
    counts.keyframes = 2;
    Strategy clipping = test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts);
    // A centred frame a tenth of the canvas wide and high spans 0.45 to 0.55 each way, too small
    // for the players.
    clipping = clipping.copyWith(
        { .metadata = JsonMap(Json { { "viewer_frame_center_x", 0.5 },
              { "viewer_frame_center_y", 0.5 }, { "viewer_frame_width", 0.1 },
              { "viewer_frame_height", 0.1 }, { "viewer_frame_rotation", 0.0 } }) });
    int opened = 0, adjusted = 0;
    // The panel offers a framing action only for a callback it was given: this one gets both, the
    // next one neither, though the warning is the same.
    ViewerPreviewPanel both({ .strategy = clipping,
        .destination = PreviewDestination::study,
        .onOpen = [&opened] { ++opened; },
        .onAdjust = [&adjusted] { ++adjusted; },
        .onReset = [] {} });
    both.show();
    settle();
    EXPECT_EQ(both.fit(), FrameFit::clips);
    EXPECT_TRUE(shownTexts(&both).contains(
        QStringLiteral("Part of the play falls outside your frame: they won't see it.")));
    ASSERT_TRUE(shown(&both, QStringLiteral("Adjust framing")));
    EXPECT_TRUE(shown(&both, QStringLiteral("Automatic framing")));
    click(shown(&both, QStringLiteral("Adjust framing")));
    EXPECT_EQ(adjusted, 1);
    // The action buttons sit on a panel that itself opens the sheet, so their click must not reach
    // it as well.
    EXPECT_EQ(opened, 0) << "the framing actions do not open the sheet";
    click(shown(&both, QStringLiteral("What they'll see")));
    EXPECT_EQ(opened, 1);

    ViewerPreviewPanel neither({ .strategy = clipping, .onOpen = [] {} });
    neither.show();
    settle();
    EXPECT_TRUE(shownTexts(&neither).contains(
        QStringLiteral("Part of the play falls outside your frame: they won't see it.")));
    EXPECT_FALSE(shown(&neither, QStringLiteral("Adjust framing")));
    EXPECT_FALSE(shown(&neither, QStringLiteral("Automatic framing")));

    // Without a frame: the automatic caption; the still of an empty play has no content bounds.
    counts.players = 0;
    counts.balls = 0;
    counts.airborneBalls = 0;
    counts.equipment = 0;
    counts.zones = 0;
    counts.drawings = 0;
    counts.annotations = 0;
    counts.linesAndMeasures = 0;
    // The keyframe count is still 2: the play has frames, but nothing stands on them.
    const Strategy empty = test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts);
    ViewerPreviewPanel plain({ .strategy = empty, .onOpen = [] {} });
    plain.show();
    settle();
    EXPECT_TRUE(shownTexts(&plain).contains(
        QStringLiteral("Automatic framing: every player stays in view")));
    // With nothing drawn there is no rectangle to report, so the bounds are absent; callers must
    // be ready for that.
    EXPECT_FALSE(PreviewStill(empty).contentBounds());
    EXPECT_TRUE(PreviewStill(clipping).contentBounds());
}

// The card form is the theme's card with high contrast: outlined and raised.
TEST_F(ViewerPreviewTest, TheCardIsRaisedAndOutlinedInHighContrastOnly)
{
    const Strategy fitting = test::samplePlay(QStringLiteral("rugby"), rugbyField(), {});
    for (const bool contrast : { false, true }) {
        SCOPED_TRACE(contrast ? "high contrast" : "normal");
        // Declared before the widgets, so it is destroyed after them and the contrast setting
        // covers their whole life.
        const ScopedContrast scoped(contrast);
        QWidget ground;
        // The ground is larger than the card on each side: 20 pixels remain at the left, top and
        // right, and 40 below.
        ground.resize(400, 260);
        // The parent owns the card, so it goes with `ground` at the end of each pass.
        auto* card = new ViewerPreviewPanel({ .strategy = fitting, .onOpen = [] {} }, &ground);
        card->setGeometry(20, 20, 360, 200);
        ground.show();
        settle();
        EXPECT_EQ(outlinedAsCard(card), contrast);
        EXPECT_EQ(raisedAsCard(card), contrast);
    }
}

TEST_F(ViewerPreviewTest, TheSheetOnDemandSwitchesDevicesAndRunsOnceItIsUp)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    int adjusted = 0;
    // The first callback is for adjusting; the empty one after it is for resetting, which is why
    // "Automatic framing" is not offered below.
    Task<void> shown = showViewerPreviewSheet(
        topPage(), PreviewDestination::link, [&adjusted] { ++adjusted; }, {},
        test::samplePlay(QStringLiteral("rugby"), rugbyField(), {}));
    settle();
    ASSERT_TRUE(gate());
    auto* sheet = test::shownPreviewSheet();
    ASSERT_TRUE(sheet);
    // Past the sheet's entrance.
    advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(sheet->preview()->animates()) << "the player runs once the sheet is up";
    EXPECT_EQ(sheet->preview()->device(), PreviewDevice::phone);
    // The local Task named `shown` hides the fixture's function of that name, hence the qualified
    // calls in this test.
    click(SettingsScreenTest::shown(gate(), QStringLiteral("Desktop")));
    EXPECT_EQ(sheet->preview()->device(), PreviewDevice::desktop);
    EXPECT_FALSE(SettingsScreenTest::shown(gate(), QStringLiteral("Automatic framing")))
        << "no reset action given";
    click(SettingsScreenTest::shown(gate(), QStringLiteral("Adjust framing")));
    settle();
    // Adjusting closes the sheet as well as calling back, so the Task is finished without a
    // separate dismissal.
    ASSERT_TRUE(shown.isReady());
    EXPECT_EQ(adjusted, 1);
    // Never a gate: the introduction flag is untouched.
    const auto storage = valueOf(storageRepositoryProvider);
    // No value at all, not false: nothing was ever written for the guest.
    EXPECT_EQ(await(storage->metadata().getValue<bool>(
                  QStringLiteral("viewer_preview_intro_seen_guest"))),
        std::nullopt);
}

// The inline panel keeps its link at the start and the caller's button at the end of one line
// where both fit, and wraps the button under the link where they do not.
TEST_F(ViewerPreviewTest, TheInlinePanelWrapsItsButtonUnderTheLinkWhenNarrow)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    for (const int width : { 480, 220 }) {
        SCOPED_TRACE(width);
        QWidget ground;
        // Created without a parent; the panel takes it in as its child, which mapTo(panel) further
        // down relies on.
        auto* trailing = new QPushButton(QStringLiteral("What's the difference?"));
        auto* panel = new ViewerPreviewPanel(
            { .strategy = test::samplePlay(QStringLiteral("rugby"), rugbyField(), {}),
                .onOpen = [] {},
                .trailing = trailing },
            &ground);
        // The panel is given exactly the height it asks for at this width. A fixed height could
        // cut off the second line or hide a wrong height calculation.
        const int high = panel->hasHeightForWidth() ? panel->heightForWidth(width)
                                                    : panel->sizeHint().height();
        panel->setGeometry(0, 0, width, high);
        ground.resize(width, high);
        ground.show();
        settle();
        QWidget* link = shown(panel, QStringLiteral("What they'll see"));
        ASSERT_TRUE(link);
        // Both rectangles are mapped into the panel's coordinates, since the widgets may have
        // different parents.
        const QRect linkAt(link->mapTo(panel, QPoint()), link->size());
        const QRect buttonAt(trailing->mapTo(panel, QPoint()), trailing->size());
        // right() is the last column inside the rectangle, so in a panel 480 wide the limit is
        // 479.
        EXPECT_LE(buttonAt.right(), width - 1) << "the button stays inside the panel";
        EXPECT_GE(buttonAt.width(), trailing->sizeHint().width()) << "never squeezed";
        EXPECT_GE(linkAt.width(), link->sizeHint().width()) << "never squeezed";
        EXPECT_FALSE(linkAt.intersects(buttonAt));
        if (width == 480) {
            EXPECT_EQ(buttonAt.right(), width - 1) << "at the line's end";
            // On one line the button starts above the link's lower edge. The check allows for
            // different heights, where comparing the top edges would not.
            EXPECT_LT(buttonAt.top(), linkAt.bottom());
        } else {
            EXPECT_GT(buttonAt.top(), linkAt.top()) << "on a line of its own";
            // The wrapped line must fit in the height the panel asked for, or the button would be
            // cut off.
            EXPECT_LE(buttonAt.bottom(), high - 1);
        }
    }
}

// The sheet's entrance shows the still; the player starts only once the sheet has come up, and
// never when it is closed during its entrance.
TEST_F(ViewerPreviewTest, ThePreviewRunsOnlyOnceTheSheetsEntranceHasSettled)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    for (const bool closedEarly : { false, true }) {
        SCOPED_TRACE(closedEarly ? "closed during the entrance" : "left open");
        Task<void> shown = showViewerPreviewSheet(topPage(), PreviewDestination::link, {}, {},
            test::samplePlay(QStringLiteral("rugby"), rugbyField(), {}));
        // settle() could run past the entrance, so exactly one frame is run here, with the
        // microtasks before and after it. That leaves the sheet present but still on its way up.
        drainMicrotasks();
        scheduler().runFrame();
        drainMicrotasks();
        auto* sheet = test::shownPreviewSheet();
        ASSERT_TRUE(sheet);
        EXPECT_FALSE(sheet->preview()->animates()) << "a still while the sheet comes up";
        // Closing may delete the sheet, and a QPointer then turns null where a plain pointer would
        // dangle.
        const QPointer<ViewerPreviewSheet> held(sheet);
        if (closedEarly) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent straight to the sheet and handled before the call returns, so it does not
            // depend on keyboard focus.
            QApplication::sendEvent(sheet, &escape);
            drainMicrotasks();
        }
        // Long enough for the entrance to end in both passes, so a player that started late after
        // an early close would show up.
        advance(std::chrono::milliseconds(600));
        if (closedEarly) {
            // The sheet may already be deleted or still be waiting for it; either is fine as long
            // as nothing plays.
            EXPECT_TRUE(!held || !held->preview()->animates());
        } else {
            ASSERT_TRUE(held);
            EXPECT_TRUE(held->preview()->animates()) << "the player runs once the sheet is up";
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // The pass that left the sheet open closes it here, so its Task can finish and the
            // next pass does not find the old sheet.
            QApplication::sendEvent(held.data(), &escape);
        }
        settle();
        EXPECT_TRUE(shown.isReady());
    }
}

} // namespace
} // namespace velmora::testing
