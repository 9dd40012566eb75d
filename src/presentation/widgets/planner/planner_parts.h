#pragma once

#include "data/models/training_plan_models.h"
#include "i18n/text_value.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/plans/plan_block_sheet.h"
#include "presentation/widgets/plans/plan_outline_editing.h"
#include "presentation/widgets/plans/plan_outline_list.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDialog;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;
class QHBoxLayout;

namespace velmora {

class ScrolledBarShadow;

namespace routing {
class AppRouter;
struct ScreenArguments;
} // namespace routing

// The progress ring a plan editor's save buttons show while saving.
inline constexpr int kSaveRingDiameter = 20;
inline constexpr double kSaveRingStroke = 2.0;

// A text of the current language by key path.
QString plannerText(const char* keyPath);
QString plannerText(const char* keyPath, const i18n::TextArgs& args);
// "Training", "Match Day" or "Review".
QString planTypeName(TrainingPlanType type);
// The day ("yMMMEd") in the current locale.
QString planDayText(const DateTime& at);
// The day followed by its time ("yMMMEd", then "jm").
QString planScheduleText(const DateTime& at);

// A plan type's badge colours on `ground`, the card it stands on: the container of the type's
// accent (training primary, match tertiary, review secondary).
ContainerColours planTypeColours(TrainingPlanType type, const QColor& ground);

// A small chip naming a plan type, in the colours its view gives.
class PlanTypeBadge : public QLabel {
public:
    PlanTypeBadge(
        TrainingPlanType type, const ContainerColours& colours, QWidget* parent = nullptr);
};

// A card that runs `onTap` when clicked anywhere in it, or on Enter or Space while it has the
// focus. Assistive technology meets it as one button named `name`: its labels are left out, its
// own buttons (a remove mark) kept. A plain card draws no frame of its own.
class PlanTapCard : public QFrame {
public:
    enum class Look { framed, plain };
    PlanTapCard(const QString& name, std::function<void()> onTap, QWidget* parent = nullptr,
        Look look = Look::framed);

    void tap();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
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
    ScrolledBarShadow* m_barShadow = nullptr;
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

// A step run from a button whose failure its own code has already shown.
void plannerIgnore(const Task<void>& done);

// The editors' name and description fields under their labels, added to `column`.
struct PlanNameFields {
    QLineEdit* name = nullptr;
    QTextEdit* description = nullptr;
};
PlanNameFields addPlanNameFields(QVBoxLayout* column, QWidget* form, const char* nameKey,
    const char* hintKey, const QString& name, const QString& description);

// The editors' objectives: the heading with its "+ Add" and the list below. Holds the
// objectives and edits them through the objective dialog. UI thread.
class PlanObjectivesCard : public QWidget {
public:
    PlanObjectivesCard(QStringList objectives, QWidget* parent);
    ~PlanObjectivesCard() override;

    const QStringList& objectives() const { return m_objectives; }
    Task<void> add();
    Task<void> edit(int index);
    // Moves an objective; `to` counts once it is taken out.
    void reorder(int from, int to);
    void remove(int index);

private:
    void showObjectives();

    QStringList m_objectives;
    PlanObjectivesList* m_list = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The editors' programme heading: "Programme", the number of steps on a small rounded badge
// (none at 0), and "Add", whose menu adds "Strategies", a "Free step" or a "Section". UI thread.
class PlanProgrammeHeading : public QWidget {
public:
    PlanProgrammeHeading(std::function<void()> addStrategies, std::function<void()> addFreeStep,
        std::function<void()> addSection, QWidget* parent = nullptr);

    void setStepCount(int count);
    QLabel* countBadge() const { return m_count; }
    QPushButton* addButton() const { return m_add; }
    QMenu* addMenu() const { return m_menu; }

private:
    QLabel* m_count;
    QPushButton* m_add;
    QMenu* m_menu;
};

// The editors' programme: its heading, the outline list over `editing` and `emptyText` while
// the outline has no rows. The heading's count, the list and the note are the editor's to
// refresh.
struct PlanProgramme {
    PlanProgrammeHeading* heading = nullptr;
    PlanOutlineList* list = nullptr;
    QWidget* noSteps = nullptr;
};
template<typename T>
PlanProgramme addPlanProgramme(QVBoxLayout* column, QWidget* form, PlanOutlineEditing<T>& editing,
    std::function<void()> addStrategies, const QString& emptyText)
{
    auto* heading = new PlanProgrammeHeading(
        std::move(addStrategies), [&editing] { editing.addFreeStep().then(plannerIgnore); },
        [&editing] { editing.addSection().then(plannerIgnore); }, form);
    column->addWidget(heading);
    auto* list = new PlanOutlineList(
        { .onReorder = [&editing](int from, int to) { editing.reorderRows(from, to); },
            .onEditBlock
            = [&editing](const PlanBlock& block) { editing.editBlock(block).then(plannerIgnore); },
            .onBlockAction = [&editing](const PlanBlock& block,
                                 PlanHeaderAction action) { editing.onBlockAction(block, action); },
            .onEditFreeStep =
                [&editing](const PlanFreeStep& step, std::optional<PlanStepField> focus) {
                    editing.editFreeStepRow(step, focus).then(plannerIgnore);
                },
            .onRemove = [&editing](int index) { editing.removeRow(index); } },
        form);
    column->addWidget(list);
    QWidget* noSteps = plannerMuted(emptyText, form);
    column->addWidget(noSteps);
    return { heading, list, noSteps };
}

// The hooks of an editor's outline editing on `screen`: the block sheet with the players
// `roster` gives at its opening (none without it), the free step sheet, `pickPlays` for
// "Strategies" of a section; `changed` after every edit.
template<typename T>
typename PlanOutlineEditing<T>::Hooks plannerEditingHooks(QWidget* screen,
    std::shared_ptr<bool> alive, std::function<void(std::optional<QString>)> pickPlays,
    std::function<void()> changed, std::function<std::vector<PlanRosterPlayer>()> roster = {})
{
    return { .openBlockSheet =
                 [screen, roster](std::optional<PlanBlock> block) {
                     return PlanBlockSheet::show(screen,
                         roster ? roster() : std::vector<PlanRosterPlayer> {}, std::move(block));
                 },
        .openStepSheet =
            [screen](QString heading, PlanStep step, std::optional<PlanStepField> focus) {
                // Only free steps come through the shared editing.
                return openFreeStepSheet(screen, std::move(heading), std::move(step), focus);
            },
        .pickPlays = std::move(pickPlays),
        .stillOpen = [alive] { return *alive; },
        .changed = std::move(changed) };
}

// The outline editing of an editor screen: the screen's `addStrategies` picks plays into a
// block, its `showRows` shows the rows after each change once its `list` is built.
template<typename T, typename Screen>
std::unique_ptr<PlanOutlineEditing<T>> makePlannerEditing(Screen* screen,
    std::shared_ptr<bool> alive, Task<void> (Screen::*addStrategies)(std::optional<QString>),
    void (Screen::*showRows)(), PlanOutlineList* Screen::*list,
    std::function<std::vector<PlanRosterPlayer>()> roster = {})
{
    return std::make_unique<PlanOutlineEditing<T>>(plannerEditingHooks<T>(
        screen, std::move(alive),
        [screen, addStrategies](std::optional<QString> intoBlock) {
            (screen->*addStrategies)(std::move(intoBlock)).then(plannerIgnore);
        },
        [screen, showRows, list] {
            if (screen->*list)
                (screen->*showRows)();
        },
        std::move(roster)));
}

// The schedule picker: a date picker for a day between `first` and `last` (both local days),
// then, once a day is chosen and `context` is still there, a time picker on the hour and minute
// of `initial`; none when either is dismissed. `initial` is clamped into the range.
Task<std::optional<DateTime>> pickPlanSchedule(
    QWidget* context, DateTime initial, DateTime first, DateTime last);

// The editors' schedule bounds around `now`: 30 days back, 365 ahead.
std::pair<DateTime, DateTime> planScheduleBounds(const DateTime& now);

// The day shown first by the schedule picker: `initial` moved into [first, last].
DateTime clampedScheduleDay(const DateTime& initial, const DateTime& first, const DateTime& last);

} // namespace velmora
