#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QString>

#include <optional>

class QLabel;
class QPushButton;

namespace velmora {

namespace routing {
class AppRouter;
}

class HandleField;

// The page at "/auth/handle-setup": the user picks a public handle, checked as it is typed,
// and saves it; the redirect that held the user here then stops. UI thread.
class HandleSetupScreen : public HolderWidget {
public:
    HandleSetupScreen(state::ProviderContainer& container, routing::AppRouter& router,
        std::optional<QString> returnPath, QWidget* parent = nullptr);

    HandleField* handleField() const { return m_handle; }
    QPushButton* saveButton() const { return m_save; }
    QString errorText() const;

    Task<void> submit();
    static void registerRoute();

private:
    void setSubmitting(bool submitting);

    routing::AppRouter* m_router;
    std::optional<QString> m_returnPath;
    HandleField* m_handle;
    QWidget* m_errorBox;
    QLabel* m_error;
    QPushButton* m_save;
    bool m_submitting = false;
    bool m_submitted = false;
};

} // namespace velmora
