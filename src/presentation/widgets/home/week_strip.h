#pragma once

#include "data/models/scheduled_session.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;

namespace velmora {

// The band under the coach's hero card, keyed "coach-week-strip": "THIS WEEK" with the planner
// link, seven day chips (today ringed, a selected day in the accent with a square bottom, one
// mark per source of the day's sessions, team first) and, under them, the week's count line or,
// for a selected day, the callout "New session on <day>". The strip owns no data: the home
// passes the week, its sessions, the selection and the actions. UI thread.
class WeekStrip : public QWidget {
public:
    struct Actions {
        std::function<void(const DateTime& day)> selectDay;
        std::function<void()> openPlanner;
        std::function<void(const DateTime& day)> newSessionOn;
        // The "Calendar" / "Week" link; no link when empty.
        std::function<void()> toggleMonth {};
    };

    // A given `monthSection` (owned from then on) replaces the days and what is under them.
    WeekStrip(PlannerWeek week, std::vector<ScheduledSession> sessions, DateTime now,
        std::optional<DateTime> selectedDay, Actions actions, QWidget* parent = nullptr,
        QWidget* monthSection = nullptr);

    // "2 for the squad · 1 private, this week" or "Nothing on the board this week".
    static QString countLine(const std::vector<ScheduledSession>& sessions);
    // year × 10000 + month × 100 + day of the local date of `at`.
    static int dayKey(const DateTime& at);
    // The day chips, Monday first.
    const std::vector<QWidget*>& chips() const { return m_chips; }
    // The text under the chips as shown.
    QString footerText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QWidget*> m_chips;
    QLabel* m_footer = nullptr;
};

// The week's sessions as a row of cards 220 wide under "COMING UP" (or the selected day),
// keyed "coach-coming-up", scrolled to the first session of the selected day, else to the
// next one to come. Nothing without sessions. UI thread.
class ComingUpRow : public QWidget {
public:
    static constexpr int kCardWidth = 220;
    static constexpr int kGap = 12;

    ComingUpRow(std::vector<ScheduledSession> sessions, DateTime now,
        std::optional<DateTime> selectedDay, std::function<void(const ScheduledSession&)> open,
        QWidget* parent = nullptr);

    // The card the row scrolls to.
    static int focusIndex(const std::vector<ScheduledSession>& sessions, const DateTime& now,
        const std::optional<DateTime>& selectedDay);
    QString labelText() const;
    int scrollOffset() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<ScheduledSession> m_sessions;
    DateTime m_now;
    std::optional<DateTime> m_selectedDay;
    QLabel* m_label = nullptr;
    QScrollArea* m_scroll = nullptr;
};

} // namespace velmora
