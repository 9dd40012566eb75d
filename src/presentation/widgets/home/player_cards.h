#pragma once

#include "core/date_time.h"
#include "domain/home/player_home_focus.h"

#include "presentation/widgets/foundation/tweened.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace velmora {

class IconLabel;

namespace state {
class ProviderContainer;
}

// The player's focus as one card, keyed "player-now-card": an eyebrow, a body and one button
// (with "I know this already" under a lesson); a placeholder 208 high while loading. Keeps no
// state. UI thread.
class PlayerNowCard : public QWidget {
public:
    static constexpr int kLoadingHeight = 208;

    struct Actions {
        std::function<void()> study;
        std::function<void()> exercises;
        std::function<void()> teamPlays;
        std::function<void(const QString& id)> openPlay;
        std::function<void(const QString& id)> resume;
        std::function<void()> scanCode;
        std::function<void()> startTutorial;
        std::function<void()> skipTutorials;
        // Pushes a location (the strip's sessions).
        std::function<void(const QString& location)> openRoute;
    };

    PlayerNowCard(state::ProviderContainer& container, PlayerHomeFocus focus, Actions actions,
        DateTime now, QWidget* parent = nullptr);

    QString eyebrowText() const;
    QString titleText() const;
    QString buttonText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PlayerHomeFocus m_focus;
    std::function<void()> m_tap;
    QLabel* m_eyebrow = nullptr;
    QLabel* m_title = nullptr;
    QString m_titleText;
    QString m_eyebrowText;
    QWidget* m_body = nullptr;
    // Only the body takes a tap (the card has a second action).
    bool m_bodyOnly = false;
    QPushButton* m_button = nullptr;
    bool m_pressed = false;
};

// The two setup steps of a new player, keyed "player-setup-track": learning (active, with its
// button and "I know this already") over adding the coach's plays. UI thread.
class PlayerSetupTrack : public QWidget {
public:
    PlayerSetupTrack(int completed, int total, std::function<void()> onStart,
        std::function<void()> onSkip, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The slim rail of a player past one step, keyed "player-setup-rail": the done step and the one
// to do, tappable only with an action. Nothing unless exactly one step is done. UI thread.
class PlayerSetupRail : public QWidget {
public:
    PlayerSetupRail(
        PlayerSetupProgress progress, std::function<void()> onTodo, QWidget* parent = nullptr);
    static bool showsFor(const PlayerSetupProgress& progress);
    // Shows other progress or another action in place: the segments' colours move over 200 ms
    // (at once under Reduce Motion). A rail that shows nothing stays so.
    void setProgress(PlayerSetupProgress progress, std::function<void()> onTodo);
    const PlayerSetupProgress& progress() const { return m_progress; }
    QString doneText() const;
    QString todoText() const;
    // The segments' colours now (ground, ink).
    QColor doneGround() const { return m_doneGround.value(); }
    QColor doneInk() const { return m_doneInk.value(); }
    QColor todoGround() const { return m_todoGround.value(); }

private:
    void paintColours();

    PlayerSetupProgress m_progress;
    QWidget* m_doneSegment = nullptr;
    IconLabel* m_check = nullptr;
    QLabel* m_done = nullptr;
    QPushButton* m_todo = nullptr;
    std::function<void()> m_onTodo;
    bool m_learned = false;
    std::optional<QColor> m_doneOutline;
    std::optional<QColor> m_todoOutline;
    Tweened<QColor> m_doneGround { QColor(), std::chrono::milliseconds(200) };
    Tweened<QColor> m_doneInk { QColor(), std::chrono::milliseconds(200) };
    Tweened<QColor> m_todoGround { QColor(), std::chrono::milliseconds(200) };
    Tweened<QColor> m_todoInk { QColor(), std::chrono::milliseconds(200) };
};

} // namespace velmora
