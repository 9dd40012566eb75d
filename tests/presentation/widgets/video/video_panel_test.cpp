#include "presentation/widgets/video/embedded_video_backend.h"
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
    // Links on frames 0 and 3 of the video's time make a window the video can pace.
    click("video_link_button");
    auto* pace = panel.findChild<QPushButton*>(QStringLiteral("video_pace_switch"));
    ASSERT_TRUE(pace);
    EXPECT_FALSE(pace->isEnabled()) << "Link two frames first";
    container.read(frameStoreProvider)->navigateTo(std::nullopt, 3);
    last->seekTo(3.0);
    settle();
    click("video_link_button");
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

} // namespace
} // namespace velmora
