// The "community" group: the discover screen's three tabs, the community feed with its cards,
// while it loads, empty and failed, a card on its video page and with its menu open, the filter
// bar's menu, the search results and the search that finds nothing, the own post, the own post
// hidden by moderation and a missing post, the publish, quick-publish and edit forms, the report
// sheet (and a report that failed) and the user's reports, the preview being made, another
// member's profile, the own profile and its post actions, the page after the last post; and the
// discover screen and a post as the application's own routes show them.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/community_exceptions.h"
#include "core/state/state.h"
#include "data/models/sample_play.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_filter_providers.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/my_reports_provider.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/community/remote_community_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/community/community_share_service.h"
#include "presentation/app/app_screens.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/screens/community/community_post_screen.h"
#include "presentation/screens/community/my_reports_screen.h"
#include "presentation/screens/discover/discover_screen.h"
#include "presentation/screens/user_profile_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_feed_card.h"
#include "presentation/widgets/community/community_filter_bar.h"
#include "presentation/widgets/community/community_gallery_widget.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/community_report_sheet.h"
#include "presentation/widgets/community/edit_post_metadata_sheet.h"
#include "presentation/widgets/community/profile_widgets.h"
#include "presentation/widgets/community/publish_to_community_dialog.h"
#include "presentation/widgets/community/quick_publish_sheet.h"
#include "presentation/widgets/community/share_sheet.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/video/embedded_video_backend.h"
#include "presentation/widgets/widget_lookup.h"

#include "scene_auth.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <cstdio>

namespace velmora {

namespace community_shots {

using shots::waitFor;

// Most values follow from n, so the posts can be told apart: n = 3 gives the id post-3, 4560 views
// and 36 shares. The fields come back still open so that scenePosts() can add a video before they
// become metadata. No author id is set here, so it keeps the default of the fields.
CommunityPostMetadataFields scenePostFields(int n, const char* title, const char* handle, int fire)
{
    CommunityPostMetadataFields fields;
    fields.id = QStringLiteral("post-%1").arg(n);
    fields.authorDisplayName = QStringLiteral("Ann Coach");
    // A null handle, as post 2 has, leaves authorHandle at its default, so the cards are also
    // drawn for an author without one.
    if (handle)
        fields.authorHandle = QString::fromLatin1(handle);
    fields.title = QString::fromUtf8(title);
    fields.tacticalContext = QStringLiteral("Counter from our own 22 after a turnover");
    fields.activityId = QStringLiteral("rugby");
    fields.tags = { QStringLiteral("press"), QStringLiteral("cup"), QStringLiteral("u16"),
        QStringLiteral("wide") };
    fields.reactionCounts.set(QStringLiteral("fire"), fire);
    fields.viewCount = 1520 * n;
    fields.shareCount = 12 * n;
    fields.createdAt = DateTime::parse(u"2026-12-20T10:00:00");
    // Only n == 2 is an exercise, which puts both content types among the three feed posts.
    fields.contentType = n == 2 ? ContentType::exercise : ContentType::strategy;
    return fields;
}

CommunityPostMetadata scenePost(int n, const char* title, const char* handle, int fire)
{
    // The finished form of the same fields, for posts that need no further change.
    return CommunityPostMetadata(scenePostFields(n, title, handle, fire));
}

// The first post links a video in the "card-video" scene.
bool& withVideo()
{
    // One flag for the whole process. runCommunityGroup assigns it in each pass before the
    // container exists, and scenePosts() reads it on each call, so the feed, the post's holder and
    // the gallery of one scene agree on whether there is a video.
    static bool video = false;
    return video;
}

// Builds the list anew on each call. The order matters to the callers: SceneDetail and the edit
// form take the front as post-1, and SceneProfilePosts hides the one at index 1.
std::vector<CommunityPostMetadata> scenePosts()
{
    CommunityPostMetadataFields first
        = scenePostFields(1, "Overload the short side", "coach_ann", 42);
    if (withVideo()) {
        first.videoUrl = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
        // Milliseconds: 12'000 starts the video 12 seconds in.
        first.videoTrimStartMs = 12'000;
    }
    return { CommunityPostMetadata(std::move(first)),
        scenePost(2, "Three-pass warm-up", nullptr, 0),
        scenePost(3, "Kick return shape", "marta_r", 7) };
}

// A scene post as its own holder gives it, with the scene's play.
class SceneDetail final : public CommunityPostDetail {
public:
    // `asOpened`: the post as the post screen's scenes show it (its author's, maybe hidden).
    SceneDetail(QString id, bool asOpened, bool hidden, JsonMap play)
        : CommunityPostDetail(id)
        , m_id(std::move(id))
        , m_asOpened(asOpened)
        , m_hidden(hidden)
        , m_play(std::move(play))
    {
    }
    // Starts from the first post and, unless the post is shown as opened, replaces it with the one
    // whose id matches. An id outside the three, such as post-5, therefore falls back to post-1.
    // The metadata is then copied field by field into a full post, because only that carries the
    // play and the moderation reason.
    PostDetailState build() override
    {
        const std::vector<CommunityPostMetadata> posts = scenePosts();
        CommunityPostMetadata shown = posts.front();
        if (!m_asOpened)
            for (const CommunityPostMetadata& post : posts)
                if (post.id() == m_id)
                    shown = post;
        CommunityPost::Fields fields;
        fields.id = shown.id();
        // This is the id that the group also gives the current user in "post-own" and
        // "post-hidden", which makes the viewer the author there. The two strings have to stay
        // equal.
        fields.authorId = m_asOpened ? QStringLiteral("user-1") : shown.authorId();
        fields.authorDisplayName = shown.authorDisplayName();
        fields.authorHandle = shown.authorHandle();
        fields.title = shown.title();
        fields.tacticalContext = shown.tacticalContext();
        fields.activityId = shown.activityId();
        fields.tags = shown.tags();
        fields.reactionCounts = shown.reactionCounts();
        fields.viewCount = shown.viewCount();
        fields.shareCount = shown.shareCount();
        fields.createdAt = shown.createdAt();
        fields.videoUrl = shown.videoUrl();
        fields.videoTrimStartMs = shown.videoTrimStartMs();
        // The feed's metadata has no play, so a card or a post page gets its drawing from here.
        fields.strategyData = m_play;
        // Without this branch the moderation state stays at its default. Only "post-hidden" sets
        // the flag.
        if (m_hidden) {
            fields.moderationState = ModerationState::hidden;
            fields.moderationReason = QStringLiteral("Several members reported the title as spam");
        }
        return PostDetailState::data(CommunityPost(std::move(fields)));
    }

private:
    QString m_id;
    bool m_asOpened;
    bool m_hidden;
    JsonMap m_play;
};

// The offline refusal the repository makes without a connection.
std::exception_ptr offlineRefusal()
{
    // Wrapped in a pointer instead of thrown, because both users pass it to a failed Task.
    // SceneFeed and SceneFeedBackend share it so that the first load and the later revalidation
    // fail with the same code.
    return std::make_exception_ptr(CommunityFetchException(
        QStringLiteral("Network unavailable"), { .code = QStringLiteral("OFFLINE") }));
}

// The backend of the "feed-end" scene: the scene's posts are the whole feed, so the real feed
// knows no more are to come. Offline (the "feed-error" scene), every page is refused, so the
// gallery's revalidation after its first frame fails as the first load did.
class SceneFeedBackend final : public RemoteCommunityRepository {
public:
    // The base class gets null pointers and a callback that returns false, as the scenes have no
    // server. Only fetchFeedMetadata is answered here; other calls still reach the base with these
    // arguments.
    explicit SceneFeedBackend(bool offline = false)
        : RemoteCommunityRepository(
            RemoteBackend { nullptr, [] { return false; }, nullptr }, nullptr)
        , m_offline(offline)
    {
    }
    Task<std::vector<CommunityPostMetadata>> fetchFeedMetadata(CommunityFeedQuery query) override
    {
        if (m_offline)
            return Task<std::vector<CommunityPostMetadata>>::failed(offlineRefusal());
        // A cursor means that a page after the first is wanted. The first request gets the three
        // scene posts, and a request with a cursor gets an empty list, which ends the feed.
        return Task<std::vector<CommunityPostMetadata>>::ready(
            query.cursor ? std::vector<CommunityPostMetadata> {} : scenePosts());
    }

private:
    bool m_offline;
};

// The first three kinds answer at once; loading leaves the feed waiting for as long as the scene
// needs it.
enum class FeedKind { posts, empty, error, loading };

class SceneFeed final : public CommunityFeed {
public:
    SceneFeed(FeedKind kind, Completer<std::vector<CommunityPostMetadata>> pending)
        : m_kind(kind)
        , m_pending(std::move(pending))
    {
    }
    // Three of the kinds return a task that is already finished, so they do not depend on the
    // pending one.
    Task<Posts> build() override
    {
        switch (m_kind) {
        case FeedKind::posts:
            return Task<Posts>::ready(scenePosts());
        case FeedKind::empty:
            return Task<Posts>::ready({});
        case FeedKind::error:
            return Task<Posts>::failed(offlineRefusal());
        case FeedKind::loading:
            // Leaves the switch for the pending task below, which stays open while the skeleton is
            // photographed.
            break;
        }
        return m_pending.task();
    }

private:
    FeedKind m_kind;
    // Completed once the loading scene is written.
    Completer<Posts> m_pending;
};

class SceneSearchText final : public CommunitySearchText {
public:
    // The group types the same word into the search field, so the field and the results belong
    // together. Change both at once.
    QString build() override { return QStringLiteral("press"); }
};

class SceneSearchResults final : public CommunitySearchResults {
public:
    explicit SceneSearchResults(bool none)
        : m_none(none)
    {
    }
    // A search without hits still returns a filled optional, holding data with three empty lists;
    // it is a finished search, not an absent one. With hits, both suggested tags, "press" and
    // "pressure", begin with the searched word.
    CommunitySearchState build() override
    {
        CommunitySearchData data;
        if (!m_none) {
            data.posts = scenePosts();
            data.authors = { { QStringLiteral("coach_ann"), QStringLiteral("Ann Coach"), 12 } };
            data.tags = { { QStringLiteral("press"), 31 }, { QStringLiteral("pressure"), 4 } };
        }
        return CommunitySearchState::data(std::optional<CommunitySearchData>(std::move(data)));
    }

private:
    bool m_none;
};

// The posts of a profile: the scene posts; on the own profile the second one is hidden by
// moderation (another member's list holds only visible posts and no moderation state).
class SceneProfilePosts final : public UserPublishedPosts {
public:
    // The key alone decides whose profile this is: "user-1" is the own one, and any other key,
    // such as the handle in the route of "profile-other", counts as another member.
    explicit SceneProfilePosts(QString key)
        : UserPublishedPosts(key)
        , m_own(key == QStringLiteral("user-1"))
    {
    }
    PublishedPostsState build() override
    {
        std::vector<CommunityPostMetadata> posts = scenePosts();
        // Needs at least two scene posts. Index 1 is post-2, the exercise.
        if (m_own)
            posts[1] = posts[1].copyWith({ .moderationState = ModerationState::hidden });
        // Adds post-4 to post-7, so the grid holds seven posts. n also serves as the number of
        // fire reactions: post-4 gets 4 of them and, through scenePostFields, 6080 views.
        for (int n = 4; n <= 7; ++n)
            posts.push_back(scenePost(n, "Lineout drive", "coach_ann", n));
        return PublishedPostsState::data(std::move(posts));
    }

private:
    bool m_own;
};

// Answers for whatever key is asked and returns it as the user id. Only "user-2", the current user
// of "card-menu", gets a handle of its own.
UserProfileData sceneProfile(const QString& key)
{
    UserProfileData profile;
    profile.userId = key;
    profile.displayName = QStringLiteral("Ann Coach");
    // The member who opens another's menu is someone else.
    profile.handle = key == QStringLiteral("user-2") ? QStringLiteral("rhea_coach")
                                                     : QStringLiteral("coach_ann");
    // Agrees with the seven posts SceneProfilePosts returns; keep the two in step.
    profile.strategyCount = 7;
    profile.createdAt = DateTime::parse(u"2025-09-14T10:00:00");
    return profile;
}

// One report that is still open and one that is decided, so the list shows both forms.
std::vector<CommunityReport> sceneReports()
{
    // Status and target kind are left at their defaults; the report is told apart from the decided
    // one by having no decision and no decision date.
    CommunityReport open;
    open.id = QStringLiteral("r1");
    open.postId = QStringLiteral("post-1");
    open.targetTitle = QStringLiteral("Overload the short side");
    open.category = ReportCategory::spam;
    open.comment = QStringLiteral("Same play posted ten times today");
    open.createdAt = DateTime::parse(u"2026-12-21T09:00:00");
    CommunityReport decided;
    decided.id = QStringLiteral("r2");
    // A report about a profile, so neither a post id nor a target title is filled in.
    decided.targetKind = ReportTargetKind::profile;
    decided.category = ReportCategory::harassment;
    decided.status = ReportStatus::decided;
    decided.decision = ModerationDecision::warned;
    decided.decisionReason = QStringLiteral("Insults in several post titles");
    decided.createdAt = DateTime::parse(u"2026-12-10T09:00:00");
    decided.decidedAt = DateTime::parse(u"2026-12-14T16:00:00");
    return { open, decided };
}

// Takes one picture per name. Each pass builds its own scheduler, overrides, container, router and
// window, goes to the scene's route, brings the screen into the wanted state by calling its
// widgets, writes the shot and takes everything down again. Returns 1 at the first shot that
// cannot be written, without trying the later ones, and 0 otherwise.
int runCommunityGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // The registry is shared by the whole process, and another group may already have filled it,
    // so the activities are registered only when it is empty.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    // Routes are shared by the process too. Clearing them first drops those another group
    // registered, and what follows adds the screens these scenes visit.
    routing::AppRouter::clearScreenFactoriesForTesting();
    registerNavHostRoutes();
    StrategyBrowserScreen::registerRoute();
    DiscoverScreen::registerRoute();
    CommunityPostScreen::registerRoutes();
    MyReportsScreen::registerRoute();
    UserProfileScreen::registerRoute();
    // One folder for all the passes, so stored values can outlast the scene that wrote them.
    const QString safe = folder + QStringLiteral("/discover-safe");
    QDir().mkpath(safe);
    // A fixed key of 32 bytes, the length of an AES-256 key. The cipher is made once, outside the
    // loop, because later scenes open the same boxes and must be able to read what earlier ones
    // wrote.
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'));
    // A name chooses the overrides, the route and the actions below, and is passed on to
    // writeShot. A new name without a branch of its own shows the discover screen with the three
    // posts. Put it before the "app-" names, unless it is meant to run on the application's own
    // routes.
    const char* names[] = { "discover-community", "feed-skeleton", "feed-empty", "feed-error",
        "card-video", "card-menu", "filter-menu", "search-results", "search-none",
        "discover-library", "discover-tutorial", "post-own", "post-hidden", "post-missing",
        "publish-dialog", "publish-exercise", "quick-publish", "edit-post", "report-sheet",
        "report-failed", "report-sending", "my-reports", "share-preparing", "profile-other",
        "profile-own", "profile-actions", "feed-end", "app-discover", "app-post" };
    Strategy play = velmora::testing::samplePlay();
    // The same activity as the scene posts carry, so a card and its drawing agree.
    play = play.copyWith({ .activityId = QStringLiteral("rugby") });
    bool appScreens = false;
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        // The "app-" scenes come last: every screen's route, as the application registers them.
        if (scene.startsWith(QStringLiteral("app-")) && !appScreens) {
            // Done once, at "app-discover"; "app-post" then uses the same routes. The flag is not
            // reset, which is why the order of the names counts.
            appScreens = true;
            routing::AppRouter::clearScreenFactoriesForTesting();
            registerAppScreens();
        }
        // Declared first in the pass and so destroyed last: the container, the router and the
        // window all go while this scheduler is still the current one.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // Collected up to the point where the container is built, which takes the list over. An
        // override added after that would have no effect.
        std::vector<state::Override> overrides;
        overrides.push_back(authProvider.overrideWith(
            [] { return std::make_shared<shots::SceneAuth>(AuthState::signedOut()); }));
        // Three scenes name their own kind; the rest, "card-video" or "publish-dialog" for
        // example, show the posts behind whatever they open.
        const FeedKind kind = scene == QStringLiteral("feed-empty") ? FeedKind::empty
            : scene == QStringLiteral("feed-error")                 ? FeedKind::error
            : scene == QStringLiteral("feed-skeleton")              ? FeedKind::loading
                                                                    : FeedKind::posts;
        Completer<std::vector<CommunityPostMetadata>> pending;
        // In "feed-end" the feed itself stays real and only its repository is replaced, because
        // paging is what the scene is about. In the others SceneFeed answers directly from the
        // kind.
        if (scene == QStringLiteral("feed-end"))
            overrides.push_back(remoteCommunityRepositoryProvider.overrideWithValue(
                std::static_pointer_cast<RemoteCommunityRepository>(
                    std::make_shared<SceneFeedBackend>())));
        else
            overrides.push_back(communityFeedProvider.overrideWith(
                [kind, pending] { return std::make_shared<SceneFeed>(kind, pending); }));
        if (scene == QStringLiteral("feed-error"))
            overrides.push_back(remoteCommunityRepositoryProvider.overrideWithValue(
                std::static_pointer_cast<RemoteCommunityRepository>(
                    std::make_shared<SceneFeedBackend>(true))));
        // The prefix covers "search-results" and "search-none". Text and results are both
        // replaced, so no search has to run.
        if (scene.startsWith(QStringLiteral("search"))) {
            const bool none = scene == QStringLiteral("search-none");
            overrides.push_back(communitySearchTextProvider.overrideWith(
                [] { return std::make_shared<SceneSearchText>(); }));
            overrides.push_back(communitySearchResultsProvider.overrideWith(
                [none] { return std::make_shared<SceneSearchResults>(none); }));
        }
        overrides.push_back(userProfileProvider.overrideWith([](state::Ref&, const QString& key) {
            return Task<std::optional<UserProfileData>>::ready(sceneProfile(key));
        }));
        overrides.push_back(userPublishedPostsProvider.overrideWith(
            [](const QString& key) { return std::make_shared<SceneProfilePosts>(key); }));
        // Assigned in each pass, not merely switched on, so the scenes after "card-video" lose the
        // video again.
        withVideo() = scene == QStringLiteral("card-video");
        const bool ownPost
            = scene == QStringLiteral("post-own") || scene == QStringLiteral("post-hidden");
        // Every card reads its post, play included, from the post's own holder.
        const bool asOpened = ownPost || scene == QStringLiteral("app-post");
        const bool hidden = scene == QStringLiteral("post-hidden");
        // The play is captured as its own copy, since a holder is made later and once for each id
        // a card asks for.
        overrides.push_back(communityPostDetailProvider.overrideWith(
            [asOpened, hidden, scenePlay = JsonMap(play.toJson())](const QString& id) {
                return std::make_shared<SceneDetail>(id, asOpened, hidden, scenePlay);
            }));
        // The scenes that need the viewer to be the author or the owner of the profile.
        // "card-menu" is not among them, so the current user is overridden at most once.
        const bool own = scene == QStringLiteral("profile-own")
            || scene == QStringLiteral("profile-actions") || ownPost
            || scene == QStringLiteral("edit-post");
        // Someone other than the author of the posts, so the menu offers what a member can do with
        // another's post.
        if (scene == QStringLiteral("card-menu"))
            overrides.push_back(currentUserIdProvider.overrideWith(
                [](state::Ref&) { return std::optional<QString>(QStringLiteral("user-2")); }));
        if (own)
            overrides.push_back(currentUserIdProvider.overrideWith(
                [](state::Ref&) { return std::optional<QString>(QStringLiteral("user-1")); }));
        overrides.push_back(myReportsProvider.overrideWith(
            [](state::Ref&) { return Task<std::vector<CommunityReport>>::ready(sceneReports()); }));
        state::ProviderContainer container(std::move(overrides));
        // Gives the container the means to open its boxes. The queued work is run straight after,
        // before the storage is waited for.
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        const auto storage = waitFor(container.readFuture(storageRepositoryProvider));
        waitFor(storage->metadata().setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
        // The role was written directly to the storage. Invalidating the provider makes the next
        // read take "coach" from there instead of a value it may have read earlier.
        container.invalidate(userRoleManagerProvider);
        // The application's routes ask a first-run user for a sport first.
        if (appScreens)
            waitFor(container.notifier(activityPreferenceProvider)
                        ->setSelectedActivity(QStringLiteral("rugby")));
        // Puts the same play under each of the three post ids in the thumbnail cache before a card
        // is built, so the feed's thumbnails need not be fetched.
        ThumbnailPlays plays;
        for (const CommunityPostMetadata& post : scenePosts())
            plays.set(post.id(), JsonMap(play.toJson()));
        container.notifier(thumbnailStrategyCacheProvider)->addAll(plays);
        // A simulated player stands in for the embedded one, so "card-video" does not depend on a
        // network or on real playback.
        container.notifier(embeddedVideoBackendProvider)
            ->setState(videoBackendFactory([]() -> std::unique_ptr<EmbeddedVideoBackend> {
                return std::make_unique<SimulatedVideoBackend>(SimulatedVideoBackend::Options {});
            }));

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        // Declared after the window and therefore destroyed before it, although the window owns
        // the navigator's widget. That widget is for this reason taken out and deleted by hand at
        // the end of the pass.
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        // The discover screen serves the scenes that are not named below. The order of the tests
        // counts: "profile-other" is matched before the "profile" prefix, which is left to take
        // "profile-own" and "profile-actions".
        QString location = QStringLiteral("/help");
        if (scene == QStringLiteral("discover-library"))
            location = QStringLiteral("/help?tab=library&activity=rugby");
        else if (scene == QStringLiteral("discover-tutorial"))
            location = QStringLiteral("/help?tab=tutorial");
        else if (scene == QStringLiteral("post-missing"))
            location = QStringLiteral("/c/no-such-post");
        else if (scene == QStringLiteral("my-reports"))
            location = QStringLiteral("/community/my-reports");
        else if (scene == QStringLiteral("profile-other"))
            location = QStringLiteral("/community/profile/coach_ann");
        else if (ownPost)
            location = QStringLiteral("/community/post/post-1");
        else if (scene == QStringLiteral("app-post"))
            location = QStringLiteral("/c/post-1");
        else if (scene.startsWith(QStringLiteral("profile")))
            location = QStringLiteral("/community/profile/user-1");
        router.go(location);
        if (scene == QStringLiteral("feed-empty")) {
            // Before the first frame: afterwards the feed revalidates against a backend the
            // scenes do not have, and an empty feed then shows that failure.
            for (int i = 0; i < 20; ++i) {
                // Runs queued work and Qt's events by hand and leaves the virtual scheduler alone.
                // The longer settling before the shot is skipped for this scene for the same
                // reason.
                drainMicrotasks();
                QApplication::processEvents();
            }
        } else {
            // The page has to be up before the branches below look for widgets in the window or
            // ask for the top page.
            shots::settleScene(scheduler, 20);
        }
        // Declared outside the branches so that the tasks of the open dialogs last until the shot
        // is taken. Their results are not read.
        Task<std::optional<PublishOptions>> publishing;
        Task<std::optional<ReportOutcome>> reporting;
        if (scene.startsWith(QStringLiteral("search"))) {
            if (auto* bar = findWidget<CommunityFilterBar>(&window)) {
                bar->toggleSearch();
                // Holds back the field's signals while the text is set, so that typing does not
                // start a search of its own; the results already come from the override.
                const QSignalBlocker hold(bar->searchField());
                bar->searchField()->setText(QStringLiteral("press"));
            }
        } else if (scene == QStringLiteral("publish-dialog")
            || scene == QStringLiteral("publish-exercise")) {
            auto* page = router.navigator()->topPage();
            publishing = PublishToCommunityDialog::show(page,
                play.copyWith({ .name = QStringLiteral("Overload the short side"),
                    .description = QStringLiteral("Against a drift defence") }));
            // Lets the dialog be built and laid out, as the lookup that follows searches the
            // window for it.
            shots::settleScene(scheduler, 20);
            if (scene == QStringLiteral("publish-exercise"))
                if (auto* form = findWidget<PublishToCommunityDialog>(&window)) {
                    form->setContentType(ContentType::exercise);
                    // The second text replaces the first in the field, so each has to be taken in
                    // as a tag on its own, at the comma that ends it.
                    form->tagField()->setText(QStringLiteral("press,"));
                    form->tagField()->setText(QStringLiteral("cup,"));
                    form->publish();
                }
        } else if (scene == QStringLiteral("quick-publish")) {
            publishing = QuickPublishSheet::show(
                router.navigator()->topPage(), QStringLiteral("Oskerby vs Dunmarra"));
        } else if (scene == QStringLiteral("report-sending")) {
            // A filing that has not answered yet.
            auto answer = std::make_shared<Completer<ReportOutcome>>();
            // Built directly, not through CommunityReportSheet::show, to pass in its own filing
            // callback. The callback shares ownership of the answer, which nothing completes, so
            // the sheet stays in its sending state.
            auto* sheet = new CommunityReportSheet(ReportPostTarget { QStringLiteral("post-1") },
                QStringLiteral("Overload the short side"),
                [answer](ReportCategory, QString, ReportTarget) { return answer->task(); });
            (void)showAppSheet(router.navigator()->topPage(), sheet);
            shots::settleScene(scheduler, 20);
            // The category comes before submit() so that there is something to file.
            sheet->choose(ReportCategory::spam);
            (void)sheet->submit();
        } else if (scene == QStringLiteral("report-sheet")
            || scene == QStringLiteral("report-failed")) {
            // The regular way in, which takes the container and so files through the real
            // providers.
            reporting = CommunityReportSheet::show(router.navigator()->topPage(), container,
                QStringLiteral("Overload the short side"),
                ReportPostTarget { QStringLiteral("post-1") });
            shots::settleScene(scheduler, 20);
            if (auto* sheet = findWidget<CommunityReportSheet>(&window)) {
                sheet->choose(ReportCategory::spam);
                // The scenes have no backend: the filing fails and the sheet says so.
                if (scene == QStringLiteral("report-failed"))
                    (void)sheet->submit();
            }
        } else if (scene == QStringLiteral("edit-post")) {
            // The same post and user id as the overrides give, so the one who edits is the author.
            // The outcome is of no interest, and the task runs detached.
            runDetached(EditPostMetadataSheet::show(router.navigator()->topPage(), container,
                scenePosts().front(), QStringLiteral("user-1")));
        } else if (scene == QStringLiteral("feed-end")) {
            // The page after the last post.
            if (auto* gallery = findWidget<CommunityGalleryWidget>(&window))
                gallery->goToPage(gallery->pageCount() - 1);
        } else if (scene == QStringLiteral("card-video")) {
            // Several cards may exist at once; only the active one is turned. Page 1 is the second
            // page, which holds the video that withVideo() put on the first post.
            for (auto* card : findWidgets<CommunityFeedCard>(&window))
                if (card->isActive())
                    card->goToPage(1);
        } else if (scene == QStringLiteral("card-menu")) {
            // Searches inside the active card, because a search of the whole window could find the
            // menu of a neighbouring card.
            for (auto* card : findWidgets<CommunityFeedCard>(&window))
                if (card->isActive())
                    if (auto* menu = findWidget<CommunityModerationMenu>(card))
                        if (auto* button = menu->findChild<QToolButton*>())
                            button->click();
        }
        // Owned here although the window is its parent. It is declared after the window and so
        // deleted first, and a deleted widget leaves its parent's list, so it is not deleted
        // twice.
        std::unique_ptr<QWidget> preparing;
        if (scene == QStringLiteral("filter-menu")) {
            // The content type's menu, opened below its pill by a click.
            if (auto* bar = findWidget<CommunityFilterBar>(&window)) {
                QWidget* pill = bar->contentTypePill();
                const QPointF at = QRectF(pill->rect()).center();
                // In a press the left button already counts as held, and in the release it no
                // longer does; hence LeftButton in the first event's list of buttons and NoButton
                // in the second's.
                QMouseEvent press(QEvent::MouseButtonPress, at, pill->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(pill, &press);
                // sendEvent delivers at once, so the press has been handled in full by the time
                // the release is made.
                QMouseEvent release(QEvent::MouseButtonRelease, at, pill->mapToGlobal(at),
                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(pill, &release);
            }
        } else if (scene == QStringLiteral("share-preparing")) {
            preparing = std::make_unique<ShareLoadingOverlay>(&window);
        } else if (scene == QStringLiteral("profile-actions")) {
            // Gives the profile's posts more time to reach the grid before its first tile is
            // pressed.
            shots::settleScene(scheduler, 20);
            if (auto* grid = findWidget<ProfilePostGrid>(&window))
                grid->longPress(0);
        }
        // Lets whatever the branches opened finish its layout and animation before the picture.
        if (scene != QStringLiteral("feed-empty"))
            shots::settleScene(scheduler, 40);
        // The chosen category and what the failure says sit at the sheet's end.
        if (scene == QStringLiteral("report-failed"))
            if (auto* sheet = findWidget<CommunityReportSheet>(&window))
                for (QScrollArea* area : sheet->findChildren<QScrollArea*>())
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        if (!shots::writeShot(window, out, scene))
            return 1;
        // Ends the load that "feed-skeleton" left open, now that its picture is written, so
        // nothing goes on waiting for it while the pass is taken down.
        if (!pending.isCompleted())
            pending.complete({});

        // Teardown in order: close the top page or sheet, let its closing frames run, then delete
        // the navigator's widget while the router and the container still exist. The last frames
        // run what the deletion queued while this scene's scheduler is still current.
        router.navigator()->pop();
        shots::settleFrames(scheduler, 6, true);
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

} // namespace community_shots

VELMORA_SHOT_GROUP("community", community_shots::runCommunityGroup);

} // namespace velmora
