#pragma once

#include "domain/planning/plan_step.h"
#include "presentation/widgets/plans/plan_outline_editing.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace velmora {

// The pills under a step row: view, duration, difficulty and notes, each opening the step
// sheet on its field. A pill reads as "{field}: {value}". Changes nothing itself. The plain
// pills take their container on `ground`, what the row shows under them (the page when none is
// given). UI thread.
class PlanStepStaging : public QWidget {
public:
    enum class Tone { plain, accent, error, invite };

    PlanStepStaging(const PlanStep& step, bool showDifficulty,
        const std::optional<PlanStepViews>& views, std::function<void(PlanStepField)> onEdit,
        QWidget* parent = nullptr, std::optional<QColor> ground = std::nullopt);

    struct Pill {
        PlanStepField field;
        Tone tone;
        QPushButton* button;
    };
    const std::vector<Pill>& pills() const { return m_pills; }

private:
    void addPill(PlanStepField field, char32_t icon, const QString& label, const QString& value,
        Tone tone, bool italic);

    std::function<void(PlanStepField)> m_onEdit;
    QColor m_ground;
    std::vector<Pill> m_pills {};
};

} // namespace velmora
