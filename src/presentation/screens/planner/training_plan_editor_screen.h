#pragma once

#include "data/models/training_plan_models.h"
#include "data/providers/team/training_plans_provider.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/plans/plan_outline_editing.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora {

class ItemActionsButton;
class PlanOutlineList;

// "/training-plans/edit": the coach's form for one team plan: new, edited (`id`) or started as
// a copy of another (`copy`); name, description, type, schedule, reminders (edited plans only),
// objectives and the programme of shared plays, free steps and sections. Saves as a draft,
// publishes, archives and deletes through the team plan holders. UI thread.
class TrainingPlanEditorScreen : public PlannerPage {
public:
    enum class Mode { fresh, copy, edit };

    TrainingPlanEditorScreen(state::ProviderContainer& container, routing::AppRouter& router,
        std::optional<QString> id, std::optional<QString> copy, std::optional<DateTime> date,
        QWidget* parent = nullptr);
    ~TrainingPlanEditorScreen() override;

    Mode mode() const;
    const std::optional<TrainingPlan>& loadedPlan() const { return m_loaded; }
    const std::optional<DateTime>& scheduledAt() const { return m_scheduled; }
    void setSchedule(std::optional<DateTime> at);
    const QStringList& objectives() const { return m_objectiveCard->objectives(); }
    TrainingPlanType type() const { return m_type; }
    const PlanOutlineEditing<TrainingPlanItem>& outline() const { return *m_editing; }
    bool saving() const { return m_saving; }

    // The steps of the screen, as its buttons run them.
    Task<void> addStrategies(std::optional<QString> intoBlock = std::nullopt);
    Task<void> pickScheduleDate();
    PlanObjectivesCard& objectiveCard() const { return *m_objectiveCard; }
    // The item sheet of the play with `uid`, focused on `focus`; a duplicate lands right after.
    Task<void> editItem(QString uid, std::optional<PlanStepField> focus = std::nullopt);
    Task<void> save(TrainingPlanStatus status);
    Task<void> confirmArchive();
    Task<void> confirmDelete();

    // Reminders of an edited plan: the sheet of choices, and one request.
    Task<void> showAddReminderSheet();
    Task<void> addReminder(std::optional<int64_t> offsetMinutes, std::optional<DateTime> remindAt);
    // The card of the plan's open reminders; none unless a plan is loaded.
    QWidget* remindersCard() const { return m_reminders; }
    QPushButton* addReminderButton() const { return m_addReminder; }

    static void registerRoute();

    // "2 h before the session" of an offset in minutes (whole hours, rounded down).
    static QString reminderOffsetText(int64_t offsetMinutes);
    // The custom reminder picker's bounds: now to 365 days ahead.
    static std::pair<DateTime, DateTime> reminderBounds(const DateTime& now);

protected:
    void rebuild() override;

private:
    void loadPlan(const QString& planId, bool edit);
    void buildForm();
    void buildActionBar(QVBoxLayout* column, QWidget* form);
    QWidget* buildRemindersCard(QWidget* form);
    void showReminders();
    void showRows();
    void setSaving(bool saving);
    // Runs one of the plan's requests with the actions disabled; false after the error's snack
    // (`failedKey` with "{error}") or once the screen is closed.
    Task<bool> runPlanAction(std::function<Task<void>()> action, const char* failedKey);

    std::optional<QString> m_copy;
    std::optional<TrainingPlan> m_loaded;
    std::optional<DateTime> m_scheduled;
    TrainingPlanType m_type = TrainingPlanType::training;
    QStringList m_objectives; // as loaded; the card holds the edited ones
    QString m_loadedName;
    QString m_loadedDescription;
    std::unique_ptr<PlanOutlineEditing<TrainingPlanItem>> m_editing;
    bool m_saving = false;
    QLineEdit* m_name = nullptr;
    QTextEdit* m_description = nullptr;
    PlanScheduleField* m_schedule = nullptr;
    PlanObjectivesCard* m_objectiveCard = nullptr;
    QWidget* m_reminders = nullptr;
    QVBoxLayout* m_reminderRows = nullptr;
    QPushButton* m_addReminder = nullptr;
    PlanOutlineList* m_list = nullptr;
    QWidget* m_noSteps = nullptr;
    PlanProgrammeHeading* m_heading = nullptr;
    std::vector<QPushButton*> m_barButtons;
    ItemActionsButton* m_menu = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
