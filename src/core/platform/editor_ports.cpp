/*
 * Forwards each call to its port when one is set and otherwise falls back to a default, because
 * calling an empty std::function throws.
 */
#include "core/platform/editor_ports.h"

namespace velmora {

void EditorPorts::performHaptic(HapticKind kind) const
{
    if (haptic)
        haptic(kind);
}

Task<std::optional<QString>> EditorPorts::prompt(const TextPromptRequest& request) const
{
    if (promptText)
        return promptText(request);
    // Already finished, so a caller awaiting the prompt continues as after a cancel.
    return Task<std::optional<QString>>::ready(std::optional<QString>());
}

void EditorPorts::autoAdvance(const QString& condition, const std::optional<QString>& value,
    const std::optional<QString>& objectId) const
{
    if (checkAutoAdvance)
        checkAutoAdvance(condition, value, objectId);
}

WindowMetrics EditorPorts::window() const
{
    return windowMetrics ? windowMetrics() : WindowMetrics {};
}

} // namespace velmora
