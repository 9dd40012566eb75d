#pragma once

#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>

class QWidget;

namespace velmora {

class TutorialLayer;

// Whether the share flow has its share dialog open; the share lesson's overlays follow it.
// Kept.
inline const state::StateProvider<bool> shareDialogOpenProvider { state::Lifetime::kept, false };

// Marks the share dialog open for as long as it lives; the share flow holds one while it awaits
// the dialog. The container must outlive it.
class ShareDialogOpenScope {
public:
    explicit ShareDialogOpenScope(state::ProviderContainer& container);
    ~ShareDialogOpenScope();
    ShareDialogOpenScope(const ShareDialogOpenScope&) = delete;
    ShareDialogOpenScope& operator=(const ShareDialogOpenScope&) = delete;

private:
    state::ProviderContainer* m_container;
};

// While the share dialog is open in the share lesson: a spotlight on the live-access tab
// ("live_access_tab", its right half) or on the share modes' explanation ("share_mode_info"),
// a plain veil while the user reads, or nothing, as the lesson's step asks; while the modes'
// comparison sheet ("share_mode_comparison") is read, the floating guidance keeps clear of it.
// The overlays change after the current frame, when the dialog is laid out. UI thread.
class ShareReadingOverlays {
public:
    static inline const QString spotlightSlot = QStringLiteral("share_spotlight");
    static inline const QString dimSlot = QStringLiteral("share_dim");
    static inline const QString readingSheetStep = QStringLiteral("compare_share_modes/sheet");

    ShareReadingOverlays(
        state::ProviderContainer& container, QWidget* screen, TutorialLayer* layer);
    // Removes what it shows.
    ~ShareReadingOverlays();

    // Applies the overlay for the current step at once, then follows every step.
    void startListener();
    void stopListener();
    // What the share flow does when the dialog closes: everything goes.
    void close();

    // The step the spotlight belongs to; `readingSheetStep` while the sheet is read.
    std::optional<QString> spotlightStep() const { return m_spotlightStep; }
    // The band the comparison sheet covers: full width, from 48 px above its content down.
    std::optional<QRect> comparisonSheetRect() const;

private:
    void apply(const std::optional<TutorialGuidanceState>& state);
    void showSpotlight(const QString& stepId);
    void removeSpotlight();
    void showDim();
    void removeDim();
    void replaceFloating();
    // The share dialog's left edge in the layer, when it is a window of its own.
    std::optional<int> dialogLeft() const;

    state::ProviderContainer* m_container;
    QPointer<QWidget> m_screen;
    QPointer<TutorialLayer> m_layer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::optional<QString> m_spotlightStep;
    bool m_dimShown = false;
    std::optional<state::ProviderSubscription<std::optional<TutorialGuidanceState>>> m_watch;
};

} // namespace velmora
