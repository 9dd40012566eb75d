/*
 * Lets an author edit the title, context and tags of a published post and saves them through a
 * coroutine. The constructor fills the fields from the post, and the save button starts save()
 * detached. save() writes to the repository, then removes the cached post, then invalidates the
 * providers that show it, and last closes the sheet. The sheet may be destroyed while save() is
 * suspended, so save() works on local copies and checks a shared flag before it touches members
 * again.
 */
#include "presentation/widgets/community/edit_post_metadata_sheet.h"

#include "core/network/error_text.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/repositories/community/local_community_cache.h"
#include "data/repositories/community/remote_community_repository.h"
#include "presentation/dialogs/dialog_leave.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/publish_to_community_dialog.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"

#include "core/state/provider_container.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

EditPostMetadataSheet::EditPostMetadataSheet(state::ProviderContainer& container,
    CommunityPostMetadata post, QString userId, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
    , m_post(std::move(post))
    , m_userId(std::move(userId))
{
    setObjectName(QStringLiteral("EditPostMetadataSheet"));
    // Escape waits for a save, as Cancel does.
    setDialogLeave(*this, { .busy = [this] { return m_saving; } });
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 20);
    column->setSpacing(6);
    column->addWidget(CommunityParts::plainLabel(
        CommunityParts::text("community.post.editDetails"), theme.scheme.onSurface, 20, 700, this));
    column->addWidget(CommunityParts::plainLabel(CommunityParts::text("community.post.titleLabel"),
        theme.scheme.onSurfaceVariant, 13, 600, this));
    // The whole title is loaded: the limit stops typing, it never cuts a longer published one.
    m_title = new QLineEdit(m_post.title(), this);
    m_title->setAccessibleName(CommunityParts::text("community.post.titleLabel"));
    // A title of 95 characters gives a limit of 95, one of 50 gives 80. The counter below is given
    // 80 in both cases.
    m_title->setMaxLength(std::max<int>(kTitleLimit, static_cast<int>(m_post.title().size())));
    m_title->setMinimumHeight(36);
    column->addWidget(m_title);
    column->addWidget(CommunityParts::lengthCounter(m_title, kTitleLimit, this));
    column->addWidget(
        CommunityParts::plainLabel(CommunityParts::text("community.post.tacticalContextLabel"),
            theme.scheme.onSurfaceVariant, 13, 600, this));
    m_context = new QPlainTextEdit(m_post.tacticalContext(), this);
    m_context->setAccessibleName(CommunityParts::text("community.post.tacticalContextLabel"));
    m_context->setFixedHeight(56);
    // Tab moves on to the next field instead of being typed into the text.
    m_context->setTabChangesFocus(true);
    // QPlainTextEdit has no length limit of its own, so the text is trimmed after a change. What
    // goes is the end of the whole text: pasting 30 characters into the middle of 190 drops the
    // last 20.
    QObject::connect(m_context, &QPlainTextEdit::textChanged, this, [this] {
        const QString typed = m_context->toPlainText();
        if (typed.size() > kContextLimit) {
            // setPlainText() would emit textChanged again and re-enter this handler. It also puts
            // the cursor at the start, hence the move to the end.
            const QSignalBlocker hold(m_context);
            m_context->setPlainText(typed.left(kContextLimit));
            m_context->moveCursor(QTextCursor::End);
        }
    });
    column->addWidget(m_context);
    m_tags = new CommunityTagArea(
        m_post.tags(), CommunityParts::text("community.post.tagsLabel"), this);
    column->addWidget(m_tags);
    column->addSpacing(8);
    m_save = new QPushButton(CommunityParts::text("general.save"), this);
    m_save->setMinimumHeight(44);
    m_save->setCursor(Qt::PointingHandCursor);
    // The click handler returns at the first suspension in save(); nothing waits for the result,
    // so save() reports success or failure itself.
    QObject::connect(m_save, &QPushButton::clicked, this, [this] { runDetached(save()); });
    column->addWidget(m_save);
}

// A suspended save() holds its own reference to this flag, so the flag outlives the sheet and
// tells save() that the sheet is gone.
EditPostMetadataSheet::~EditPostMetadataSheet()
{
    *m_alive = false;
}

Task<void> EditPostMetadataSheet::save()
{
    const QString title = m_title->text().trimmed();
    // A title of spaces alone counts as empty after trimming. Either case returns before anything
    // has been changed.
    if (title.isEmpty() || m_saving)
        co_return;
    // Has to come before tags() is read below, so that whatever it adds is saved as well.
    m_tags->addPending();
    // Set before the first co_await: a second click then returns early, and leaving the sheet is
    // held back.
    m_saving = true;
    setButtonBusy(m_save, true);
    // From here on, everything needed after a suspension lives in the coroutine's frame. The
    // container is held by reference only and must outlive the save.
    const std::shared_ptr<bool> alive = m_alive;
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& held = *m_container;
    const QString postId = m_post.id();
    const QString context = m_context->toPlainText().trimmed();
    const QStringList tags = m_tags->tags();
    const QString userId = m_userId;
    std::optional<QString> failure;
    try {
        const auto repository = held.read(remoteCommunityRepositoryProvider);
        // The backend comes first: if this throws, the cached post and the lists stay untouched.
        co_await repository->updatePostMetadata(postId, title, context, tags);
        const std::shared_ptr<LocalCommunityCache> cache
            = co_await held.readFuture(localCommunityCacheProvider);
        co_await cache->removeCachedPost(postId);
        // Done after the cached post has been removed, so a reload started by these calls finds no
        // old copy there.
        held.invalidate(userPublishedPostsProvider(userId));
        held.invalidate(communityFeedProvider);
        held.invalidate(communityPostDetailProvider(postId));
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    if (failure) {
        // Members are touched only while the sheet exists; the message is shown either way,
        // through the snack obtained before the first suspension.
        if (*alive) {
            m_saving = false;
            setButtonBusy(m_save, false);
        }
        snack.show(AppSnackKind::error,
            CommunityParts::text(
                "community.post.updateError", { { QStringLiteral("error"), *failure } }));
        co_return;
    }
    // With the sheet already gone there is nothing to close, and no success message is shown.
    if (!*alive)
        co_return;
    // Closing may destroy the sheet, so only locals are used after this call.
    popModalOf(this);
    snack.show(AppSnackKind::success, CommunityParts::text("community.post.updateSuccess"));
}

Task<void> EditPostMetadataSheet::show(QWidget* context, state::ProviderContainer& container,
    CommunityPostMetadata post, QString userId)
{
    // The post and user id are taken by value because a coroutine keeps such parameters in its
    // frame. The container is a reference and has to outlive the sheet.
    auto* sheet = new EditPostMetadataSheet(container, std::move(post), std::move(userId));
    co_await showAppSheet(context, sheet);
}

} // namespace velmora
