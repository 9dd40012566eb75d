/*
 * Shows one member's profile page: a header, then either a grid of their published posts or a
 * panel standing in for it. The constructor builds the fixed frame once (scroll area, back button,
 * moderation menu) and watches the providers; rebuild() then refills the column from their current
 * values. Profile and posts are judged separately, so one can show while the other is loading or
 * has failed. A pull only invalidates the two providers, and the new values arrive through the
 * same rebuild.
 */
#include "presentation/screens/user_profile_screen.h"

#include "core/network/error_text.h"
#include "core/utils/handle_utils.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/locale_preference_provider.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/community/profile_widgets.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The minimum height keeps room around the mark, so the area doesn't shrink to the spinner's own
// 32 pixels.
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

// Serves failed loads and the unknown user alike; only the message differs.
QWidget* errorPanel(const QString& message, QWidget* parent)
{
    return new EmptyState({ .icon = ShellIcons::errorOutline, .title = message }, parent);
}

} // namespace

// Order matters here: rebuild() uses m_column and m_menu without a null check, so both must exist
// before rebuildNow() at the end.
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
    // Pulled with the wheel or a drag at the top, or F5: the profile and its posts load again.
    auto* scroll = new PullRefreshArea(
        [this] {
            // The task returned is already complete, so the pull doesn't wait for the loads; their
            // progress shows in the page's own areas.
            refresh();
            return Task<void>::ready();
        },
        this);
    scroll->setObjectName(QStringLiteral("profileScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the screen's own filled background show through the viewport and the page. The
    // selectors depend on the object name set above.
    scroll->setStyleSheet(QStringLiteral(
        "#profileScroll, #profileScroll > QWidget > QWidget { background: transparent; }"));
    // Created without a parent because setWidget() below takes ownership.
    auto* body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 24);
    m_column->setSpacing(8);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    // Over the scrolling page: back on the leading side, the member's menu on the other.
    auto* back = makeBackButton(this, [this] { leaveScreen(*m_router); });
    // Placed by hand, as it floats outside the layout; raise() keeps it above the scroll area.
    back->move(8, 8);
    back->raise();
    // Reporting and blocking another member; after a block the profile closes.
    CommunityModerationMenu::Config config;
    config.handle = m_userId;
    config.iconColor = currentTheme().scheme.onSurface;
    // The block itself records its event and reloads the block list.
    config.onBlocked = [this] {
        // With no page beneath, there is nothing to pop and the profile stays open.
        if (m_router->canPop())
            m_router->pop();
    };
    // The constructor's parameter hides the container() accessor, hence this->.
    auto* menu = new CommunityModerationMenu(this->container(), m_router, std::move(config), this);
    menu->setObjectName(QStringLiteral("moderationMenu"));
    m_menu = menu;
    // Watched once for the page's life: the two loads run when first watched.
    watch(localePreferenceProvider);
    // rebuild() takes its values with read(), so each provider it reads is watched here to bring
    // on a new rebuild when it changes.
    watch(currentUserIdProvider);
    watch(userProfileProvider(m_userId));
    watch(userPublishedPostsProvider(m_userId));
    rebuildNow();
}

void UserProfileScreen::rebuild()
{
    const std::optional<QString> self = container().read(currentUserIdProvider);
    // With nobody signed in there is no id to compare, and the profile counts as another member's.
    m_isOwn = self && *self == m_userId;
    const auto profile = container().read(userProfileProvider(m_userId));
    const PublishedPostsState posts = container().read(userPublishedPostsProvider(m_userId));
    // Deleting a layout item leaves its widget alive, so widgets are disposed of separately:
    // hidden at once, destroyed later by the event loop. The grid is spared here; the posts
    // branches below either add it back or drop it.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != m_grid) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QWidget* body = m_column->parentWidget();
    // Two levels: the load has a value, and that value holds a profile. A loaded but empty value
    // means the user wasn't found. Values are tested before isLoading(), so a reload that still
    // carries the earlier value keeps showing it.
    if (profile.hasValue() && *profile.value()) {
        m_profileArea = Area::shown;
        m_column->addWidget(new ProfileHeader(**profile.value(), m_isOwn, body));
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
        // Kept across rebuilds: cells of posts already shown keep their stills.
        if (!m_grid)
            m_grid = new ProfilePostGrid(container(), m_router, {}, m_isOwn, m_userId, body);
        // A new grid starts empty and a kept one holds the earlier posts; both are filled here.
        m_grid->setPosts(*posts.value());
        m_grid->show();
        m_column->addWidget(m_grid);
    } else if (posts.hasValue()) {
        m_postsArea = Area::missing;
        dropGrid();
        // Stays null on another member's profile, which leaves the empty state without an action.
        QPushButton* create = nullptr;
        if (m_isOwn) {
            create = new QPushButton(settingsText("community.profile.createFirstStrategy"));
            create->setProperty("buttonKind", QStringLiteral("filled"));
            create->setCursor(Qt::PointingHandCursor);
            create->setIcon(iconOfGlyph(ShellIcons::add, currentTheme().scheme.onPrimary, 18));
            // The router is copied to a local so that the handler doesn't capture the screen; the
            // connection ends with the button.
            routing::AppRouter* at = m_router;
            QObject::connect(create, &QPushButton::clicked, create,
                [at] { at->go(QStringLiteral("/strategy-editor")); });
        }
        m_column->addWidget(new EmptyState(
            { .icon = outlined(ShellIcons::sportsSoccer),
                .title = settingsText(m_isOwn ? "community.profile.notPublishedYet"
                                              : "community.profile.noStrategiesPublished"),
                .action = create },
            body));
    } else if (posts.isLoading()) {
        m_postsArea = Area::loading;
        dropGrid();
        m_column->addWidget(spinnerArea(body));
    } else {
        m_postsArea = Area::failed;
        dropGrid();
        m_column->addWidget(errorPanel(settingsText("community.profile.failedToLoadPosts"), body));
    }
    // Takes up the spare height so the content stays at the top. The clearing loop removes it too,
    // so it is added on each rebuild.
    m_column->addStretch(1);
    // The menu hides itself when it has nothing to offer, as on the own profile opened by handle.
    m_menu->setVisible(!m_isOwn && !m_menu->items().empty());
    placeMenu();
    m_menu->raise();
}

// By now the grid is out of the layout but still a child of the page, so it must be hidden or it
// would linger on screen. Clearing the pointer makes the next non-empty posts build a new one.
void UserProfileScreen::dropGrid()
{
    if (!m_grid)
        return;
    m_grid->hide();
    m_grid->deleteLater();
    m_grid = nullptr;
}

void UserProfileScreen::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    placeMenu();
}

void UserProfileScreen::placeMenu()
{
    // At its own size, as far from the trailing edge as the back button is from the leading one.
    m_menu->resize(m_menu->sizeHint());
    // With a screen 400 wide and a menu 40 wide, x is 400 - 40 - 8 = 352, leaving 8 pixels at the
    // right.
    m_menu->move(width() - m_menu->width() - 8, 8);
}

void UserProfileScreen::refresh()
{
    container().invalidate(userPublishedPostsProvider(m_userId));
    container().invalidate(userProfileProvider(m_userId));
}

// The factory captures nothing: the container comes from the router and the user id from the
// route's arguments, so one registration serves every profile.
void UserProfileScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("community-profile"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new UserProfileScreen(router.container(), router,
                arguments.value(QStringLiteral("userId")).toString(), parent);
        });
}

} // namespace velmora
