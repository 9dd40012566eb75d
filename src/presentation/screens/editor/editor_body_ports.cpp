#include "presentation/screens/editor/editor_body_ports.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "core/state/provider_container.h"
#include "data/providers/auth_provider.h"
#include "presentation/screens/editor/strategy_editor_state.h"

#include <QStringList>

namespace velmora {

QString positionLegendText(const QString& activityId, const std::vector<QString>& codes)
{
    const auto activity = ActivityRegistry::instance().tryGet(activityId);
    if (!activity)
        return {};
    const PositionCatalog catalogue = activity->positionCatalog();
    QStringList seen;
    QStringList parts;
    for (const QString& code : codes) {
        if (seen.contains(code))
            continue;
        seen.append(code);
        for (const PlayerPosition& position : catalogue) {
            if (position.code != code)
                continue;
            const QString name = position.label ? position.label() : QString();
            if (!name.isEmpty())
                parts.append(code + QStringLiteral(" · ") + name);
            break;
        }
    }
    return parts.join(QStringLiteral(", "));
}

void installEditorBodyPorts(state::ProviderContainer& container)
{
    auto ports = std::make_shared<EditorBodyPorts>();
    ports->isGuest = [&container] {
        const auto& auth = container.read(authProvider);
        return auth.hasValue() && auth.value()->status == AuthStatus::anonymous;
    };
    ports->positionLegendLabel = positionLegendText;
    container.notifier(editorBodyPortsProvider)->setState(std::move(ports));
}

} // namespace velmora
