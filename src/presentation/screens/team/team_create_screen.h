#pragma once

#include "core/async/task.h"
#include "presentation/widgets/holder_widget.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

namespace routing {
class AppRouter;
}

// The screen at "/team/create": the user names a new team and becomes its owner. The name is
// checked only when "Create Team" is pressed; a failure keeps the name and says why. UI thread.
class TeamCreateScreen : public HolderWidget {
public:
    TeamCreateScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_field; }
    QPushButton* createButton() const { return m_create; }
    bool creating() const { return m_creating; }
    // The message under the field, empty when none is shown.
    QString problemText() const;

    Task<void> createTeam();

private:
    void setCreating(bool creating);

    routing::AppRouter* m_router;
    QLineEdit* m_field;
    QLabel* m_problem;
    QLabel* m_counter;
    QPushButton* m_create;
    bool m_creating = false;
};

} // namespace velmora
