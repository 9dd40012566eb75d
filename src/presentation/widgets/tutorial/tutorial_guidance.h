#pragma once

#include "core/state/provider.h"
#include "presentation/widgets/tutorial/gesture_type.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
}

// Which window widths a step is meant for; a step outside its scope is skipped.
enum class TutorialLayoutScope { all, narrowOnly, wideOnly };
// "TutorialLayoutScope.all" and so on.
QString toString(TutorialLayoutScope scope);

// The editor events that can advance a tutorial step.
enum class AutoAdvanceCondition {
    objectCreated,
    objectDeleted,
    quickFabOpened,
    drawingColorChanged,
    strokeWidthChanged,
    perspectiveToggled,
    pathToggled,
    gridToggled,
    overflowMenuOpened,
    menuActionSelected,
    undoPerformed,
    redoPerformed,
    videoSheetExpanded,
    videoAnchorLinked,
    videoPaceToggled,
    shareComparisonViewed,
    objectSelected,
    objectMoved,
    magnetLinkCreated,
    toolSelected,
    toolPopupOpened,
    menuExpanded,
    menuCollapsed,
    propertiesPanelOpened,
    viewportZoomed,
    viewportPanned,
    frameAdded,
    frameChanged,
    playbackStarted,
    globalSizeChanged,
    videoReferenceLinked,
    tabSelected,
    objectPropertyChanged,
    elevationChanged,
    drawingsCleared,
    visibilityPresetApplied,
    branchViewOpened,
    branchViewClosed,
    branchCreated,
    branchSwitched,
    branchFrameTapped,
    tempoSheetOpened,
    tempoSheetClosed,
    singleFramePlayed,
};

// The condition the editor reports under `name` (the enumerator's own name, "objectCreated");
// none for any other name.
std::optional<AutoAdvanceCondition> autoAdvanceConditionNamed(const QString& name);
// The condition's own name; empty for a value outside the enumeration.
QString autoAdvanceConditionName(AutoAdvanceCondition condition);

// Which object an object anchor follows.
enum class TutorialObjectRole {
    lastCreated,
    lastSelected,
    ball,
    firstPlayer,
    anyPlayer,
    secondPlayer
};
// "TutorialObjectRole.lastCreated" and so on.
QString toString(TutorialObjectRole role);

// A fixed place on the field, field-normalised (0 to 1 along its length and width).
struct TutorialSpotAnchor {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const TutorialSpotAnchor&, const TutorialSpotAnchor&) = default;
};

// The place of an object chosen by role in the frame on screen.
struct TutorialObjectAnchor {
    TutorialObjectRole role = TutorialObjectRole::lastCreated;
    friend bool operator==(const TutorialObjectAnchor&, const TutorialObjectAnchor&) = default;
};

// Where on the field a step's cue is drawn.
using TutorialAnchor = std::variant<TutorialSpotAnchor, TutorialObjectAnchor>;

// "TutorialAnchor.spot(0.45, 0.5)", "TutorialAnchor.object(TutorialObjectRole.ball)".
QString tutorialAnchorText(const TutorialAnchor& anchor);

// What a step points at: a target id (optionally another one on narrow windows), the gesture
// hinted over it and, on the field, where its cue starts and where a drag cue ends.
struct TutorialPointer {
    QString targetWidgetKey;
    std::optional<QString> narrowTargetWidgetKey;
    std::optional<tutorial::GestureType> gestureType;
    bool flipGesture = false;
    std::optional<TutorialAnchor> anchor;
    std::optional<TutorialAnchor> destination;
    friend bool operator==(const TutorialPointer&, const TutorialPointer&) = default;
};

// What must hold before a step's own action makes sense.
enum class TutorialPrecondition {
    singlePlayerSelected,
    firstFrameSelected,
    lastFrameSelected,
    videoPastLastLink,
};
// "TutorialPrecondition.singlePlayerSelected" and so on.
QString toString(TutorialPrecondition precondition);
using TutorialPreconditions = std::set<TutorialPrecondition>;

// One line of a step's checklist: a prerequisite and where the user fulfils it.
struct TutorialSubStep {
    QString id;
    QString label;
    TutorialPrecondition precondition = TutorialPrecondition::singlePlayerSelected;
    QString targetWidgetKey;
    std::optional<tutorial::GestureType> gestureType;
    std::optional<TutorialObjectAnchor> anchor;
    QString labelKey;
    // A sub-step is known by its id.
    friend bool operator==(const TutorialSubStep& a, const TutorialSubStep& b)
    {
        return a.id == b.id;
    }
};

// When a step's desktop description replaces its plain one: always (`input`), or only on a
// window at least 600 pixels wide (`layout`).
enum class DesktopDescriptionMode { input, layout };
// "DesktopDescriptionMode.input", "DesktopDescriptionMode.layout".
QString toString(DesktopDescriptionMode mode);

struct TutorialStepDefinition : TutorialPointer {
    QString id;
    // The texts' key paths and, below, their English or current-language texts.
    QString titleKey;
    QString descriptionKey;
    std::optional<QString> actionKey;
    std::optional<QString> desktopDescriptionKey;
    DesktopDescriptionMode desktopDescriptionMode = DesktopDescriptionMode::input;
    QString title;
    // What a wide desktop window shows: the desktop description where it applies, else the
    // plain one.
    QString text;
    QString plainText;
    QString desktopText;
    // The checklist's closing line (the step's own action); set on every step with sub-steps.
    QString actionText;
    std::vector<TutorialSubStep> subSteps;
    TutorialLayoutScope layoutScope = TutorialLayoutScope::all;
    std::optional<AutoAdvanceCondition> autoAdvance;
    // When set, the report's value must equal it for the step to advance; for `frameAdded` it
    // is the least frame count, and for `magnetLinkCreated` "different_player" asks for a
    // player other than the one that received the ball first.
    std::optional<QString> expectedValue;
    // When not empty, the report's value must be one of these.
    std::vector<QString> expectedValues;

    const TutorialPointer& pointerFor() const { return *this; }
    // The first sub-step whose precondition is not in `met`, none when all hold.
    const TutorialSubStep* pendingSubStep(const TutorialPreconditions& met) const;
    // Where the spotlight goes: the pending sub-step's target, else the step's own.
    TutorialPointer pointerFor(const TutorialPreconditions& met) const;
    // The description for a window this wide.
    QString descriptionFor(int windowWidth) const;
    // A step is known by its id.
    friend bool operator==(const TutorialStepDefinition& a, const TutorialStepDefinition& b)
    {
        return a.id == b.id;
    }
};
inline size_t qHash(const TutorialStepDefinition& step, size_t seed = 0)
{
    return qHash(step.id, seed);
}
inline size_t qHash(const TutorialSubStep& step, size_t seed = 0)
{
    return qHash(step.id, seed);
}

// One running tutorial: its steps, the current position, the card's face and the highlight
// flag. A completed tutorial stays on its last step.
struct TutorialGuidanceState {
    QString tutorialId;
    std::shared_ptr<const std::vector<TutorialStepDefinition>> steps;
    int index = 0;
    // The card shows the whole step, else the collapsed pill.
    bool expanded = true;
    bool dismissed = false;
    bool completed = false;
    bool hideHighlight = false;
    std::optional<QString> lastCreatedObjectId;
    std::optional<QString> lastSelectedObjectId;

    int stepCount() const { return steps ? int(steps->size()) : 0; }
    // None past the last step.
    const TutorialStepDefinition* current() const;
    bool isLastStep() const { return index >= stepCount() - 1; }
    // A completed guidance stays active until it is dismissed.
    bool isActive() const { return !dismissed && stepCount() > 0; }
    bool isCompleted() const { return completed; }

    friend bool operator==(const TutorialGuidanceState& a, const TutorialGuidanceState& b)
    {
        return a.tutorialId == b.tutorialId && a.steps == b.steps && a.index == b.index
            && a.expanded == b.expanded && a.dismissed == b.dismissed && a.completed == b.completed
            && a.hideHighlight == b.hideHighlight && a.lastCreatedObjectId == b.lastCreatedObjectId
            && a.lastSelectedObjectId == b.lastSelectedObjectId;
    }
};

// The steps of the built-in lessons by tutorial id; the lesson content registers one in
// `tutorialCatalogueProvider` at start-up.
class TutorialCatalogue {
public:
    virtual ~TutorialCatalogue() = default;
    // Empty for a lesson it does not know.
    virtual std::vector<TutorialStepDefinition> stepsOf(const QString& tutorialId) const = 0;
};

// None until the lesson content is registered; without it no lesson starts. Kept.
inline const state::StateProvider<std::shared_ptr<const TutorialCatalogue>>
    tutorialCatalogueProvider { state::Lifetime::kept, std::shared_ptr<const TutorialCatalogue>() };

// The editor's running tutorial; none before one starts. UI thread.
class TutorialGuidance : public state::Notifier<std::optional<TutorialGuidanceState>> {
public:
    std::optional<TutorialGuidanceState> build() override { return std::nullopt; }

    // Starts `tutorialId` at its first step; an empty step list starts nothing.
    void startGuidance(const QString& tutorialId, std::vector<TutorialStepDefinition> steps);
    // Starts `tutorialId` with its steps from the registered catalogue; nothing without one.
    void startGuidance(const QString& tutorialId);
    // Remembers `objectId` as the last created or selected object and advances when the
    // condition (and its expected value, if any) is the current step's. Only while active.
    void checkAutoAdvance(AutoAdvanceCondition condition,
        const std::optional<QString>& value = std::nullopt,
        const std::optional<QString>& objectId = std::nullopt, bool fromWatcher = false);
    void reportToolPicked(const QString& toolId);
    // Moves to the next step; on the last one it records the tutorial as completed (through
    // `tutorialCompletionProvider`, then the "tutorial_ended" event) and the card shows its
    // completion face, once the record is stored. A failing record leaves the last step
    // current; a failure known at once propagates.
    void nextStep();
    // Back one step; an event the user already fulfilled does not skip it again until the user
    // does something new.
    void previousStep();
    void toggleExpanded();
    void dismissHighlight();
    void restoreHighlight();
    // Closes the guidance; a running one records "tutorial_ended" as dismissed, once.
    void dismiss();
    // Closes the completion card; records nothing.
    void dismissCompletion();
    // The tutorial to suggest after this one: the progress's suggestion, read once; none without
    // a running guidance or when none is left.
    std::optional<QString> nextTutorialId() const;
    void stop();

private:
    void setHighlightHidden(bool hidden);
    void complete();
    void finishCompletion(const TutorialGuidanceState& began);
    bool matches(const TutorialStepDefinition& step, AutoAdvanceCondition condition,
        const std::optional<QString>& value);

    // These outlive a restart of the guidance.
    std::optional<QString> m_firstBallHolderId;
    bool m_steppedBack = false;
    bool m_completing = false;
};

// The preconditions of the current step's sub-steps that hold now, following the editor
// live; empty without a step with sub-steps. Auto-disposed.
extern const state::Provider<TutorialPreconditions> tutorialPreconditionsMetProvider;

// The tutorials a role is offered, in order.
const QStringList& tutorialIdsForRole(bool player);

// What the user has learnt of a role's tutorials and which one to offer next.
struct TutorialProgress {
    int completed = 0;
    std::optional<QString> suggestionId;
    int total = 0;
    friend bool operator==(const TutorialProgress&, const TutorialProgress&) = default;
};

// The first of `ids` not done is suggested; a user who has plays is past "create_first" and
// "import_strategy", which are passed over.
TutorialProgress resolveTutorialProgress(
    const QMap<QString, bool>& done, bool hasPlays, const QStringList& ids);

// The progress of the current role; while the library's list loads the user counts as having no
// plays. Auto-disposed.
extern const state::Provider<TutorialProgress> tutorialProgressProvider;

// Kept; the editor stops it when a tutorial screen closes.
extern const state::NotifierProvider<TutorialGuidance> tutorialGuidanceProvider;

// Tells the running lesson, if any, what the user just did. `hideHighlight` first hides the
// step's spotlight, for a control that was just used. Nothing without a lesson. UI thread.
void tellLesson(state::ProviderContainer& container, AutoAdvanceCondition condition,
    const std::optional<QString>& value = std::nullopt, bool hideHighlight = false);

// Hides or restores the running lesson's spotlight, for a sheet opened over it. Nothing without a
// lesson. UI thread.
void setLessonHighlightHidden(state::ProviderContainer& container, bool hidden);

} // namespace velmora
