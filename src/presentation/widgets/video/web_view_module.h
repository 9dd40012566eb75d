#pragma once

#include "presentation/widgets/video/embedded_video_backend.h"

#include <QString>

#include <memory>

namespace velmora {

class PlayerWebView;

// The web engine's player view is a module of its own beside the executable, loaded at the
// first video: the application starts without the web engine's libraries in its process.
inline constexpr char kWebViewModuleFile[] = "libvelmora_webengine_view.so";
// The module's one entry, made by name: a new player view (owned by the caller).
inline constexpr char kWebViewModuleEntry[] = "velmoraCreatePlayerWebView1";
using CreatePlayerWebView = PlayerWebView* (*)();

// Before the application object: the OpenGL contexts a later loaded web engine shares, and, as
// root (as CI runs), the web engine's own sandbox off, without which it does not start.
void prepareWebViewModule();

// The web view module in `folder` (none: the executable's), loaded at the first player and kept;
// each call makes the back end of one player: a player page in the module's view, or, when the
// module is missing or unusable, the unplayable back end (the player's error face; the reason is
// logged once). UI thread.
class WebViewModule {
public:
    explicit WebViewModule(QString folder = {});

    std::unique_ptr<EmbeddedVideoBackend> makeBackend();
    // Whether the module was loaded (after the first makeBackend), and why not.
    bool loaded() const { return m_create != nullptr; }
    const QString& error() const { return m_error; }

private:
    void load();

    QString m_folder;
    bool m_tried = false;
    CreatePlayerWebView m_create = nullptr;
    QString m_error;
};

} // namespace velmora
