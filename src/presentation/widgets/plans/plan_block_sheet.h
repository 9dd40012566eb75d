#pragma once

#include "domain/planning/plan_roster.h"

#include "data/models/plan_layout_models.h"

#include "core/async/task.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLineEdit;
class QTextEdit;

namespace velmora {

class PlanSidesEditor;
class ToggleSwitch;

// The content of the block sheet: title, note, the same-time switch and the sides editor.
// `result` is the block with the trimmed title and note, the switch and the sides; id, entries
// and free steps as they were. UI thread.
class PlanBlockSheet : public QWidget {
public:
    PlanBlockSheet(PlanBlock block, bool isNew, std::vector<PlanRosterPlayer> roster,
        QWidget* parent = nullptr);

    PlanBlock result() const;
    QLineEdit* titleField() const { return m_title; }
    QTextEdit* noteField() const { return m_note; }
    ToggleSwitch* sameTimeSwitch() const { return m_sameTime; }
    PlanSidesEditor* sidesEditor() const { return m_sidesEditor; }
    QWidget* doneButton() const { return m_done; }

    // Opens the sheet over `context`'s window; the edited block on "Done", none when dismissed.
    static Task<std::optional<PlanBlock>> show(QWidget* context,
        std::vector<PlanRosterPlayer> roster, std::optional<PlanBlock> block = std::nullopt);

private:
    PlanBlock m_block;
    std::vector<PlanSide> m_sides;
    QLineEdit* m_title;
    QTextEdit* m_note;
    ToggleSwitch* m_sameTime;
    PlanSidesEditor* m_sidesEditor;
    QWidget* m_done;
};

} // namespace velmora
