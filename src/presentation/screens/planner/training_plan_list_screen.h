#pragma once

#include "data/models/training_plan_models.h"
#include "presentation/widgets/planner/planner_parts.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}
namespace state {
class ProviderContainer;
}

// The team plan list's sections at one moment, from the plans the viewer may see.
struct TrainingPlanSections {
    bool noneVisible = false; // nothing at all for this viewer
    std::vector<TrainingPlan> upcoming; // dated after now, soonest first
    std::vector<TrainingPlan> past; // undated or before now, latest first
    std::vector<TrainingPlan> archived; // latest first

    static TrainingPlanSections of(const std::vector<TrainingPlan>& plans, bool coach,
        std::optional<TrainingPlanStatus> filter, const QString& query, const DateTime& now);
    bool empty() const { return upcoming.empty() && past.empty() && archived.empty(); }
};

// The doors into the team plan editor: a read-only team is told so, locked keys go to the
// unlock first; otherwise "/training-plans/edit" (with `id` to edit; for a new plan "date", the
// day's date, and "copy", the plan it starts as a copy of). UI thread.
struct NewTeamPlan {
    std::optional<QString> copyOf {};
    std::optional<DateTime> day {};
};
void openNewTeamPlan(QWidget* context, state::ProviderContainer& container,
    routing::AppRouter& router, const NewTeamPlan& plan = {});
// The editor's location of a new plan: "/training-plans/edit" with the query of `plan`.
QString newTeamPlanLocation(const NewTeamPlan& plan);
void editTeamPlan(QWidget* context, state::ProviderContainer& container, routing::AppRouter& router,
    const QString& planId);

// "/training-plans": the current team's plans in Upcoming, Past and Archived, with search and
// status chips; a coach also sees drafts (a tap opens the editor) and "New Plan". Follows the
// team plans and the coach flag. UI thread.
class TrainingPlanListScreen : public PlannerPage {
public:
    TrainingPlanListScreen(state::ProviderContainer& container, routing::AppRouter& router,
        std::optional<TrainingPlanStatus> filter, QWidget* parent = nullptr);

    std::optional<TrainingPlanStatus> statusFilter() const { return m_filter; }
    void setQuery(const QString& query);
    void setStatusFilter(std::optional<TrainingPlanStatus> filter);
    // The card's accessible label: title, type, "Draft", date, strategies, joined by ", ".
    static QString cardLabel(const TrainingPlan& plan);

    static void registerRoute();

protected:
    void rebuild() override;

private:
    void showList();
    // Keeps the header of the section under the top edge pinned there while it scrolls.
    void pinHeader();

    struct PinnedHeader {
        QPointer<QWidget> header;
        QString title;
        std::size_t count = 0;
    };

    std::optional<TrainingPlanStatus> m_filter;
    QString m_query;
    QWidget* m_controls = nullptr;
    QWidget* m_chips = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_scroll = nullptr;
    QPushButton* m_fab = nullptr;
    QWidget* m_state = nullptr;
    std::vector<PinnedHeader> m_headers;
    QPointer<QWidget> m_pinned;
    QString m_pinnedTitle;
    std::size_t m_pinnedCount = 0;
};

} // namespace velmora
