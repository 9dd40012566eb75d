#pragma once

#include "core/async/scheduler.h"
#include "data/models/community/community_post_metadata.h"
#include "presentation/widgets/holder_widget.h"

#include <QStringList>

#include <map>
#include <optional>

class QStackedLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class CommunityFeedCard;

// Two upward chevrons over the first card that bounce and fade in a 2 s cycle; 3 s after it is
// started the hint fades out (600 ms) and stays hidden until started again. Lets the pointer
// through. UI thread.
class GallerySwipeHint : public QWidget {
public:
    static constexpr int kIcon = 28;
    explicit GallerySwipeHint(QWidget* parent);
    ~GallerySwipeHint() override;
    QSize sizeHint() const override;
    void start();
    void stop();
    // The chevrons' upward offset and opacity at `value` (0 to 1) of the cycle.
    static double offset(double value);
    static double opacity(double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick(double ms);

    TimerHandle m_ticker;
    double m_value = 0;
};
class CommunityFilterBar;
class CommunitySearchResultsView;
class ProgressMark;
class PullRefreshIndicator;

// The community tab's body: the filter bar over either the search results (while a search text
// is entered) or the feed, one full-height card per page (the wheel and the arrow keys turn the
// pages), with a last page that waits for more or says the end was reached; a skeleton while the
// feed first loads, a note with "Create Strategy" for an empty feed, the failure with "Retry".
// It asks for the next page near the end, fetches plays and the user's reactions of the posts
// around the shown one, and refetches 250 ms after the filters settle. UI thread.
class CommunityGalleryWidget : public HolderWidget {
public:
    enum class Shows { skeleton, empty, error, pager, search };
    static constexpr Scheduler::Milliseconds kRefreshDelay { 250 };

    CommunityGalleryWidget(
        state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent = nullptr);
    ~CommunityGalleryWidget() override;

    Shows shows() const { return m_shows; }
    int currentPage() const { return m_currentPage; }
    int pageCount() const;
    // Shows page `page` (the page after the last post included).
    void goToPage(int page);
    CommunityFeedCard* currentCard() const;
    CommunityFilterBar* filterBar() const { return m_bar; }
    bool endReached() const;
    // Whether the hint to swipe up is over the pager (first page of several posts).
    bool swipeHintShown() const;
    // Loads the feed's first page again (a wheel turn up on the first card); once at a time.
    void pullToRefresh();
    bool isPulling() const { return m_pulling; }

    // The windows of posts around page p whose reactions and plays are fetched, as [from, to).
    static std::pair<int, int> reactionsWindow(int page, int count);
    static std::pair<int, int> playsWindow(int page, int count);

protected:
    void rebuild() override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutContent();
    void showPager(const std::vector<CommunityPostMetadata>& posts);
    void showMessage(Shows shows, QWidget* body);
    void onPageChanged();
    void scheduleRefresh();
    void prefetch(int from, int to, bool plays, bool reactions);
    void placeCards();
    void placePullMark();

    routing::AppRouter* m_router;
    CommunityFilterBar* m_bar = nullptr;
    CommunitySearchResultsView* m_search = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_pager = nullptr;
    QWidget* m_message = nullptr;
    QWidget* m_endPage = nullptr;
    GallerySwipeHint* m_hint = nullptr;
    bool m_hintStarted = false;
    std::vector<CommunityPostMetadata> m_posts;
    std::map<QString, CommunityFeedCard*> m_cards;
    Shows m_shows = Shows::skeleton;
    int m_currentPage = 0;
    double m_wheel = 0;
    // Where a press on the first card's page began, for a drag down that pulls once.
    std::optional<double> m_dragFrom;
    bool m_hadPosts = false;
    QString m_searchText;
    TimerHandle m_refresh;
    bool m_pulling = false;
    PullRefreshIndicator* m_pullMark = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
