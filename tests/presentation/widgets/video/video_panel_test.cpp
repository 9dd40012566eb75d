#include "presentation/widgets/video/embedded_video_backend.h"
#include "presentation/widgets/video/video_link_dialog.h"
#include "presentation/widgets/video/video_panel_widget.h"
#include "presentation/widgets/video/youtube_embed_widget.h"
#include "presentation/widgets/video/youtube_player_surface.h"

#include "domain/document/live_document.h"
#include "domain/neighbours/video_transport.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/video/youtube_playback.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/provider_container.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Milliseconds = Scheduler::Milliseconds;

class VideoLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container.notifier(embeddedVideoBackendProvider)
            ->setState(videoBackendFactory([this]() -> std::unique_ptr<EmbeddedVideoBackend> {
                auto backend = std::make_unique<SimulatedVideoBackend>(options);
                last = backend.get();
                return backend;
            }));
        auto store = container.read(frameStoreProvider);
        while (store->getFrameCount(BranchNode::mainId) < 5)
            store->addFrame(BranchNode::mainId);
        container.notifier(currentStrategyProvider)
            ->updateStrategy(parseJson(R"({"id": "s1", "name": "Sweep"})"), true);
    }
    void settle(int rounds = 3)
    {
        for (int i = 0; i < rounds; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            scheduler.advance(Milliseconds(1));
        }
    }
    YoutubePlaybackState playback() { return container.read(youtubePlaybackProvider); }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    SimulatedVideoBackend::Options options;
    SimulatedVideoBackend* last = nullptr;
};

TEST_F(VideoLayerTest, TheEmbeddedPlayerFeedsPlaybackAndTransport)
{
    YoutubeEmbedWidget player(container, { .videoId = "abcdefghijk", .startSeconds = 2 }, true);
    player.resize(320, 180);
    EXPECT_TRUE(player.loading());
    settle();
    EXPECT_FALSE(player.loading());
    EXPECT_FALSE(player.showsError());
    EXPECT_EQ(playback(),
        (YoutubePlaybackState { true, YoutubePlaybackStatus::cued, 2000, 120'000, std::nullopt }));
    EXPECT_TRUE(container.read(videoTransportProvider)->state().attached);
    EXPECT_EQ(player.watchUrl(), "https://www.youtube.com/watch?v=abcdefghijk");

    last->play();
    scheduler.advance(Milliseconds(1000));
    EXPECT_EQ(playback().positionMs, 3000) << "time reports every 500 ms";
    EXPECT_EQ(playback().status, YoutubePlaybackStatus::playing);
}

TEST_F(VideoLayerTest, OfflineFailedAndLaterReady)
{
    const struct {
        const char* what;
        SimulatedVideoBackend::Options options;
    } cases[] = { { "offline", { .offline = true } }, { "failed load", { .failLoad = true } } };
    for (const auto& c : cases) {
        options = c.options;
        container.notifier(youtubePlaybackProvider)->reset();
        YoutubeEmbedWidget player(container, { .videoId = "abcdefghijk" }, true);
        settle();
        EXPECT_FALSE(player.loading()) << c.what << ": the overlay ends";
        EXPECT_TRUE(player.showsError()) << c.what;
        EXPECT_EQ(playback().errorCode, -1) << c.what;
        EXPECT_TRUE(player.findChild<QPushButton*>()->isEnabled()) << "Open in browser";
    }

    // A player that never gets ready counts as unplayable after 15 s.
    options = {};
    class Silent final : public EmbeddedVideoBackend {
    public:
        void load(const EmbeddedVideoSource&) override
        {
            m_timer = Scheduler::current().singleShot(
                Milliseconds(0), [this] { callbacks().loaded(); });
        }
        void seekTo(double) override { }
        void cueAt(double) override { }
        void play() override { }
        void pause() override { }
        void setRate(double) override { }
        void ready() { post(QStringLiteral(R"({"e":"ready","t":0})")); }

    private:
        TimerHandle m_timer;
    };
    Silent* silent = nullptr;
    container.notifier(youtubePlaybackProvider)->reset();
    container.notifier(embeddedVideoBackendProvider)
        ->setState(videoBackendFactory([&]() -> std::unique_ptr<EmbeddedVideoBackend> {
            auto backend = std::make_unique<Silent>();
            silent = backend.get();
            return backend;
        }));
    YoutubeEmbedWidget player(container, { .videoId = "abcdefghijk" }, true);
    settle();
    scheduler.advance(Milliseconds(14'990));
    EXPECT_FALSE(player.showsError());
    scheduler.advance(Milliseconds(20));
    EXPECT_TRUE(player.showsError());
    EXPECT_EQ(playback().errorCode, -1);
    silent->ready();
    EXPECT_FALSE(player.showsError()) << "a later ready clears it";
    EXPECT_EQ(playback().errorCode, std::nullopt);
}

TEST_F(VideoLayerTest, TheSurfaceFollowsResizesAndCover)
{
    YoutubePlayerSurface surface(
        { .videoId = "abcdefghijk" }, std::make_unique<UnplayableVideoBackend>(), {});
    surface.resize(200, 100);
    surface.show();
    scheduler.advance(Milliseconds(1000));
    const int shown = surface.rebuildCount();
    surface.resize(210, 105);
    scheduler.advance(Milliseconds(60));
    EXPECT_EQ(surface.rebuildCount(), shown + 1);
    surface.resize(220, 110);
    scheduler.advance(Milliseconds(1000));
    EXPECT_EQ(surface.rebuildCount(), shown + 1 + 4) << "the second resize restarts the timer";

    surface.setCovered(true);
    EXPECT_EQ(surface.viewSize(), QSize(0, 0));
    surface.setCovered(false);
    scheduler.advance(Milliseconds(249));
    EXPECT_EQ(surface.viewSize(), QSize(0, 0));
    scheduler.advance(Milliseconds(1));
    EXPECT_EQ(surface.viewSize(), QSize(220, 110));
}

TEST_F(VideoLayerTest, TheAddressFormAttachesAndTellsWhatIsWrong)
{
    VideoPanelWidget panel(container);
    const struct {
        const char* text;
        std::optional<QString> error;
    } cases[] = { { "   ", "Please enter a URL" }, { "", "Please enter a URL" },
        { "https://example.com/watch?v=abcdefghijk", "Not a valid YouTube URL" },
        { "https://www.youtube.com/watch?v=abcdefghij", "Not a valid YouTube URL" } };
    for (const auto& c : cases) {
        panel.submitUrl(QString::fromUtf8(c.text));
        EXPECT_EQ(panel.urlError(), c.error) << c.text;
        EXPECT_FALSE(container.read(videoReferenceProvider)) << c.text;
    }
    panel.submitUrl(QStringLiteral("  https://youtu.be/abcdefghijk  "));
    EXPECT_EQ(panel.urlError(), std::nullopt);
    const auto reference = container.read(videoReferenceProvider);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->url(), "https://youtu.be/abcdefghijk") << "stored trimmed";
    settle();
    ASSERT_TRUE(panel.player()) << "the video view follows the reference";

    const auto click = [&](const char* name) {
        auto* button = panel.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        button->click();
        settle();
    };
    // Links on frames 0 and 3 at the video's own time (the dialog's prefilled text) make a
    // window the video can pace.
    const auto link = [&] {
        click("video_link_button");
        ASSERT_TRUE(panel.linkDialog());
        panel.linkDialog()->confirm();
        settle();
    };
    link();
    auto* pace = panel.findChild<QPushButton*>(QStringLiteral("video_pace_switch"));
    ASSERT_TRUE(pace);
    EXPECT_FALSE(pace->isEnabled()) << "Link two frames first";
    container.read(frameStoreProvider)->navigateTo(std::nullopt, 3);
    last->seekTo(3.0);
    settle();
    link();
    EXPECT_TRUE(pace->isEnabled());
    click("video_pace_switch");
    EXPECT_TRUE(container.read(videoReferenceProvider)->syncPace());
    const QList<QLabel*> labels = panel.findChildren<QLabel*>();
    const bool shown = std::any_of(labels.begin(), labels.end(),
        [](QLabel* l) { return l->text() == QString::fromUtf8("Frames 0–3 · 3.0 s"); });
    EXPECT_TRUE(shown);

    click("video_remove_button");
    EXPECT_FALSE(container.read(videoReferenceProvider));
    EXPECT_EQ(playback(), YoutubePlaybackState());
}

TEST(VideoLinkTime, PrefilledTextKeepsTheCapturedMillisecond)
{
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
    panel.show();
    panel.submitUrl(QStringLiteral("https://youtu.be/abcdefghijk"));
    EXPECT_FALSE(panel.urlError());
    settle();
    ASSERT_TRUE(panel.player());
    auto store = container.read(frameStoreProvider);
    const auto caption
        = [&] { return panel.findChild<QLabel*>(QStringLiteral("video_pace_caption"))->text(); };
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
    EXPECT_TRUE(panel.player()->surface()->covered()) << "the dialog covers the player";
    EXPECT_EQ(panel.linkDialog()->timeField()->text(), QString());
    panel.linkDialog()->confirm();
    ASSERT_TRUE(panel.linkDialog()) << "an unreadable time keeps the dialog open";
    EXPECT_TRUE(panel.linkDialog()->isVisible());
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
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        store->navigateTo(std::nullopt, step.frame);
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
        EXPECT_EQ(caption(), step.pace);
    }
    // The ignored link's message stays 4 s.
    scheduler.advance(Milliseconds(3'900));
    EXPECT_FALSE(panel.notice().isEmpty());
    scheduler.advance(Milliseconds(100));
    EXPECT_EQ(panel.notice(), QString());

    ASSERT_TRUE(panel.findChild<QPushButton*>(QStringLiteral("video_pace_switch")));
    panel.findChild<QPushButton*>(QStringLiteral("video_pace_switch"))->click();
    settle();
    EXPECT_EQ(caption(), QString::fromUtf8("Frames 0–3 · 4.2 s"));
    EXPECT_TRUE(container.read(videoReferenceProvider)->syncPace());

    // Unlinking the first anchor leaves one that counts: pacing is locked again.
    panel.findChild<QToolButton*>(QStringLiteral("video_anchor_remove_0"))->click();
    settle();
    EXPECT_EQ(anchors(), (Anchors { { 2, 60'000 }, { 3, 94'200 } }));
    EXPECT_EQ(caption(), QString::fromUtf8("Frames 2–3 · 34.2 s"));
}

} // namespace
} // namespace velmora
