#pragma once

#include "domain/planning/plan_step.h"
#include "presentation/widgets/plans/plan_outline_editing.h"

#include "core/animation/animation_controller.h"
#include "core/async/task.h"
#include "core/subscription.h"

#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextEdit;

namespace velmora {

class LinesLabel;

// The values of one outline step in a bottom sheet: a free step's title, the play's view (team
// plays), coach notes, duration and difficulty (plays). Edits a copy; nothing is saved here.
// UI thread.
class PlanStepSheet : public QWidget {
public:
    struct Options {
        QString heading {};
        PlanStep step {};
        std::optional<PlanStepViews> views {};
        bool forFreeStep = false;
        bool canDuplicate = false;
        std::optional<PlanStepField> focus {};
    };
    struct Result {
        bool duplicate = false;
        PlanStep step {};
    };

    explicit PlanStepSheet(Options options, QWidget* parent = nullptr);

    // The working copy with the title and notes fields trimmed in.
    PlanStep result() const;
    // The duration slider's ceiling for `minutes`: 30, or the minutes rounded up to a multiple of
    // 5 when longer.
    static int64_t ceilingMinutes(int64_t minutes);

    QLineEdit* titleField() const { return m_title; }
    QTextEdit* notesField() const { return m_notes; }
    QSlider* durationSlider() const { return m_duration; }
    QSlider* difficultySlider() const { return m_difficulty; }
    QComboBox* viewField() const { return m_view; }
    QLabel* viewSupport() const;
    QLabel* durationValue() const { return m_durationValue; }
    QLabel* difficultyValue() const { return m_difficultyValue; }
    // The highlighted field's frame, none without a focus; the opacity of its highlight, which
    // fades from 0.12 to 0 once the sheet is shown.
    QWidget* spotlight() const { return m_spot; }
    double spotlightOpacity() const;

    // Opens the sheet over `context`'s window; the result on "Done" or "Duplicate stage", none
    // when dismissed.
    static Task<std::optional<Result>> open(QWidget* context, Options options);
    // The same for a sheet made beforehand (to follow its play while it is open); takes it.
    static Task<std::optional<Result>> present(QWidget* context, PlanStepSheet* sheet);

    // The play's name and views as they are now (a play read while the sheet is open); the
    // edits made so far stay.
    void showPlay(const QString& heading, const PlanStepViews& views);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* field(PlanStepField which, QWidget* content);
    void showViews();
    void showDuration();
    void showDifficulty();
    void close(bool duplicate);
    // Scrolls the highlighted field to the middle of the view over the standard motion.
    void scrollToSpot();

    Options m_options;
    PlanStep m_draft;
    LinesLabel* m_heading = nullptr;
    QLineEdit* m_title = nullptr;
    QTextEdit* m_notes = nullptr;
    QSlider* m_duration = nullptr;
    QSlider* m_difficulty = nullptr;
    QComboBox* m_view = nullptr;
    LinesLabel* m_viewSupport = nullptr;
    QLabel* m_durationValue = nullptr;
    QLabel* m_difficultyValue = nullptr;
    QWidget* m_spot = nullptr;
    bool m_focused = false;
    AnimationController m_scroll;
    Subscription m_scrollListener;
    int m_scrollFrom = 0;
    int m_scrollTo = 0;
};

} // namespace velmora
