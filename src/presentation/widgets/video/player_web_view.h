#pragma once

#include "presentation/widgets/video/embedded_video_backend.h"

#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace velmora {

class YoutubeEmbedServer;

// The desktop web view that shows a player page: loads an address, runs one-line scripts and
// hands over what the page posts on its VelmoraYT channel. Its main frame stays on the origin of
// the address it was given; a new window or another address goes to the system browser, and
// then only an https one. Defined here whole: the web view module derives from it without
// linking the application. UI thread.
class PlayerWebView {
public:
    struct Callbacks {
        std::function<void()> finished; // the page finished loading
        std::function<void(const QString& error)> failed; // the page could not load
        std::function<void(const QString& message)> message;
        std::function<void()> repaint;
    };

    virtual ~PlayerWebView() = default;
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    virtual void load(const QUrl& url) = 0;
    virtual void runScript(const QString& script) = 0;
    // The native widget that shows the page; none for a view that paints.
    virtual QWidget* widget() const { return nullptr; }
    virtual void paint(QPainter& painter, const QRect& area) const
    {
        painter.fillRect(area, Qt::black);
    }

protected:
    const Callbacks& callbacks() const { return m_callbacks; }

private:
    Callbacks m_callbacks;
};

// True when `url` may be shown in a browser outside the application: https only.
inline bool opensInSystemBrowser(const QUrl& url)
{
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

// The back end of a player page: starts the page server, loads the page into its web view and
// runs the page functions (ytSeek, ytCue, ytPlay, ytPause, ytRate). A server that cannot start
// or a page that cannot load is a failed load. UI thread.
class WebPageVideoBackend final : public EmbeddedVideoBackend {
public:
    // `server` defaults to the shared one.
    explicit WebPageVideoBackend(
        std::unique_ptr<PlayerWebView> view, YoutubeEmbedServer* server = nullptr);
    ~WebPageVideoBackend() override;

    void load(const EmbeddedVideoSource& source) override;
    void seekTo(double seconds) override;
    void cueAt(double seconds) override;
    void play() override;
    void pause() override;
    void setRate(double rate) override;
    void paint(QPainter& painter, const QRect& area) const override;
    QWidget* nativeView() const override { return m_view->widget(); }

    PlayerWebView& view() const { return *m_view; }

private:
    void run(const QString& script);

    std::unique_ptr<PlayerWebView> m_view;
    YoutubeEmbedServer* m_server;
    bool m_started = false;
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};

// The script that calls a page function with a number: "ytSeek(12.0);".
QString playerScript(const char* function, double value);

// A web view for tests and shots: fetches the page from the server over real HTTP and checks it,
// then plays a virtual video on the Scheduler as the page would, posting the page's messages
// (none with the bridge off) and painting black with the time. Offline, the service's script
// never arrives: the page posts the error -1 and finishes. UI thread.
class SimulatedPlayerWebView final : public PlayerWebView {
public:
    struct Options {
        int64_t durationMs = 120'000;
        bool offline = false;
    };
    explicit SimulatedPlayerWebView(Options options);
    ~SimulatedPlayerWebView() override;

    void load(const QUrl& url) override;
    void runScript(const QString& script) override;
    void paint(QPainter& painter, const QRect& area) const override;

    const VirtualVideo& video() const { return m_video; }
    // The scripts run so far, in order.
    const QStringList& scripts() const { return m_scripts; }
    // Whether the page it shows posts its messages (built with the bridge).
    bool bridged() const { return m_bridge; }

private:
    class Fetch;
    void pageArrived(const QUrl& url, int status, const QByteArray& type, const QString& page);
    void post(const QString& message) const;

    Options m_options;
    bool m_bridge = true;
    VirtualVideo m_video;
    QStringList m_scripts;
    std::unique_ptr<Fetch> m_fetch;
};

} // namespace velmora
