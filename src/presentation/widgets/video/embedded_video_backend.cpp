#include "presentation/widgets/video/embedded_video_backend.h"

#include "domain/video/youtube_playback.h"

#include "core/numbers.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace velmora {

EmbeddedVideoBackendFactory videoBackendFactory(
    std::function<std::unique_ptr<EmbeddedVideoBackend>()> make)
{
    return { std::make_shared<const std::function<std::unique_ptr<EmbeddedVideoBackend>()>>(
        std::move(make)) };
}

std::unique_ptr<EmbeddedVideoBackend> EmbeddedVideoBackendFactory::operator()() const
{
    if (make && *make)
        return (*make)();
    return std::make_unique<UnplayableVideoBackend>();
}

const state::StateProvider<EmbeddedVideoBackendFactory> embeddedVideoBackendProvider {
    state::Lifetime::kept, EmbeddedVideoBackendFactory {}
};

void EmbeddedVideoBackend::paint(QPainter& painter, const QRect& area) const
{
    painter.fillRect(area, Qt::black);
}

void EmbeddedVideoBackend::post(const QString& message) const
{
    if (m_callbacks.message)
        m_callbacks.message(message);
}

UnplayableVideoBackend::~UnplayableVideoBackend()
{
    m_report.cancel();
}

void UnplayableVideoBackend::load(const EmbeddedVideoSource&)
{
    m_report.cancel();
    m_report = Scheduler::current().singleShot(Scheduler::Milliseconds(0), [this] {
        if (callbacks().loaded)
            callbacks().loaded();
        post(QStringLiteral(R"({"e":"error","c":-1})"));
    });
}

SimulatedVideoBackend::SimulatedVideoBackend(Options options)
    : m_options(options)
{
}

SimulatedVideoBackend::~SimulatedVideoBackend()
{
    m_ticker.cancel();
    m_startup.cancel();
}

int64_t SimulatedVideoBackend::positionMs() const
{
    double position = m_positionMs;
    if (m_playing)
        position += static_cast<double>((Scheduler::current().now() - m_since).count()) / 1000.0
            * m_rate;
    return static_cast<int64_t>(
        std::round(std::clamp(position, 0.0, static_cast<double>(m_options.durationMs))));
}

void SimulatedVideoBackend::settlePosition()
{
    m_positionMs = static_cast<double>(positionMs());
    m_since = Scheduler::current().now();
}

void SimulatedVideoBackend::load(const EmbeddedVideoSource& source)
{
    m_ticker.cancel();
    m_startup.cancel();
    m_ready = false;
    m_playing = false;
    m_positionMs = static_cast<double>(source.startSeconds.value_or(0) * 1000);
    m_startup = Scheduler::current().singleShot(Scheduler::Milliseconds(0), [this, source] {
        if (m_options.failLoad) {
            if (callbacks().loadFailed)
                callbacks().loadFailed(QStringLiteral("The player could not be loaded."));
            return;
        }
        if (m_options.offline) {
            // The page's outside script never arrives: its error handler posts first.
            post(QStringLiteral(R"({"e":"error","c":-1})"));
            if (callbacks().loaded)
                callbacks().loaded();
            return;
        }
        if (callbacks().loaded)
            callbacks().loaded();
        m_ready = true;
        post(QStringLiteral(R"({"e":"ready","t":%1,"d":%2})")
                 .arg(formatDouble(m_positionMs / 1000.0),
                     formatDouble(static_cast<double>(m_options.durationMs) / 1000.0)));
        postState(5);
        if (source.autoplay)
            play();
    });
}

void SimulatedVideoBackend::postState(int code)
{
    post(QStringLiteral(R"({"e":"state","s":%1,"t":%2,"d":%3})")
             .arg(QString::number(code), formatDouble(static_cast<double>(positionMs()) / 1000.0),
                 formatDouble(static_cast<double>(m_options.durationMs) / 1000.0)));
    if (callbacks().repaint)
        callbacks().repaint();
}

void SimulatedVideoBackend::postTime()
{
    post(QStringLiteral(R"({"e":"time","t":%1,"d":%2})")
             .arg(formatDouble(static_cast<double>(positionMs()) / 1000.0),
                 formatDouble(static_cast<double>(m_options.durationMs) / 1000.0)));
    if (callbacks().repaint)
        callbacks().repaint();
}

void SimulatedVideoBackend::seekTo(double seconds)
{
    if (!m_ready)
        return;
    m_positionMs = std::clamp(seconds * 1000.0, 0.0, static_cast<double>(m_options.durationMs));
    m_since = Scheduler::current().now();
    postTime();
}

void SimulatedVideoBackend::cueAt(double seconds)
{
    if (!m_ready)
        return;
    pause();
    m_positionMs = std::clamp(seconds * 1000.0, 0.0, static_cast<double>(m_options.durationMs));
    postState(5);
}

void SimulatedVideoBackend::play()
{
    if (!m_ready || m_playing)
        return;
    m_since = Scheduler::current().now();
    m_playing = true;
    postState(1);
    m_ticker
        = Scheduler::current().periodic(Scheduler::Milliseconds(500), [this](const TimerHandle&) {
              if (positionMs() >= m_options.durationMs) {
                  settlePosition();
                  m_playing = false;
                  m_ticker.cancel();
                  postState(0);
                  return;
              }
              postTime();
          });
}

void SimulatedVideoBackend::pause()
{
    if (!m_playing)
        return;
    settlePosition();
    m_playing = false;
    m_ticker.cancel();
    postState(2);
}

void SimulatedVideoBackend::setRate(double rate)
{
    settlePosition();
    m_rate = rate;
}

void SimulatedVideoBackend::paint(QPainter& painter, const QRect& area) const
{
    painter.fillRect(area, Qt::black);
    if (!m_ready)
        return;
    QFont font = painter.font();
    font.setPixelSize(std::max(10, area.height() / 8));
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 220));
    painter.drawText(area, Qt::AlignCenter, formatVideoTime(positionMs()));
}

} // namespace velmora
