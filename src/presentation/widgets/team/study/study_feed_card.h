#pragma once

#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/widgets/holder_widget.h"

#include "data/models/plan_layout_models.h"
#include "data/models/strategy.h"
#include "data/services/sharing/strategy_codec.h"

#include "core/async/task.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace velmora {

class LinesLabel;
class StrategyPlayer;
class StrategyBranchMenu;
class StudySwipeHint;

// The label of a player's own positions: "You: " and each code with its sport's name.
struct PositionLegend {
    static std::optional<QString> label(
        const QString& activityId, const std::vector<QString>& codes);
};

// The feed's page of one play: the play animated on its board (letterboxed to 16:9 on the study
// surface), the step, difficulty, minutes, section and the user's side over its top, the coach's
// notes and the user's positions over its bottom, and a rail of actions on the right. Only the
// current card and its neighbours load their play; every other card is an empty dark page.
// Every keyframe the play reaches goes to the study session. UI thread.
class StudyFeedCard : public HolderWidget {
public:
    struct Inputs {
        QString planId;
        int64_t entryIndex = 0;
        QString stepLabel;
        std::optional<PlanBlock> block;
        bool isFirstStep = false;
        bool isCurrent = false;
        bool isNeighbour = false;
        // Opens the shared play in the editor (the team's open flow), back at the return
        // route afterwards; completes when the editor is left. None: the action does nothing.
        std::function<Task<void>(
            TeamStrategy play, QString returnRoute, std::optional<QString> presetId)>
            openEditor;
        // Opens the questions sheet of the shared play, new questions anchored on the keyframe;
        // completes when it closes. None: the questions button does nothing.
        std::function<Task<void>(QString teamStrategyId, int64_t keyframe)> openQuestions;
    };

    StudyFeedCard(state::ProviderContainer& container, Inputs inputs, QWidget* parent = nullptr);

    // The feed moved: the card becomes current, a neighbour or neither.
    void setPlace(bool isCurrent, bool isNeighbour);
    const Inputs& inputs() const { return m_inputs; }

    enum class Content { placeholder, loading, failed, board };
    Content content() const { return m_content; }
    bool compact() const { return m_compact; }
    QRect boardRect() const { return m_boardRect; }
    StrategyPlayer* player() const { return m_player; }
    // The place line ("title  ·  Your side: …"), empty when there is none.
    QString placeLine() const { return m_placeText; }
    QWidget* bottomOverlay() const { return m_bottom; }
    LinesLabel* notesLabel() const { return m_notes; }
    LinesLabel* nameLabel() const { return m_name; }
    QToolButton* questionsButton() const { return m_questions; }
    QToolButton* editorButton() const { return m_editor; }
    // The threads on the play, as the rail counts them.
    int64_t questionCount() const { return m_questionCount; }
    bool editorOpen() const { return m_editorOpen; }
    StudySwipeHint* swipeHint() const { return m_hint; }
    StrategyBranchMenu* branchMenu() const { return m_branchMenu; }
    // The branch the player shows.
    QString shownBranch() const;
    // "Ask your coach": the sheet, then the note to the coach.
    void askCoach();
    // The play's question threads, and a new one on the keyframe last reached.
    void showQuestions();
    // Holds playback and the view's time while the editor is open; a second open while one
    // runs does nothing.
    void openInEditor();
    void chooseBranch(const QString& branchId);
    void toggleNotes();

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void clearBody();
    void showBoard(const StudyItem& item);
    void placeLayers();
    void updateNotes();
    void updateQuestions();

    Inputs m_inputs;
    Content m_content = Content::placeholder;
    bool m_compact = false;
    QRect m_boardRect;
    QWidget* m_body = nullptr; // the board and its overlays, or the loading / failed view
    StrategyPlayer* m_player = nullptr;
    QWidget* m_top = nullptr;
    QWidget* m_bottom = nullptr;
    LinesLabel* m_notes = nullptr;
    LinesLabel* m_name = nullptr;
    QWidget* m_rail = nullptr;
    QToolButton* m_questions = nullptr;
    QToolButton* m_turn = nullptr;
    QToolButton* m_editor = nullptr;
    QLabel* m_badge = nullptr;
    int64_t m_questionCount = 0;
    int64_t m_keyframe = 0;
    bool m_questionsOpen = false;
    bool m_editorOpen = false;
    StrategyBranchMenu* m_branchMenu = nullptr;
    StudySwipeHint* m_hint = nullptr;
    QString m_placeText;
    bool m_notesExpanded = false;
    std::optional<StudyItem> m_item;
    // The branch tree of the play object last shown, and the user's branch choice on it.
    const void* m_branchesOf = nullptr;
    BranchNodeMap m_branches;
    std::optional<QString> m_chosenBranch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
