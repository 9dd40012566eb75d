#pragma once

#include "presentation/widgets/holder_widget.h"

#include <QString>

class QVBoxLayout;

namespace velmora {

class CommunityModerationMenu;
class ProfilePostGrid;

namespace routing {
class AppRouter;
}

// The page at "/community/profile/:userId": a member's community profile and published posts.
// `userId` is the signed-in user's own id for the own profile, another member's handle
// otherwise; the two areas load and fail on their own. Another member's profile offers
// reporting and blocking through the community's moderation menu. UI thread.
class UserProfileScreen : public HolderWidget {
public:
    enum class Area { loading, failed, missing, shown };

    UserProfileScreen(state::ProviderContainer& container, routing::AppRouter& router,
        QString userId, QWidget* parent = nullptr);

    const QString& userId() const { return m_userId; }
    bool isOwn() const { return m_isOwn; }
    Area profileArea() const { return m_profileArea; }
    Area postsArea() const { return m_postsArea; }
    ProfilePostGrid* grid() const { return m_grid; }
    // Loads both areas again; each keeps what it shows until its answer arrives.
    void refresh();

    static void registerRoute();

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeMenu();
    routing::AppRouter* m_router;
    QString m_userId;
    bool m_isOwn = false;
    Area m_profileArea = Area::loading;
    Area m_postsArea = Area::loading;
    QVBoxLayout* m_column = nullptr;
    CommunityModerationMenu* m_menu = nullptr;
    ProfilePostGrid* m_grid = nullptr;

    void dropGrid();
};

} // namespace velmora
