#pragma once

#include "presentation/widgets/holder_widget.h"

#include "data/models/strategy_object.h"
#include "data/models/visibility_preset.h"

#include "core/json.h"
#include "core/state/async_value.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace velmora {

class IconLabel;
class ProgressMark;

// The title and subtitle of an object's row in the preset dialog: "Player #7", "Cone",
// "12 points", "Type: cone".
struct PresetObjectRow {
    QString title;
    QString subtitle;
    friend bool operator==(const PresetObjectRow&, const PresetObjectRow&) = default;
};
PresetObjectRow presetObjectRowOf(const StrategyObject& object);

// Creates a visibility preset of the open play: its name and description, and for every object
// and branch whether the preset shows it. Refuses a blank name and a preset without a visible
// branch; a failing store keeps the dialog open with what the user entered. Opened with
// open(), never exec(). UI thread.
class FullPresetCreationDialog : public QDialog {
public:
    FullPresetCreationDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    // What Create does; completes once the preset is stored or refused.
    Task<void> create();
    bool isCreating() const { return m_creating; }
    VisibilityMap& objectVisibility() { return m_objects; }
    VisibilityMap& branchVisibility() { return m_branches; }
    QLineEdit* nameField() const { return m_name; }
    // The message shown in the dialog (the branch warning, a failure), or empty.
    QString message() const;

    // What the dialog shows for the open play's state.
    enum class Face { loading, failed, noPlay, form };
    Face face() const;
    // The ring turning on Create while the preset is stored.
    ProgressMark* creatingRing() const { return m_creatingRing; }

private:
    void showFace();
    void setCreating(bool creating);
    void fill();
    void rebuildLists();
    void showMessage(const QString& text, char32_t glyph, int64_t color, int ms);

    state::ProviderContainer& m_container;
    VisibilityMap m_objects;
    VisibilityMap m_branches;
    bool m_filled = false;
    bool m_creating = false;
    QWidget* m_form = nullptr;
    ProgressMark* m_loading = nullptr;
    QLabel* m_faceText = nullptr;
    ProgressMark* m_creatingRing = nullptr;
    state::ProviderSubscription<state::AsyncValue<std::shared_ptr<Json>>> m_followPlay;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_createButton = nullptr;
    QWidget* m_messageBar = nullptr;
    IconLabel* m_messageIcon = nullptr;
    QLabel* m_message = nullptr;
    TimerHandle m_messageTimer;
    // The preset store stays in place while the dialog is open: a store disposed meanwhile
    // would drop the preset and still let the dialog report it created.
    state::ProviderSubscription<std::optional<QString>> m_keepPresets;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~FullPresetCreationDialog() override;
};

} // namespace velmora
