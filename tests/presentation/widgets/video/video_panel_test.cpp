/*
 * Drives the video widgets against a backend that runs on a virtual clock, so that loading,
 * playback reports, cover delays and animations can be stepped to an exact millisecond. The
 * fixture puts its own backend factory into a provider container, and the widgets then meet
 * through that container: an address submitted in a panel becomes the video reference of the
 * current strategy, the player writes its time and errors to the playback provider, and panels,
 * strips and sheets follow both. Tests change state through a widget, a notifier or a synthetic
 * mouse event, let the pending work run with settle() or laidOut(), and then read the widgets and
 * the providers. That middle step matters, because a good part of the effects arrives through
 * microtasks, frames, timers or posted Qt events and not inside the call that causes them.
 */
#include "presentation/routing/navigator.h"
#include "presentation/widgets/browser/parts/browser_elided_label.h"
#include "presentation/widgets/editor/chrome/panel_motion.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/tabular_label.h"
#include "presentation/widgets/tutorial/tutorial_sample_video.h"
#include "presentation/widgets/video/embedded_video_backend.h"
#include "presentation/widgets/video/video_filmstrip_widget.h"
#include "presentation/widgets/video/video_link_dialog.h"
#include "presentation/widgets/video/video_panel_widget.h"
#include "presentation/widgets/video/video_readonly_panel_widget.h"
#include "presentation/widgets/video/video_top_sheet_widget.h"
#include "presentation/widgets/video/youtube_embed_widget.h"
#include "presentation/widgets/video/youtube_player_surface.h"
#include "support/button_text_room.h"
#include "support/symbol_texts.h"

#include "domain/document/live_document.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/neighbours/video_transport.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "domain/video/youtube_playback.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/platform/editor_ports.h"
#include "core/state/provider_container.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "support/pending_work.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/widget_lookup.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using Milliseconds = Scheduler::Milliseconds;

// IconLabel has no meta-object of its own: told apart by its type, not by qobject_cast.
std::vector<IconLabel*> iconsUnder(const QWidget* root)
{
    // The search covers the whole tree below root but not root itself. An empty result means no
    // icon, so callers check the count or the iterator before they use an entry.
    std::vector<IconLabel*> icons;
    for (QWidget* child : root->findChildren<QWidget*>())
        if (auto* icon = dynamic_cast<IconLabel*>(child))
            icons.push_back(icon);
    return icons;
}

// Shared setup for the widget tests: a virtual clock, a provider container with a play of at least
// five frames, and a factory for simulated backends. GoogleTest builds a new fixture for each
// test, so a provider that one test overrides does not reach the next.
class VideoLayerTest : public ::testing::Test {
protected:
    // Runs before a test makes its first widget, so the players built later find the replaced
    // factory and the open play already in the container.
    void SetUp() override
    {
        container.notifier(embeddedVideoBackendProvider)
            ->setState(videoBackendFactory([this]() -> std::unique_ptr<EmbeddedVideoBackend> {
                // The options are read when a player asks for its backend, not here. A test that
                // wants an offline or failing video must therefore set them before it constructs
                // the player.
                auto backend = std::make_unique<SimulatedVideoBackend>(options);
                // Kept as a plain pointer because the ownership moves out with the return. It
                // names the backend made most recently and must not be used once the player
                // holding that backend is gone.
                last = backend.get();
                return backend;
            }));
        // Tops the main branch up to five frames, indices 0 to 4, whatever number the store starts
        // with. The tests navigate as far as frame 3 and count on it being there.
        auto store = container.read(frameStoreProvider);
        while (store->getFrameCount(BranchNode::mainId) < 5)
            store->addFrame(BranchNode::mainId);
        // The video reference lives inside the current strategy, so there has to be one before an
        // address can be attached.
        container.notifier(currentStrategyProvider)
            ->updateStrategy(parseJson(R"({"id": "s1", "name": "Sweep"})"), true);
    }
    // Steps the virtual clock a few short rounds. Work queued by a frame or a timer in one round
    // is picked up by the microtask drain of the next, which is why a single round is not enough
    // for chained updates. The default also moves the clock by 3 ms through its own advances,
    // which tests near a time limit have to leave room for.
    void settle(int rounds = 3)
    {
        for (int i = 0; i < rounds; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            scheduler.advance(Milliseconds(1));
        }
    }
    // Returns a copy, so a value kept from an earlier call can be compared with a later one to
    // detect a change.
    YoutubePlaybackState playback() { return container.read(youtubePlaybackProvider); }
    // The container lays its child out as the window would.
    void laidOut()
    {
        // Two queues are involved: Qt's posted events and the virtual scheduler. The first pass
        // delivers the waiting layout requests, settle() runs the scheduled work, and the second
        // pass delivers the events that this work posted.
        QApplication::processEvents();
        settle();
        QApplication::processEvents();
    }
    // A panel with a video, held as the editor's side panel holds it.
    VideoPanelWidget* panelWithVideo(PanelMotion& motion)
    {
        // The caller owns the motion container and passes it in, since the panel is used as its
        // child after this returns. The raw pointer is for use while that container lives, and the
        // callers do not delete it.
        auto* panel = new VideoPanelWidget(container);
        motion.setChild(panel);
        motion.resize(400, 720);
        motion.show();
        // Submitted after the container is shown and sized, so the player is put in place at the
        // real width of 400 px.
        panel->submitUrl(QStringLiteral("https://youtu.be/abcdefghijk"));
        laidOut();
        return panel;
    }
    // Called before the members are destroyed, so the scheduler and the container both still exist
    // while the leftover work is ended.
    void TearDown() override { testing::endPendingWork(scheduler); }

    // The order of these members is part of the setup. They are destroyed in reverse, so the
    // container goes first, while the scheduler is still alive and still the current one; work
    // that its providers do on the way out can reach it.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    // Defaults to a video that loads normally; the factory copies this for each backend it makes.
    SimulatedVideoBackend::Options options;
    SimulatedVideoBackend* last = nullptr;
};

// Follows one player from construction through ready to playing, and checks at each point both the
// widget's own face and what it published to the container. The last constructor argument turns on
// the bridge through which the page reports back.
TEST_F(VideoLayerTest, TheEmbeddedPlayerFeedsPlaybackAndTransport)
{
    YoutubeEmbedWidget player(container, { .videoId = "abcdefghijk", .startSeconds = 2 }, true);
    player.resize(320, 180);
    // The ring's isVisible() is true only if its parents are shown too, so the player has to be on
    // screen before that check means anything.
    player.show();
    EXPECT_TRUE(player.loading());
    auto* ring = findWidget<BusyRing>(&player);
    ASSERT_NE(ring, nullptr) << "the ring over the black while the player loads";
    EXPECT_TRUE(ring->isVisible());
    // Loading is finished by scheduled work, so the checks above see the player still busy and the
    // ones below see it ready.
    settle();
    EXPECT_FALSE(player.loading());
    EXPECT_FALSE(ring->isVisible());
    EXPECT_FALSE(player.showsError());
    // The start of 2 seconds arrives as a position of 2000 ms, with a length of 120 s and no error
    // code. The video is cued and not playing, because autoplay was not asked for.
    EXPECT_EQ(playback(),
        (YoutubePlaybackState { true, YoutubePlaybackStatus::cued, 2000, 120'000, std::nullopt }));
    EXPECT_TRUE(container.read(videoTransportProvider)->state().attached);
    EXPECT_EQ(player.watchUrl(), "https://www.youtube.com/watch?v=abcdefghijk");

    // From 2000 ms, one second of playing crosses two report steps and gives 3000 ms.
    last->play();
    scheduler.advance(Milliseconds(1000));
    EXPECT_EQ(playback().positionMs, 3000) << "time reports every 500 ms";
    EXPECT_EQ(playback().status, YoutubePlaybackStatus::playing);
}

// Covers three ways of not getting a playable video: no connection, a failed load, and a page that
// loads but stays silent until the time limit. The first two show the error once the load ends,
// the third only after the wait, and a late ready still undoes it.
TEST_F(VideoLayerTest, OfflineFailedAndLaterReady)
{
    const struct {
        const char* what;
        SimulatedVideoBackend::Options options;
    } cases[] = { { "offline", { .offline = true } }, { "failed load", { .failLoad = true } } };
    for (const auto& c : cases) {
        // Must come before the player below, whose constructor leads to the factory that copies
        // these options.
        options = c.options;
        // The container is shared by the rounds of this loop. Without the reset the error code of
        // the first case would still be there and could satisfy the check of the second.
        container.notifier(youtubePlaybackProvider)->reset();
        // Lives for one round only, so the previous player is gone before the next case changes
        // the options.
        YoutubeEmbedWidget player(container, { .videoId = "abcdefghijk" }, true);
        settle();
        EXPECT_FALSE(player.loading()) << c.what << ": the overlay ends";
        EXPECT_TRUE(player.showsError()) << c.what;
        EXPECT_EQ(playback().errorCode, -1) << c.what;
        EXPECT_TRUE(player.findChild<QPushButton*>()->isEnabled()) << "Open in browser";
    }

    // A player that never gets ready counts as unplayable after 15 s.
    options = {};
    // A backend that reports its page as loaded but sends no ready by itself. That separates the
    // two signals, and leaves the test to decide when ready comes.
    class Silent final : public EmbeddedVideoBackend {
    public:
        void load(const EmbeddedVideoSource&) override
        {
            // Reported from a timer of 0 ms and not from inside load(), so the caller has returned
            // from load() before the callback runs. The settle() after construction is what lets
            // it fire.
            m_timer = Scheduler::current().singleShot(
                Milliseconds(0), [this] { callbacks().loaded(); });
        }
        // The commands do nothing, so no time or status report can come from this backend and be
        // taken for a sign of life.
        void seekTo(double) override { }
        void cueAt(double) override { }
        void play() override { }
        void pause() override { }
        void setRate(double) override { }
        // Sends the same kind of JSON message as a page would, through the base class, so the
        // player handles it on its normal path.
        void ready() { post(QStringLiteral(R"({"e":"ready","t":0})")); }

    private:
        // A member and not a local, so the handle is still held after load() returns; the callback
        // uses this object.
        TimerHandle m_timer;
    };
    // Filled in by the factory when the player is built, and valid as long as that player lives.
    Silent* silent = nullptr;
    // Clears the error that the loop's last case left, so the code checked below can only come
    // from the time limit.
    container.notifier(youtubePlaybackProvider)->reset();
    // Replaces the fixture's factory for the rest of this test; from here on the fixture's own
    // backend pointer is no longer updated.
    container.notifier(embeddedVideoBackendProvider)
        ->setState(videoBackendFactory([&]() -> std::unique_ptr<EmbeddedVideoBackend> {
            auto backend = std::make_unique<Silent>();
            silent = backend.get();
            return backend;
        }));
    YoutubeEmbedWidget player(container, { .videoId = "abcdefghijk" }, true);
    settle();
    // The settle() before this has used a few milliseconds already. 14,990 ms more stays just
    // short of the 15 s, and the further 20 ms crosses it, so the limit is pinned from both sides.
    scheduler.advance(Milliseconds(14'990));
    EXPECT_FALSE(player.showsError());
    scheduler.advance(Milliseconds(20));
    EXPECT_TRUE(player.showsError());
    EXPECT_EQ(playback().errorCode, -1);
    // The message is handled within the call, with no settle() needed before the checks. Both the
    // error face and the stored code have to go, otherwise the panel and the playback state would
    // disagree.
    silent->ready();
    EXPECT_FALSE(player.showsError()) << "a later ready clears it";
    EXPECT_EQ(playback().errorCode, std::nullopt);
}

// Without the bridge neither the stand-in page nor the unplayable one says anything: no
// playback change, no error face, and no time-out waiting for a ready that cannot come.
TEST_F(VideoLayerTest, APlayerWithoutTheBridgeChangesNoPlaybackState)
{
    // Three backends with different outcomes when bridged, which must look alike here. The table
    // holds factories, because each player takes ownership of a backend of its own.
    const struct {
        const char* what;
        std::function<std::unique_ptr<EmbeddedVideoBackend>()> make;
    } cases[] = {
        { "simulated",
            [] {
                return std::make_unique<SimulatedVideoBackend>(SimulatedVideoBackend::Options {});
            } },
        { "offline",
            [] {
                return std::make_unique<SimulatedVideoBackend>(
                    SimulatedVideoBackend::Options { .offline = true });
            } },
        { "unplayable", [] { return std::make_unique<UnplayableVideoBackend>(); } },
    };
    for (const auto& c : cases) {
        container.notifier(youtubePlaybackProvider)->reset();
        container.notifier(embeddedVideoBackendProvider)->setState(videoBackendFactory(c.make));
        // Taken after the reset and before the player exists, so the later comparison catches a
        // change made at any point of the player's life.
        const YoutubePlaybackState before = playback();
        // Autoplay is requested on purpose: even a video told to start must leave the playback
        // state alone when the bridge is off, which is what the final argument says.
        YoutubeEmbedWidget player(container, { .videoId = "abcdefghijk", .autoplay = true }, false);
        settle();
        // The end of the load is enough to take the overlay away; without the bridge it cannot
        // depend on a ready message.
        EXPECT_FALSE(player.loading()) << c.what;
        // One second beyond the limit at which a bridged player turns to its error face.
        scheduler.advance(YoutubeEmbedWidget::readyTimeout + Milliseconds(1000));
        EXPECT_FALSE(player.showsError()) << c.what;
        EXPECT_EQ(playback(), before) << c.what;
        // An unbridged player must not attach to the transport, since commands given there would
        // have no reports to answer them. The bridged player in the first test does attach.
        EXPECT_FALSE(container.read(videoTransportProvider)->state().attached) << c.what;
    }
}

// Checks the timing of the surface alone, without a panel or a container: how often it rebuilds
// after a resize, and how long it stays collapsed after a cover is lifted.
TEST_F(VideoLayerTest, TheSurfaceFollowsResizesAndCover)
{
    YoutubePlayerSurface surface(
        { .videoId = "abcdefghijk" }, std::make_unique<UnplayableVideoBackend>(), {});
    surface.resize(200, 100);
    surface.show();
    // Lets the rebuilds caused by showing the surface run out, so the number read next is a stable
    // base for the differences below.
    scheduler.advance(Milliseconds(1000));
    const int shown = surface.rebuildCount();
    surface.resize(210, 105);
    scheduler.advance(Milliseconds(60));
    // One rebuild has happened within the first 60 ms; others of the same series are still
    // waiting.
    EXPECT_EQ(surface.rebuildCount(), shown + 1);
    surface.resize(220, 110);
    scheduler.advance(Milliseconds(1000));
    // A resize left alone for a second makes four rebuilds. The first resize managed one before
    // the second replaced what was left of its series, so the sum is 1 + 4. If both series ran on
    // side by side, the leftovers of the first would be counted as well.
    EXPECT_EQ(surface.rebuildCount(), shown + 1 + 4) << "the second resize restarts the timer";

    surface.setCovered(true);
    // Read without moving the clock: covering takes effect within the call, whereas uncovering is
    // delayed.
    EXPECT_EQ(surface.viewSize(), QSize(0, 0));
    surface.setCovered(false);
    // 249 ms is still covered and the next millisecond completes 250, so this fixes the exact
    // edge. The size that returns is the one of the latest resize.
    scheduler.advance(Milliseconds(249));
    EXPECT_EQ(surface.viewSize(), QSize(0, 0));
    scheduler.advance(Milliseconds(1));
    EXPECT_EQ(surface.viewSize(), QSize(220, 110));
}

// Any modal route over the page that holds the player covers it at once, as does a modal
// dialog over its window; each leaves it 250 ms after going.
TEST_F(VideoLayerTest, EveryModalRouteOrDialogOverThePlayerCoversIt)
{
    // The surface sits on a page of a navigator inside a plain window, so both kinds of cover can
    // be tried on one setup: a route inside the window and a dialog window above it.
    QWidget window;
    window.resize(800, 600);
    auto* navigator = new routing::Navigator(&window);
    navigator->setGeometry(window.rect());
    // Created without a parent and handed to the navigator with go(); the surface is a child of
    // the page, so it moves with it.
    auto* page = new QWidget;
    auto* surface = new YoutubePlayerSurface(
        { .videoId = "abcdefghijk" }, std::make_unique<UnplayableVideoBackend>(), {}, page);
    surface->setGeometry(10, 10, 200, 100);
    navigator->go(QStringLiteral("/strategy-editor"), QStringLiteral("editor"), page);
    window.show();
    settle();
    // Waits until the surface has settled at its full size. The zero sizes checked later would
    // prove nothing if it had not been visible first.
    scheduler.advance(Milliseconds(1000));
    ASSERT_EQ(surface->viewSize(), QSize(200, 100));

    // Right after the cover goes the player stays small; it is back once 250 ms have passed.
    const auto leaves = [&](const char* what) {
        // These calls deliver the removal of the route or dialog without advancing the virtual
        // clock. The delay has therefore not run out yet, and the surface must still have size
        // zero. The 600 ms that follow are well over the 250 ms delay.
        drainMicrotasks();
        QApplication::processEvents();
        drainMicrotasks();
        EXPECT_EQ(surface->viewSize(), QSize(0, 0)) << what << ": still covered";
        scheduler.advance(Milliseconds(600));
        settle();
        EXPECT_EQ(surface->viewSize(), QSize(200, 100)) << what << ": shown again";
    };
    // A dialog route of the navigator.
    const Task<std::any> route = navigator->showModal(routing::Navigator::ModalKind::dialog,
        QStringLiteral("dialog"), new QLabel(QStringLiteral("Hi")));
    settle();
    EXPECT_EQ(surface->viewSize(), QSize(0, 0)) << "covered at once by the route";
    navigator->pop();
    leaves("route");

    // A modal dialog window over the editor's window.
    auto* dialog = new QDialog(&window);
    // Rejecting the dialog also deletes it, so the pointer must not be touched after reject().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, so the test keeps control and can step the virtual clock. A blocking exec()
    // would wait inside its own event loop.
    dialog->open();
    settle();
    EXPECT_EQ(surface->viewSize(), QSize(0, 0)) << "covered at once by the dialog";
    dialog->reject();
    leaves("dialog");

    // The owner's own cover still holds with nothing over it.
    surface->setCovered(true);
    EXPECT_EQ(surface->viewSize(), QSize(0, 0));
    surface->setCovered(false);
    leaves("owner");
}

// Walks the editing panel from the empty form through bad addresses, a valid one and two links to
// switching the pace on and removing the video. The steps build on one another and cannot be
// reordered.
TEST_F(VideoLayerTest, TheAddressFormAttachesAndTellsWhatIsWrong)
{
    // Not shown in this test; the checks use stored state, sizes and a grabbed picture, which do
    // not need a window on screen.
    VideoPanelWidget panel(container);
    // The form opens with the outlined video camera.
    const QList<IconLabel*> icons = panel.findChildren<IconLabel*>();
    const auto camera = std::find_if(icons.begin(), icons.end(),
        [](const IconLabel* icon) { return icon->codePoint() == outlined(ShellIcons::videocam); });
    ASSERT_NE(camera, icons.end());
    (*camera)->resize(40, 40);
    // Renders the icon into an image even though it is not shown, and counts the pixels that are
    // not fully transparent. A glyph that draws nothing gives 0; the limit of 40 is small against
    // the 1600 pixels of a 40 by 40 picture.
    const QImage drawn = (*camera)->grab().toImage();
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            inked += qAlpha(drawn.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(inked, 40) << "the outlined glyph draws";
    // Blank text counts as empty and gets its own message. The last two addresses fail for
    // different reasons: one has another host, the other has a video id of ten characters where
    // the accepted one has eleven.
    const struct {
        const char* text;
        std::optional<QString> error;
    } cases[] = { { "   ", "Please enter a URL" }, { "", "Please enter a URL" },
        { "https://example.com/watch?v=abcdefghijk", "Not a valid YouTube URL" },
        { "https://www.youtube.com/watch?v=abcdefghij", "Not a valid YouTube URL" } };
    for (const auto& c : cases) {
        panel.submitUrl(QString::fromUtf8(c.text));
        EXPECT_EQ(panel.urlError(), c.error) << c.text;
        // A rejected address must leave nothing behind in the strategy, not just show a message.
        EXPECT_FALSE(container.read(videoReferenceProvider)) << c.text;
    }
    // The same panel has just shown an error, so this also checks that a valid address clears it.
    panel.submitUrl(QStringLiteral("  https://youtu.be/abcdefghijk  "));
    EXPECT_EQ(panel.urlError(), std::nullopt);
    const auto reference = container.read(videoReferenceProvider);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->url(), "https://youtu.be/abcdefghijk") << "stored trimmed";
    // The form is replaced by the video view in response to the provider, so the player exists
    // only after the change has been worked off.
    settle();
    ASSERT_TRUE(panel.player()) << "the video view follows the reference";

    // Looks the button up by name each time, because the panel may have rebuilt it since the last
    // click. A failed ASSERT in here leaves the lambda but not the test.
    const auto click = [&](const char* name) {
        auto* button = panel.findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        button->click();
        settle();
    };
    // Links on frames 0 and 3 at the video's own time (the dialog's prefilled text) make a
    // window the video can pace.
    const auto link = [&] {
        // Opens the dialog for the current frame and accepts it unchanged, so the link gets the
        // video's present position.
        click("video_anchor_link");
        ASSERT_TRUE(panel.linkDialog());
        panel.linkDialog()->confirm();
        settle();
    };
    link();
    auto* pace = panel.findChild<QAbstractButton*>(QStringLiteral("video_pace_switch"));
    ASSERT_TRUE(pace);
    // One link gives no span of time to spread frames over, so the switch stays locked until a
    // second link counts.
    EXPECT_FALSE(pace->isEnabled()) << "Link two frames first";
    // A speed icon, the text and a 24 px switch that goes by the text.
    QWidget* paceRow = pace->parentWidget();
    const std::vector<IconLabel*> paceIcons = iconsUnder(paceRow);
    ASSERT_EQ(paceIcons.size(), 1);
    EXPECT_EQ(paceIcons[0]->codePoint(), ShellIcons::speed);
    EXPECT_EQ(paceIcons[0]->sizeHint(), QSize(14, 14));
    EXPECT_EQ(pace->height(), 24);
    EXPECT_EQ(pace->accessibleName(), QStringLiteral("Video sets the pace"));
    // Found as a plain widget by its name and then cast by its C++ type, which tells whether the
    // name belongs to the expected kind of label.
    auto* paceTitle = dynamic_cast<BrowserElidedLabel*>(
        panel.findChild<QWidget*>(QStringLiteral("video_pace_title")));
    ASSERT_TRUE(paceTitle);
    EXPECT_EQ(paceTitle->text(), QStringLiteral("Video sets the pace"));
    // The tolerance absorbs the rounding of a colour's stored alpha. The same label is checked
    // again after the second link, when it must be fully opaque.
    EXPECT_NEAR(paceTitle->color().alphaF(), 0.6, 0.01) << "dimmed while locked";
    container.read(frameStoreProvider)->navigateTo(std::nullopt, 3);
    // In seconds, so the position becomes 3000 ms. The settle() must follow before linking, since
    // the dialog takes its time from the reported playback state.
    last->seekTo(3.0);
    settle();
    link();
    // Frame 0 at 0 ms and frame 3 at 3000 ms are in rising order in both frame and time, so both
    // count and pacing unlocks.
    EXPECT_TRUE(pace->isEnabled());
    EXPECT_NEAR(paceTitle->color().alphaF(), 1.0, 0.01);
    click("video_pace_switch");
    EXPECT_TRUE(container.read(videoReferenceProvider)->syncPace());
    // Searches the text of the labels for the span from the first to the last link: 3.0 s minus
    // 0.0 s.
    const QList<QLabel*> labels = panel.findChildren<QLabel*>();
    const bool shown = std::any_of(labels.begin(), labels.end(),
        [](QLabel* l) { return l->text() == QString::fromUtf8("Frames 0–3 · 3.0 s"); });
    EXPECT_TRUE(shown);

    click("video_remove_button");
    EXPECT_FALSE(container.read(videoReferenceProvider));
    // Removing the video also has to bring playback back to its default, otherwise the position
    // and length of the removed video would remain visible to other widgets.
    EXPECT_EQ(playback(), YoutubePlaybackState());
}

// The tutorial's sample comes and goes while the form is shown: its caption follows, an empty
// field takes its address once, and what the user typed stays.
TEST_F(VideoLayerTest, TheFormFollowsATutorialSampleThatStartsOrEndsWhileItShows)
{
    // One sample clip filed under the activity "rugby". Having it in the list is not enough for it
    // to be offered; a lesson must also be running, as the first caption check shows.
    container.notifier(tutorialReferenceClipsProvider)
        ->setState(std::make_shared<const std::vector<TutorialReferenceVideo>>(
            std::vector<TutorialReferenceVideo> { { QStringLiteral("rugby"),
                QStringLiteral("aaaaaaaaaaa"), QStringLiteral("Lineout drill"),
                QStringLiteral("Chan"), ReferenceVideoLicence::standard, std::nullopt } }));
    // Gives the play the activity that the clip is filed under, which is how the form can match
    // the two.
    container.notifier(currentStrategyProvider)
        ->updateStrategy(parseJson(R"({"id": "s1", "name": "Sweep", "activityId": "rugby"})"));
    VideoPanelWidget panel(container);
    panel.resize(400, 720);
    panel.show();
    laidOut();
    // Tests visibility relative to the panel, so a label that exists but is hidden in the current
    // layout does not count as shown.
    const auto shows = [&](const QString& part) {
        for (const QLabel* label : panel.findChildren<QLabel*>())
            if (label->isVisibleTo(&panel) && label->text().contains(part))
                return true;
        return false;
    };
    // Looked up again on each use: the form may be rebuilt when a sample comes or goes, and a kept
    // pointer could then refer to a deleted field.
    const auto field
        = [&] { return panel.findChild<QLineEdit*>(QStringLiteral("video_url_input")); };
    ASSERT_TRUE(field());
    EXPECT_FALSE(shows(QStringLiteral("Lineout drill")));

    TutorialStepDefinition step;
    step.id = QStringLiteral("one");
    auto guidance = container.notifier(tutorialGuidanceProvider);
    guidance->startGuidance(QStringLiteral("customize_objects"), { step });
    laidOut();
    EXPECT_TRUE(shows(QStringLiteral("Lineout drill"))) << "the caption of a sample that started";
    ASSERT_TRUE(field());
    // The field was empty, so it takes the full watch address made from the clip's id of eleven
    // letters.
    EXPECT_EQ(field()->text(), QStringLiteral("https://www.youtube.com/watch?v=aaaaaaaaaaa"));

    // Overwrites the sample's address before the lesson ends. What has to survive is this text, so
    // neither the old sample nor an empty field may replace it.
    field()->setText(QStringLiteral("https://youtu.be/"));
    guidance->dismiss();
    laidOut();
    EXPECT_FALSE(shows(QStringLiteral("Lineout drill"))) << "no caption once the lesson ends";
    ASSERT_TRUE(field());
    EXPECT_EQ(field()->text(), QStringLiteral("https://youtu.be/")) << "the typed text stays";
}

// Needs no fixture, as the function works from its three arguments. The field shows tenths of a
// second while the player knows milliseconds, so text left as it was yields the captured time and
// edited text is parsed.
TEST(VideoLinkTime, PrefilledTextKeepsTheCapturedMillisecond)
{
    // With "1:30.0" unchanged, 90,049 ms is kept and the 49 ms are not lost. The same text typed
    // over a prefilled "1:29.0" is read as 90,000. Spaces around the parts are accepted, so 2 : 05
    // gives 125,000. Sixty seconds is out of range and gives nothing, even with a captured time at
    // hand. Unchanged text without a captured time falls back to parsing.
    const struct {
        const char* text;
        const char* prefilled;
        std::optional<int64_t> captured;
        std::optional<int64_t> stored;
    } cases[] = {
        { "1:30.0", "1:30.0", 90'049, 90'049 },
        { "1:30.0", "1:29.0", 89'000, 90'000 },
        { " 2 : 05 ", "", std::nullopt, 125'000 },
        { "", "", std::nullopt, std::nullopt },
        { "1:60", "1:30.0", 90'049, std::nullopt },
        { "1:30.0", "1:30.0", std::nullopt, 90'000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            linkDialogTime(QString::fromUtf8(c.text), QString::fromUtf8(c.prefilled), c.captured),
            c.stored)
            << c.text;
}

// A coach links frames of the open play to moments of its video through the link dialog.
TEST_F(VideoLayerTest, ThePanelLinksFramesThroughTheDialog)
{
    VideoPanelWidget panel(container);
    panel.resize(360, 720);
    // Shown because the dialog's own visibility is checked further down, and a child of a hidden
    // window would not count as visible.
    panel.show();
    panel.submitUrl(QStringLiteral("https://youtu.be/abcdefghijk"));
    EXPECT_FALSE(panel.urlError());
    settle();
    ASSERT_TRUE(panel.player());
    auto store = container.read(frameStoreProvider);
    const auto caption
        = [&] { return panel.findChild<QLabel*>(QStringLiteral("video_pace_caption"))->text(); };
    // Flattens the links to pairs of frame and milliseconds in the order they are held. It reads
    // through the reference without a check, so it may be called only while a video is attached.
    const auto anchors = [&] {
        std::vector<std::pair<int64_t, int64_t>> list;
        const std::optional<VideoReference> reference = container.read(videoReferenceProvider);
        for (const VideoTimestamp& a : reference->timestamps())
            list.emplace_back(a.frameIndex(), a.videoPositionMs());
        return list;
    };
    using Anchors = std::vector<std::pair<int64_t, int64_t>>;

    // Before the player is ready the field opens empty, and Link with it does nothing.
    container.notifier(youtubePlaybackProvider)->reset();
    panel.linkCurrentFrame();
    ASSERT_TRUE(panel.linkDialog());
    // Opening the dialog covers the player at once, as the surface does for a cover set by its
    // owner.
    EXPECT_TRUE(panel.player()->surface()->covered()) << "the dialog covers the player";
    // "Link" appears twice, as the header's plain button and as the dialog's filled one. The
    // search below also compares windows, so that a dialog living under the panel in the widget
    // tree does not supply its button for the header.
    const std::tuple<QWidget*, const char*, const char*> kinds[] = {
        { &panel, "Link", "text" }, // the list header's
        { panel.linkDialog(), "Cancel", "text" },
        { panel.linkDialog(), "Link", "filled" },
    };
    for (const auto& [under, label, kind] : kinds) {
        const QPushButton* found = nullptr;
        for (const QPushButton* button : under->findChildren<QPushButton*>())
            if (button->text() == QString::fromLatin1(label) && button->window() == under->window())
                found = button;
        ASSERT_TRUE(found) << label;
        EXPECT_EQ(found->property("buttonKind").toString(), QString::fromLatin1(kind)) << label;
    }
    EXPECT_EQ(panel.linkDialog()->timeField()->text(), QString());
    // With the field empty and no captured position, there is no time to store, so the
    // confirmation is refused.
    panel.linkDialog()->confirm();
    ASSERT_TRUE(panel.linkDialog()) << "an unreadable time keeps the dialog open";
    EXPECT_TRUE(panel.linkDialog()->isVisible());
    // The dialog is gone as soon as it is rejected, while the cover over the player lasts its 250
    // ms longer.
    panel.linkDialog()->reject();
    EXPECT_FALSE(panel.linkDialog());
    scheduler.advance(Milliseconds(250));
    settle();
    EXPECT_FALSE(panel.player()->surface()->covered()) << "back 250 ms after the dialog";
    EXPECT_EQ(anchors(), Anchors {});

    // Each step: the frame, the video's position, what is typed (none: the prefilled text), then
    // the anchors, the message and the pace caption.
    const struct {
        int frame;
        int64_t positionMs;
        // Null keeps the text that the dialog filled in, which is different from an empty string
        // that would clear it.
        const char* typed;
        const char* label;
        Anchors stored;
        QString message;
        QString pace;
    } steps[] = {
        { 0, 90'049, nullptr, "", { { 0, 90'049 } }, "", "Link two frames first" },
        { 3, 90'049, "1:33.0", "First pass", { { 0, 90'049 }, { 3, 93'000 } }, "",
            "Frames keep your own tempo" },
        { 3, 94'200, nullptr, "", { { 0, 90'049 }, { 3, 94'200 } }, "Replaced the link on frame 3",
            "Frames keep your own tempo" },
        { 2, 60'000, nullptr, "", { { 0, 90'049 }, { 2, 60'000 }, { 3, 94'200 } },
            QString::fromUtf8("Frame 2's link doesn't count: it must fall later in the video than "
                              "the link before it."),
            "Frames keep your own tempo" },
    };
    // The steps share one panel and one list of links, so each expected list contains what the
    // steps before it left.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        store->navigateTo(std::nullopt, step.frame);
        // Feeds the position straight into the playback state instead of seeking the backend,
        // which makes the exact millisecond available to the dialog.
        container.notifier(youtubePlaybackProvider)->onReady(step.positionMs, 120'000);
        settle();
        panel.linkCurrentFrame();
        ASSERT_TRUE(panel.linkDialog());
        EXPECT_EQ(panel.linkDialog()->timeField()->text(), formatVideoTime(step.positionMs));
        if (step.typed)
            panel.linkDialog()->timeField()->setText(QString::fromUtf8(step.typed));
        panel.linkDialog()->labelField()->setText(QString::fromUtf8(step.label));
        panel.linkDialog()->confirm();
        settle();
        EXPECT_EQ(anchors(), step.stored);
        EXPECT_EQ(panel.notice(), step.message);
        // An empty message means that the step must leave no notice; only a step with one has a
        // snack bar to compare.
        if (!step.message.isEmpty()) {
            // A floating message over the window, not a line in the list.
            const SnackBar* bar = AppSnack::current(panel.window());
            ASSERT_TRUE(bar);
            EXPECT_EQ(bar->text(), step.message);
        }
        EXPECT_EQ(caption(), step.pace);
    }
    // The ignored link's message stays 4 s.
    scheduler.advance(Milliseconds(3'900));
    EXPECT_FALSE(panel.notice().isEmpty());
    // Completes the 4 s. The few milliseconds that settle() used after the last link come on top,
    // so the end is certainly reached here, while the check before it was still below.
    scheduler.advance(Milliseconds(100));
    EXPECT_EQ(panel.notice(), QString());

    ASSERT_TRUE(panel.findChild<QAbstractButton*>(QStringLiteral("video_pace_switch")));
    panel.findChild<QAbstractButton*>(QStringLiteral("video_pace_switch"))->click();
    settle();
    // From 90,049 to 94,200 ms is 4,151 ms, shown as 4.2 s. The ignored link on frame 2 does not
    // appear in the range.
    EXPECT_EQ(caption(), QString::fromUtf8("Frames 0–3 · 4.2 s"));
    EXPECT_TRUE(container.read(videoReferenceProvider)->syncPace());

    // Unlinking the first anchor leaves one that counts: pacing is locked again.
    panel.findChild<QToolButton*>(QStringLiteral("video_anchor_remove_0"))->click();
    settle();
    // With frame 0 unlinked, nothing earlier contradicts frame 2 any more, so its link counts
    // again. The range becomes 60,000 to 94,200 ms, which is 34.2 s. The number in the button's
    // name is the row's position in the list, not the frame.
    EXPECT_EQ(anchors(), (Anchors { { 2, 60'000 }, { 3, 94'200 } }));
    EXPECT_EQ(caption(), QString::fromUtf8("Frames 2–3 · 34.2 s"));
}

// A tap on a row goes to its frame; the rows stay the same widgets while the video reports its
// time; the switch reads off while pacing is locked; links and the switch tell the lesson.
TEST_F(VideoLayerTest, AnchorRowsGoToTheirFramesAndHoldStillWhileTheVideoPlays)
{
    // Builds a small lesson of four steps. The first two wait for a link, the third for the pace
    // to be switched on.
    TutorialStepDefinition link;
    link.id = QStringLiteral("link_frame");
    link.autoAdvance = AutoAdvanceCondition::videoAnchorLinked;
    // The step asks for a link that counts, so storing an ignored one must not move the lesson on.
    link.expectedValue = QStringLiteral("usable");
    // Copied from the link step so that just the id and the condition need changing; the later
    // copy works the same way.
    TutorialStepDefinition pace = link;
    pace.id = QStringLiteral("video_pace");
    pace.autoAdvance = AutoAdvanceCondition::videoPaceToggled;
    pace.expectedValue = QStringLiteral("on");
    TutorialStepDefinition last = link;
    last.id = QStringLiteral("after");
    // Without a condition the lesson stays here, which keeps the index at 3 for the check. This
    // local hides the fixture's backend pointer of the same name.
    last.autoAdvance.reset();
    container.notifier(tutorialGuidanceProvider)
        ->startGuidance(QStringLiteral("pace_animation"), { link, link, pace, last });
    const auto step = [&] { return container.read(tutorialGuidanceProvider)->index; };

    VideoPanelWidget panel(container);
    panel.resize(360, 720);
    panel.show();
    panel.submitUrl(QStringLiteral("https://youtu.be/abcdefghijk"));
    settle();
    auto store = container.read(frameStoreProvider);
    // Sets the frame and the video's position first and lets both settle, because the dialog takes
    // them over when it opens.
    const auto linkAt = [&](int frame, int64_t ms) {
        store->navigateTo(std::nullopt, frame);
        container.notifier(youtubePlaybackProvider)->onReady(ms, 120'000);
        settle();
        panel.linkCurrentFrame();
        ASSERT_TRUE(panel.linkDialog());
        panel.linkDialog()->confirm();
        settle();
    };
    linkAt(1, 10'000);
    EXPECT_EQ(step(), 1) << "a usable link";
    // Frame 3 at 5 s falls before frame 1 at 10 s, so the link is ignored. Linking frame 3 again
    // at 20 s replaces it with one that counts.
    linkAt(3, 5'000);
    EXPECT_EQ(step(), 1) << "an ignored link is not the one asked for";
    linkAt(3, 20'000);
    EXPECT_EQ(step(), 2);
    auto* toggle = panel.findChild<QAbstractButton*>(QStringLiteral("video_pace_switch"));
    toggle->click();
    settle();
    EXPECT_EQ(step(), 3) << "pace on";
    EXPECT_EQ(test::symbolTextsUnder(panel), QStringList()) << "the rows' icons are glyphs";

    // Playback reports twice a second leave the rows in place.
    QPointer<QWidget> row = panel.findChild<QWidget*>(QStringLiteral("video_anchor_0"));
    ASSERT_TRUE(row);
    // Sends six time reports, from 20,000 to 22,500 ms, with the work of each finished before the
    // next.
    for (int64_t t = 20'000; t < 23'000; t += 500) {
        container.notifier(youtubePlaybackProvider)->onTime(t, 120'000);
        settle();
    }
    // The guarded pointer turns null when its widget is deleted, so this catches a rebuild. The
    // next line also makes sure that no second row took over the name.
    EXPECT_TRUE(row) << "not rebuilt by the video's time";
    EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("video_anchor_0")), row.data());

    // A tap on the first row (frame 1) from frame 3.
    ASSERT_EQ(store->currentFrameIndex(), 3);
    const QPointF at(row->width() / 2.0, row->height() / 2.0);
    // A press and a release at the same point make a tap. Both are sent directly to the row, so
    // the result does not depend on where the window lies or on the real pointer.
    QMouseEvent press(QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &release);
    settle();
    EXPECT_EQ(store->currentFrameIndex(), 1);

    // Unlinking one of the two links that count locks pacing: the stored choice stays, the
    // switch reads off.
    panel.findChild<QToolButton*>(QStringLiteral("video_anchor_remove_0"))->click();
    settle();
    // The coach's choice is kept in the reference while the switch displays the effective state,
    // so the two differ on purpose while pacing is locked.
    EXPECT_TRUE(container.read(videoReferenceProvider)->syncPace());
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    // Widgets dropped with deleteLater() are not removed by settle(). Sending the deferred
    // deletions by hand makes the guarded pointer show the true outcome.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(row) << "the rows follow a change of the links";
}

// The player takes the height less 150 px (at most 16:9 of the width); below it the rest
// scrolls, so a long list of links stays reachable down to "Remove Video".
// The list's header: the title and a text Link when there is room, an icon-only Link under
// 120 px; with no links only the empty text shows; while the side panel moves, or a dialog is
// over it, the player is a black box.
TEST_F(VideoLayerTest, TheListHeaderFoldsNarrowAndAnEmptyListShowsOnlyItsText)
{
    // Declared before the panel is made and destroyed at the end of the test, so the container
    // outlasts the uses of the panel pointer.
    PanelMotion motion;
    auto* panel = panelWithVideo(motion);
    laidOut();
    ASSERT_TRUE(panel->player());
    // Fetched once and used at all widths: folding changes this button in place and does not swap
    // it for another.
    auto* link = panel->findChild<QPushButton*>(QStringLiteral("video_anchor_link"));
    ASSERT_TRUE(link);
    const auto shows = [&](const char* name) {
        QWidget* found = panel->findChild<QWidget*>(QString::fromLatin1(name));
        return found && found->isVisibleTo(panel);
    };
    // The values 160 and 159 stand on either side of the fold. From 160 px, 12 px on both sides of
    // the panel and 8 px at both ends of the list leave exactly 120 px for the header, and one
    // pixel less leaves 119.
    const struct {
        int width;
        bool compact;
    } widths[] = { { 400, false }, { 160, false }, { 159, true }, { 130, true } };
    for (const auto& w : widths) {
        SCOPED_TRACE(w.width);
        motion.resize(w.width, 720);
        laidOut();
        EXPECT_EQ(panel->compactHeader(), w.compact);
        EXPECT_EQ(link->text(), w.compact ? QString() : QStringLiteral("Link"));
        // The tooltip stays the same in both forms, so the button still tells its purpose once its
        // text is gone.
        EXPECT_EQ(link->toolTip(), QStringLiteral("Link"));
        EXPECT_FALSE(link->icon().isNull());
        EXPECT_EQ(link->height(), 28);
        if (w.compact) {
            EXPECT_EQ(link->width(), 28);
        }
        // The cast is unchecked and relies on this name being given to an elided label; a change
        // of the title's type has to be made here too.
        auto* title = static_cast<BrowserElidedLabel*>(
            panel->findChild<QWidget*>(QStringLiteral("video_links_title")));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), QStringLiteral("Linked frames"));
        EXPECT_EQ(title->isVisibleTo(panel), !w.compact);
        // The link icon and the button hold the header's two ends, folded or not.
        QWidget* list = panel->findChild<QWidget*>(QStringLiteral("video_links"));
        const std::vector<IconLabel*> icons = iconsUnder(list);
        const auto linkIcon = std::find_if(icons.begin(), icons.end(),
            [](IconLabel* icon) { return icon->codePoint() == ShellIcons::link; });
        ASSERT_NE(linkIcon, icons.end());
        EXPECT_EQ((*linkIcon)->mapTo(list, QPoint()).x(), 8);
        // Takes the button's right edge in the list's coordinates, so the 8 px distance is checked
        // at the far end just as for the icon at the near one.
        EXPECT_EQ(link->mapTo(list, QPoint(link->width(), 0)).x(), list->width() - 8);
    }
    motion.resize(400, 720);
    laidOut();
    // No links: the three lines alone, no rows, no pace switch.
    EXPECT_TRUE(shows("video_no_links"));
    // Two line breaks make the three lines.
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("video_no_links"))->text().count(u'\n'), 2);
    EXPECT_FALSE(shows("video_pace_switch"));
    EXPECT_FALSE(shows("video_pace_caption"));
    // One link: its row and the pace row, no empty text.
    container.notifier(youtubePlaybackProvider)->onReady(10'000, 120'000);
    settle();
    panel->linkCurrentFrame();
    ASSERT_TRUE(panel->linkDialog());
    panel->linkDialog()->confirm();
    laidOut();
    EXPECT_FALSE(shows("video_no_links"));
    EXPECT_TRUE(shows("video_anchor_0"));
    EXPECT_TRUE(shows("video_pace_switch"));
    auto* remove = panel->findChild<QPushButton*>(QStringLiteral("video_remove_button"));
    ASSERT_TRUE(remove);
    EXPECT_FALSE(remove->icon().isNull()) << "a close icon";
    EXPECT_GE(remove->width(), panel->width() - 24 - 8) << "full width";

    // The side panel moving: a black box where the player was, back when it stops.
    const auto covered = [&] {
        // Waits out the uncover delay before looking. A cover that is merely on its way out is
        // then gone, so a true result means that something still holds it.
        scheduler.advance(Milliseconds(250));
        settle();
        return panel->player()->surface()->covered();
    };
    EXPECT_FALSE(covered());
    motion.setInMotion(true);
    EXPECT_TRUE(covered());
    motion.setInMotion(false);
    EXPECT_FALSE(covered());
}

// At the panel's narrowest (the header folded to its icons, the side panel's least) and widest
// (the widest top sheet, half a wide window) every control lies inside the area that shows it,
// and every text is whole or cut with "…" to the room it has.
TEST_F(VideoLayerTest, EveryControlStaysInsideThePanelWithItsTextWholeOrElided)
{
    PanelMotion motion;
    auto* panel = panelWithVideo(motion);
    // Writes the links directly into the reference, which skips the dialog and allows a label long
    // enough to need cutting.
    VideoReferenceNotifier video(container.notifier(currentStrategyProvider));
    video.addTimestamp(VideoTimestamp({ .videoPositionMs = 12'000,
        .frameIndex = 0,
        .label = QStringLiteral("Switch to the blind side after the second ruck") }));
    // Frames 0 and 3 at 12 and 15 s give the 3.0 s that the caption in the table below expects.
    // The pace has to be on as well, since the caption names the range only then.
    video.addTimestamp(VideoTimestamp({ .videoPositionMs = 15'000, .frameIndex = 3 }));
    video.setSyncPace(true);
    laidOut();
    auto* area = panel->findChild<QScrollArea*>(QStringLiteral("video_panel_scroll"));
    ASSERT_TRUE(area);
    // Translates a widget's place into the coordinates of one of its ancestors, so controls at
    // different depths can be compared with the same limits.
    const auto rectIn = [](const QWidget* w, const QWidget* in) {
        return QRect(w->mapTo(in, QPoint(0, 0)), w->size());
    };
    // A button's text has its contents box less the icon; a label's its contents rect.
    const auto room = [](const QWidget* w) {
        if (const auto* button = qobject_cast<const QPushButton*>(w))
            return testing::buttonTextRoom(*button);
        return w->contentsRect().width();
    };
    // Accepts the full text, or a beginning of it followed by the ellipsis: "Linked fr…" passes
    // for "Linked frames". An ellipsis alone passes too, since an empty beginning fits any text.
    const auto wholeOrElided = [](const QString& shown, const QString& whole) {
        if (shown == whole)
            return true;
        return shown.endsWith(u'…') && whole.startsWith(shown.chopped(1));
    };
    // Entries without a text are checked for position alone. An entry with a text must be an
    // elided label, a push button or a QLabel, because the code below reads the text through those
    // types.
    const struct {
        const char* name;
        const char* whole; // the text it carries, or none
    } controls[] = {
        { "video_player", nullptr },
        { "video_links_title", "Linked frames" },
        { "video_anchor_link", "Link" },
        { "video_anchor_0", nullptr },
        { "video_anchor_remove_0", nullptr },
        { "video_anchor_1", nullptr },
        { "video_anchor_remove_1", nullptr },
        { "video_pace_switch", nullptr },
        { "video_pace_title", "Video sets the pace" },
        { "video_pace_caption", "Frames 0–3 · 3.0 s" },
        { "video_remove_button", "Remove Video" },
    };
    // 150 px lies below the fold of the header and the other widths above it, so both forms are
    // measured.
    for (const int width : { 150, 250, 599, 1280 }) {
        SCOPED_TRACE(width);
        motion.resize(width, 720);
        laidOut();
        // The panel's width less 12 px on both sides. At 250 px the controls may use the columns
        // 12 to 237, since the right edge of a QRect is its last column.
        const QRect inner(12, 0, panel->width() - 24, panel->height());
        const QRect viewport = rectIn(area->viewport(), panel);
        EXPECT_LE(area->widget()->width(), area->viewport()->width()) << "nothing scrolls sideways";
        for (const auto& c : controls) {
            SCOPED_TRACE(c.name);
            auto* control = panel->findChild<QWidget*>(QString::fromLatin1(c.name));
            ASSERT_TRUE(control);
            if (!control->isVisibleTo(panel))
                continue; // the folded header's title
            const QRect at = rectIn(control, panel);
            EXPECT_GE(at.left(), inner.left());
            EXPECT_LE(at.right(), inner.right());
            // The player sits outside the scroll area, so the viewport is a limit only for the
            // controls within it.
            if (area->widget()->isAncestorOf(control)) {
                EXPECT_GE(at.left(), viewport.left());
                EXPECT_LE(at.right(), viewport.right());
            }
            if (!c.whole)
                continue;
            const QString whole = QString::fromUtf8(c.whole);
            // This label keeps its full text and reports the drawn form separately, so both can be
            // checked. With the other types the text they hold is already the cut one.
            if (auto* title = dynamic_cast<BrowserElidedLabel*>(control)) {
                EXPECT_EQ(title->text(), whole);
                EXPECT_TRUE(wholeOrElided(title->shownText(), whole))
                    << title->shownText().toStdString();
                continue;
            }
            const QString shown = qobject_cast<QPushButton*>(control)
                ? qobject_cast<QPushButton*>(control)->text()
                : qobject_cast<QLabel*>(control)->text();
            // In the folded header the Link button has no text, and an empty string is neither the
            // whole text nor an elided one, so that case is left out.
            if (!(width < 160 && QLatin1String(c.name) == QLatin1String("video_anchor_link"))) {
                EXPECT_TRUE(wholeOrElided(shown, whole)) << shown.toStdString();
            }
        }
        // Every text the view shows fits its room: cut, or wrapped onto more lines.
        for (QWidget* w : area->widget()->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(panel))
                continue;
            QString shown;
            // Labels that wrap are passed over, because the width of their text as a single line
            // says nothing about whether it fits.
            if (auto* button = qobject_cast<QPushButton*>(w))
                shown = button->text();
            else if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap())
                shown = label->text();
            // Text with line breaks would be measured as one long line, so it is skipped as well.
            if (shown.isEmpty() || shown.contains(u'\n'))
                continue;
            SCOPED_TRACE(shown.toStdString());
            EXPECT_LE(w->fontMetrics().horizontalAdvance(shown), room(w));
            EXPECT_LE(rectIn(w, panel).right(), viewport.right());
        }
    }
}

// Uses a short, wide panel, in which the height and not the width limits the player.
TEST_F(VideoLayerTest, ThePlayerLeavesAScrollingAreaForTheLinks)
{
    VideoPanelWidget panel(container);
    panel.resize(424, 360);
    panel.show();
    panel.submitUrl(QStringLiteral("https://youtu.be/abcdefghijk"));
    settle();
    ASSERT_TRUE(panel.player());
    // 360 less 24 and 150 leaves 186 px of height, and 186 × 16 / 9 is 330 px in whole numbers.
    // The full width of 400 px would ask for 225 px of height, more than there is.
    EXPECT_EQ(panel.player()->height(), 360 - 24 - 150);
    EXPECT_EQ(panel.player()->width(), (360 - 24 - 150) * 16 / 9);
    auto* area = panel.findChild<QScrollArea*>(QStringLiteral("video_panel_scroll"));
    ASSERT_TRUE(area);
    auto* remove = panel.findChild<QPushButton*>(QStringLiteral("video_remove_button"));
    ASSERT_TRUE(remove);
    // The controls must be inside the scrolled widget; placed beside it, they could be pushed out
    // of a low panel with no way to reach them.
    EXPECT_TRUE(area->widget()->isAncestorOf(remove));
    EXPECT_TRUE(area->widget()->isAncestorOf(
        panel.findChild<QWidget*>(QStringLiteral("video_anchor_link"))));
    QApplication::processEvents();
    EXPECT_GT(area->widget()->sizeHint().height(), area->viewport()->height())
        << "more than fits: it scrolls";
}

// Covers two layouts of the same panel: the address form in a space too low for it, and the strip
// between the player and the links before and after the player is attached.
TEST_F(VideoLayerTest, TheFormScrollsAndTheSwitchGivesWayToAGapWithoutAPlayer)
{
    VideoPanelWidget panel(container);
    panel.resize(300, 150);
    panel.show();
    laidOut();
    // Too short for the form: it scrolls, the attach button within reach.
    auto* form = panel.findChild<QScrollArea*>(QStringLiteral("video_form_scroll"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->widget()->isAncestorOf(
        panel.findChild<QPushButton*>(QStringLiteral("video_attach_button"))));
    EXPECT_EQ(panel.findChild<QPushButton*>(QStringLiteral("video_attach_button"))
                  ->property("buttonKind")
                  .toString(),
        QStringLiteral("filled"));
    EXPECT_TRUE(form->widget()->isAncestorOf(
        panel.findChild<QLineEdit*>(QStringLiteral("video_url_input"))));
    EXPECT_GT(form->widget()->sizeHint().height(), form->viewport()->height());
    // The size hint above says that the form needs more room; the scroll bar's range shows that
    // the area really offers to scroll to it.
    EXPECT_GT(form->verticalScrollBar()->maximum(), 0);

    // Between the player and the links: a 6 px gap and 4 px until the player is attached (after
    // the frame that puts it in place), then the switch and 4 px.
    panel.resize(400, 600);
    panel.submitUrl(QStringLiteral("https://youtu.be/abcdefghijk"));
    // Laid out without a frame passing.
    for (int i = 0; i < 3; ++i) {
        // Delivers layout requests and Qt events but leaves the virtual scheduler alone, so no
        // frame runs and the player stays unattached. Several rounds are made because laying out
        // one level can post a request for another. Calling laidOut() here would skip the state
        // under test.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
    ASSERT_TRUE(panel.player());
    // Measures from the bottom of the row that holds the player to the top of the scroll area,
    // both in the panel's coordinates.
    const auto gapBelowThePlayer = [&] {
        auto* links = panel.findChild<QScrollArea*>(QStringLiteral("video_panel_scroll"));
        const QWidget* row = panel.player()->parentWidget();
        return links->mapTo(&panel, QPoint()).y()
            - row->mapTo(&panel, QPoint(0, row->height())).y();
    };
    auto* follow = panel.findChild<QToolButton*>(QStringLiteral("video_follow_toggle"));
    ASSERT_TRUE(follow);
    EXPECT_FALSE(container.read(videoTransportProvider)->state().attached);
    EXPECT_FALSE(follow->isVisible());
    EXPECT_EQ(gapBelowThePlayer(), 6 + 4);
    // Now a frame passes: the player attaches, the switch becomes visible, and the space grows
    // from 10 to 32 px.
    laidOut();
    EXPECT_TRUE(container.read(videoTransportProvider)->state().attached);
    EXPECT_TRUE(follow->isVisible());
    EXPECT_EQ(gapBelowThePlayer(), 28 + 4);
}

// Runs one read-only panel through a series of references, then sets it against the editing panel,
// which shows the same links with controls.
TEST_F(VideoLayerTest, TheReadOnlyPanelShowsWhatTheReferenceHoldsAndChangesNothing)
{
    // Replaces the play as a whole under the same id. With a null argument the play has no
    // reference at all, which is how the video is taken away again.
    const auto withReference = [&](const char* reference) {
        Json play = parseJson(R"({"id": "s1", "name": "Sweep"})");
        if (reference)
            play["videoReference"] = parseJson(reference);
        container.notifier(currentStrategyProvider)->updateStrategy(play, true);
        settle();
    };
    const struct {
        const char* what;
        const char* reference;
        // Times are shown to a tenth of a second, so 12,345 ms reads 0:12.3. A missing start is
        // written as 0:00.0 and a missing end as "…"; with neither there is no line.
        QString trim;
        // Time, frame and label of each link, in the order of the reference: the link on frame 4
        // stays ahead of the one on frame 2.
        QStringList anchors;
        bool pace;
    } cases[] = {
        { "player only",
            R"({"url": "https://youtu.be/abcdefghijk", "videoId": "abcdefghijk",
                "timestamps": [], "syncPace": false})",
            {}, {}, false },
        { "trim, anchors on two lines, pace",
            R"({"url": "https://youtu.be/abcdefghijk", "videoId": "abcdefghijk",
                "trimStartMs": 5000, "trimEndMs": 90049, "syncPace": true,
                "timestamps": [
                    {"videoPositionMs": 75300, "frameIndex": 4, "label": "Kick-off"},
                    {"videoPositionMs": 1000, "frameIndex": 2, "branchId": "b1"}]})",
            QString::fromUtf8("Trimmed: 0:05.0 – 1:30.0"),
            { QStringLiteral("1:15.3 F4 Kick-off"), QStringLiteral("0:01.0 F2") }, true },
        { "only an end", R"({"url": "u", "videoId": "abcdefghijk", "trimEndMs": 60000})",
            QString::fromUtf8("Trimmed: 0:00.0 – 1:00.0"), {}, false },
        { "only a start", R"({"url": "u", "videoId": "abcdefghijk", "trimStartMs": 12345})",
            QString::fromUtf8("Trimmed: 0:12.3 – …"), {}, false },
    };
    VideoReadonlyPanelWidget panel(container);
    panel.resize(320, 600);
    EXPECT_EQ(panel.player(), nullptr) << "no video, no player";
    // The panel is not rebuilt between cases, so leftovers of one reference would show up in the
    // checks of the next.
    for (const auto& c : cases) {
        withReference(c.reference);
        ASSERT_NE(panel.player(), nullptr) << c.what;
        EXPECT_EQ(panel.trimLine(), c.trim) << c.what;
        EXPECT_EQ(panel.anchorLines(), c.anchors) << c.what;
        EXPECT_EQ(panel.showsPaceNote(), c.pace) << c.what;
        // Nothing to press: the viewer cannot change the reference.
        EXPECT_TRUE(
            panel.findChildren<QPushButton*>(QStringLiteral("video_remove_button")).empty());
        EXPECT_TRUE(panel.findChildren<QToolButton*>().empty()) << c.what;
        EXPECT_TRUE(panel.findChildren<QLineEdit*>().empty()) << c.what;
        EXPECT_EQ(test::symbolTextsUnder(panel), QStringList()) << c.what;
    }
    // A long anchor label: italic, one line cut with "…" where the row ends.
    withReference(R"({"url": "u", "videoId": "abcdefghijk", "timestamps": [
        {"videoPositionMs": 1000, "frameIndex": 1,
         "label": "The wingers hold their width until the scrum half passes the ball wide"}]})");
    // The label can be cut only once it has a width, so the panel is shown and settled before the
    // lines are read.
    panel.show();
    settle();
    const LinesLabel* longLabel = nullptr;
    for (const LinesLabel* label : panel.findChildren<LinesLabel*>(QStringLiteral("anchor_label")))
        if (label->fullText().startsWith(QStringLiteral("The wingers")))
            longLabel = label;
    ASSERT_TRUE(longLabel);
    EXPECT_TRUE(longLabel->font().italic());
    // One line alone is not enough; the ellipsis check that follows tells a cut text from one that
    // lost its end unnoticed.
    ASSERT_EQ(longLabel->shownLines().size(), 1);
    EXPECT_TRUE(longLabel->shownLines().front().endsWith(QChar(0x2026)));
    panel.hide();
    withReference(cases[1].reference);

    // A rebuild for the same reference keeps the player (the video does not reload).
    YoutubeEmbedWidget* player = panel.player();
    // Makes the provider compute again with the same content. Comparing the pointers then shows
    // that the panel recognised the reference as equal and did not build a new player.
    container.invalidate(videoReferenceProvider);
    settle();
    EXPECT_EQ(panel.player(), player);
    // The editing panel's rows: icons from the icon font, a branch's frame with the fork sign.
    withReference(cases[1].reference);
    VideoPanelWidget editing(container);
    editing.resize(320, 600);
    settle();
    // Gathers the label texts of the second row, whose link belongs to a branch. It has no label
    // of its own, so just the time and the marked frame are expected.
    QStringList branchRow;
    if (auto* row = editing.findChild<QWidget*>(QStringLiteral("video_anchor_1")))
        for (auto* label : row->findChildren<QLabel*>())
            branchRow << label->text();
    EXPECT_EQ(branchRow, QStringList({ "0:01.0", QString::fromUtf8("F2 ⑂") }));
    EXPECT_NE(
        findWidget<TabularLabel>(editing.findChild<QWidget*>(QStringLiteral("video_anchor_1"))),
        nullptr)
        << "the time keeps its width as it changes";
    QList<char32_t> glyphs;
    // Collects the icons in the order of the search, so the comparison fixes their sequence as
    // well as their number.
    for (IconLabel* icon :
        iconsUnder(editing.findChild<QWidget*>(QStringLiteral("video_anchor_0"))))
        glyphs << icon->codePoint();
    EXPECT_EQ(glyphs, QList<char32_t>({ 0xE037, 0xE5C8, 0xE3EC })) << "play, arrow and grid";
    EXPECT_EQ(test::symbolTextsUnder(editing), QStringList());
    withReference(nullptr);
    EXPECT_EQ(panel.player(), nullptr);
    EXPECT_TRUE(panel.trimLine().isEmpty());
}

// Takes the sheet through hidden, collapsed and expanded by drags, taps and changes of the
// reference, and records what it reports to the lesson.
TEST_F(VideoLayerTest, TheTopSheetFollowsTheVideoTapsAndFastDrags)
{
    std::vector<QString> reports;
    auto ports = std::make_shared<EditorPorts>();
    // Stands in for the editor's lesson check and keeps just the name of the condition, so the
    // test can count the reports.
    ports->checkAutoAdvance
        = [&](const QString& condition, const auto&, const auto&) { reports.push_back(condition); };
    container.notifier(editorPortsProvider)->setState(ports);
    QWidget screen;
    screen.resize(500, 800);
    // Declared after its parent, so it is destroyed first. The other way round, the parent would
    // try to delete a child that lives on the stack.
    VideoTopSheetWidget sheet(container, QStringLiteral("video_banner"), &screen);
    sheet.place(QSize(500, 800), 56);
    screen.show();
    using State = VideoTopSheetWidget::SheetState;
    EXPECT_EQ(sheet.sheetState(), State::hidden);
    EXPECT_TRUE(sheet.isHidden());
    EXPECT_EQ(sheet.objectName(), QStringLiteral("video_banner"));

    const auto attach = [&] {
        VideoReferenceNotifier(container.notifier(currentStrategyProvider))
            .setUrl(QStringLiteral("https://youtu.be/abcdefghijk"));
        settle();
    };
    const auto run = [&] {
        // Long enough for the sheet's movement to end, so heights and states are read at rest.
        scheduler.advance(Milliseconds(300));
        settle();
    };
    // "Drag" from the handle by `dy` over `ms` (0: no time between press and release).
    const auto drag = [&](double dy, qint64 ms) {
        const QPointF from(100, 18);
        QMouseEvent press(QEvent::MouseButtonPress, from, sheet.mapToGlobal(from), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        // The drag's speed comes from the timestamps in the events, not from the virtual clock, so
        // they are set by hand. 60 px over 100 ms makes 600 px/s.
        press.setTimestamp(1000);
        QApplication::sendEvent(&sheet, &press);
        const QPointF to = from + QPointF(0, dy);
        QMouseEvent release(QEvent::MouseButtonRelease, to, sheet.mapToGlobal(to), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        release.setTimestamp(static_cast<quint64>(1000 + ms));
        QApplication::sendEvent(&sheet, &release);
        run();
    };

    attach();
    EXPECT_EQ(sheet.sheetState(), State::collapsed);
    // 500 px less 8 px on both sides gives 484, and the top is the 56 handed to place().
    EXPECT_EQ(sheet.geometry(), QRect(8, 56, 484, VideoTopSheetWidget::handleHeight));
    EXPECT_EQ(sheet.panel(), nullptr) << "collapsed: the handle alone";

    const struct {
        const char* what;
        // Each row starts in the state that the one before it left. Downwards, 20 px in 200 ms is
        // 100 px/s and too slow, while 60 px in 100 ms is 600 px/s and expands. With 0 ms no speed
        // can be worked out, so the distance alone must not open the sheet.
        double dy;
        qint64 ms;
        State after;
    } drags[] = {
        { "fast up on a collapsed sheet", -60, 100, State::collapsed },
        { "slow down (100 px/s)", 20, 200, State::collapsed },
        { "no time, no speed", 60, 0, State::collapsed },
        { "fast down expands", 60, 100, State::expanded },
        { "slow up keeps it open", -10, 200, State::expanded },
        { "fast up collapses", -60, 100, State::collapsed },
    };
    for (const auto& d : drags) {
        drag(d.dy, d.ms);
        EXPECT_EQ(sheet.sheetState(), d.after) << d.what;
    }
    // The table expands the sheet once, so exactly one report is due.
    EXPECT_EQ(reports, std::vector<QString> { QStringLiteral("videoSheetExpanded") })
        << "expanding tells the lesson, collapsing does not";

    // A fling's speed is the speed at its end: a slow start then a quick pull down expands,
    // though the drag as a whole is slow (54 px in 560 ms).
    {
        // Sends single events with their own times. After 2 px in the first 500 ms come 50 px in
        // 50 ms, which is 1000 px/s. Averaged over the whole drag it would be about 96 px/s,
        // slower than the slow drag that left the sheet collapsed.
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button,
                              Qt::MouseButtons buttons, quint64 time) {
            QMouseEvent event(type, at, sheet.mapToGlobal(at), button, buttons, Qt::NoModifier);
            event.setTimestamp(time);
            QApplication::sendEvent(&sheet, &event);
        };
        ASSERT_EQ(sheet.sheetState(), State::collapsed);
        send(QEvent::MouseButtonPress, { 100, 18 }, Qt::LeftButton, Qt::LeftButton, 5000);
        send(QEvent::MouseMove, { 100, 20 }, Qt::NoButton, Qt::LeftButton, 5500);
        send(QEvent::MouseMove, { 100, 70 }, Qt::NoButton, Qt::LeftButton, 5550);
        send(QEvent::MouseButtonRelease, { 100, 72 }, Qt::LeftButton, Qt::NoButton, 5560);
        run();
        EXPECT_EQ(sheet.sheetState(), State::expanded) << "the end of the drag was quick";
        // Returns to the collapsed state that the next part starts from.
        sheet.toggle();
        run();
        reports.clear();
    }

    sheet.toggle();
    run();
    EXPECT_EQ(sheet.sheetState(), State::expanded);
    EXPECT_DOUBLE_EQ(sheet.heightFactor(), 1.0);
    // 800 × 0.55 is 440.
    EXPECT_EQ(sheet.height(), 440) << "55 % of the screen";
    ASSERT_NE(sheet.panel(), nullptr);
    EXPECT_TRUE(sheet.panel()->player()) << "the whole video panel";
    // The panel fills the sheet below the handle, without a scroll bar of the sheet's own.
    EXPECT_EQ(sheet.panel()->height(),
        std::max(
            440 - VideoTopSheetWidget::handleHeight, sheet.panel()->minimumSizeHint().height()));
    // Restricted to direct children, since the panel inside has scroll areas of its own that may
    // well show a bar.
    const QList<QScrollArea*> areas
        = sheet.findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(areas.isEmpty());
    for (const QScrollArea* area : areas)
        EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << "the sheet itself does not scroll";

    // Removing the video hides the sheet; linking again starts collapsed.
    VideoReferenceNotifier(container.notifier(currentStrategyProvider)).clear();
    settle();
    EXPECT_EQ(sheet.sheetState(), State::hidden);
    EXPECT_TRUE(sheet.isHidden());
    EXPECT_DOUBLE_EQ(sheet.heightFactor(), 0.0);
    // The sheet was expanded when the video went, so this shows that the old state is not restored
    // with a new video.
    attach();
    EXPECT_EQ(sheet.sheetState(), State::collapsed);
    EXPECT_EQ(sheet.height(), VideoTopSheetWidget::handleHeight);

    // A tap on the handle toggles; one below it (on the panel) does not.
    drag(0, 50);
    EXPECT_EQ(sheet.sheetState(), State::expanded);
    // Far below the handle. The events go to the sheet itself, so it has to decide by their
    // position that this is no tap on the handle.
    const QPointF below(100, 200);
    QMouseEvent press(QEvent::MouseButtonPress, below, sheet.mapToGlobal(below), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&sheet, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, below, sheet.mapToGlobal(below), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&sheet, &release);
    run();
    EXPECT_EQ(sheet.sheetState(), State::expanded);
}

// Sets the trim limits by drag, by pointer and by typed time, and checks throughout that the start
// stays before the end. A move that would close the span is dropped and leaves the stored values
// as they were.
TEST_F(VideoLayerTest, TheTrimStripKeepsAnOpenSpanByDragAndByTypedTimes)
{
    using Side = VideoFilmstripWidget::Side;
    VideoFilmstripWidget strip(container);
    strip.resize(260, 80);
    strip.show();
    VideoReferenceNotifier(container.notifier(currentStrategyProvider))
        .setUrl(QStringLiteral("https://youtu.be/abcdefghijk"));
    settle();
    ASSERT_TRUE(strip.isVisible());
    // Applies the layout now, because the width of the track read below is the base for the
    // positions in this test.
    strip.layout()->activate();
    // An absent value means that this side was not trimmed, which is not the same as a stored 0.
    // Valid only while a video is attached.
    const auto trim = [&] {
        const auto reference = container.read(videoReferenceProvider);
        return std::pair { reference->trimStartMs(), reference->trimEndMs() };
    };
    using Trim = std::pair<std::optional<int64_t>, std::optional<int64_t>>;
    // No length reported yet: a minute.
    EXPECT_EQ(strip.durationMs(), 60'000);
    EXPECT_EQ(strip.timeText(Side::end), QStringLiteral("1:00.0"));
    const int track = strip.track()->width();
    ASSERT_GT(track, 44);
    // The grips keep 22 px free at either end, so time 0 lies at 22 and the end of the video at 22
    // plus this width. A time in between sits in proportion.
    const double usable = track - 44;
    EXPECT_DOUBLE_EQ(strip.handleX(Side::start), 22);
    EXPECT_DOUBLE_EQ(strip.handleX(Side::end), 22 + usable);

    // The start grip's shadow is blurred: it shades the track a pixel beside the grip and a
    // pixel below the 1 px offset, where a sharp copy would not reach.
    {
        const QImage drawn = strip.track()->grab().toImage();
        const int top = (strip.track()->height() - 36) / 2;
        // Left of the span, where only the track's ground lies.
        for (const QPoint at : { QPoint(22 - 8 - 1, top + 18), QPoint(18, top + 36 + 1) }) {
            // Compares with a pixel of the same row near the track's left edge, beyond the
            // shadow's reach, so the row's own shade does not affect the result.
            const QColor plain = drawn.pixelColor(4, at.y());
            const QColor shaded = drawn.pixelColor(at);
            EXPECT_LT(shaded.lightness(), plain.lightness()) << at.x() << "," << at.y();
        }
    }

    // Drags: halfway sets 30 s; the start never reaches the end, the end never the start.
    strip.dragHandle(Side::start, 22 + usable / 2);
    // Half of 60,000 ms. The end stays absent, as moving one side does not write the other.
    EXPECT_EQ(trim(), (Trim { 30'000, std::nullopt }));
    // Far past the track, the position is limited to its end, which is also where the open end
    // lies. A start there would leave no span, so nothing is stored.
    strip.dragHandle(Side::start, 10'000);
    EXPECT_EQ(trim(), (Trim { 30'000, std::nullopt })) << "the end is at the track's end";
    strip.dragHandle(Side::end, 22 + usable / 2);
    EXPECT_EQ(trim(), (Trim { 30'000, std::nullopt })) << "an end at the start";
    strip.dragHandle(Side::end, 22 + usable * 0.75);
    // Three quarters of the minute is 45,000 ms, which lies after the start and is therefore
    // accepted.
    EXPECT_EQ(trim(), (Trim { 30'000, 45'000 }));
    strip.dragHandle(Side::start, -50);
    // A position left of the track is limited to 0, and that 0 is stored as a value.
    EXPECT_EQ(trim(), (Trim { 0, 45'000 }));

    // By the pointer: a click beside the start grip changes nothing, a move drags it.
    {
        const auto mouse = [&](QEvent::Type type, double x, Qt::MouseButtons buttons) {
            const QPointF at(x, 20);
            QMouseEvent event(type, at, strip.track()->mapToGlobal(at),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(strip.track(), &event);
        };
        // The press lies 10 px right of the grip's centre. If pressing alone moved the grip, the
        // start would no longer be 0 after the release.
        mouse(QEvent::MouseButtonPress, 32, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, 32, Qt::NoButton);
        EXPECT_EQ(trim(), (Trim { 0, 45'000 })) << "a click is no drag";
        mouse(QEvent::MouseButtonPress, 32, Qt::LeftButton);
        mouse(QEvent::MouseMove, 22 + usable / 4, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, 22 + usable / 4, Qt::NoButton);
        // A quarter of the way gives 15,000 ms: the grip goes to the pointer's position, and the
        // 10 px offset of the press is not kept.
        EXPECT_EQ(trim(), (Trim { 15'000, 45'000 }));
        mouse(QEvent::MouseButtonPress, 22 + usable / 4, Qt::LeftButton);
        mouse(QEvent::MouseMove, 0, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, 0, Qt::NoButton);
        EXPECT_EQ(trim(), (Trim { 0, 45'000 }));
    }

    // Typed times, on a video of 90 s.
    container.notifier(youtubePlaybackProvider)->onReady(0, 90'000);
    // With the real length known, typed times are limited to 90 s instead of the assumed minute.
    settle();
    // The rows continue from one another's result. "2:00" is past the end of the video and becomes
    // 90,000. A start at the end, an end at the start, 75 seconds after a colon and a letter all
    // leave the limits alone. " 1:05 " is read despite its spaces.
    const struct {
        Side side;
        const char* text;
        Trim after;
    } typed[] = {
        { Side::end, "2:00", { 0, 90'000 } },
        { Side::start, "1:30.0", { 0, 90'000 } }, // at the end: nothing
        { Side::start, "95", { 0, 90'000 } }, // 95 s, clamped to 90 s: at the end
        { Side::start, "1:75", { 0, 90'000 } },
        { Side::start, "a:10", { 0, 90'000 } },
        { Side::start, "0:12.5", { 12'500, 90'000 } },
        { Side::end, "0:12.5", { 12'500, 90'000 } }, // at the start: nothing
        { Side::end, " 1:05 ", { 12'500, 65'000 } },
    };
    for (const auto& t : typed) {
        strip.startEditing(t.side);
        EXPECT_EQ(strip.editing(), t.side);
        strip.submitEdit(QString::fromLatin1(t.text));
        // The field closes after a refused time as well as after an accepted one, so a wrong entry
        // cannot leave the strip in its editing state.
        EXPECT_EQ(strip.editing(), std::nullopt) << t.text;
        EXPECT_EQ(trim(), t.after) << t.text;
    }
    EXPECT_EQ(strip.timeText(Side::start), QStringLiteral("0:12.5"));
    EXPECT_EQ(strip.timeText(Side::end), QStringLiteral("1:05.0"));

    // Too narrow for a span: both handles at 22 px; a start drag gives 0, an end drag nothing.
    strip.track()->resize(40, VideoFilmstripWidget::trackHeight);
    // At 40 px nothing is left between the two margins of 22 px, so a position can no longer be
    // turned into a share of the length.
    ASSERT_LE(strip.track()->width(), 44);
    EXPECT_DOUBLE_EQ(strip.handleX(Side::start), 22);
    EXPECT_DOUBLE_EQ(strip.handleX(Side::end), 22);
    strip.dragHandle(Side::start, 30);
    // The start moves from 12,500 to 0, since 0 is the one time that such a track can stand for.
    EXPECT_EQ(trim(), (Trim { 0, 65'000 }));
    strip.dragHandle(Side::end, 40);
    // The same 0 for the end would not come after the start, so the 65,000 is kept.
    EXPECT_EQ(trim(), (Trim { 0, 65'000 }));
}

} // namespace
} // namespace velmora
