#pragma once

#include "domain/home/coach_home_focus.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace velmora {

// The coach's focus as a hero card, keyed "coach-home-card": an eyebrow, the title, the
// session's meta line and study tally, a body and one main button, then the week strip when one
// is given; a placeholder 332 high while the focus loads. Keeps no state; every action goes to
// the screen's callbacks. UI thread.
class CoachHomeCard : public QWidget {
public:
    static constexpr int kLoadingHeight = 332;

    struct Actions {
        std::function<void(const ScheduledSession&)> openSession;
        std::function<void(const ScheduledSession&)> seeWho;
        std::function<void()> reviewDrafts;
        std::function<void()> invitePlayers;
        std::function<void()> planSession;
        std::function<void()> newPlay;
        // With a start guide a first play offers the guided lesson; the skip link only with both.
        std::function<void()> startGuide;
        std::function<void()> skipGuide;
    };

    CoachHomeCard(CoachHomeFocus focus, QWidget* weekStrip, DateTime now, Actions actions,
        std::vector<DateTime> draftDays, QWidget* parent = nullptr);

    const CoachHomeFocus& focus() const { return m_focus; }
    // The texts as shown (tests and shots); empty where a part is absent.
    QString eyebrowText() const;
    QString titleText() const;
    QString bodyText() const;
    QString buttonText() const;
    // The title and the button share one row.
    bool isInline() const { return m_inline; }
    QWidget* weekStrip() const { return m_weekStrip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildShell();

    CoachHomeFocus m_focus;
    QWidget* m_weekStrip;
    DateTime m_now;
    Actions m_actions;
    std::vector<DateTime> m_draftDays;
    bool m_inline = false;
    QLabel* m_eyebrow = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
    QPushButton* m_button = nullptr;
};

// "Morning, Sam." over the focus in one sentence, keyed "coach-greeting". UI thread.
class CoachGreeting : public QWidget {
public:
    CoachGreeting(std::optional<QString> firstName, const CoachHomeFocus& focus,
        const DateTime& now, QWidget* parent = nullptr);
    QString headlineText() const;
    // Empty without a second line.
    QString lineText() const;

private:
    QLabel* m_headline;
    QLabel* m_line;
};

} // namespace velmora
