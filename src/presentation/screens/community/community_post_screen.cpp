/*
 * Shows one community post under a floating bar, with a body that is a loading spinner, a
 * not-found message or the post's card. The constructor builds the bar once and watches the post
 * and the current user id, and rebuild() turns those two values into the bar's actions and the
 * body. It replaces the actions on each run but keeps the card when it can still serve the post.
 * Deleting runs as a coroutine that asks first, unpublishes, refreshes the affected providers and
 * then leaves the screen.
 */
#include "presentation/screens/community/community_post_screen.h"
#include "presentation/routing/leave_keys.h"

#include "data/providers/auth_provider.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/services/community/community_publish_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_feed_card.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/edit_post_metadata_sheet.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = CommunityParts::Icons;

// Copies the post field by field into the form that the card, the edit sheet and the moderation
// banner work from. A field missing here reaches them with its default value, so a new metadata
// field needs its line too.
CommunityPostMetadata CommunityPostScreen::toMetadata(const CommunityPost& post)
{
    CommunityPostMetadataFields fields;
    fields.id = post.id();
    fields.authorId = post.authorId();
    fields.authorDisplayName = post.authorDisplayName();
    fields.contentType = post.contentType();
    fields.title = post.title();
    fields.tacticalContext = post.tacticalContext();
    fields.activityId = post.activityId();
    fields.tags = post.tags();
    fields.reactionCounts = post.reactionCounts();
    fields.viewCount = post.viewCount();
    fields.shareCount = post.shareCount();
    fields.isQuickReaction = post.isQuickReaction();
    fields.eventTag = post.eventTag();
    fields.thumbnailUrl = post.thumbnailUrl();
    fields.createdAt = post.createdAt();
    fields.authorHandle = post.authorHandle();
    fields.videoUrl = post.videoUrl();
    fields.videoTrimStartMs = post.videoTrimStartMs();
    fields.videoTrimEndMs = post.videoTrimEndMs();
    fields.moderationState = post.moderationState();
    fields.moderationReason = post.moderationReason();
    return CommunityPostMetadata(std::move(fields));
}

CommunityPostScreen::CommunityPostScreen(state::ProviderContainer& container,
    routing::AppRouter& router, QString postId, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_postId(std::move(postId))
{
    setObjectName(QStringLiteral("CommunityPostScreen"));
    // Qt paints the palette's Window colour on a child widget only with this flag set; without it
    // the ground colour below would not show.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(CommunityParts::kFrameGround));
    setPalette(palette);
    // The bar must exist before rebuildNow(), since rebuild() adds to its layout and placeBar()
    // uses it without a null check.
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("postBar"));
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(8, 4, 8, 4);
    auto* back = CommunityParts::iconButton(
        Icons::back, CommunityParts::text("general.back"), Qt::white, 24, m_bar);
    QObject::connect(back, &QToolButton::clicked, this, [this] { leaveScreen(*m_router); });
    routing::markBackControl(back);
    row->addWidget(back);
    // The stretch keeps the back button at the left and pushes the actions that rebuild() appends
    // to the right edge.
    row->addStretch(1);
    watch(communityPostDetailProvider(m_postId));
    watch(currentUserIdProvider);
    rebuildNow();
}

void CommunityPostScreen::rebuild()
{
    const PostDetailState detail = container().read(communityPostDetailProvider(m_postId));
    const std::optional<QString> self = container().read(currentUserIdProvider);
    // Two questions are layered here: whether the provider has a value at all, and whether that
    // value holds a post. Either one failing leaves shown empty.
    const std::optional<CommunityPost>* value = detail.hasValue() ? &*detail.value() : nullptr;
    std::optional<CommunityPostMetadata> shown;
    if (value && *value)
        shown = toMetadata(**value);

    // The bar's actions follow the post value, also one kept while a reload runs.
    if (m_actions) {
        // Deletion is deferred because a rebuild may be running from a click on one of these
        // buttons. Until it happens, hiding keeps the old actions from taking room beside the new
        // ones.
        m_actions->hide();
        m_actions->deleteLater();
    }
    m_actions = nullptr;
    if (shown) {
        m_actions = new QWidget(m_bar);
        auto* row = new QHBoxLayout(m_actions);
        row->setContentsMargins(0, 0, 0, 0);
        // Without a current user id the viewer gets the moderation menu, and testing self first
        // also makes *self valid below.
        if (self && shown->authorId() == self) {
            auto* edit = CommunityParts::iconButton(outlined(Icons::edit),
                CommunityParts::text("community.post.editDetails"), Qt::white, 24, m_actions);
            // The click comes after these locals are gone, so the lambda holds copies. They stay
            // current because the actions are rebuilt even when the card is kept.
            const CommunityPostMetadata post = *shown;
            const QString userId = *self;
            QObject::connect(edit, &QToolButton::clicked, this, [this, post, userId] {
                runDetached(EditPostMetadataSheet::show(this, container(), post, userId));
            });
            row->addWidget(edit);
            auto* remove = CommunityParts::iconButton(Icons::deleteOutline,
                CommunityParts::text("general.delete"), Qt::white, 24, m_actions);
            QObject::connect(remove, &QToolButton::clicked, this,
                [this] { runToGlobalHandler(confirmDelete()); });
            row->addWidget(remove);
        } else {
            // The callback captures the router pointer instead of this, so it touches no member of
            // the screen.
            routing::AppRouter* router = m_router;
            row->addWidget(new CommunityModerationMenu(container(), m_router,
                { .handle = shown->authorHandle(),
                    .authorId = shown->authorId(),
                    .postId = m_postId,
                    .subject = shown->title(),
                    .iconColor = Qt::white,
                    .onBlocked = [router] { router->pop(); } },
                m_actions));
        }
        // The cast is unchecked and relies on the constructor having given the bar a QHBoxLayout.
        static_cast<QHBoxLayout*>(m_bar->layout())->addWidget(m_actions);
    }

    // The card stays while the same post is shown under the same banner: the view counted on
    // opening, a fire or a share changes its counts, not its play, Paths or page.
    if (m_card && shown && m_shown && m_card->takes(*shown)
        && shown->moderationState() == m_shown->moderationState()
        && shown->moderationReason() == m_shown->moderationReason()) {
        // Moderation state and reason had to match because the banner and top inset are decided
        // only when a body is built. Storing the new post makes the next comparison run against
        // the latest one.
        m_card->setPost(*shown);
        m_shown = shown;
        return;
    }
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // The old card goes with the old body, so the pointer is cleared at once. It stays null while
    // loading or not found, which forces a fresh body when a post arrives.
    m_card = nullptr;
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const AppTheme& theme = currentTheme();
    // The spinner needs both a running load and no post; a reload that keeps its post falls
    // through to the card. A load that ended without a post, failed or empty, shows the not-found
    // message.
    if (detail.isLoading() && !shown) {
        m_shows = Shows::loading;
        auto* spinner = new ProgressMark(36, m_body);
        spinner->setRunning(true);
        column->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (!shown) {
        m_shows = Shows::notFound;
        column->addStretch(1);
        auto* icon = new IconLabel(Icons::error, 48, m_body);
        icon->setColor(theme.scheme.error);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addSpacing(16);
        auto* label = CommunityParts::plainLabel(
            CommunityParts::text("community.post.notFound"), Qt::white, 18, 600, m_body);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        column->addStretch(1);
    } else {
        m_shows = Shows::post;
        // The transparent bar floats over the card: the play and the top overlay's shade reach
        // under it, the author row stands below it. A moderation banner sits below the bar,
        // over the card.
        const bool banner = shown->moderationState() != ModerationState::visible;
        if (banner) {
            // This 56 is the bar height set in placeBar(). With a banner the column starts at 56
            // and the card needs no inset; without one the card starts at 0 and takes the 56 as
            // its inset. Change all three together.
            column->addSpacing(56);
            column->addWidget(
                new ModerationBanner(shown->moderationState(), shown->moderationReason(), m_body));
        }
        // The bar carries the post's menu (or the owner's edit and delete): the card shows none.
        m_card = new CommunityFeedCard(container(), m_router, *shown, true, false, m_body, false);
        if (!banner)
            m_card->setTopInset(56);
        column->addWidget(m_card, 1);
    }
    m_shown = shown;
    // A body built after the screen is visible stays hidden until show() is called.
    m_body->setGeometry(rect());
    m_body->show();
    m_body->lower();
    placeBar();
}

// Body and bar sit in no layout of the screen, so both are sized by hand: at 400 by 800 the body
// gets 400 by 800 and the bar 400 by 56.
void CommunityPostScreen::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    if (m_body)
        m_body->setGeometry(rect());
    placeBar();
}

void CommunityPostScreen::placeBar()
{
    // The bar floats over the card: its top overlay lies under the way back.
    m_bar->setGeometry(0, 0, width(), 56);
    // A newly created body stacks above its older siblings, so the bar has to be brought back to
    // the front.
    m_bar->raise();
}

Task<void> CommunityPostScreen::confirmDelete()
{
    // Taken before the first suspension and tested after the last, so the screen is left only if
    // the check still holds by then.
    const auto shown = stillShown();
    // Asked as a block is asked: the theme's destructive button, its own corners.
    const bool confirmed = co_await ModerationActions::confirmDestructive(this,
        CommunityParts::text("community.post.deleteTitle"),
        CommunityParts::text("community.post.deleteDesc"), CommunityParts::text("general.delete"));
    if (!confirmed)
        co_return;
    // Held as a local reference so that the refresh after the unpublish needs no member of the
    // screen; m_router is read only once shown has been tested.
    state::ProviderContainer& held = container();
    // A failure here is not caught: the screen stays and the error reaches the global handler.
    co_await held.read(communityPublishServiceProvider)->unpublishPost(m_postId);
    const QString self = held.read(currentUserIdProvider).value_or(QString());
    // Invalidating waits for the unpublish to finish, as an earlier reload could still fetch the
    // post.
    held.invalidate(communityFeedProvider);
    held.invalidate(userPublishedPostsProvider(self));
    held.invalidate(userProfileProvider(self));
    if (shown)
        leaveScreen(*m_router);
}

void CommunityPostScreen::registerRoutes()
{
    const auto factory = [](const routing::ScreenArguments& arguments, routing::AppRouter& router,
                             QWidget* parent) {
        const QVariant id = arguments.value(QStringLiteral("postId"));
        // A missing or null postId becomes an empty string, so the screen still opens.
        return new CommunityPostScreen(router.container(), router,
            id.isValid() && !id.isNull() ? id.toString() : QString(), parent);
    };
    routing::AppRouter::setScreenFactory(QStringLiteral("community-post"), factory);
    routing::AppRouter::setScreenFactory(QStringLiteral("community-post-short"), factory);
}

} // namespace velmora
