#include "presentation/widgets/video/web_view_module.h"
#include "presentation/widgets/video/youtube_embed_widget.h"

#include "domain/video/youtube_playback.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace velmora {
namespace {

// The path of a shared library this process has loaded (it loads again without side effects).
QString webViewModuleTestLoadedLibrary()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&qVersion), &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

// Without a usable web view module (none, not a library, a library without the module's entry)
// the player shows its error face with "Open in browser", and the reason is kept: never a crash
// nor a player that loads forever.
TEST(WebViewModule, AMissingOrUnusableModuleLeavesThePlayerOnItsErrorFace)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    const QString library = webViewModuleTestLoadedLibrary();
    ASSERT_FALSE(library.isEmpty());
    const struct {
        const char* what;
        std::function<void(const QString& module)> place;
    } cases[] = {
        { "missing", [](const QString&) {} },
        { "not a library",
            [](const QString& module) {
                QFile file(module);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("not a library\n");
            } },
        { "without the entry",
            [&library](const QString& module) { ASSERT_TRUE(QFile::link(library, module)); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        c.place(QDir(folder.path()).filePath(QString::fromLatin1(kWebViewModuleFile)));
        auto module = std::make_shared<WebViewModule>(folder.path());
        state::ProviderContainer container;
        container.notifier(embeddedVideoBackendProvider)->setState(videoBackendFactory([module] {
            return module->makeBackend();
        }));
        YoutubeEmbedWidget player(container, { .videoId = "abcdefghijk" }, true);
        for (int i = 0; i < 3; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            scheduler.advance(Scheduler::Milliseconds(1));
        }
        EXPECT_FALSE(module->loaded());
        EXPECT_FALSE(module->error().isEmpty());
        EXPECT_FALSE(player.loading());
        EXPECT_TRUE(player.showsError());
        EXPECT_EQ(container.read(youtubePlaybackProvider).errorCode, -1);
        EXPECT_TRUE(player.findChild<QPushButton*>()->isEnabled()) << "Open in browser";

        // A second player asks no more: the answer of the first load holds.
        const QString first = module->error();
        EXPECT_NE(module->makeBackend(), nullptr);
        EXPECT_EQ(module->error(), first);
    }
}

} // namespace
} // namespace velmora
