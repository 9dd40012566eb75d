#pragma once

#include "presentation/painting/frame_fit.h"
#include "presentation/painting/player_framing.h"
#include "presentation/screens/editor/flows/editor_neighbours.h"

#include "data/models/strategy.h"
#include "data/models/timeline_frame.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMouseEvent;
class QPainter;

namespace velmora {

class StrategyPlayer;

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

// The simulated receiving device; each has a logical screen size.
enum class PreviewDevice { phone, tablet, desktop };
QSizeF previewDeviceSize(PreviewDevice device);
QString previewDeviceLabel(PreviewDevice device);

// The first keyframe of a play's main branch, decoded once, painted without paths. Immutable.
class PreviewStill {
public:
    explicit PreviewStill(const Strategy& strategy);
    // None when the main branch shows no object.
    const std::optional<QRectF>& contentBounds() const { return m_contentBounds; }
    void paint(
        QPainter& canvas, const QRectF& target, PlayerFraming framing, QMarginsF insets) const;

private:
    std::shared_ptr<const Strategy> m_strategy;
    std::shared_ptr<const std::vector<TimelineFrame>> m_keyframes;
    std::optional<QRectF> m_contentBounds;
};

// The receiving screen of `destination` laid out at the device's logical size, scaled into a
// device body of the device's aspect ratio. A still unless animated, when the play runs in a
// player of its own. UI thread.
class ViewerPreview : public QWidget {
public:
    // `still`, when given, is the play's still made once by the caller (it must be of
    // `strategy`); otherwise the preview makes its own.
    ViewerPreview(Strategy strategy, PreviewDestination destination, PreviewDevice device,
        bool animate, QWidget* parent = nullptr, std::shared_ptr<const PreviewStill> still = {});
    ~ViewerPreview() override;

    PreviewDevice device() const { return m_device; }
    void setDevice(PreviewDevice device);
    void setAnimate(bool animate);
    bool animates() const { return m_animate; }
    // The largest box of the device's aspect within `area`.
    static QSizeF boxWithin(PreviewDevice device, QSizeF area);
    // Where the play sits on the device's logical screen, and the insets it keeps clear.
    static QRectF playAreaOf(PreviewDestination destination, QSizeF screen);
    static QMarginsF playInsetsOf(PreviewDestination destination, QSizeF screen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePlayer();
    // The running player in the play's area of the logical screen `canvas` is scaled to.
    void paintPlayer(QPainter& canvas, const QRectF& area) const;

    Strategy m_strategy;
    std::shared_ptr<const PreviewStill> m_still;
    PreviewDestination m_destination;
    PreviewDevice m_device;
    bool m_animate = false;
    std::unique_ptr<StrategyPlayer> m_player;
    TimerHandle m_frames;
};

// The compact preview inside the share and share-to-team dialogs: a still phone mock with a
// caption (the card form), or a link beside `trailing` (the inline form, when `trailing` is
// given). A tap runs `onOpen`; the framing actions show when the frame clips. UI thread.
class ViewerPreviewPanel : public QWidget {
public:
    struct Inputs {
        Strategy strategy {};
        PreviewDestination destination = PreviewDestination::link;
        std::function<void()> onOpen {};
        std::function<void()> onAdjust {}; // may be empty
        std::function<void()> onReset {}; // may be empty
        QWidget* trailing = nullptr;
        // What the panel derives from the play, when its owner keeps them across rebuilds.
        std::optional<FrameFit> fit {};
        std::shared_ptr<const PreviewStill> still {};
    };
    explicit ViewerPreviewPanel(Inputs inputs, QWidget* parent = nullptr);
    FrameFit fit() const { return m_fit; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Inputs m_inputs;
    FrameFit m_fit;
    // The inline form's link: only it opens the sheet.
    QWidget* m_link = nullptr;
};

// "Automatic framing" (when `onReset` is given) and "Adjust framing" (when `onAdjust` is),
// right-aligned; null when both are empty.
QWidget* frameFitActions(
    std::function<void()> onAdjust, std::function<void()> onReset, QWidget* parent);

// The full preview: the explanation, a device selector and the mock, with the gate's buttons
// when `sendLabel` is given, else the framing actions. `onExit` hears how it closed. UI thread.
class ViewerPreviewSheet : public QWidget {
public:
    ViewerPreviewSheet(Strategy strategy, PreviewDestination destination, bool canAdjust,
        bool canReset, std::optional<QString> sendLabel, std::function<void(PreviewExit)> onExit,
        QWidget* parent = nullptr);
    ViewerPreview* preview() const { return m_preview; }
    // The entrance is over: the preview starts running.
    void settle();

private:
    ViewerPreview* m_preview = nullptr;
};

// The sheet on demand (the panels' tap): runs `onAdjust` or `onReset` when it closes with
// them; completes when it closes. Never marks the preview seen.
Task<void> showViewerPreviewSheet(QWidget* context, PreviewDestination destination,
    std::function<void()> onAdjust, std::function<void()> onReset, Strategy strategy);

// Runs `show` once `dialog`'s first frame is out, when it is still shown then: the preview a
// dialog reopened after a composed frame opens by itself (never when it closed before).
void showOnceUp(QWidget* dialog, std::function<void()> show);

// The check run just before a play is sent: proceed at once when the frame holds (or there is
// none) and the user needs no introduction; else the gate. None when it is dismissed or
// `context` is gone. Marks the preview seen whenever the gate closes.
Task<std::optional<FrameGate>> checkFrameBeforeSending(QWidget* context,
    state::ProviderContainer& container, bool canAdjust, PreviewDestination destination,
    QString sendLabel, Strategy strategy, bool introduce = true);

} // namespace velmora
