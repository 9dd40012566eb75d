#pragma once

#include "core/async/task.h"
#include "presentation/widgets/holder_widget.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace velmora {

namespace routing {
class AppRouter;
}

// The screen of "/init": decides where the user belongs (activity selection, role selection, the
// home of the role after the consent question) from initialisation, the chosen activity and the
// role; shows only the dark ground while it decides, lifts the start-up veil and then releases
// queued links. The first error of the three states shows the error view. UI thread.
class InitializationScreen : public HolderWidget {
public:
    // Seams of the link dispatcher and the notification router, which land later; each may be
    // empty.
    struct Seams {
        std::function<void()> releasePendingLinks;
        std::function<void()> markNotificationsReady;
        std::function<void()> dispatchPendingTap;
    };
    static void setSeams(Seams seams);

    InitializationScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);
    ~InitializationScreen() override;

    bool showsError() const { return !m_errorView->isHidden(); }
    QLabel* errorText() const { return m_errorText; }
    QPushButton* tryAgainButton() const { return m_tryAgain; }

    // Registers the route's screen in the router's factory table.
    static void registerRoute();

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildErrorView();
    void showError(const QString& text);
    Task<void> decide(std::optional<QString> activity, std::optional<int> role);

    routing::AppRouter* m_router;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_tryAgain = nullptr;
    bool m_errorShown = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
