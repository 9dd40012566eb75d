#include "presentation/widgets/common/help_button.h"

#include "core/analytics/analytics_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <nlohmann/json.hpp>

#include <array>

namespace velmora {

QString helpCentreLocation(HelpSource source, std::optional<FaqCategory> topic)
{
    QStringList parts;
    if (topic)
        parts.append(QStringLiteral("topic=") + analytics::wireName(*topic));
    if (source == HelpSource::discover)
        parts.append(QStringLiteral("back=lessons"));
    const QString path = QStringLiteral("/help-centre");
    return parts.isEmpty() ? path : path + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

void openHelpCentre(routing::AppRouter& router, HelpSource source, std::optional<FaqCategory> topic)
{
    track(analytics::HelpCentreOpened(source, topic));
    router.push(helpCentreLocation(source, topic));
}

HelpButton::HelpButton(routing::AppRouter* router, HelpSource source,
    std::optional<FaqCategory> topic, QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("helpButton"));
    const char32_t glyph = ShellIcons::helpOutline;
    setFont(iconFont(22));
    setText(QString::fromUcs4(&glyph, 1));
    setToolTip(browserText("help.tooltip"));
    setAutoRaise(true);
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    QObject::connect(this, &QToolButton::clicked, this, [router, source, topic] {
        if (router)
            openHelpCentre(*router, source, topic);
    });
}

} // namespace velmora
