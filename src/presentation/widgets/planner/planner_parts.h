#pragma once

#include "data/models/training_plan_models.h"
#include "i18n/text_value.h"
#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QVBoxLayout;
class QHBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

// A text of the current language by key path.
QString plannerText(const char* keyPath);
QString plannerText(const char* keyPath, const i18n::TextArgs& args);
// "Training", "Match Day" or "Review".
QString planTypeName(TrainingPlanType type);
// The day ("yMMMEd") in the current locale.
QString planDayText(const DateTime& at);
// The day followed by its time ("yMMMEd", then "jm").
QString planScheduleText(const DateTime& at);

// A small chip naming a plan type, on the colours its view gives.
class PlanTypeBadge : public QLabel {
public:
    PlanTypeBadge(
        TrainingPlanType type, QColor background, QColor foreground, QWidget* parent = nullptr);
};

// A card that runs `onTap` when clicked anywhere in it; its accessible name is `name`.
class PlanTapCard : public QFrame {
public:
    PlanTapCard(const QString& name, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

// A planner page: a title bar with the way back, the title and trailing actions, and one body
// the page replaces as its state changes. UI thread.
class PlannerPage : public HolderWidget {
public:
    PlannerPage(state::ProviderContainer& container, routing::AppRouter& router,
        const QString& objectName, QWidget* parent);

    routing::AppRouter& router() const { return *m_router; }
    QString title() const;

protected:
    void setTitle(const QString& title);
    // The trailing actions of the bar (previous ones are removed).
    void clearActions();
    QWidget* addAction(const QString& tooltip, char32_t icon, std::function<void()> onClick);
    void setBody(QWidget* body);
    QWidget* centredText(const QString& text);

private:
    routing::AppRouter* m_router;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_actions = nullptr;
    QVBoxLayout* m_content = nullptr;
    QWidget* m_shown = nullptr;
};

// Opens `dialog` (window-modal, never a nested loop) and completes with whether it was
// accepted; the dialog deletes itself once closed.
Task<bool> openPlannerDialog(QDialog* dialog);

// The objective dialog: the text entered, or none when dismissed or left empty.
Task<std::optional<QString>> showObjectiveDialog(QWidget* context, const QString& initial = {});

// The schedule picker: a day between `first` and `last` (both local days) and a time; none
// when dismissed. `initial` is clamped into the range.
Task<std::optional<DateTime>> pickPlanSchedule(
    QWidget* context, DateTime initial, DateTime first, DateTime last);

// The day shown first by the schedule picker: `initial` moved into [first, last].
DateTime clampedScheduleDay(const DateTime& initial, const DateTime& first, const DateTime& last);

} // namespace velmora
