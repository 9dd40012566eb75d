#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmora {

namespace routing {
class AppRouter;
}

class IconLabel;
class PasswordField;

// The page at "/auth/biometric-setup": explains quick unlock, asks once for the account
// password and has the account layer keep a device-held key for it; Skip stores nothing.
// UI thread.
class BiometricSetupScreen : public HolderWidget {
public:
    enum class SetupStep { choice, enterPassword, loading, success };

    BiometricSetupScreen(state::ProviderContainer& container, routing::AppRouter& router,
        std::optional<QString> returnPath, QWidget* parent = nullptr);

    SetupStep step() const { return m_step; }
    PasswordField* passwordField() const { return m_password; }
    QString errorText() const;

    void showStep(SetupStep step);
    Task<void> confirmEnable();
    void skip();
    static void registerRoute();

protected:
    void rebuild() override;

private:
    void navigateAway();

    routing::AppRouter* m_router;
    std::optional<QString> m_returnPath;
    SetupStep m_step = SetupStep::choice;
    QStackedWidget* m_views;
    QPushButton* m_skip;
    PasswordField* m_password;
    QLabel* m_error;
    QLabel* m_description;
    QLabel* m_successMessage;
    IconLabel* m_methodIcon;
};

} // namespace velmora
