#pragma once

#include "data/models/training_plan_models.h"
#include "i18n/text_value.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/plans/plan_outline_editing.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
struct ScreenArguments;
} // namespace routing

class PlanOutlineList;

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
    // A trailing action of the page's own making (a menu button); the bar takes it.
    void addActionWidget(QWidget* action);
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

// The editors' small pieces: a muted wrapped note, a section heading, a borderless accent
// button (the small actions of rows and headings). Texts are plain.
QLabel* plannerMuted(const QString& text, QWidget* parent);
QLabel* plannerHeading(const QString& text, QWidget* parent);
QPushButton* plannerTextButton(const QString& text, QWidget* parent);

// The editors' plan type choice: "Training", "Match Day" and "Review" as one segmented row;
// a choice is checked and reported. UI thread.
class PlanTypeSegments : public QWidget {
public:
    PlanTypeSegments(TrainingPlanType initial, std::function<void(TrainingPlanType)> onChoose,
        QWidget* parent = nullptr);
    void setType(TrainingPlanType type);

private:
    std::vector<QPushButton*> m_buttons;
};

// The editors' schedule card: "Set Schedule Date" or the schedule, and a clear button while
// one is set. UI thread.
class PlanScheduleField : public QWidget {
public:
    PlanScheduleField(
        std::function<void()> onPick, std::function<void()> onClear, QWidget* parent = nullptr);
    void showSchedule(const std::optional<DateTime>& at);
    QPushButton* button() const { return m_button; }

private:
    QPushButton* m_button;
    QPushButton* m_clear;
};

// The query of the two plan editors' routes: the plan to edit, the plan to copy, the day.
struct PlanEditorQuery {
    std::optional<QString> id;
    std::optional<QString> copy;
    std::optional<DateTime> date;

    static PlanEditorQuery of(const routing::ScreenArguments& arguments);
};

// The step sheet of a free step in an editor's outline: the edited step, none when dismissed.
Task<std::optional<PlanStep>> openFreeStepSheet(
    QWidget* context, QString heading, PlanStep step, std::optional<PlanStepField> focus);

// Moves the objective at `from` to `to`, `to` counted once it is taken out; indexes out of range
// change nothing.
void reorderObjectives(QStringList& objectives, int from, int to);

// The editors' objectives: numbered rows in cards, tapped to edit, removed by their button and
// reordered by dragging their handles; "No objectives added yet." without any. Holds no
// objectives of its own: the editor sets them after each change. UI thread.
class PlanObjectivesList : public QWidget {
public:
    struct Callbacks {
        std::function<void(int from, int to)> reorder {};
        std::function<void(int index)> edit {};
        std::function<void(int index)> remove {};
    };

    explicit PlanObjectivesList(Callbacks callbacks, QWidget* parent = nullptr);
    void setObjectives(const QStringList& objectives);
    PlanOutlineList* list() const { return m_list; }

private:
    Callbacks m_callbacks;
    PlanOutlineList* m_list = nullptr;
    QLabel* m_empty = nullptr;
};

// The strategy picker: the indexes of the ticked names, in the order offered; none when
// dismissed.
Task<std::optional<std::vector<int>>> pickPlannerEntries(QWidget* context, QStringList names);

// The schedule picker: a day between `first` and `last` (both local days) and a time; none
// when dismissed. `initial` is clamped into the range.
Task<std::optional<DateTime>> pickPlanSchedule(
    QWidget* context, DateTime initial, DateTime first, DateTime last);

// The day shown first by the schedule picker: `initial` moved into [first, last].
DateTime clampedScheduleDay(const DateTime& initial, const DateTime& first, const DateTime& last);

} // namespace velmora
