#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>

class QLabel;

namespace velmora {

namespace routing {
class AppRouter;
}
enum class UserRole;

// The landing page of an app link that carries a play ("/deeplink-import", the raw link as the
// route's extra): it makes sure a role is chosen, then opens the import dialog with the link and
// goes on to the editor of the imported play, the role's home, or "/". Only a dark loading view
// shows; everything happens in its dialogs. UI thread.
class DeeplinkImportScreen : public HolderWidget {
public:
    DeeplinkImportScreen(state::ProviderContainer& container, routing::AppRouter& router,
        std::optional<QString> rawLink, QWidget* parent = nullptr);
    ~DeeplinkImportScreen() override;

    static void registerRoute();

    // The accepted link: a data link or a live share link, as given; none otherwise.
    static std::optional<QString> acceptedLink(const std::optional<QString>& text);
    const std::optional<QString>& link() const { return m_link; }

    Task<void> showImportDialog(UserRole role, QString link);
    Task<void> showRoleSelectionThenImport(QString link);

protected:
    void rebuild() override;

private:
    routing::AppRouter* m_router;
    std::optional<QString> m_link;
    bool m_dialogShown = false;
    QLabel* m_text = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
