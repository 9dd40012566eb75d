#pragma once

#include "presentation/routing/navigator.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmora::routing {

// Reports "screen_view" for each named page that comes on top, or is uncovered by a pop, once per
// change of name. Paths and parametrised locations are not screen names, nor is any name the
// filter rejects. UI thread.
class AnalyticsRouteObserver final : public NavigatorObserver {
public:
    using ScreenFilter = std::function<bool(const QString& name)>;
    using Report = std::function<void(const QString& screen)>;

    // No report: tracks through core's `track`.
    explicit AnalyticsRouteObserver(ScreenFilter filter, Report report = {});

    void didPush(const QString& name, const QString& previous, bool page) override;
    void didPop(const QString& name, const QString& previous, bool page) override;

    // The screen name of a page route's name: none when empty or holding "/", "?" or ":".
    static std::optional<QString> screenNameOf(const QString& name, bool page = true);

private:
    void report(const QString& name, bool page);

    ScreenFilter m_filter;
    Report m_report;
    std::optional<QString> m_last;
};

} // namespace velmora::routing
