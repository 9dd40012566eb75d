#pragma once

#include "presentation/screens/sharing/share_management.h"
#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include "data/models/sharing/share_models.h"

#include <cstddef>
#include <memory>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace velmora {

class ScrolledBarShadow;

namespace routing {
class AppRouter;
}
struct ShareCardInputs;
struct ShareState;

// "/shares": every live link the signed-in user made, across all plays, with statistics, three
// filters and one card per link; from a card its details, the link shown again, revoke and
// delete (both confirmed). The list is the share holder's; the screen adds the play names and
// owned records of this device. UI thread.
class ShareManagementScreen : public HolderWidget {
public:
    ShareManagementScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);
    ~ShareManagementScreen() override;

    static void registerRoute();

    ShareFilter filter() const { return m_filter; }
    void setFilter(ShareFilter filter);
    const ShareLookups& lookups() const { return m_lookups; }

    Task<void> loadLocalData();
    Task<void> revokeShare(ShareInfo share, QWidget* details);
    Task<void> deleteShare(ShareInfo share, QWidget* details);
    Task<void> showLink(ShareInfo share);
    void showDetails(const ShareInfo& share);

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;

private:
    struct EndingTexts;
    Task<void> endShare(ShareInfo share, QWidget* details, bool revoke);
    QWidget* buildContent(const ShareState& state, const DateTime& now);
    QWidget* buildEmptyState();
    QWidget* buildErrorState(const QString& error);
    QWidget* buildStats(const ShareCounts& counts);
    QWidget* buildFilterTabs(const ShareCounts& counts);
    ShareCardInputs cardInputs(const ShareInfo& share, const DateTime& now, QWidget* details);
    // Makes the next unbuilt cards until the list reaches past the visible part (at least
    // `atLeast` of them).
    void buildCardsInView(QScrollArea* scroll, int atLeast = 0);
    static constexpr int kFirstCards = 8;
    DateTime serverNow() const;
    DateTime serverNowOnce() const;
    void refresh();

    routing::AppRouter* m_router;
    ShareFilter m_filter = ShareFilter::all;
    // The filter before the last change: its tab moves back to the plain look.
    ShareFilter m_previousFilter = ShareFilter::all;
    ShareLookups m_lookups;
    int64_t m_offsetUs = 0;
    bool m_refreshedOnShow = false;
    QVBoxLayout* m_column = nullptr;
    // The filtered links whose cards are not made yet, from m_nextCard on.
    std::vector<ShareInfo> m_unbuilt;
    std::size_t m_nextCard = 0;
    QVBoxLayout* m_cardColumn = nullptr;
    DateTime m_cardsAt;
    QWidget* m_body = nullptr;
    ScrolledBarShadow* m_barShadow = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
