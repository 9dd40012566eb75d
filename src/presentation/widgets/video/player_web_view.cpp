#include "presentation/widgets/video/player_web_view.h"

#include "presentation/widgets/video/youtube_embed_server.h"

#include "core/numbers.h"
#include "core/platform_errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>

namespace velmora {

QString playerScript(const char* function, double value)
{
    // Whole numbers keep their ".0", as the page's callers write them.
    QString number = formatDouble(value);
    if (std::isfinite(value) && !number.contains(u'.') && !number.contains(u'e'))
        number += QStringLiteral(".0");
    return QString::fromLatin1(function) + u'(' + number + QStringLiteral(");");
}

WebPageVideoBackend::WebPageVideoBackend(
    std::unique_ptr<PlayerWebView> view, YoutubeEmbedServer* server)
    : m_view(std::move(view))
    , m_server(server ? server : &YoutubeEmbedServer::instance())
{
    m_view->setCallbacks({ .finished =
                               [this] {
                                   if (callbacks().loaded)
                                       callbacks().loaded();
                               },
        .failed =
            [this](const QString& error) {
                if (callbacks().loadFailed)
                    callbacks().loadFailed(error);
            },
        .message = [this](const QString& message) { post(message); },
        .repaint =
            [this] {
                if (callbacks().repaint)
                    callbacks().repaint();
            } });
}

WebPageVideoBackend::~WebPageVideoBackend()
{
    ++*m_generation;
    m_view->setCallbacks({});
}

void WebPageVideoBackend::load(const EmbeddedVideoSource& source)
{
    // A later load, or the end of the back end, drops the answer of an earlier start.
    const int generation = ++*m_generation;
    const std::weak_ptr<int> alive = m_generation;
    m_server->start().then([this, alive, generation, source](Task<void> started) {
        const auto current = alive.lock();
        if (!current || *current != generation)
            return;
        QString url;
        try {
            started.result();
            url = m_server->playerUrl(source.videoId, source.startSeconds, source.endSeconds,
                source.autoplay, source.bridge);
        } catch (const std::exception& error) {
            if (callbacks().loadFailed)
                callbacks().loadFailed(QString::fromUtf8(error.what()));
            return;
        }
        m_started = true;
        m_view->load(QUrl(url));
    });
}

void WebPageVideoBackend::run(const QString& script)
{
    if (m_started)
        m_view->runScript(script);
}

void WebPageVideoBackend::seekTo(double seconds)
{
    run(playerScript("ytSeek", seconds));
}

void WebPageVideoBackend::cueAt(double seconds)
{
    run(playerScript("ytCue", seconds));
}

void WebPageVideoBackend::play()
{
    run(QStringLiteral("ytPlay();"));
}

void WebPageVideoBackend::pause()
{
    run(QStringLiteral("ytPause();"));
}

void WebPageVideoBackend::setRate(double rate)
{
    run(playerScript("ytRate", rate));
}

void WebPageVideoBackend::paint(QPainter& painter, const QRect& area) const
{
    m_view->paint(painter, area);
}

// One page request over HTTP; the answer goes back to the view unless the view went first.
class SimulatedPlayerWebView::Fetch {
public:
    Fetch(SimulatedPlayerWebView* view, const QUrl& url)
    {
        QNetworkRequest request(url);
        request.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        m_reply = m_network.get(request);
        QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [view, url, reply = m_reply] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray type = reply->rawHeader("Content-Type");
            const QString page = QString::fromUtf8(reply->readAll());
            reply->deleteLater();
            view->pageArrived(url, status, type, page);
        });
    }
    ~Fetch()
    {
        if (m_reply) {
            QObject::disconnect(m_reply, nullptr, nullptr, nullptr);
            m_reply->abort();
        }
    }

private:
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
};

SimulatedPlayerWebView::SimulatedPlayerWebView(Options options)
    : m_options(options)
    , m_video(
          options.durationMs, [this](const QString& message) { post(message); },
          [this] {
              if (callbacks().repaint)
                  callbacks().repaint();
          })
{
}

SimulatedPlayerWebView::~SimulatedPlayerWebView() = default;

void SimulatedPlayerWebView::post(const QString& message) const
{
    if (m_bridge && callbacks().message)
        callbacks().message(message);
}

void SimulatedPlayerWebView::load(const QUrl& url)
{
    m_video.reset(0);
    m_fetch = std::make_unique<Fetch>(this, url);
}

void SimulatedPlayerWebView::pageArrived(
    const QUrl& url, int status, const QByteArray& type, const QString& page)
{
    const QUrlQuery query(url);
    const QString videoId = query.queryItemValue(QStringLiteral("v"));
    // The page must be the player page of this video, as a web view would show it.
    const bool isPlayerPage = status == 200 && type.startsWith("text/html")
        && page.contains(QStringLiteral("<div id=\"ytplayer\"></div>"))
        && page.contains(QStringLiteral("var VIDEO_ID = '%1';").arg(videoId));
    if (!isPlayerPage) {
        if (callbacks().failed)
            callbacks().failed(
                QStringLiteral("The player page did not load (HTTP %1)").arg(status));
        return;
    }
    m_bridge = page.contains(QStringLiteral("var BRIDGE = true;"));
    bool hasStart = false;
    const int64_t start = query.queryItemValue(QStringLiteral("start")).toLongLong(&hasStart);
    m_video.reset(hasStart ? start * 1000 : 0);
    m_video.open(m_options.offline, query.queryItemValue(QStringLiteral("autoplay")) == u"1",
        callbacks().finished);
}

void SimulatedPlayerWebView::runScript(const QString& script)
{
    m_scripts << script;
    static const QRegularExpression call(QStringLiteral(R"(^(yt[A-Za-z]+)\(([^)]*)\);$)"));
    const QRegularExpressionMatch match = call.match(script);
    if (!match.hasMatch())
        return;
    const QString function = match.captured(1);
    const double value = match.captured(2).toDouble();
    if (function == u"ytSeek")
        m_video.seekTo(value);
    else if (function == u"ytCue")
        m_video.cueAt(value);
    else if (function == u"ytPlay")
        m_video.play();
    else if (function == u"ytPause")
        m_video.pause();
    else if (function == u"ytRate")
        m_video.setRate(value);
}

void SimulatedPlayerWebView::paint(QPainter& painter, const QRect& area) const
{
    m_video.paint(painter, area);
}

} // namespace velmora
