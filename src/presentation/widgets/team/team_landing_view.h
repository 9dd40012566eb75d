#pragma once

#include "presentation/widgets/holder_widget.h"

class QPushButton;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

// What a user without a team sees: what a team gives, and the ways to create one (coaches)
// or join one (everyone), with the benefits of the user's role. UI thread.
class TeamLandingView : public HolderWidget {
public:
    TeamLandingView(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    // None for a player.
    QPushButton* createButton() const { return m_create; }
    QPushButton* joinButton() const { return m_join; }

    // The benefit a coach's member-management row names.
    static constexpr int kMemberLimit = 50;

protected:
    void rebuild() override;

private:
    routing::AppRouter* m_router;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_page = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_join = nullptr;
};

} // namespace velmora
