#pragma once

#include "core/animation/animation_controller.h"
#include "core/date_time.h"
#include "core/subscription.h"
#include "data/models/scheduled_session.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/painted_parts.h"

#include <QDate>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace velmora {

// One plan on one day, as the calendar's caller gives it.
struct PlanCalendarEntry {
    QString id;
    DateTime date; // only its local calendar day counts
    TrainingPlanType type = TrainingPlanType::training;
    QString title;
    QString subtitle;
    bool isDraft = false;
    PlanSource source = PlanSource::team;
};

// A label on a rectangle rounded by 4, in the colours given.
class PlanChip : public QLabel {
public:
    PlanChip(const QString& text, const ContainerColours& colours, QWidget* parent = nullptr);
    // The plain chip on `ground`: a tint of the muted ink that stands apart from it. The theme's
    // container tones are one colour, so its highest container would vanish on a card.
    static ContainerColours plainOn(const QColor& ground);
};

// The chip naming a plan type on `ground`; a match day in the warning colour's container when
// the theme has semantic colours.
PlanChip* planCalendarTypeBadge(TrainingPlanType type, const QColor& ground, QWidget* parent);

class PlanCalendarGrid;

// The month calendar of planned sessions: the header (title, add button, month navigation),
// weekday labels, six weeks of days from Monday with up to three marks per day, and the selected
// day's plans below. It owns the shown month and the selected day; the caller owns the
// entries and handles every tap. Animations run on the Scheduler. UI thread.
class PlanCalendar : public QWidget {
public:
    struct Settings {
        QString title {};
        bool showTitle = true;
        bool asCard = true;
        std::vector<PlanCalendarEntry> entries {};
        std::function<void(const QString& id)> onEntryTap {};
        std::function<void(std::optional<DateTime> day)> onAddPlan {}; // empty: no adding
        std::function<void()> onViewAll {}; // empty: no "View All"
        std::optional<DateTime> initialDay {};
        std::function<void(std::optional<DateTime> day)> onDaySelected {};
        DateTime today {};
    };

    // The swipe speed a drag must pass, in logical pixels per second.
    static constexpr double kSwipeSpeed = 200.0;
    static constexpr int kGridMs = 250;
    static constexpr int kDetailMs = 200;

    explicit PlanCalendar(Settings settings, QWidget* parent = nullptr);
    ~PlanCalendar() override;

    // The 42 days shown for the month of `month`, Monday first.
    static std::vector<QDate> gridDays(const QDate& month);
    // The marks of a day: one per distinct (source, type) pair in entry order, at most three.
    static std::vector<PlanSource> marksOf(const std::vector<PlanCalendarEntry>& day);

    // A new set of entries: days regroup, the month and the selection stay.
    void setEntries(std::vector<PlanCalendarEntry> entries);

    QDate focusedMonth() const { return m_month; }
    std::optional<QDate> selectedDay() const { return m_selected; }
    int slideDirection() const { return m_direction; }
    QString monthText() const;
    QStringList weekdayTexts() const;
    // The entries of the selected day as listed; empty without a selection.
    std::vector<PlanCalendarEntry> selectedEntries() const;
    PlanCalendarGrid* grid() const { return m_grid; }
    QWidget* detail() const { return m_detail; }

    // What the taps, chevrons and swipes do.
    void tapDay(const QDate& day);
    void changeMonth(int step);
    // A horizontal drag ended at `velocity` px/s: a month change past the swipe speed.
    void swipe(double velocity);

private:
    void showMonth();
    void showDetail();
    std::vector<PlanCalendarEntry> entriesOn(const QDate& day) const;
    void tellSelection();

    Settings m_settings;
    QDate m_month;
    std::optional<QDate> m_selected;
    int m_direction = 1;
    QLabel* m_monthLabel = nullptr;
    PlanCalendarGrid* m_grid = nullptr;
    QWidget* m_detailClip = nullptr;
    QWidget* m_detail = nullptr;
    QVBoxLayout* m_detailRows = nullptr;
    AnimationController m_reveal { AnimationController::Milliseconds { kDetailMs } };
    Subscription m_revealTick;
    Subscription m_revealStatus;
};

// The day cells of the calendar, painted: the shown month cross-fades and slides in over the
// previous one. Taps pick a day; horizontal drags past the swipe speed change the month. Each day
// is an accessible part named by its date ("Thu, Dec 31").
class PlanCalendarGrid : public QWidget, public PaintedParts {
public:
    struct Cell {
        QDate day;
        bool inMonth = false;
        bool today = false;
        bool selected = false;
        bool past = false;
        std::vector<PlanSource> marks {};
    };

    PlanCalendarGrid(PlanCalendar* calendar, QWidget* parent = nullptr);

    // The cells of a month, with today and the selection given.
    static std::vector<Cell> cellsOf(const QDate& month, const QDate& today,
        const std::optional<QDate>& selected,
        const std::function<std::vector<PlanSource>(const QDate&)>& marks);
    // Shows new cells; a changed month animates in from `direction`.
    void show(std::vector<Cell> cells, const QDate& month, int direction);
    const std::vector<Cell>& cells() const { return m_cells; }
    // The rectangle of cell `index` (0..41).
    QRectF cellRect(int index) const;
    // The shown grid's animation value, 1 when fully in.
    double progress() const { return m_fade.value(); }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    int paintedPartCount() const override { return int(m_cells.size()); }
    QString paintedPartName(int index) const override;
    QRect paintedPartRect(int index) const override { return cellRect(index).toRect(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintCells(QPainter& painter, const std::vector<Cell>& cells, double t, int direction);

    PlanCalendar* m_calendar;
    std::vector<Cell> m_cells;
    std::vector<Cell> m_previous;
    QDate m_month;
    int m_direction = 1;
    AnimationController m_fade { AnimationController::Milliseconds { PlanCalendar::kGridMs } };
    Subscription m_fadeTick;
    std::optional<QPointF> m_pressAt;
    quint64 m_pressTime = 0;
};

} // namespace velmora
