#include "presentation/widgets/common/help_button.h"

#include "core/analytics/analytics_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <nlohmann/json.hpp>

#include <array>

namespace velmora {

namespace {
constexpr std::array sourceNames { "coach_home", "player_home", "playbook", "team_hub", "discover",
    "editor", "settings" };
constexpr std::array categoryNames { "getting_started", "editor_tools", "timeline_animation",
    "sharing", "templates", "cloud_sync", "account" };
} // namespace

QString helpSourceWireName(HelpSource source)
{
    return QString::fromLatin1(sourceNames.at(static_cast<std::size_t>(source)));
}

QString faqCategoryWireName(FaqCategory category)
{
    return QString::fromLatin1(categoryNames.at(static_cast<std::size_t>(category)));
}

QString helpCentreLocation(HelpSource source, std::optional<FaqCategory> topic)
{
    QStringList parts;
    if (topic)
        parts.append(QStringLiteral("topic=") + faqCategoryWireName(*topic));
    if (source == HelpSource::discover)
        parts.append(QStringLiteral("back=lessons"));
    const QString path = QStringLiteral("/help-centre");
    return parts.isEmpty() ? path : path + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

void openHelpCentre(routing::AppRouter& router, HelpSource source, std::optional<FaqCategory> topic)
{
    nlohmann::ordered_json properties { { "source", helpSourceWireName(source).toStdString() } };
    if (topic)
        properties["topic"] = faqCategoryWireName(*topic).toStdString();
    track(QStringLiteral("help_centre_opened"), properties);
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
