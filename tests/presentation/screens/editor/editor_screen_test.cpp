/*
 * Opens plays in a whole editor window, drives it through clicks, keys, menu entries and dialogs,
 * and checks what it shows, stores and navigates to. What the window depends on, such as the
 * received shares or a stored play, is put in place before show(), because opening starts the
 * load. After an action settleUi() runs the pending work before the next check, and waits are
 * passed by advancing test time. Navigations and saves are read from records that the fixture
 * keeps, so a test clears them or notes the count before the step it measures.
 */
#include "editor_window_fixture.h"

#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/screens/editor/flows/editor_neighbours.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/widgets/editor/app_bar/save_error_banner.h"
#include "presentation/widgets/editor/app_bar/save_status_indicator.h"
#include "presentation/widgets/editor/toolbars/editor_icon_button.h"
#include "presentation/widgets/field_editor/framing_overlays.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/drawn_contrast.h"

#include "domain/document/save_status.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/analytics/analytics_service.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

class EditorScreenTest : public EditorWindowTest {
protected:
    // Gives an empty string when no bar is up, so a missing message fails the comparison instead
    // of crashing the test.
    QString snackText()
    {
        SnackBar* bar = AppSnack::current(window.get());
        return bar ? bar->text() : QString();
    }
};

// The received shares of the library: one live share of a stored play, whose status check
// answers as set (or never).
class OneReceivedShare final : public ReceivedSharesCache {
public:
    // With listLoads false the caller gets a task that stays open until the test completes
    // pendingList, which imitates a library that cannot be read in time.
    Task<std::vector<ReceivedShare>> receivedShares() override
    {
        if (!listLoads)
            return pendingList.task();
        ReceivedShare::Fields f;
        f.id = QStringLiteral("receivedshare_1");
        f.cachedStrategyId = QStringLiteral("strategy_received");
        f.isLiveUpdating = true;
        return Task<std::vector<ReceivedShare>>::ready(
            std::vector<ReceivedShare> { ReceivedShare(f) });
    }
    // As a coroutine it can suspend: without a status it waits on pendingStatus and then answers
    // with whatever that is completed with. With a status it answers straight away.
    Task<ShareUpdateResult> checkForUpdates(ReceivedShare) override
    {
        if (!status) {
            const ShareUpdateStatus answered = co_await pendingStatus.task();
            co_return ShareUpdateResult::of(answered);
        }
        co_return ShareUpdateResult::of(*status);
    }
    // None of the cases below reports an available update, so an empty play is enough here.
    Task<Strategy> applyUpdate(ReceivedShare) override { return Task<Strategy>::ready({}); }
    // Notes which cached play was to be removed, so that the test can check that an ended share
    // takes its local copy along.
    Task<void> handleTerminalStatus(ReceivedShare share) override
    {
        removed.append(share.cachedStrategyId());
        return Task<void>::ready();
    }

    bool listLoads = true;
    // Empty means that the status check does not answer by itself; it is not the same as an answer
    // of "up to date".
    std::optional<ShareUpdateStatus> status;
    QStringList removed;
    // Never answered: kept so that the waits hang rather than fail.
    Completer<std::vector<ReceivedShare>> pendingList;
    Completer<ShareUpdateStatus> pendingStatus;
};

// Runs the same stored play through four outcomes of the share check. Only a definite "revoked"
// keeps it closed; a check that gives no answer within its limit lets the local copy open.
TEST_F(EditorScreenTest, AReceivedPlayWhoseShareEndedNeverOpens)
{
    struct Case {
        const char* name;
        bool listLoads;
        std::optional<ShareUpdateStatus> status;
        // 0 means that the answer is there at once and no time has to pass.
        int waitMs; // the limit after which the local copy opens
        bool opens;
    };
    const Case cases[] = {
        { "revoked", true, ShareUpdateStatus::shareRevoked, 0, false },
        { "up to date", true, ShareUpdateStatus::upToDate, 0, true },
        { "shares not read in 5 s", false, std::nullopt, 5000, true },
        { "status not checked in 10 s", true, std::nullopt, 10000, true },
    };
    // The id has to equal the cachedStrategyId of the received share, since that is what ties the
    // stored play to the check. The play is stored once and serves all four cases.
    store(playWith(QStringLiteral("strategy_received"), QStringLiteral("Received"), 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shares = std::make_shared<OneReceivedShare>();
        shares->listLoads = c.listLoads;
        shares->status = c.status;
        EditorNeighbours neighbours;
        neighbours.receivedShares = shares;
        // Set before show(), so that the screen finds this case's shares when it begins to open
        // the play.
        container().notifier(editorNeighboursProvider)->setState(neighbours);
        navigations.clear();
        StrategyEditorParameters p;
        p.strategyId = QStringLiteral("strategy_received");
        show(p);
        if (c.waitMs > 0) {
            // Still idle after show() proves that the wait comes before loading, so a play whose
            // share has ended is not shown briefly and then taken away.
            EXPECT_EQ(screen->editorState().initializationState(), InitializationState::idle)
                << "nothing loads while the check waits";
            // The limit is reached by advancing the scheduler, not by sleeping. For "status not
            // checked" the list arrives at once, then 10000 ms pass without a status and the local
            // copy opens.
            scheduler().advance(std::chrono::milliseconds(c.waitMs));
            settleUi();
            settleUi();
        }
        if (!c.opens) {
            auto* ended = window->findChild<QDialog*>(QStringLiteral("share_ended_dialog"));
            ASSERT_TRUE(ended) << "the user is told why the play does not open";
            // Accepting the dialog is what leads back to the strategy browser; the removal of the
            // cached play is checked after it as well.
            ended->accept();
            settleUi();
            EXPECT_EQ(navigations, QStringList { QStringLiteral("go /strategy-browser") });
            EXPECT_EQ(shares->removed, QStringList { QStringLiteral("strategy_received") });
        }
        // For "revoked" the state must remain idle even after the dialog is closed: the load was
        // not merely delayed by it.
        EXPECT_EQ(screen->editorState().initializationState(),
            c.opens ? InitializationState::ready : InitializationState::idle);
        EXPECT_EQ(screen->canvasArea() != nullptr, c.opens);
        // The window is destroyed before the pending tasks are completed, so the late answers
        // arrive when the screen no longer exists. This also covers that a resumed wait does not
        // touch a deleted screen.
        window.reset();
        settleUi();
        // The waits that timed out end now, with nobody left to hear them.
        shares->pendingList.complete({});
        shares->pendingStatus.complete(ShareUpdateStatus::upToDate);
        settleUi();
    }
    // Puts empty neighbours back, so that the provider does not go on holding the last case's
    // shares.
    container().notifier(editorNeighboursProvider)->setState(EditorNeighbours {});
}

TEST_F(EditorScreenTest, LoadingOverlayGivesWayToTheReadyEditor)
{
    show({});
    EXPECT_FALSE(screen->loadingOverlay()->isVisible());
    // The text stays at the last loading step after the overlay is hidden, so it can still be read
    // here.
    EXPECT_EQ(screen->loadingOverlayText(), QStringLiteral("Ready!"));
    ASSERT_TRUE(screen->canvasArea());
    EXPECT_TRUE(screen->appBar()->isVisible());
    EXPECT_FALSE(screen->appBar()->readOnly());
    EXPECT_EQ(screen->appBar()->toolbar()->items().front(), QStringLiteral("undo"));
    QWidget* undo = screen->appBar()->toolbar()->item(QStringLiteral("undo"));
    ASSERT_TRUE(undo);
    EXPECT_FALSE(undo->isEnabled()) << "shown disabled with no history, never hidden";
    // Each refresh replaces the row's widgets: only the current ones show, all inside the strip.
    screen->appBar()->toolbar()->refresh();
    settleUi();
    QScrollArea* strip = screen->appBar()->toolbar()->scrollArea();
    // Counts the visible direct children of the strip and compares them with the number of items.
    // A widget left showing from before the refresh would make the count too high, and one not yet
    // shown would make it too low.
    int shown = 0;
    for (QWidget* child : strip->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        ++shown;
        // The right edge is measured against the width of the scroll area, not of its content, so
        // an item that could only be reached by scrolling fails.
        EXPECT_LE(child->geometry().right(), strip->width());
    }
    EXPECT_EQ(shown, int(screen->appBar()->toolbar()->items().size()));
    EXPECT_TRUE(screen->appBar()->toolbar()->item(QStringLiteral("save_status")));
    EXPECT_FALSE(screen->saveErrorBanner()->isVisible());
}

// The three messages take different paths: a full disk is recognised from the wording of the
// error, an unknown error gets the general text, and the unreadable play gets its own text and
// status. Retry is then pressed on the last of them.
TEST_F(EditorScreenTest, AFailedSaveShowsTheBannerAndRetrySaves)
{
    show({});
    const struct {
        const char* message;
        bool full;
        const char* text;
        const char* status;
    } cases[] = {
        { "FileSystemException: No Space Left On Device (errno = 28)", true,
            "Storage is full — changes can no longer be saved. Free up space on this device, "
            "then retry.",
            "Save failed - will retry" },
        { "the disk said no", false, "Couldn't save your changes", "Save failed - will retry" },
        // Never retried: the indicator says so too.
        { unreadablePlaySaveError, false,
            "This play could not be read whole, so your changes are not saved. The stored play "
            "is kept as it was.",
            "This play can't be saved" },
    };
    for (const auto& c : cases) {
        // The banner is still up from the previous case, so the checks of text and isStorageFull()
        // also prove that a new error replaces the old one.
        container().notifier(saveStatusProvider)->setError(QString::fromLatin1(c.message));
        settleUi();
        ASSERT_TRUE(screen->saveErrorBanner()->isVisible()) << c.message;
        EXPECT_GT(screen->saveErrorBanner()->height(), 0) << "shown with its place kept ready";
        EXPECT_EQ(screen->saveErrorBanner()->isStorageFull(), c.full) << c.message;
        // The first expected text contains a dash outside ASCII, which takes several bytes in
        // UTF-8. Read as Latin-1 it would turn into other characters; the status texts are plain
        // ASCII, so either way works for them.
        EXPECT_EQ(screen->saveErrorBanner()->text(), QString::fromUtf8(c.text));
        auto* indicator = findWidget<SaveStatusIndicator>(screen);
        ASSERT_TRUE(indicator);
        EXPECT_EQ(indicator->statusText(), QString::fromLatin1(c.status)) << c.message;
    }
    // The row stands on the error-container colour, its text in the ink readable on it.
    SaveErrorBanner* banner = screen->saveErrorBanner();
    const QImage face = velmora::testing::drawn(*banner);
    const AppTheme& theme = currentTheme();
    // A pixel close to the corner is taken as the ground, away from the label and the button.
    const QColor ground = face.pixelColor(2, 2);
    EXPECT_EQ(ground.name(), Tones::container(theme.scheme.error, theme.baseSurface).name());
    const QLabel* text = banner->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    // The ink is looked for in the label's area of the drawn image, so the check covers the colour
    // that reaches the screen and not just the one set in a palette.
    const QColor ink
        = velmora::testing::inkOn(face, velmora::testing::areaOf(text, banner), ground);
    EXPECT_EQ(ink.name(), Tones::onContainer(theme.scheme.error, ground).name());
    // 4.5 to 1 is the least contrast that WCAG level AA asks for text of normal size.
    EXPECT_GE(Tones::contrastRatio(ink, ground), 4.5);
    EXPECT_EQ(banner->findChild<QPushButton*>()->property("buttonKind").toString(),
        QStringLiteral("text"));
    // The count is noted just before the click, so saves made earlier in the test do not matter.
    const int before = saves;
    screen->saveErrorBanner()->findChild<QPushButton*>()->click();
    settleUi();
    EXPECT_EQ(saves, before + 1) << "Retry saves at once";
    EXPECT_FALSE(screen->saveErrorBanner()->isVisible());
    EXPECT_EQ(container().read(saveStatusProvider).status, SaveStatus::saved);
}

// A community preview's "Save to Playbook" reads as saved once the copy is in the library, so
// that choosing it again is the removal the entry promises; the menu's header shows the sport.
TEST_F(EditorScreenTest, ASavedPreviewReadsSavedAndTheMenuHeaderShowsTheSport)
{
    Strategy post = playWith(QStringLiteral("strategy_post"), QStringLiteral("Post"), 2);
    // The post's id and title travel in the play's metadata, which is how this preview is tied to
    // a community post.
    Json metadata = Json::object();
    metadata["community_post_id"] = "post_7";
    metadata["community_post_title"] = "Overlap drill";
    post = post.copyWith({ .metadata = JsonMap(metadata) });
    StrategyEditorParameters p;
    p.previewStrategy = post;
    show(p);
    // Asks for the entries anew on each call, because the label depends on whether the copy is in
    // the library. A missing entry gives an empty string and so fails the comparison.
    const auto label = [this] {
        for (const ItemAction& a : screen->overflowEntries())
            if (a.id == QStringLiteral("save_to_playbook"))
                return a.label;
        return QString();
    };
    EXPECT_EQ(label(), QStringLiteral("Save to Playbook"));
    screen->handleMenuAction(QStringLiteral("save_to_playbook"));
    settleUi();
    EXPECT_EQ(label(), QStringLiteral("Saved to Playbook"));
    // The same action id is sent again and now removes the copy, so the label goes from "Save" to
    // "Saved" and back to "Save".
    screen->handleMenuAction(QStringLiteral("save_to_playbook"));
    settleUi();
    EXPECT_EQ(label(), QStringLiteral("Save to Playbook"));

    QMenu* menu = screen->appBar()->openMenu();
    ASSERT_TRUE(menu);
    settleUi();
    // The picture is recognised by its fixed size alone: minimum and maximum are both 40 by 40.
    // One such child anywhere in the menu is enough.
    bool picture = false;
    for (QWidget* child : menu->findChildren<QWidget*>())
        picture = picture
            || (child->minimumSize() == QSize(40, 40) && child->maximumSize() == QSize(40, 40));
    EXPECT_TRUE(picture) << "the header's 40 px picture of the play's sport";
    menu->close();
    settleUi();
}

// The viewer frame's outline follows the play: a player moved out of the frame turns it to
// the warning, and moved back in, to the plain outline again.
TEST_F(EditorScreenTest, TheViewerFrameOutlineWarnsWhileAnObjectIsOutsideTheFrame)
{
    Strategy play = playWith(QStringLiteral("strategy_vf"), QStringLiteral("Framed"), 1);
    // The metadata of the built play may not be a JSON object; an empty one is used then, so that
    // the keys below can be set.
    Json metadata = play.metadata().json().is_object() ? play.metadata().json() : Json::object();
    // A centre of 0.5 with a width of 0.5 and no rotation puts the frame from 0.25 to 0.75 across.
    // Of the positions used below, 0.5 and 0.6 lie inside and 0.95 outside.
    metadata["viewer_frame_center_x"] = 0.5;
    metadata["viewer_frame_center_y"] = 0.5;
    metadata["viewer_frame_width"] = 0.5;
    metadata["viewer_frame_height"] = 0.5;
    metadata["viewer_frame_rotation"] = 0.0;
    play = play.copyWith({ .metadata = JsonMap(metadata) });
    openLibrary();
    store(play);
    StrategyEditorParameters p;
    p.strategyId = play.id();
    show(p);
    auto* outline = screen->findChild<ViewerFrameOutline*>(QStringLiteral("viewer_frame_outline"));
    ASSERT_TRUE(outline);
    const QString player = QString::fromStdString((*document())["objects"].begin().key());
    const auto store = container().read(frameStoreProvider);
    // Writes the position into each frame of the branch, so the result does not depend on which
    // frame the editor is showing.
    const auto moveTo = [&](double x) {
        for (int i = 0; i < store->currentBranchFrameCount(); ++i)
            store->updateSingleObjectState(
                QStringLiteral("main"), i, player, ObjectState::atPosition(Position(x, 0.5)));
        settleUi();
    };
    moveTo(0.5);
    EXPECT_TRUE(outline->hasFrame());
    EXPECT_FALSE(outline->clips());
    // The outline has a spoken name only while it warns, so a screen reader has nothing to
    // announce for a play that fits.
    EXPECT_TRUE(outline->accessibleName().isEmpty());
    moveTo(0.95);
    EXPECT_TRUE(outline->clips());
    EXPECT_EQ(
        outline->accessibleName(), QStringLiteral("Part of the play is outside the viewer frame"));
    moveTo(0.6);
    EXPECT_FALSE(outline->clips());
}

// The desktop's back gesture asks "Discard reaction?" first, as the quick reaction's close
// control does: the Back key and the mouse's back button; keeping it stays in the editor.
TEST_F(EditorScreenTest, TheBackGestureAsksBeforeAQuickReactionIsLost)
{
    StrategyEditorParameters p;
    p.isQuickReaction = true;
    p.name = QStringLiteral("Quick");
    p.activityId = QStringLiteral("soccer");
    show(p);
    // Way 0 is the Back key and way 1 the mouse's back button. Both events are sent straight to
    // the screen, so the test needs neither keyboard focus nor a real pointer.
    const auto press = [this](int way) {
        if (way == 0) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
            QApplication::sendEvent(screen, &key);
        } else {
            const QPointF at(640, 400);
            QMouseEvent back(QEvent::MouseButtonPress, at, screen->mapToGlobal(at), Qt::BackButton,
                Qt::BackButton, Qt::NoModifier);
            QApplication::sendEvent(screen, &back);
        }
        settleUi();
    };
    // The second way runs in the same window after the first was answered with "Keep editing", so
    // it also shows that the question can be asked again.
    for (int way = 0; way < 2; ++way) {
        press(way);
        auto* asked = window->findChild<QDialog*>(QStringLiteral("discard_reaction_dialog"));
        // If no dialog carries that object name, the active modal dialog is taken instead.
        if (!asked)
            asked = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(asked && asked->isVisible()) << "way " << way;
        QPushButton* keep = nullptr;
        for (QPushButton* button : asked->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Keep editing"))
                keep = button;
        ASSERT_TRUE(keep) << "way " << way;
        keep->click();
        settleUi();
        EXPECT_TRUE(navigations.isEmpty()) << "way " << way;
        // Keeping the reaction must also leave the screen out of its exiting state; checking the
        // navigations alone would not show that.
        EXPECT_FALSE(screen->editorState().isExiting());
    }
}

TEST_F(EditorScreenTest, TheLinkOfAVideoIsCheckedBeforeItIsStored)
{
    // 599 px is the last width at which the overflow menu offers the video link; the end of the
    // test widens the window by one pixel and expects the entry to be gone.
    show({}, QSize(599, 800));
    const auto entries = screen->overflowEntries();
    ASSERT_TRUE(std::any_of(entries.begin(), entries.end(),
        [](const ItemAction& a) { return a.id == QStringLiteral("link_video"); }));
    // An ASSERT in a lambda ends only the lambda, so after a failure here the test goes on to the
    // checks that follow the call.
    const auto linkWith = [this](const QString& text) {
        screen->handleMenuAction(QStringLiteral("link_video"));
        settleUi();
        auto* dialog = findWidget<EditorDialog>(screen);
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit*>()->setText(text);
        dialog->action(QStringLiteral("Save"))->click();
        settleUi();
    };
    // A well-formed address that is not a video must leave the stored reference null, besides
    // showing the message.
    linkWith(QStringLiteral("https://example.com/not-a-video"));
    EXPECT_EQ(snackText(), QStringLiteral("Not a valid YouTube URL"));
    EXPECT_TRUE((*document())["videoReference"].is_null());
    // The blanks around the link are dropped before it is stored, and the video's id is taken from
    // the path of the short address.
    linkWith(QStringLiteral("  https://youtu.be/dQw4w9WgXcQ  "));
    EXPECT_EQ((*document())["videoReference"]["videoId"], "dQw4w9WgXcQ");
    EXPECT_EQ((*document())["videoReference"]["url"], "https://youtu.be/dQw4w9WgXcQ");

    // The open window is resized rather than a new one shown, so the entries have to follow the
    // current width.
    window->resize(600, 800);
    settleUi();
    const auto wide = screen->overflowEntries();
    EXPECT_FALSE(std::any_of(wide.begin(), wide.end(),
        [](const ItemAction& a) { return a.id == QStringLiteral("link_video"); }));
}

TEST_F(EditorScreenTest, AClickOnTheOverflowButtonOpensTheEntriesOfTheMoment)
{
    show({});
    auto* button = screen->appBar()->findChild<ItemActionsButton*>(QStringLiteral("overflow_menu"));
    ASSERT_TRUE(button);
    // Separators and actions without text are left out, so that the list can be compared one to
    // one, and in order, with the labels of the overflow entries.
    const auto labelsOf = [](const QMenu* menu) {
        QStringList labels;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator() && !action->text().isEmpty())
                labels.append(action->text());
        return labels;
    };
    // Sends press and release to the middle of the button. The release names the left button as
    // its cause but passes NoButton as the held state, as Qt reports it once the button is up.
    const auto click = [&] {
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        const QPointF global = button->mapToGlobal(at);
        QMouseEvent press(
            QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QMouseEvent release(
            QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
        settleUi();
    };
    // The entries change with the mode; each click shows the ones of that moment.
    for (const bool presenting : { false, true }) {
        SCOPED_TRACE(presenting);
        if (presenting)
            screen->handleMenuAction(QStringLiteral("presentation_mode"));
        settleUi();
        // Collected after the mode has changed and before the click, so a menu built from the
        // earlier mode's entries would differ.
        QStringList expected;
        for (const ItemAction& entry : screen->overflowEntries())
            expected.append(entry.label);
        ASSERT_FALSE(expected.isEmpty());
        click();
        // The menu is fetched after each click, not kept from the round before, since opening may
        // build a new one.
        QMenu* menu = button->menu();
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(labelsOf(menu), expected);
        // Closed before the next round, so that the visibility check there can only pass if the
        // second click opened a menu.
        menu->close();
        settleUi();
    }
}

// Help opens the help centre on the editor's topic by its wire name, and records the opening.
TEST_F(EditorScreenTest, HelpOpensTheHelpCentreOnTheEditorTopic)
{
    QStringList recorded;
    // The sink is shared by the whole process and this one refers to a local list, so the previous
    // sink must be put back before the test returns.
    const AnalyticsSink previous = setAnalyticsSink([&recorded](const AnalyticsEvent& event) {
        recorded.append(event.name + QLatin1Char(' ')
            + QString::fromStdString(event.properties ? event.properties->dump() : ""));
    });
    show({});
    // Whatever opening the editor recorded is dropped, so the comparison below covers the help
    // action alone.
    navigations.clear();
    screen->handleMenuAction(QStringLiteral("help"));
    settleUi();
    setAnalyticsSink(previous);
    EXPECT_EQ(navigations, QStringList { QStringLiteral("push /help-centre?topic=editor_tools") });
    // Only the presence of this entry is checked, because other events may be recorded while the
    // editor opens.
    EXPECT_TRUE(recorded.contains(
        QStringLiteral(R"(help_centre_opened {"source":"editor","topic":"editor_tools"})")))
        << recorded.join(u'|').toStdString();
}

// Turning the mode on locks the app bar and puts the way out first in the toolbar, where undo
// stands otherwise.
TEST_F(EditorScreenTest, PresentationModeSwapsTheToolbar)
{
    show({});
    screen->handleMenuAction(QStringLiteral("presentation_mode"));
    settleUi();
    EXPECT_TRUE(screen->appBar()->readOnly());
    EXPECT_EQ(screen->appBar()->toolbar()->items().front(), QStringLiteral("exit_presentation"));
    EXPECT_EQ(snackText(), QStringLiteral("Presentation mode on — editing is locked"));
    // Menu actions still work while editing is locked, and the newer message takes the place of
    // the one shown before.
    screen->handleMenuAction(QStringLiteral("settings"));
    settleUi();
    EXPECT_EQ(snackText(), QStringLiteral("Editor settings"));
}

TEST_F(EditorScreenTest, BackShowsTheCleaningUpOverlayAndLeaves)
{
    show({});
    screen->appBar()->backButton()->click();
    settleUi();
    EXPECT_TRUE(screen->cleaningOverlay()->isVisible());
    // Both overlays show the app's ring, 40 across with a 4 px stroke; the shown one turns.
    for (QWidget* overlay : { screen->loadingOverlay(), screen->cleaningOverlay() }) {
        const BusyRing* ring = findWidget<BusyRing>(overlay);
        ASSERT_TRUE(ring);
        EXPECT_EQ(ring->diameter(), 40);
        EXPECT_EQ(ring->strokeWidth(), 4.0);
    }
    // A QPointer turns null when its object is deleted. The ring may go away with the overlay
    // while time advances, so it is checked again before the angle is read.
    const QPointer<BusyRing> ring = findWidget<BusyRing>(screen->cleaningOverlay());
    EXPECT_TRUE(ring->isVisible() && ring->isTurning());
    const double before = ring->angle();
    // 200 ms is short enough for the clean-up to be still on show, yet long enough for the ring to
    // move.
    advance(200);
    ASSERT_TRUE(ring);
    EXPECT_NE(ring->angle(), before) << "the ring turns while the editor cleans up";
    advance(2000);
    settleUi();
    // The whole list is compared, so leaving twice would fail as well as not leaving at all.
    EXPECT_EQ(navigations, QStringList({ QStringLiteral("leave /strategy-browser") }));
}

} // namespace
} // namespace velmora::testing
