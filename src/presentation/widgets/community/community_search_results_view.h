#pragma once

#include "presentation/widgets/holder_widget.h"

class QScrollArea;
class QVBoxLayout;

namespace velmora {

class LinesLabel;
class ProgressMark;

namespace routing {
class AppRouter;
}

// What the community search found, in place of the feed while a search text is entered: a row of
// tags, a row of authors and the list of posts (paged at its end); a spinner while searching,
// "Search failed" with "Retry", or "No results for '...'". UI thread.
class CommunitySearchResultsView : public HolderWidget {
public:
    enum class Shows { nothing, loading, failed, noResults, results };

    CommunitySearchResultsView(
        state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent = nullptr);

    Shows shows() const { return m_shows; }
    int postRowCount() const { return m_postRows; }
    // The post list, while results are shown.
    QScrollArea* postList() const { return m_list; }

protected:
    void rebuild() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBody(QWidget* body);
    void loadMoreWhenNearEnd();
    // Asks for the next page; a failure puts the retry row in the spinner's place.
    void loadMore();

    routing::AppRouter* m_router;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_list = nullptr;
    std::vector<QWidget*> m_rows;
    ProgressMark* m_moreSpinner = nullptr;
    QWidget* m_moreFailed = nullptr;
    LinesLabel* m_moreFailedText = nullptr;
    bool m_hasMore = false;
    int m_postRows = 0;
    Shows m_shows = Shows::nothing;
    // The search the post list shows, so that its next page keeps the scroll position.
    QString m_listedQuery;
};

} // namespace velmora
