#include "webengine_view/web_engine_player_view.h"

#include "webengine_view/player_channel_object.h"

#include "presentation/widgets/video/web_view_module.h"

#include <QDesktopServices>
#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace velmora {

namespace {

// Keeps the main frame on the page's own origin; new windows and other addresses go to the
// system browser, https only.
class PlayerPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    void setOrigin(const QUrl& url)
    {
        m_origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame || sameOrigin(url))
            return true;
        if (opensInSystemBrowser(url))
            QDesktopServices::openUrl(url);
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override
    {
        // A page that only hands its first address to the system browser.
        auto* outside = new OutsidePage(profile(), this);
        return outside;
    }

private:
    class OutsidePage final : public QWebEnginePage {
    public:
        OutsidePage(QWebEngineProfile* profile, QObject* parent)
            : QWebEnginePage(profile, parent)
        {
        }

    protected:
        bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
        {
            if (opensInSystemBrowser(url))
                QDesktopServices::openUrl(url);
            deleteLater();
            return false;
        }
    };

    bool sameOrigin(const QUrl& url) const
    {
        return url.scheme() == m_origin.scheme() && url.host() == m_origin.host()
            && url.port() == m_origin.port();
    }

    QUrl m_origin;
};

QString channelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString script;
    if (file.open(QIODevice::ReadOnly))
        script = QString::fromUtf8(file.readAll());
    // Posts wait in a queue until the channel is connected.
    script += QStringLiteral(
        "\n(function () {\n"
        "  var queue = [];\n"
        "  window.VelmoraYT = { postMessage: function (m) { queue.push(String(m)); } };\n"
        "  function connect() {\n"
        "    if (!(window.qt && qt.webChannelTransport)) { setTimeout(connect, 10); return; }\n"
        "    new QWebChannel(qt.webChannelTransport, function (channel) {\n"
        "      var real = channel.objects.VelmoraYT;\n"
        "      window.VelmoraYT = real;\n"
        "      queue.forEach(function (m) { real.postMessage(m); });\n"
        "      queue = [];\n"
        "    });\n"
        "  }\n"
        "  connect();\n"
        "})();\n");
    return script;
}

} // namespace

class WebEnginePlayerView::Parts {
public:
    explicit Parts(WebEnginePlayerView* owner)
        : channelObject([owner](const QString& message) {
            if (owner->callbacks().message)
                owner->callbacks().message(message);
        })
    {
        view = new QWebEngineView();
        page = new PlayerPage(view);
        page->setBackgroundColor(Qt::black);
        page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        channel.registerObject(QStringLiteral("VelmoraYT"), &channelObject);
        page->setWebChannel(&channel);
        QWebEngineScript script;
        script.setName(QStringLiteral("velmora_channel"));
        script.setSourceCode(channelScript());
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        page->scripts().insert(script);
        view->setPage(page);
        view->setStyleSheet(QStringLiteral("background: black;"));
        QObject::connect(view, &QWebEngineView::loadFinished, view, [owner](bool ok) {
            if (ok) {
                if (owner->callbacks().finished)
                    owner->callbacks().finished();
            } else if (owner->callbacks().failed) {
                owner->callbacks().failed(QStringLiteral("The player page did not load"));
            }
        });
    }
    ~Parts()
    {
        // The page goes before the channel it names, and the view with it.
        delete view;
    }

    PlayerChannelObject channelObject;
    QWebChannel channel;
    QWebEngineView* view = nullptr;
    PlayerPage* page = nullptr;
};

WebEnginePlayerView::WebEnginePlayerView()
    : m_parts(std::make_unique<Parts>(this))
{
}

WebEnginePlayerView::~WebEnginePlayerView() = default;

void WebEnginePlayerView::load(const QUrl& url)
{
    m_parts->page->setOrigin(url);
    m_parts->view->load(url);
}

void WebEnginePlayerView::runScript(const QString& script)
{
    m_parts->page->runJavaScript(script);
}

QWidget* WebEnginePlayerView::widget() const
{
    return m_parts->view;
}

} // namespace velmora

// The module's entry, found by name by the application (WebViewModule).
extern "C" Q_DECL_EXPORT velmora::PlayerWebView* velmoraCreatePlayerWebView1()
{
    static_assert(
        std::is_same_v<decltype(&velmoraCreatePlayerWebView1), velmora::CreatePlayerWebView>);
    return new velmora::WebEnginePlayerView();
}
