#pragma once

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

enum class HapticKind { selectionClick, lightImpact, mediumImpact };

// What an awaited text prompt shows: a title, the hint of its one text field, the text it
// starts with, whether the field takes several lines and how many characters it takes at most.
struct TextPromptRequest {
    QString title;
    QString hint;
    QString initialText;
    bool multiline = true;
    std::optional<int> maxLength {};
};

// The window as the canvas's floating controls measure it (logical pixels).
struct WindowMetrics {
    QSizeF size { 1280.0, 800.0 };
    double topInset = 0.0;
};

// The platform services the editor canvas calls. Each member may be left empty: haptics then do
// nothing (the desktop has no haptic engine), a prompt answers "cancelled" (none), the tutorial
// is not told and the window is 1280 x 800. Copied by value; UI thread only.
struct EditorPorts {
    std::function<void(HapticKind)> haptic;
    std::function<Task<std::optional<QString>>(const TextPromptRequest&)> promptText;
    // The tutorial's auto-advance check: the condition's name ("tabSelected"), the value a step
    // may expect (the tab's id) and the object the report concerns.
    std::function<void(const QString& condition, const std::optional<QString>& value,
        const std::optional<QString>& objectId)>
        checkAutoAdvance;
    std::function<WindowMetrics()> windowMetrics;

    void performHaptic(HapticKind kind) const;
    Task<std::optional<QString>> prompt(const TextPromptRequest& request) const;
    void autoAdvance(const QString& condition, const std::optional<QString>& value = std::nullopt,
        const std::optional<QString>& objectId = std::nullopt) const;
    WindowMetrics window() const;
};

// The ports in use: none installed gives the defaults above. Kept.
inline const state::StateProvider<std::shared_ptr<const EditorPorts>> editorPortsProvider {
    state::Lifetime::kept, std::shared_ptr<const EditorPorts>()
};

} // namespace velmora
