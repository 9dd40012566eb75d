#pragma once

#include "presentation/widgets/common/filter_pill/filter_pill.h"
#include "presentation/widgets/holder_widget.h"

#include "data/models/community/community_enums.h"

class QLineEdit;
class QToolButton;

namespace velmora {

class ActivityMultiSelectDropdown;
class AppSearchField;

namespace routing {
class AppRouter;
}

// The toolbar above the community feed: the search toggle, the content type choice, the sort
// toggle, refresh and the way to the user's own posts; the search field under the row while the
// search is open. Every control writes a community holder; the bar keeps only whether the search
// is open. UI thread.
class CommunityFilterBar : public HolderWidget {
public:
    CommunityFilterBar(
        state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent = nullptr);

    bool isSearchOpen() const { return m_searchOpen; }
    void toggleSearch();
    QLineEdit* searchField() const { return m_field; }
    ActivityMultiSelectDropdown* activityPill() const { return m_activities; }
    FilterPill<ContentType>* contentTypePill() const { return m_typePill; }

protected:
    void rebuild() override;

private:
    routing::AppRouter* m_router;
    bool m_searchOpen = false;
    QToolButton* m_searchToggle = nullptr;
    FilterPill<ContentType>* m_typePill = nullptr;
    QToolButton* m_sortButton = nullptr;
    ActivityMultiSelectDropdown* m_activities = nullptr;
    QToolButton* m_myPosts = nullptr;
    AppSearchField* m_search = nullptr;
    QLineEdit* m_field = nullptr;
};

} // namespace velmora
