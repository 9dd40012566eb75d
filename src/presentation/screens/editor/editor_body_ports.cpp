/*
 * Builds the legend text for position codes and fills the two port objects through which the
 * editor reaches application services. Installation makes the body's ports from scratch but
 * extends the canvas ports already set, and publishes each object through its provider's notifier
 * once its members are filled. The functions that need a provider hold the container by reference
 * and read it when called, not at installation, so they see the sign-in state, role and canvas of
 * that moment.
 */
#include "presentation/screens/editor/editor_body_ports.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "core/platform/editor_ports.h"
#include "core/state/provider_container.h"
#include "data/providers/auth_provider.h"
#include "data/providers/home/coach_home_markers.h"
#include "data/providers/home/player_home_markers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/dialogs/editor/editor_dialogs.h"
#include "presentation/screens/editor/strategy_editor_state.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"

#include <QApplication>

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
        // A code is marked as seen before its name is looked up, so a repeated code is skipped
        // whether or not the first one produced an entry.
        if (seen.contains(code))
            continue;
        seen.append(code);
        for (const PlayerPosition& position : catalogue) {
            if (position.code != code)
                continue;
            const QString name = position.label ? position.label() : QString();
            if (!name.isEmpty())
                parts.append(code + QStringLiteral(" · ") + name);
            // The first catalogue entry with the code settles it: if that entry has no name, the
            // code is left out and later entries are not tried.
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
        // The value is tested first, so an authentication state without one counts as not a guest.
        return auth.hasValue() && auth.value()->status == AuthStatus::anonymous;
    };
    // A guest who plays a play is worth asking to keep it.
    ports->markClaimEligible = [&container] {
        container.notifier(coachHomeMarkersManagerProvider)
            ->markClaimEligible(true)
            .then([](const Task<void>& done) { (void)done.error(); });
    };
    ports->recordStrategyOpened = [&container](const QString& strategyId) {
        // Reading the role can throw; a role that cannot be read is treated like a non-player, and
        // nothing is recorded.
        try {
            if (container.read(requireUserRoleProvider) != UserRole::player)
                return;
        } catch (...) {
            return;
        }
        container.notifier(playerHomeMarkersManagerProvider)
            ->recordStrategyOpened(strategyId)
            .then([](const Task<void>& done) { (void)done.error(); });
    };
    ports->positionLegendLabel = positionLegendText;
    container.notifier(editorBodyPortsProvider)->setState(std::move(ports));

    // The canvas asks for the labels of areas, shapes and lines through a dialog over the
    // window in use; without one every such prompt would be cancelled.
    const auto installed = container.read(editorPortsProvider);
    // Start from a copy of the installed ports so that members set elsewhere survive, and holders
    // of the old object do not see it change.
    auto canvas
        = installed ? std::make_shared<EditorPorts>(*installed) : std::make_shared<EditorPorts>();
    canvas->promptText = [](const TextPromptRequest& request) {
        return showTextPromptDialog(QApplication::activeWindow(), request);
    };
    // The floating controls size and place themselves by the window the canvas is in (the
    // desktop reserves no inset above it).
    canvas->windowMetrics = [&container] {
        WindowMetrics metrics;
        const QWidget* canvasWidget = container.read(fieldEditorFocusNodeProvider);
        const QWidget* window
            = canvasWidget ? canvasWidget->window() : QApplication::activeWindow();
        // With no window, or one without a size yet, the metrics keep their default size.
        if (window && !window->size().isEmpty())
            metrics.size = QSizeF(window->size());
        return metrics;
    };
    container.notifier(editorPortsProvider)->setState(std::move(canvas));
}

} // namespace velmora
