#pragma once

#include "presentation/widgets/video/player_web_view.h"

#include <memory>

namespace velmora {

// The player page in Qt WebEngine: a black QWebEngineView whose page reaches the application
// through a QWebChannel object VelmoraYT (postMessage of a text). Posts made before the channel
// is up are kept and sent once it is. UI thread.
class WebEnginePlayerView final : public PlayerWebView {
public:
    WebEnginePlayerView();
    ~WebEnginePlayerView() override;

    void load(const QUrl& url) override;
    void runScript(const QString& script) override;
    QWidget* widget() const override;

private:
    class Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace velmora
