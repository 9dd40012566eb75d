#pragma once

#include "data/models/messages/app_message.h"
#include "presentation/analytics/analytics_report.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace velmora {

namespace routing {
class AppRouter;
}

// Where a message's call to action can lead.
struct AppMessageCtaTargets {
    // Pushes in-app paths; none leaves them alone.
    routing::AppRouter* router = nullptr;
    // Opens an https address; by default the desktop's link opener. False when it could not.
    std::function<bool(const QUrl&)> openExternal;
};

// The language code message texts are picked for: the interface's current language.
QString appMessageLanguage();

// The address when `text` is an absolute https address with a host; none otherwise.
std::optional<QUrl> httpsUriOf(const QString& text);
// Whether `text` is an in-app path whose first segment is a known top-level screen.
bool isKnownAppPath(const QString& text);

// Records "app_message_cta_opened", then pushes a known in-app path (with its query) or opens an
// https address; any other target does nothing more. Nothing at all without a target.
void openAppMessageCta(const AppMessage& message, const AppMessageCtaTargets& targets,
    const AnalyticsReport& report = {});

} // namespace velmora
