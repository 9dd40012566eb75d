#include "domain/video/youtube_playback.h"

#include "core/json.h"
#include "core/platform_errors.h"
#include "core/text.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace velmora {

namespace {

constexpr YoutubePlaybackStatus statusOrder[] = { YoutubePlaybackStatus::unstarted,
    YoutubePlaybackStatus::ended, YoutubePlaybackStatus::playing, YoutubePlaybackStatus::paused,
    YoutubePlaybackStatus::buffering, YoutubePlaybackStatus::cued };

// Seconds of the player as whole ms; anything but a finite, non-negative number is 0.
int64_t toMs(const Json* value)
{
    if (!value || !value->is_number())
        return 0;
    const double seconds = value->get<double>();
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    const double ms = std::round(seconds * 1000.0);
    return ms >= 9.2e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(ms);
}

int64_t toInt(const Json* value, int64_t fallback)
{
    if (!value || !value->is_number())
        return fallback;
    if (value->is_number_integer())
        return value->is_number_unsigned()
            ? static_cast<int64_t>(std::min<uint64_t>(
                value->get<uint64_t>(), static_cast<uint64_t>(std::numeric_limits<int64_t>::max())))
            : value->get<int64_t>();
    const double number = value->get<double>();
    if (!std::isfinite(number))
        return fallback;
    if (std::fabs(number) >= 9.2e18)
        return number < 0 ? std::numeric_limits<int64_t>::min()
                          : std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::trunc(number));
}

const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<int64_t> someDuration(int64_t ms)
{
    return ms < 1 ? std::nullopt : std::optional<int64_t>(ms);
}

} // namespace

int codeOf(YoutubePlaybackStatus status)
{
    switch (status) {
    case YoutubePlaybackStatus::unstarted:
        return -1;
    case YoutubePlaybackStatus::ended:
        return 0;
    case YoutubePlaybackStatus::playing:
        return 1;
    case YoutubePlaybackStatus::paused:
        return 2;
    case YoutubePlaybackStatus::buffering:
        return 3;
    case YoutubePlaybackStatus::cued:
        return 5;
    }
    return -1;
}

YoutubePlaybackStatus youtubePlaybackStatusFromCode(int64_t code)
{
    for (const YoutubePlaybackStatus status : statusOrder)
        if (codeOf(status) == code)
            return status;
    return YoutubePlaybackStatus::unstarted;
}

void YoutubePlayback::onReady(int64_t positionMs, std::optional<int64_t> durationMs)
{
    YoutubePlaybackState next = state();
    next.ready = true;
    next.positionMs = positionMs;
    if (durationMs)
        next.durationMs = durationMs;
    next.errorCode.reset();
    setState(next);
}

void YoutubePlayback::onTime(int64_t positionMs, std::optional<int64_t> durationMs)
{
    YoutubePlaybackState next = state();
    next.positionMs = positionMs;
    if (durationMs)
        next.durationMs = durationMs;
    setState(next);
}

void YoutubePlayback::onStatus(
    YoutubePlaybackStatus status, int64_t positionMs, std::optional<int64_t> durationMs)
{
    YoutubePlaybackState next = state();
    next.status = status;
    next.positionMs = positionMs;
    if (durationMs)
        next.durationMs = durationMs;
    setState(next);
}

void YoutubePlayback::onError(int64_t code)
{
    YoutubePlaybackState next = state();
    next.errorCode = code;
    setState(next);
}

std::optional<YoutubePlayerEvent> YoutubePlayerEvent::parse(const QString& message)
{
    Json json;
    try {
        json = parseJson(message.toStdString());
    } catch (const FormatError&) {
        return std::nullopt;
    }
    if (!json.is_object())
        return std::nullopt;
    const Json* kind = member(json, "e");
    if (!kind || !kind->is_string())
        return std::nullopt;
    const std::string& e = kind->get_ref<const std::string&>();
    const int64_t t = toMs(member(json, "t"));
    const std::optional<int64_t> d = someDuration(toMs(member(json, "d")));
    if (e == "ready")
        return YoutubePlayerEvent { YoutubeReadyEvent { t, d } };
    if (e == "time")
        return YoutubePlayerEvent { YoutubeTimeEvent { t, d } };
    if (e == "state")
        return YoutubePlayerEvent { YoutubeStatusEvent {
            youtubePlaybackStatusFromCode(toInt(member(json, "s"), -1)), t, d } };
    if (e == "error")
        return YoutubePlayerEvent { YoutubeErrorEvent { toInt(member(json, "c"), 0) } };
    return std::nullopt;
}

void applyPlayerEvent(YoutubePlayback& playback, const YoutubePlayerEvent& event)
{
    if (const auto* ready = std::get_if<YoutubeReadyEvent>(&event.event))
        playback.onReady(ready->positionMs, ready->durationMs);
    else if (const auto* time = std::get_if<YoutubeTimeEvent>(&event.event))
        playback.onTime(time->positionMs, time->durationMs);
    else if (const auto* status = std::get_if<YoutubeStatusEvent>(&event.event))
        playback.onStatus(status->status, status->positionMs, status->durationMs);
    else if (const auto* error = std::get_if<YoutubeErrorEvent>(&event.event))
        playback.onError(error->code);
}

QString formatVideoTime(int64_t ms)
{
    const int64_t tenths
        = static_cast<int64_t>(std::round(static_cast<double>(std::max<int64_t>(ms, 0)) / 100.0));
    const int64_t minutes = tenths / 600;
    const int64_t rest = tenths % 600;
    return QString::number(minutes) + QLatin1Char(':')
        + QStringLiteral("%1").arg(rest / 10, 2, 10, QLatin1Char('0')) + QLatin1Char('.')
        + QString::number(rest % 10);
}

std::optional<int64_t> parseVideoTime(const QString& text)
{
    const QString trimmed = trimText(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringList parts = trimmed.split(QLatin1Char(':'));
    if (parts.size() >= 3)
        return std::nullopt;
    int64_t minutes = 0;
    if (parts.size() == 2) {
        bool ok = false;
        minutes = trimText(parts.front()).toLongLong(&ok);
        // Beyond this the total no longer fits whole milliseconds.
        if (!ok || minutes < 0 || minutes > 100'000'000'000)
            return std::nullopt;
    }
    bool ok = false;
    const double seconds = trimText(parts.back()).toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 1e15)
        return std::nullopt;
    if (parts.size() == 2 && seconds >= 60)
        return std::nullopt;
    return minutes * 60'000 + static_cast<int64_t>(std::round(seconds * 1000.0));
}

} // namespace velmora
