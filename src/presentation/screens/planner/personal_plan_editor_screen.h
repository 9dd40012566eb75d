#pragma once

#include "data/models/personal_plan_models.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/plans/plan_outline_editing.h"

#include <QStringList>

#include <memory>
#include <optional>

class QLineEdit;
class QTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora {

class PlanOutlineList;

// "/planner/edit": makes, edits (`id`) or duplicates (`copy`) one personal session: name,
// description, type, schedule, objectives and the programme of plays, free steps and sections.
// Saves and deletes through the personal plans holder. UI thread.
class PersonalPlanEditorScreen : public PlannerPage {
public:
    PersonalPlanEditorScreen(state::ProviderContainer& container, routing::AppRouter& router,
        std::optional<QString> id, std::optional<QString> copy, std::optional<DateTime> date,
        QWidget* parent = nullptr);
    ~PersonalPlanEditorScreen() override;

    bool editing() const { return m_existing.has_value(); }
    const std::optional<DateTime>& scheduledAt() const { return m_scheduled; }
    const QStringList& objectives() const { return m_objectiveCard->objectives(); }
    TrainingPlanType type() const { return m_type; }
    const PlanOutlineEditing<PersonalPlanItem>& outline() const { return *m_editing; }

    // The steps of the screen, as its buttons run them.
    Task<void> addStrategies(std::optional<QString> intoBlock = std::nullopt);
    Task<void> pickScheduleDate();
    PlanObjectivesCard& objectiveCard() const { return *m_objectiveCard; }
    Task<void> save();
    Task<void> confirmDelete();
    // The step sheet of the play with `uid`, on `field`; applies its notes, difficulty, minutes.
    Task<void> editItemStep(QString uid, QString heading, std::optional<PlanStepField> field);

    // The picker's bounds around `now`: 30 days back, 365 ahead.
    static std::pair<DateTime, DateTime> scheduleBounds(const DateTime& now);

private:
    void loadPlan(const QString& planId, bool edit);
    void buildForm();
    void showRows();
    void showSchedule();
    void setBusy(bool busy);
    QHash<QString, QString> strategyNames() const;

    std::optional<QString> m_copy;
    std::optional<PersonalPlan> m_existing;
    std::optional<DateTime> m_scheduled;
    TrainingPlanType m_type = TrainingPlanType::training;
    QStringList m_objectives; // as loaded; the card holds the edited ones
    QString m_loadedName;
    QString m_loadedDescription;
    std::unique_ptr<PlanOutlineEditing<PersonalPlanItem>> m_editing;
    bool m_busy = false;
    QLineEdit* m_name = nullptr;
    QTextEdit* m_description = nullptr;
    PlanScheduleField* m_schedule = nullptr;
    PlanObjectivesCard* m_objectiveCard = nullptr;
    PlanOutlineList* m_list = nullptr;
    QWidget* m_noSteps = nullptr;
    PlanProgrammeHeading* m_heading = nullptr;
    QPushButton* m_save = nullptr;
    QWidget* m_delete = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
