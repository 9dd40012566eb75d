/*
 * Shows community posts one page at a time and swaps the pager for search results, a message or a
 * loading skeleton as the feed and the search text change. rebuild() picks the view and records it
 * in m_shows, which the wheel, key, drag and layout code consult before acting on pages. Page
 * turns go through goToPage(), which places the cards and then has more posts loaded and
 * neighbouring data fetched ahead. Filter and sort changes go through a short delay before the
 * feed is asked again. Callbacks that may run after the widget is gone hold a shared flag and
 * check it before they use the widget.
 */
#include "presentation/widgets/community/community_gallery_widget.h"

#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_filter_providers.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/repositories/community/remote_community_repository.h"
#include "presentation/routing/app_router.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_feed_card.h"
#include "presentation/widgets/community/community_filter_bar.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/community_search_results_view.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/foundation/pull_refresh_indicator.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/wheel_delta.h"

#include "core/state/provider_container.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace velmora {

namespace Icons = CommunityParts::Icons;

namespace {

using FeedState = state::AsyncValue<std::vector<CommunityPostMetadata>>;

// Used to decide whether a search is active: a text of blanks alone counts as none. The search
// itself still receives the text as typed.
QString trimmed(const QString& value)
{
    return value.trimmed();
}

// The box is returned without a parent; showMessage() gives it one and with that an owner. The
// action may be null, and an empty detail leaves its label out. Adding the button to the layout
// makes the box its parent, so both go together.
QWidget* messageBox(char32_t icon, QColor iconColor, const QString& title, const QString& detail,
    QPushButton* action)
{
    const AppTheme& theme = currentTheme();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setSpacing(10);
    // This stretch and the one at the end share the spare height, which keeps the message centred
    // vertically.
    column->addStretch(1);
    auto* glyph = new IconLabel(icon, 64, box);
    glyph->setColor(iconColor);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    auto* heading = CommunityParts::plainLabel(title, theme.scheme.onSurface, 20, 700, box);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    if (!detail.isEmpty()) {
        LinesLabel* more = linesLabelLike(
            CommunityParts::plainLabel(detail, theme.scheme.onSurfaceVariant, 14, 400, box), 4);
        more->setObjectName(QStringLiteral("feedMessageDetail"));
        more->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(more);
    }
    if (action) {
        action->setMinimumHeight(40);
        action->setCursor(Qt::PointingHandCursor);
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return box;
}

} // namespace

GallerySwipeHint::GallerySwipeHint(QWidget* parent)
    : QWidget(parent)
{
    // The hint lies over the card, so presses have to pass through it to what is beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

GallerySwipeHint::~GallerySwipeHint()
{
    m_ticker.cancel();
}

QSize GallerySwipeHint::sizeHint() const
{
    return { kIcon, kIcon * 2 + 8 };
}

// May be called while a run is under way: the old ticker is cancelled first, so two never drive
// the same value, and the animation begins again from 0.
void GallerySwipeHint::start()
{
    m_ticker.cancel();
    m_value = 0;
    show();
    update();
    // The pointer turns null when the hint is deleted, so a tick that still arrives does nothing.
    QPointer<GallerySwipeHint> self(this);
    m_ticker = Scheduler::current().startTicker([self](Scheduler::Microseconds at) {
        if (self)
            self->tick(double(at.count()) / 1000.0);
    });
}

void GallerySwipeHint::stop()
{
    m_ticker.cancel();
    hide();
}

// Takes the time since the start in milliseconds. For the first 3000 the 2000 ms cycle repeats, so
// 2500 gives fmod 500 and a value of 0.25. From 3000 to 3600 the value runs from 0.7 to 1, with
// 3300 giving 0.85, and after that the hint stops and hides itself.
void GallerySwipeHint::tick(double ms)
{
    constexpr double kCycle = 2000;
    constexpr double kShown = 3000;
    constexpr double kFade = 600;
    if (ms < kShown) {
        m_value = std::fmod(ms, kCycle) / kCycle;
    } else if (ms < kShown + kFade) {
        // One last run from 0.7 of the cycle to its end: the fade-out.
        m_value = 0.7 + 0.3 * (ms - kShown) / kFade;
    } else {
        stop();
        return;
    }
    update();
}

// Vertical shift for a cycle value from 0 to 1: up to -8 by 0.4, slowing as it arrives, then back
// to 0 by 0.8, gathering speed, and still for the rest. At 0.2 the eased half is 0.875, which
// gives -7; at 0.6 it is 0.125 and gives -7 again.
double GallerySwipeHint::offset(double value)
{
    const auto easeOut = [](double t) { return 1 - (1 - t) * (1 - t) * (1 - t); };
    const auto easeIn = [](double t) { return t * t * t; };
    if (value < 0.4)
        return -8 * easeOut(value / 0.4);
    if (value < 0.8)
        return -8 + 8 * easeIn((value - 0.4) / 0.4);
    return 0;
}

// Holds 0.7 until the cycle value reaches 0.7, then falls to 0 at the end of the cycle. The long
// expression comes down to 0.7 times the cube of (1 - t): at 0.85, t is 0.5 and the opacity
// 0.0875. The first full cycle passes through this range too, so the hint also dims once before
// its last run.
double GallerySwipeHint::opacity(double value)
{
    if (value < 0.7)
        return 0.7;
    const double t = std::clamp((value - 0.7) / 0.3, 0.0, 1.0);
    return std::clamp(0.7 * (1 - (1 - (1 - t) * (1 - t) * (1 - t))), 0.0, 1.0);
}

void GallerySwipeHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(opacity(m_value));
    const double dy = offset(m_value) + 8;
    paintIcon(painter, QRectF(0, dy - 8, kIcon, kIcon), Icons::chevronUp, Qt::white, kIcon);
    // The lower chevron starts 6 short of a full icon height, so the two overlap. Its alpha of 138
    // comes on top of the painter's opacity, which keeps it fainter than the upper one throughout.
    paintIcon(painter, QRectF(0, dy - 8 + kIcon - 6, kIcon, kIcon), Icons::chevronUp,
        QColor(255, 255, 255, 138), kIcon);
}

// A half-open range of post indexes, from two before the page to two after it, cut to the list.
// With 10 posts page 5 gives 3 to 8, page 0 gives 0 to 3, and the end page, 10, gives 8 to 10. An
// empty list gives 0 to 0, which prefetch() ignores.
std::pair<int, int> CommunityGalleryWidget::reactionsWindow(int page, int count)
{
    return { std::clamp(page - 2, 0, count), std::clamp(page + 3, 0, count) };
}

// Half-open as well, but with one neighbour on each side: page 5 of 10 gives 4 to 7. This is the
// same span for which placeCards() keeps cards.
std::pair<int, int> CommunityGalleryWidget::playsWindow(int page, int count)
{
    return { std::clamp(page - 1, 0, count), std::clamp(page + 2, 0, count) };
}

CommunityGalleryWidget::CommunityGalleryWidget(
    state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("CommunityGalleryWidget"));
    // Lets the widget take the focus by click or Tab, without which the paging keys would not
    // reach keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new CommunityFilterBar(container, router, this);
    column->addWidget(m_bar);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("galleryContent"));
    // The content is a plain widget, so its resizes and mouse events are handled in eventFilter().
    m_content->installEventFilter(this);
    column->addWidget(m_content, 1);
    m_search = new CommunitySearchResultsView(container, router, m_content);
    m_search->hide();
    // The results scroll under the filter bar.
    ScrolledBarShadow::attach(m_bar)->followWithin(m_search);
    addRefreshKey(*this, [this] { pullToRefresh(); });

    // A first report without a previous value is not treated as a change here, unlike in the
    // content type and event tag listeners below.
    listen(communitySortModeProvider, [this](const auto& previous, const CommunityFeedSort& next) {
        if (previous && *previous != next)
            scheduleRefresh();
    });
    // While a search is active a filter change runs the search again; otherwise it asks for the
    // feed. The listeners hold this lambda by value, since the local is gone once the constructor
    // returns.
    const auto onFilter = [this] {
        if (!trimmed(m_searchText).isEmpty())
            runDetached(
                this->container().notifier(communitySearchResultsProvider)->search(m_searchText));
        else
            scheduleRefresh();
    };
    listen(communityActivityFilterProvider, [onFilter](const auto&, const auto&) { onFilter(); });
    listen(communityContentTypeFilterProvider, [onFilter](const auto& previous, const auto& next) {
        if (!previous || *previous != next)
            onFilter();
    });
    // This filter concerns the feed alone: its change does not run an active search again.
    listen(communityEventTagFilterProvider, [this](const auto& previous, const auto& next) {
        if (!previous || *previous != next)
            scheduleRefresh();
    });
    watch(communityFeedProvider);
    watch(communitySearchTextProvider);
    rebuildNow();
    // The callback keeps its own share of the flag, so it can still read it after the widget has
    // been destroyed; reaching it through the widget would not be possible then.
    const std::shared_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (*alive)
            runDetached(this->container().notifier(communityFeedProvider)->revalidate());
    });
}

// Lowering the flag covers callbacks already handed out that are not cancelled here, such as the
// one after the first frame and the end of a pull. The delayed refresh can be cancelled, and is.
CommunityGalleryWidget::~CommunityGalleryWidget()
{
    *m_alive = false;
    m_refresh.cancel();
}

// Each call drops the waiting refresh and starts the delay anew, so three quick filter changes
// lead to one reload, kRefreshDelay after the last of them.
void CommunityGalleryWidget::scheduleRefresh()
{
    m_refresh.cancel();
    const std::shared_ptr<bool> alive = m_alive;
    m_refresh = Scheduler::current().singleShot(kRefreshDelay, [this, alive] {
        if (*alive)
            runDetached(this->container().notifier(communityFeedProvider)->applyCurrentFilters());
    });
}

// The page after the last post is the end page, so 5 posts make 6 pages, numbered 0 to 5. In the
// other views there are no pages.
int CommunityGalleryWidget::pageCount() const
{
    return m_shows == Shows::pager ? static_cast<int>(m_posts.size()) + 1 : 0;
}

// Null on the end page, where the page number equals the number of posts, and when no card has
// been placed for the post.
CommunityFeedCard* CommunityGalleryWidget::currentCard() const
{
    if (m_currentPage < 0 || m_currentPage >= static_cast<int>(m_posts.size()))
        return nullptr;
    const auto found = m_cards.find(m_posts[static_cast<std::size_t>(m_currentPage)].id());
    return found == m_cards.end() ? nullptr : found->second;
}

bool CommunityGalleryWidget::endReached() const
{
    return !container().notifier(communityFeedProvider)->hasMore();
}

bool CommunityGalleryWidget::swipeHintShown() const
{
    // Asks for the hint's own hidden state: isVisible() would also be false whenever a parent is
    // not on screen.
    return m_shows == Shows::pager && m_hint && !m_hint->isHidden();
}

// The order of the checks sets the priority: an active search, then posts, then an error, then an
// empty feed, then the skeleton. Since posts come before the error, a feed that failed but still
// has its earlier posts keeps showing them.
void CommunityGalleryWidget::rebuild()
{
    m_searchText = container().read(communitySearchTextProvider);
    const FeedState feed = container().read(communityFeedProvider);
    const bool searching = !trimmed(m_searchText).isEmpty();
    const std::vector<CommunityPostMetadata>* posts = feed.hasValue() ? &*feed.value() : nullptr;
    const bool hasPosts = posts && !posts->empty();
    // The list of a feed still loading is the one it replaces: what comes is fetched ahead.
    const bool settledPosts = hasPosts && !feed.isLoading();
    // Runs on the step from no settled posts to settled ones, not on every rebuild. A feed that
    // goes back to loading resets m_hadPosts, so its new list is fetched ahead again. The list
    // must be stored first, because prefetch() takes the ids from m_posts; of 5 posts the first 3
    // are fetched, of 2 both.
    if (settledPosts && !m_hadPosts) {
        const int count = std::min<int>(3, static_cast<int>(posts->size()));
        m_posts = *posts;
        prefetch(0, count, true, true);
    }
    m_hadPosts = settledPosts;
    if (searching) {
        // The pager is hidden and not destroyed, so its cards and the current page are still there
        // when the search closes. With this value the wheel and the keys no longer turn pages.
        m_shows = Shows::search;
        if (m_pager)
            m_pager->hide();
        if (m_message)
            m_message->hide();
        m_search->setGeometry(m_content->rect());
        m_search->show();
        m_search->raise();
        return;
    }
    m_search->hide();
    if (hasPosts) {
        showPager(*posts);
        return;
    }
    if (feed.hasError()) {
        auto* retry = new QPushButton(CommunityParts::text("general.retry"));
        retry->setProperty("buttonKind", QStringLiteral("outlined"));
        retry->setIcon(iconOfGlyph(Icons::refresh, currentTheme().scheme.onSurface, 18));
        retry->setIconSize(QSize(18, 18));
        // The handler holds the container and not the widget. The button is the connection's
        // context, so the handler goes when the message is deleted.
        state::ProviderContainer* held = &container();
        QObject::connect(retry, &QPushButton::clicked, retry,
            [held] { runDetached(held->notifier(communityFeedProvider)->applyCurrentFilters()); });
        showMessage(Shows::error,
            messageBox(Icons::cloudOff, currentTheme().scheme.error,
                CommunityParts::text("community.feed.somethingWentWrong"),
                CommunityParts::errorText(feed.error()), retry));
        return;
    }
    // A list with posts has returned above, so a value at this point means a feed that loaded
    // empty.
    if (feed.hasValue()) {
        auto* create = new QPushButton(CommunityParts::text("community.feed.createStrategy"));
        create->setProperty("buttonKind", QStringLiteral("filled"));
        create->setIcon(iconOfGlyph(Icons::add, currentTheme().scheme.onPrimary, 18));
        create->setIconSize(QSize(18, 18));
        // The router may be null, in which case the click does nothing.
        routing::AppRouter* router = m_router;
        QObject::connect(create, &QPushButton::clicked, create, [router] {
            if (router)
                router->go(QStringLiteral("/strategy-editor"));
        });
        showMessage(Shows::empty,
            messageBox(Icons::sports, currentTheme().scheme.outline,
                CommunityParts::text("community.feed.beFirstToShare"),
                CommunityParts::text("community.feed.publishToStart"), create));
        return;
    }
    // Neither posts, error nor value: the feed has not yet answered for the first time.
    auto* skeleton = new QWidget;
    skeleton->setObjectName(QStringLiteral("feedSkeleton"));
    auto* column = new QVBoxLayout(skeleton);
    column->setContentsMargins(16, 16, 16, 16);
    auto* block = new QWidget(skeleton);
    block->setAttribute(Qt::WA_StyledBackground);
    block->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;")
                             .arg(currentTheme().scheme.surfaceContainerHigh.name()));
    column->addWidget(block, 1);
    auto* spinner = new ProgressMark(28, skeleton);
    spinner->setRunning(true);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    showMessage(Shows::skeleton, skeleton);
}

// Takes ownership of the body by making it a child of the content. It is called on each rebuild
// that ends in a message, so the one before it is replaced even if it looked the same.
void CommunityGalleryWidget::showMessage(Shows shows, QWidget* body)
{
    m_shows = shows;
    if (m_pager)
        m_pager->hide();
    if (m_message) {
        m_message->hide();
        // Deleted later and not at once, because the rebuild may have been set off by a click on a
        // button inside this very message.
        m_message->deleteLater();
    }
    m_message = body;
    body->setParent(m_content);
    body->setGeometry(m_content->rect());
    // Needed even when the content is visible: a widget given a new parent stays hidden until it
    // is shown.
    body->show();
}

// The pager, its end page and the hint are created on first use and then kept, so later calls just
// bring in the new list. A message is removed for good, since the next one is built afresh.
void CommunityGalleryWidget::showPager(const std::vector<CommunityPostMetadata>& posts)
{
    m_shows = Shows::pager;
    if (m_message) {
        m_message->hide();
        m_message->deleteLater();
        m_message = nullptr;
    }
    if (!m_pager) {
        m_pager = new QWidget(m_content);
        m_pager->setObjectName(QStringLiteral("feedPager"));
        m_pager->setAutoFillBackground(true);
        QPalette palette = m_pager->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(CommunityParts::kFrameGround));
        m_pager->setPalette(palette);
        m_endPage = new QWidget(m_pager);
        auto* column = new QVBoxLayout(m_endPage);
        auto* spinner = new ProgressMark(28, m_endPage);
        spinner->setObjectName(QStringLiteral("feedMoreSpinner"));
        spinner->setRunning(true);
        column->addWidget(spinner, 0, Qt::AlignCenter);
        auto* end
            = CommunityParts::plainLabel(CommunityParts::text("community.feed.seenEverything"),
                QColor(255, 255, 255, 220), 16, 500, m_endPage);
        end->setObjectName(QStringLiteral("feedEnd"));
        end->setAlignment(Qt::AlignCenter);
        column->addWidget(end, 0, Qt::AlignCenter);
        m_hint = new GallerySwipeHint(m_pager);
    }
    m_posts = posts;
    // The upper limit is the number of posts, not one less, because the end page is a valid place.
    // If the list shrinks from 10 to 4 while page 8 is open, the user lands on page 4, the end
    // page.
    m_currentPage = std::clamp(m_currentPage, 0, static_cast<int>(m_posts.size()));
    m_pager->setGeometry(m_content->rect());
    m_pager->show();
    placeCards();
}

// Brings the cards in line with m_posts and m_currentPage, and must run again after either changes
// or the pager is resized. The current post and its two neighbours have cards; the neighbours stay
// hidden, ready for the next turn.
void CommunityGalleryWidget::placeCards()
{
    if (!m_pager)
        return;
    const int count = static_cast<int>(m_posts.size());
    std::map<QString, CommunityFeedCard*> kept;
    // With 5 posts, page 0 covers 0 and 1, page 2 covers 1 to 3, and the end page, 5, covers post
    // 4 alone.
    for (int i = std::max(0, m_currentPage - 1); i <= std::min(count - 1, m_currentPage + 1); ++i) {
        const CommunityPostMetadata& post = m_posts[static_cast<std::size_t>(i)];
        const bool active = i == m_currentPage;
        const bool adjacent = std::abs(i - m_currentPage) == 1;
        CommunityFeedCard* card = nullptr;
        // A card stays with its post while the post is listed, taking the post's new counts and
        // texts, so its play, Paths and page survive a fire or a share.
        if (const auto found = m_cards.find(post.id());
            found != m_cards.end() && found->second->takes(post)) {
            card = found->second;
            // Taken out of the old map so that what remains there after the loop is exactly the
            // cards to delete.
            m_cards.erase(found);
            card->setPost(post);
            card->setFlags(active, adjacent);
        } else {
            card = new CommunityFeedCard(container(), m_router, post, active, adjacent, m_pager);
        }
        card->setGeometry(m_pager->rect());
        card->setVisible(active);
        kept[post.id()] = card;
    }
    // Hidden at once: the deletion waits for the event loop, and the card must not show until.
    for (auto& [id, card] : m_cards) {
        card->hide();
        card->deleteLater();
    }
    m_cards = std::move(kept);
    const bool end = m_currentPage >= count;
    m_endPage->setGeometry(m_pager->rect());
    m_endPage->setVisible(end);
    const bool more = container().notifier(communityFeedProvider)->hasMore();
    // The two widgets are looked up by the names showPager() gives them, and the result is used
    // unchecked, so the names must stay the same in both places. The spinner shows while more
    // posts can come, the closing text once they cannot.
    m_endPage->findChild<QWidget*>(QStringLiteral("feedMoreSpinner"))->setVisible(more);
    m_endPage->findChild<QWidget*>(QStringLiteral("feedEnd"))->setVisible(!more);
    if (end)
        m_endPage->raise();
    // Made anew each time the user lands on the first page; it fades by itself.
    const bool hint = m_currentPage == 0 && count > 1;
    if (!hint) {
        m_hint->stop();
        // The flag stays set after the hint has faded, so a resize or a new list on the first page
        // does not start it again. Leaving that page clears it, and coming back starts a new run.
        m_hintStarted = false;
    } else if (!m_hintStarted) {
        m_hintStarted = true;
        m_hint->start();
    }
    if (!m_hint->isHidden()) {
        const QSize size = m_hint->sizeHint();
        // Centred, with its lower edge 24 above the pager's: in a pager 800 high the hint ends at
        // 776.
        m_hint->setGeometry((m_pager->width() - size.width()) / 2,
            m_pager->height() - 24 - size.height(), size.width(), size.height());
        // Cards made after the hint lie above it among their siblings, so it has to be raised
        // again after cards are placed.
        m_hint->raise();
    }
}

// Callers may pass a page out of range. It is cut to the valid ones, so a step back from page 0
// changes nothing and starts no loading.
void CommunityGalleryWidget::goToPage(int page)
{
    if (m_shows != Shows::pager)
        return;
    const int clamped = std::clamp(page, 0, static_cast<int>(m_posts.size()));
    if (clamped == m_currentPage)
        return;
    m_currentPage = clamped;
    placeCards();
    onPageChanged();
}

// Runs after placeCards(), when the new page is already on view.
void CommunityGalleryWidget::onPageChanged()
{
    const int count = static_cast<int>(m_posts.size());
    if (count == 0)
        return;
    // More posts are asked for three before the end: with 10 posts from page 7 on, and with 3 or
    // fewer on whichever page is reached.
    if (m_currentPage >= count - 3)
        runDetached(container().notifier(communityFeedProvider)->loadMore());
    const auto [reactionsFrom, reactionsTo] = reactionsWindow(m_currentPage, count);
    prefetch(reactionsFrom, reactionsTo, false, true);
    const auto [playsFrom, playsTo] = playsWindow(m_currentPage, count);
    prefetch(playsFrom, playsTo, true, false);
}

// Takes a half-open range of indexes into m_posts and stops at the end of the list. An empty range
// does nothing.
void CommunityGalleryWidget::prefetch(int from, int to, bool plays, bool reactions)
{
    if (from >= to)
        return;
    QStringList ids;
    for (int i = from; i < to && i < static_cast<int>(m_posts.size()); ++i)
        ids << m_posts[static_cast<std::size_t>(i)].id();
    if (ids.isEmpty())
        return;
    state::ProviderContainer& held = container();
    // Read for its effect; the value is not used here.
    if (plays)
        (void)held.read(loadThumbnailStrategiesProvider(std::make_shared<const QStringList>(ids)));
    if (reactions) {
        try {
            const auto repository = held.read(remoteCommunityRepositoryProvider);
            // The lambda holds the container's address and nothing of the widget, so it does not
            // depend on the gallery still being there.
            state::ProviderContainer* at = &held;
            batchApplyUserReactions(
                [at](const QString& id) { return at->notifier(postReactionsProvider(id)); }, ids,
                repository)
                .then([](const Task<void>& done) { (void)done.error(); });
        } catch (...) {
            // The reactions are a nicety: without a backend the cards show their counts.
        }
    }
}

void CommunityGalleryWidget::wheelEvent(QWheelEvent* event)
{
    if (m_shows != Shows::pager) {
        HolderWidget::wheelEvent(event);
        return;
    }
    // Small turns add up, and one in the other direction takes away from the sum. Three of 25 make
    // 75, which passes 60 and turns one page; the sum then starts from 0 and the extra 15 is
    // dropped. A single large turn also moves one page.
    m_wheel += wheelDelta(*event).y();
    if (std::abs(m_wheel) >= 60) {
        const int step = m_wheel > 0 ? 1 : -1;
        m_wheel = 0;
        // A turn up on the first card pulls the feed fresh.
        if (step < 0 && m_currentPage == 0)
            pullToRefresh();
        else
            goToPage(m_currentPage + step);
    }
    // Accepted below the threshold too, so a parent does not scroll while the turns add up.
    event->accept();
}

// Reached from the wheel, a drag and the refresh key. While one pull is running, further ones are
// ignored until its refresh has ended.
void CommunityGalleryWidget::pullToRefresh()
{
    if (m_pulling)
        return;
    m_pulling = true;
    // A child of the gallery and not of the content, which is why placePullMark() passes the
    // content's geometry in the gallery's coordinates.
    if (!m_pullMark)
        m_pullMark = new PullRefreshIndicator(this);
    placePullMark();
    m_pullMark->setRunning(true);
    const std::shared_ptr<bool> alive = m_alive;
    Task<void> refreshing = container().notifier(communityFeedProvider)->refresh();
    refreshing.then([this, alive](const Task<void>& done) {
        (void)done.error();
        // Must come before the members below are used, since the refresh may end after the widget
        // is gone.
        if (!*alive)
            return;
        m_pulling = false;
        m_pullMark->setRunning(false);
    });
}

void CommunityGalleryWidget::placePullMark()
{
    if (m_pullMark)
        m_pullMark->placeIn(m_content->geometry());
}

// The limits are left to goToPage(), so Up on the first page does nothing, where the wheel would
// refresh the feed. Other keys, and these ones outside the pager, go to the base class.
void CommunityGalleryWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_shows == Shows::pager
        && (event->key() == Qt::Key_Down || event->key() == Qt::Key_PageDown)) {
        goToPage(m_currentPage + 1);
        return;
    }
    if (m_shows == Shows::pager && (event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp)) {
        goToPage(m_currentPage - 1);
        return;
    }
    HolderWidget::keyPressEvent(event);
}

// Only observes: the event is passed on to the base class in each case, so the content still gets
// its normal handling.
bool CommunityGalleryWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        layoutContent();
    // A press on the first card dragged down by the pull distance pulls the feed fresh, as a
    // wheel turned up there does.
    if (watched == m_content && m_shows == Shows::pager) {
        // Read as a mouse event only in the mouse cases: the filter sees every event.
        const auto mouse = [event] { return static_cast<const QMouseEvent*>(event); };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Cleared before the test, so a press with another button or on a later page also
            // drops a start left from before.
            m_dragFrom.reset();
            if (mouse()->button() == Qt::LeftButton && m_currentPage == 0)
                m_dragFrom = mouse()->globalPosition().y();
            break;
        case QEvent::MouseMove:
            if (m_dragFrom && (mouse()->buttons() & Qt::LeftButton)
                && mouse()->globalPosition().y() - *m_dragFrom >= PullRefreshWatch::kPullDistance) {
                // Forgotten before the pull, so one long drag refreshes once; the next needs a new
                // press.
                m_dragFrom.reset();
                pullToRefresh();
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragFrom.reset();
            break;
        default:
            break;
        }
    }
    return HolderWidget::eventFilter(watched, event);
}

void CommunityGalleryWidget::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    // The content may still have its old size at this moment. Its own resize comes through
    // eventFilter() and runs the same layout again.
    layoutContent();
}

// Places by hand what no layout manages: the results, the message, the pager and the pull mark. A
// pager hidden behind another view is skipped, as showPager() sizes it when it returns.
void CommunityGalleryWidget::layoutContent()
{
    placePullMark();
    m_search->setGeometry(m_content->rect());
    if (m_message)
        m_message->setGeometry(m_content->rect());
    if (m_pager && m_shows == Shows::pager) {
        m_pager->setGeometry(m_content->rect());
        // The cards, the end page and the hint take their geometry from the pager, so they have to
        // be placed again after it.
        placeCards();
    }
}

} // namespace velmora
