#include "presentation/screens/user_profile_screen.h"

#include "core/analytics/analytics_service.h"
#include "core/network/error_text.h"
#include "core/utils/handle_utils.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/my_blocks_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "domain/analytics/analytics_events.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t errorOutline = 0xE001;
constexpr char32_t sportsBall = 0xEA2F;

QWidget* spinnerArea(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    auto* spinner = new ProgressMark(32, holder);
    spinner->setRunning(true);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    holder->setMinimumHeight(120);
    return holder;
}

QWidget* errorPanel(const QString& message, QWidget* parent)
{
    return new EmptyState({ .icon = errorOutline, .title = message }, parent);
}

QWidget* header(const UserProfileData& profile, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("profileHeader"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(24, 56, 24, 16);
    line->setSpacing(20);
    auto* avatar = new QLabel(profile.displayName.left(1).toUpper(), box);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setFixedSize(72, 72);
    avatar->setAlignment(Qt::AlignCenter);
    QFont big = theme.texts.headlineSmall.font();
    big.setBold(true);
    avatar->setFont(big);
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 36px;")
                              .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    line->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new QLabel(profile.displayName, box);
    name->setFont(theme.texts.headlineSmall.font());
    texts->addWidget(name);
    if (profile.handle && !profile.handle->isEmpty()) {
        auto* handle = new QLabel(HandleUtils::formatForDisplay(*profile.handle), box);
        handle->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
        texts->addWidget(handle);
    }
    texts->addWidget(new QLabel(QString::number(profile.strategyCount) + QLatin1Char(' ')
            + settingsText("community.profile.posts"),
        box));
    line->addLayout(texts, 1);
    return box;
}

QWidget* postCard(const CommunityPostMetadata& post, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("profilePost"));
    card->setStyleSheet(QStringLiteral("#profilePost { background: %1; border-radius: 12px; }")
                            .arg(theme.scheme.surfaceContainer.name()));
    card->setFixedHeight(96);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    auto* title = new QLabel(post.title(), card);
    title->setFont(theme.texts.titleMedium.font());
    title->setWordWrap(true);
    column->addWidget(title);
    auto* context = new QLabel(post.tacticalContext(), card);
    context->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    column->addWidget(context);
    column->addStretch(1);
    return card;
}

} // namespace

UserProfileScreen::UserProfileScreen(state::ProviderContainer& container,
    routing::AppRouter& router, QString userId, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_userId(std::move(userId))
{
    setObjectName(QStringLiteral("UserProfileScreen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("profileScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "#profileScroll, #profileScroll > QWidget > QWidget { background: transparent; }"));
    auto* body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 24);
    m_column->setSpacing(8);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    // Over the scrolling page: back on the leading side, the member's menu on the other.
    auto* back = makeBackButton(this, [this] { leaveScreen(*m_router); });
    back->move(8, 8);
    back->raise();
    // Reporting and blocking another member; after a block the profile closes.
    CommunityModerationMenu::Config config;
    config.handle = m_userId;
    config.iconColor = currentTheme().scheme.onSurface;
    config.onBlocked = [this] {
        track(analytics::CommunityUserBlocked());
        this->container().invalidate(myBlocksProvider);
        if (m_router->canPop())
            m_router->pop();
    };
    auto* menu = new CommunityModerationMenu(this->container(), m_router, std::move(config), this);
    menu->setObjectName(QStringLiteral("moderationMenu"));
    m_menu = menu;
    // Watched once for the page's life: the two loads run when first watched.
    watch(localePreferenceProvider);
    watch(currentUserIdProvider);
    watch(userProfileProvider(m_userId));
    watch(userPublishedPostsProvider(m_userId));
    rebuildNow();
}

void UserProfileScreen::rebuild()
{
    const std::optional<QString> self = container().read(currentUserIdProvider);
    m_isOwn = self && *self == m_userId;
    const auto profile = container().read(userProfileProvider(m_userId));
    const PublishedPostsState posts = container().read(userPublishedPostsProvider(m_userId));
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget* body = m_column->parentWidget();
    if (profile.hasValue() && *profile.value()) {
        m_profileArea = Area::shown;
        m_column->addWidget(header(**profile.value(), body));
    } else if (profile.hasValue()) {
        m_profileArea = Area::missing;
        m_column->addWidget(errorPanel(settingsText("community.profile.userNotFound"), body));
    } else if (profile.isLoading()) {
        m_profileArea = Area::loading;
        m_column->addWidget(spinnerArea(body));
    } else {
        m_profileArea = Area::failed;
        m_column->addWidget(
            errorPanel(settingsText("community.profile.failedToLoadProfile"), body));
    }
    if (posts.hasValue() && !posts.value()->empty()) {
        m_postsArea = Area::shown;
        auto* grid = new QWidget(body);
        auto* cells = new QGridLayout(grid);
        cells->setContentsMargins(24, 8, 24, 8);
        cells->setSpacing(12);
        int index = 0;
        for (const CommunityPostMetadata& post : *posts.value()) {
            cells->addWidget(postCard(post, grid), index / 3, index % 3);
            ++index;
        }
        m_column->addWidget(grid);
    } else if (posts.hasValue()) {
        m_postsArea = Area::missing;
        QPushButton* create = nullptr;
        if (m_isOwn) {
            create = new QPushButton(settingsText("community.profile.createFirstStrategy"));
            create->setProperty("emphasised", true);
            create->setCursor(Qt::PointingHandCursor);
            create->setIcon(QIcon());
            routing::AppRouter* at = m_router;
            QObject::connect(create, &QPushButton::clicked, create,
                [at] { at->go(QStringLiteral("/strategy-editor")); });
        }
        m_column->addWidget(new EmptyState(
            { .icon = sportsBall,
                .title = settingsText(m_isOwn ? "community.profile.notPublishedYet"
                                              : "community.profile.noStrategiesPublished"),
                .action = create },
            body));
    } else if (posts.isLoading()) {
        m_postsArea = Area::loading;
        m_column->addWidget(spinnerArea(body));
    } else {
        m_postsArea = Area::failed;
        m_column->addWidget(errorPanel(settingsText("community.profile.failedToLoadPosts"), body));
    }
    m_column->addStretch(1);
    m_menu->setVisible(!m_isOwn);
    m_menu->move(width() - m_menu->sizeHint().width() - 12, 8);
    m_menu->raise();
}

void UserProfileScreen::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    m_menu->move(width() - m_menu->sizeHint().width() - 12, 8);
}

void UserProfileScreen::refresh()
{
    container().invalidate(userPublishedPostsProvider(m_userId));
    container().invalidate(userProfileProvider(m_userId));
}

void UserProfileScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("community-profile"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new UserProfileScreen(router.container(), router,
                arguments.value(QStringLiteral("userId")).toString(), parent);
        });
}

} // namespace velmora
