#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>

class QPushButton;
class QStackedWidget;

namespace velmora {

namespace routing {
class AppRouter;
}

class LivePasswordEvaluation;
class PasswordField;
class PasswordStrengthIndicator;

// The page at "/auth/change-password": the current password, a new one under the policy with
// its strength, and the confirmation; the account layer checks, changes and rewraps. Failures
// land under the field they concern. UI thread.
class ChangePasswordScreen : public HolderWidget {
public:
    enum class State { idle, loading, success };

    ChangePasswordScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);
    ~ChangePasswordScreen() override;

    State state() const { return m_state; }
    PasswordField* currentField() const { return m_current; }
    PasswordField* newField() const { return m_new; }
    PasswordField* confirmField() const { return m_confirm; }
    PasswordStrengthIndicator* strengthIndicator() const { return m_strength; }
    QPushButton* submitButton() const { return m_submit; }

    Task<void> submit();
    void showState(State state);
    static void registerRoute();

private:
    bool validateAll();

    routing::AppRouter* m_router;
    State m_state = State::idle;
    QStackedWidget* m_views;
    QWidget* m_back;
    PasswordField* m_current;
    PasswordField* m_new;
    PasswordField* m_confirm;
    PasswordStrengthIndicator* m_strength;
    QPushButton* m_submit;
    std::optional<QString> m_currentError;
    std::optional<QString> m_newError;
    std::unique_ptr<LivePasswordEvaluation> m_evaluation;
};

} // namespace velmora
