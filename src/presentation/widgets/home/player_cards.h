#pragma once

#include "core/date_time.h"
#include "domain/home/player_home_focus.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace velmora {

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
    QString doneText() const;
    QString todoText() const;

private:
    QLabel* m_done = nullptr;
    QPushButton* m_todo = nullptr;
};

} // namespace velmora
