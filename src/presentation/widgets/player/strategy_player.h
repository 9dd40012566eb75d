#pragma once

#include "presentation/painting/player_framing.h"

#include "data/models/strategy.h"

#include "core/async/task.h"

#include <QMarginsF>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class StrategyPlayer;
class StrategyPlayerControls;

// The options of a strategy player, fixed for one build by its host.
struct StrategyPlayerConfig {
    bool autoplay = true; // starts unpaused; false waits for a tap or the host
    bool loop = true; // repeats from the start instead of ending
    bool showControls = true; // the bottom scrim and the control bar
    bool showOverlay = false; // the centre badge while paused or ended, and the keyframe counter
    bool showPaths = false; // movement paths at first
    int initialKeyframe = 0;
    double speed = 1.0; // clamped to 0.25..4
    QString branchId = QStringLiteral("main");
    PlayerFraming framing = PlayerFraming::study;
    QMarginsF insets {}; // kept free of content
    bool turned = false; // the view turned a quarter
    double playButtonSize = 48; // the centre badge's play or pause icon
    double scrimHeight = 48; // at least 48 is applied
    int64_t scrimColor = 0x99000000; // the scrim's colour at its bottom
};

// A host's handle on a player it drives from outside (transitions between keyframes). Holds the
// attached player only while that player lives. UI thread.
class StrategyPlayerController {
public:
    // Poses the attached player on keyframe `from`, then animates forward `steps` keyframes
    // (clamped to the last); completes when the transition is over, at once without a player.
    Task<void> playTransition(int from, int steps);
    // Holds the attached player on a keyframe, paused; nothing without a player.
    void poseAt(int keyframe);
    bool attached() const { return m_player != nullptr; }

private:
    friend class StrategyPlayer;
    StrategyPlayer* m_player = nullptr;
};

// A read-only player of one branch of a play: its keyframes (re-timed where the play's video sets
// the pace) sampled at 60 per second and painted on a framed board, with an optional control bar;
// a tap on the board plays or pauses. It never changes the play. Runs on the Scheduler's clock.
// UI thread.
class StrategyPlayer : public QWidget {
public:
    using KeyframeChanged = std::function<void(int keyframe, int count)>;

    StrategyPlayer(Strategy strategy, QString activityId, StrategyPlayerConfig config,
        QWidget* parent = nullptr);
    ~StrategyPlayer() override;

    // The host's values; each change is compared with the previous one.
    void setStrategy(Strategy strategy);
    void setConfig(StrategyPlayerConfig config);
    void setActive(bool active);
    void setShowStill(bool showStill);
    void setHighlightObjectIds(std::optional<QSet<QString>> ids);
    void setOnKeyframeChanged(KeyframeChanged callback);
    void setController(std::shared_ptr<StrategyPlayerController> controller);
    void setViewBox(std::optional<PlaybackViewBox> viewBox);

    // What the user can do, also from the control bar.
    void togglePlay();
    void playOneFrame();
    void cycleSpeed();
    void togglePaths();
    void seekStart();
    void seek(double value);
    void seekEnd();
    void poseAt(int keyframe);
    Task<void> playTransition(int from, int steps);

    // What the player shows.
    int frame() const;
    int sampleCount() const;
    int keyframeCount() const; // the counter's count: the play's frame count without keyframes
    int currentKeyframe() const;
    double progress() const; // the clock, 0..1
    bool isPaused() const;
    bool isEnded() const;
    bool isRunning() const;
    double speed() const;
    bool showsPaths() const;
    bool showsPlayAffordance() const;
    const std::vector<double>& ticks() const;
    // The control bar; none when the config hides it.
    StrategyPlayerControls* controls() const;
    // The clock value at which keyframe k is reached.
    double progressForKeyframe(int keyframe) const;
    // How many times the field was painted afresh; a player at rest repaints a part of itself
    // (under a host's marks) from the picture it keeps.
    int fieldPaints() const;

    struct State;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<State> m;
};

} // namespace velmora
