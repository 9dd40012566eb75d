// One embedded player, as the editor's video panel puts it on screen, on the back end the
// application uses (the web engine's page, where the build has it) or on the simulated web view
// (online or offline), both served by the loopback page server. Within 20 s the loading overlay
// must be gone and the player ready or showing its error:
//   video-check: ready after N ms
//   video-check: error C after N ms
// A player still loading, or neither ready nor failed, by then is a hang: exit status 1. On the
// application's back end the web view module must load ("video-check: web view module loaded",
// or "video-check: no web view module: REASON" and exit status 1).

#include "presentation/widgets/video/embedded_video_backend.h"
#include "presentation/widgets/video/player_web_view.h"
#include "presentation/widgets/video/web_view_module.h"
#include "presentation/widgets/video/youtube_embed_widget.h"

#include "domain/video/youtube_playback.h"

#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

using namespace velmora;

int main(int argc, char** argv)
{
#ifdef VELMORA_WEB_VIEW_FOLDER
    prepareWebViewModule();
#endif
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool simulated = arguments.removeAll(QStringLiteral("--simulated")) > 0;
    const bool offline = arguments.removeAll(QStringLiteral("--offline")) > 0;
    const QString videoId = arguments.value(0, QStringLiteral("abcdefghijk"));
    state::ProviderContainer container;
    std::shared_ptr<WebViewModule> module;
    if (simulated || offline) {
        container.notifier(embeddedVideoBackendProvider)
            ->setState(videoBackendFactory([offline]() -> std::unique_ptr<EmbeddedVideoBackend> {
                return std::make_unique<WebPageVideoBackend>(
                    std::make_unique<SimulatedPlayerWebView>(
                        SimulatedPlayerWebView::Options { .offline = offline }));
            }));
    } else {
#ifdef VELMORA_WEB_VIEW_FOLDER
        module = std::make_shared<WebViewModule>(QStringLiteral(VELMORA_WEB_VIEW_FOLDER));
        container.notifier(embeddedVideoBackendProvider)->setState(videoBackendFactory([module] {
            return module->makeBackend();
        }));
#endif
    }
    YoutubeEmbedWidget player(container, { .videoId = videoId }, true);
    if (module && !module->loaded()) {
        std::printf("video-check: no web view module: %s\n", qUtf8Printable(module->error()));
        return 1;
    }
    if (module)
        std::printf("video-check: web view module loaded\n");
    player.resize(640, 360);
    player.show();
    QElapsedTimer clock;
    clock.start();
    constexpr qint64 limitMs = 20'000;
    while (clock.elapsed() < limitMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        drainMicrotasks();
        const YoutubePlaybackState playback = container.read(youtubePlaybackProvider);
        if (player.loading())
            continue;
        if (player.showsError() || playback.errorCode) {
            std::printf("video-check: error %lld after %lld ms\n",
                static_cast<long long>(playback.errorCode.value_or(-1)),
                static_cast<long long>(clock.elapsed()));
            return 0;
        }
        if (playback.ready) {
            std::printf(
                "video-check: ready after %lld ms\n", static_cast<long long>(clock.elapsed()));
            return 0;
        }
    }
    std::printf("video-check: no answer after %lld ms%s\n", static_cast<long long>(limitMs),
        player.loading() ? " (still loading)" : "");
    return 1;
}
