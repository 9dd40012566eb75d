#pragma once

#include "data/models/community/community_enums.h"
#include "data/models/community/community_moderation_models.h"
#include "presentation/services/community/moderation_actions.h"
#include "presentation/services/community/report_by_email.h"
#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QColor>

#include <functional>
#include <optional>

class QToolButton;

namespace velmora {

class AppSnack;

namespace routing {
class AppRouter;
}

// The label of a moderation state: empty for visible, "Hidden by moderation", "Removed by
// moderation".
QString moderationStateLabel(ModerationState state);

// The "More" menu of a post or profile: "Report post", "Report @x", "Block @x" (signed in only).
// Absent on the viewer's own post or profile and when it has no entry. UI thread.
class CommunityModerationMenu : public HolderWidget {
public:
    struct Config {
        std::optional<QString> handle {};
        std::optional<QString> authorId {};
        std::optional<QString> postId {};
        std::optional<QString> subject {};
        QColor iconColor = Qt::white;
        std::function<void()> onBlocked {};
    };
    enum class Item { reportPost, reportProfile, block };

    CommunityModerationMenu(state::ProviderContainer& container, routing::AppRouter* router,
        Config config, QWidget* parent = nullptr);

    // The entries offered now, in order.
    std::vector<Item> items() const;
    void choose(Item item);
    // Opens the entries as a popup under the button and runs the one chosen.
    Task<void> openMenu();
    QToolButton* button() const { return m_button; }

protected:
    void rebuild() override;

private:
    routing::AppRouter* m_router;
    Config m_config;
    QToolButton* m_button = nullptr;
};

// The band above a post that moderation hid or removed: the state, the reason and how to
// contest it. Nothing for a visible post. UI thread.
class ModerationBanner : public QWidget {
public:
    ModerationBanner(
        ModerationState state, std::optional<QString> reason, QWidget* parent = nullptr);
};

} // namespace velmora
