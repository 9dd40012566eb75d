#pragma once

#include "data/models/community/community_enums.h"
#include "data/models/community/community_models.h"
#include "data/models/community/community_post_metadata.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractScrollArea;
class QGridLayout;

namespace velmora {

namespace state {
class ProviderContainer;
}
namespace routing {
class AppRouter;
}

// The avatar initial, the name, the post count and since when the member is around (the own
// profile: "Member since", another's: "First post"), over a divider. Plain text. UI thread.
class ProfileHeader : public QWidget {
public:
    ProfileHeader(const UserProfileData& profile, bool isOwnProfile, QWidget* parent = nullptr);

    // The first grapheme of the handle (else the display name), upper-cased; "?" when that text
    // is empty (an empty handle gives "?" whatever the name).
    static QString initialOf(const UserProfileData& profile);
    // "Member since Mar 2026" / "First post Mar 2026" in the current language.
    static QString memberLabel(const UserProfileData& profile, bool isOwnProfile);
};

// The gavel and the state's label on the error container; nothing for a visible post.
class ModerationChip : public QWidget {
public:
    explicit ModerationChip(ModerationState state, QWidget* parent = nullptr);
};

// A member's published posts as three columns of square thumbnails, 2 apart. A cell that comes
// into view among the last three asks the member's post list for its next page; a tap opens the
// post, a long press (or the context menu) on the own profile opens the post's actions. The
// plays of the posts shown at first are fetched in one batch. UI thread.
class ProfilePostGrid : public QWidget {
public:
    static constexpr Scheduler::Milliseconds kLongPress { 500 };

    ProfilePostGrid(state::ProviderContainer& container, routing::AppRouter* router,
        std::vector<CommunityPostMetadata> posts, bool isOwnProfile, QString userId,
        QWidget* parent = nullptr);

    // The pages loaded so far, in order; cells of posts already shown are kept.
    void setPosts(std::vector<CommunityPostMetadata> posts);
    const std::vector<CommunityPostMetadata>& posts() const { return m_posts; }
    // What a cell does each time it comes into view: asks for more among the last three, so a
    // page that failed is asked for again once the user scrolls back to the end.
    void cellShown(int index);
    void openPost(int index);
    void longPress(int index);
    // How many times a further page was asked for.
    int loadMoreRequests() const { return m_loadMoreRequests; }
    QWidget* cell(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place();
    void followScrolling();
    // Which cells are in view now; each that has just come into view is shown.
    void lookAtCells();

    state::ProviderContainer* m_container;
    routing::AppRouter* m_router;
    std::vector<CommunityPostMetadata> m_posts;
    bool m_isOwnProfile;
    QString m_userId;
    std::vector<QWidget*> m_cells;
    int m_loadMoreRequests = 0;
    bool m_batchAsked = false;
    QPointer<QAbstractScrollArea> m_area;
    bool m_lookQueued = false;
};

// The own post's actions as a bottom sheet: the title, "Edit Details" and "Unpublish" (after
// "Unpublish Post?"), which reloads the feed, the grid and the post count. UI thread.
class ProfilePostActionsSheet : public QWidget {
public:
    ProfilePostActionsSheet(state::ProviderContainer& container, CommunityPostMetadata post,
        QString userId, QWidget* parent = nullptr);

    static Task<void> show(QWidget* context, state::ProviderContainer& container,
        CommunityPostMetadata post, QString userId);

    // Closes the sheet, then edits or asks and unpublishes over `context`.
    static Task<void> editDetails(QWidget* context, state::ProviderContainer& container,
        CommunityPostMetadata post, QString userId);
    static Task<void> confirmUnpublish(QWidget* context, state::ProviderContainer& container,
        CommunityPostMetadata post, QString userId);

private:
    state::ProviderContainer* m_container;
    CommunityPostMetadata m_post;
    QString m_userId;
};

} // namespace velmora
