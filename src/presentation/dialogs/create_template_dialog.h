#pragma once

#include "core/async/task.h"
#include "data/models/strategy_group.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace velmora {

class HalfFieldRow;
class ToggleSwitch;

// What the coach asked for: trimmed name and description (empty when left blank), the
// activity, the folder (none for Uncategorized) and half-field mode.
struct TemplateCreationResult {
    QString name;
    QString description;
    QString activityId;
    std::optional<QString> groupId;
    bool halfFieldMode = false;

    friend bool operator==(const TemplateCreationResult&, const TemplateCreationResult&) = default;
};

// The dialog that starts a new template: name (at least 3 characters), optional description,
// activity, optional folder and, for activities that have one, half-field mode. Fields are
// checked only when "Create Template" is pressed. UI thread.
class CreateTemplateDialog : public BrowserDialogFrame {
public:
    CreateTemplateDialog(std::vector<TemplateGroup> groups,
        std::optional<QString> initialActivityId, QWidget* parent = nullptr);

    // None when cancelled or dismissed.
    static Task<std::optional<TemplateCreationResult>> show(QWidget* context,
        std::vector<TemplateGroup> groups, std::optional<QString> initialActivityId);
    // Why the name is refused, or none.
    static std::optional<QString> validateName(const QString& name);

    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QComboBox* activityBox() const { return m_activity; }
    QComboBox* groupBox() const { return m_group; }
    ToggleSwitch* halfFieldSwitch() const;
    bool showsHalfField() const;
    QString nameError() const;
    QString activityError() const;
    // The result the form holds now, or none (with the messages shown) when it is refused.
    std::optional<TemplateCreationResult> submitted();
    void create();

private:
    void chooseActivity(int index);

    QLineEdit* m_name;
    QLabel* m_nameError;
    QPlainTextEdit* m_description;
    QComboBox* m_activity;
    QLabel* m_activityError;
    QComboBox* m_group;
    HalfFieldRow* m_halfFieldRow;
};

} // namespace velmora
