#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QIcon;

namespace velmora {

class ToggleSwitch;

// Whether the activity's field can be drawn as half a field; false for an unknown id.
bool activitySupportsHalfField(const QString& activityId);

// The activity's filter icon drawn `size` pixels square; empty for an unknown id.
QIcon activityIcon(const QString& activityId, int size = 20);

// A drop-down of every registered activity in registration order (icon and name, the id as
// data), starting at `selected`.
QComboBox* makeActivityBox(const QString& selected, QWidget* parent);

// The half-field row of the naming dialogs: a divider, "Half-Field Mode" with its description
// and a switch. `follow` shows it (switched on) for an activity that has a half field and hides
// it (switched off) otherwise.
class HalfFieldRow : public QWidget {
public:
    explicit HalfFieldRow(QWidget* parent = nullptr);
    void follow(const QString& activityId);
    ToggleSwitch* toggle() const { return m_switch; }
    // Whether half-field mode is asked for: shown and on.
    bool isRequested() const;

private:
    ToggleSwitch* m_switch;
};

} // namespace velmora
