#pragma once

#include "presentation/painting/frame_fit.h"
#include "presentation/screens/editor/flows/editor_neighbours.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class Strategy;

// Whether the current user (or the guest of this device) has been shown what recipients see,
// kept in the local metadata under "viewer_preview_intro_seen_" + the user id or "guest". A
// store that cannot be read counts as seen, so it never blocks sending. Kept.
class ViewerPreviewIntroSeen : public state::AsyncNotifier<bool> {
public:
    Task<bool> build() override;
    // True at once, then written; a failed write is ignored.
    Task<void> markSeen();
    static QString keyFor(const std::optional<QString>& userId);
};
extern const state::AsyncNotifierProvider<ViewerPreviewIntroSeen> viewerPreviewIntroSeenProvider;

// How the gate sheet was closed; none when it was dismissed.
enum class PreviewExit { send, adjust, reset };

// Whether the framing check shows its gate: always for a clipping frame, else only to a user
// still to be introduced.
bool frameGateNeeded(FrameFit fit, bool introduce, bool seen);

// The buttons of the gate, in order, and the one that is the main action (filled). UI-free so
// the rules can be read in a table.
struct GateButton {
    PreviewExit exit;
    QString label;
    bool main = false;
    friend bool operator==(const GateButton&, const GateButton&) = default;
};
std::vector<GateButton> gateButtons(
    bool clipping, const QString& sendLabel, bool canAdjust, bool canReset);

// The gate's content: what recipients see explained, the clip warning or the introduction, and
// the gate's buttons. UI thread.
class ViewerPreviewGate : public QWidget {
public:
    ViewerPreviewGate(FrameFit fit, PreviewDestination destination, bool canAdjust,
        const QString& sendLabel, std::function<void(PreviewExit)> onExit,
        QWidget* parent = nullptr);
};

// The check run just before a play is sent: proceed at once when the frame holds (or there is
// none) and the user needs no introduction; else the gate. None when it is dismissed or
// `context` is gone. Marks the preview seen whenever the gate closes.
Task<std::optional<FrameGate>> checkFrameBeforeSending(QWidget* context,
    state::ProviderContainer& container, bool canAdjust, PreviewDestination destination,
    QString sendLabel, Strategy strategy, bool introduce = true);

} // namespace velmora
