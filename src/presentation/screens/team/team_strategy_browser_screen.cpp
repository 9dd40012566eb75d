/*
 * Shows a team's shared plays and folders as a grid, a list or an open folder, and turns taps,
 * menus and drops into flows that write to the library. Provider changes come in through rebuild
 * and user choices through small setters; both end in refreshContent, which picks an error, a
 * spinner or buildBody. buildBody filters the plays, reuses unchanged cards, makes the callbacks
 * anew and then either feeds the view already on screen or has showContent put up another. Which
 * page is up is held in m_kind and m_key, with one pointer set per view type, and these must
 * change together. The body waits until the stored preferences have been read, and work that ends
 * later checks m_alive before it touches the screen.
 */
#include "presentation/screens/team/team_strategy_browser_screen.h"

#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/team/team_library_writes.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/browser_action_bar.h"
#include "presentation/widgets/browser/browser_filter.h"
#include "presentation/widgets/browser/browser_folder_scope.h"
#include "presentation/widgets/browser/browser_grid_view.h"
#include "presentation/widgets/browser/browser_list_view.h"
#include "presentation/widgets/browser/parts/browser_badges.h"
#include "presentation/widgets/browser/parts/browser_lazy_area.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/cross_fade_host.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/layout_info.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/gamification/achievement_widgets.h"
#include "presentation/widgets/still_shown.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/team/team_doors.h"
#include "presentation/widgets/team/team_parts.h"

#include "data/providers/activity_preference_provider.h"
#include "data/providers/auth_provider.h"
#include "data/providers/home/player_home_markers.h"
#include "data/providers/team/team_folders.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/services/crypto/key_manager.h"
#include "domain/services/team/team_folder_tree.h"

#include "core/errors/business_exceptions.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr char32_t unarchiveIcon = 0xE169;

// Folders are handed over as expanded throughout; what the user has closed is kept apart in
// m_expandedFolders, so a rebuild from the manifest does not lose it.
BrowserFolder teamBrowserFolderOf(const TeamFolder& folder)
{
    return BrowserFolder { .id = folder.id(),
        .name = folder.name(),
        .parentId = folder.parentId(),
        .color = folder.colorArgb(),
        .description = folder.description(),
        .sortOrder = folder.order(),
        .isExpanded = true };
}

// Walks depth first. In a sound tree of 3 folders the deepest chain sits at depths 0, 1 and 2 and
// the last call, at depth 3, finds no children, so the limit is met only by broken data.
void collectRows(const TeamFolderManifest& manifest, const std::optional<QString>& parent,
    int depth, std::vector<std::pair<TeamFolder, int>>& rows)
{
    // A manifest that breaks the tree rules (a cycle) must not walk for ever.
    if (depth > static_cast<int>(manifest.folders().size()))
        return;
    for (const TeamFolder& child : TeamFolderTree::childrenOf(manifest, parent)) {
        // The folder is added before its children, which puts each parent directly above its own
        // subtree in the flat list.
        rows.emplace_back(child, depth);
        collectRows(manifest, child.id(), depth + 1, rows);
    }
}

QWidget* centredSpinner(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    auto* busy = new ProgressMark(32, box);
    busy->setRunning(true);
    column->addStretch(1);
    column->addWidget(busy, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// The chip of an archived play: the label in bold.
QWidget* archivedBadge(QWidget* parent)
{
    return new BrowserBadgeLabel(
        BrowserBadgeLabel::Look {
            .icon = 0,
            .text = teamText("team.archivedBadge"),
            .background = QColor(0x61, 0x61, 0x61),
            .foreground = Qt::white,
            .radius = 4,
            .textSize = 10,
            .bold = true,
            .iconSize = 12,
        },
        parent);
}

} // namespace

// Builds the menu by role: opening and copying for everyone, then moving, archiving and deleting
// for a coach. The ids are matched as text in handleItemAction, so an id changed here alone would
// leave its entry without effect.
std::vector<ItemAction> teamLibraryItemActions(
    const TeamStrategy& strategy, bool coach, bool hasFolders)
{
    std::vector<ItemAction> actions;
    actions.push_back(ItemAction { .id = QStringLiteral("open"),
        .icon = ShellIcons::openInNew,
        .label = teamText("team.openStrategy") });
    actions.push_back(ItemAction { .id = QStringLiteral("fork"),
        .icon = outlined(ShellIcons::libraryAdd),
        .label = teamText("team.saveCopyToPlaybook") });
    if (!coach)
        return actions;
    // With no folder to move to, the entry is left out.
    if (hasFolders)
        actions.push_back(ItemAction { .id = QStringLiteral("move"),
            .icon = outlined(ShellIcons::driveFileMove),
            .label = teamText("team.moveToFolder") });
    // One slot serves both directions: an archived play offers its return, any other play offers
    // archiving. Id, icon and label all follow this flag.
    const bool archived = strategy.status() == TeamStrategyStatus::archived;
    actions.push_back(
        ItemAction { .id = archived ? QStringLiteral("unarchive") : QStringLiteral("archive"),
            .icon = outlined(archived ? unarchiveIcon : ShellIcons::archive),
            .label = teamText(archived ? "team.unarchiveStrategy" : "team.archiveStrategy"),
            .dividerBefore = true });
    actions.push_back(ItemAction { .id = QStringLiteral("delete"),
        .icon = BrowserIcons::deleteOutline,
        .label = teamText("general.delete"),
        .destructive = true });
    return actions;
}

// Flattens the tree for display, starting from the folders without a parent. A holding B, followed
// by C, gives (A, 0), (B, 1), (C, 0), with siblings in the order childrenOf returns them.
std::vector<std::pair<TeamFolder, int>> teamLibraryFolderRows(const TeamFolderManifest& manifest)
{
    std::vector<std::pair<TeamFolder, int>> rows;
    collectRows(manifest, std::nullopt, 0, rows);
    return rows;
}

// Tells whether a failure comes from missing keys or access, which an unlock may cure. The type
// and code are tried first and the text last, so an error without a known type can still be
// recognised.
bool isLockedVaultFailure(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so the empty case has to be settled
    // first.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const TeamAccessDeniedException&) {
        return true;
    } catch (const TeamException& team) {
        // Another code does not settle the question: control leaves the handler and the text below
        // is searched as well.
        if (team.code() == QStringLiteral("NO_GSK") || team.code() == QStringLiteral("NO_DEK"))
            return true;
    } catch (...) {
    }
    // The text is lowered once and compared with the phrases as written, so a phrase added to the
    // list must be in lower case. "GSK not available" matches this way.
    const QString text = errorText(error).toLower();
    for (const char* phrase : { "group key unavailable", "gsk not available", "dek_unavailable",
             "encryption keys not available" }) {
        if (text.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

// A card as built, with what it was built from.
struct TeamStrategyBrowserScreen::BuiltItem {
    // What a card takes from the play's display entry.
    struct Look {
        // Stays pending when the play has no entry yet, or one with neither a value nor an error.
        BrowserItemResolution resolution = BrowserItemResolution::pending;
        QString name;
        QString activityId;
        // Id and change date of the decrypted copy take part because the thumbnail is made from
        // them: a newly saved copy must give a new card even when its name is the same.
        QString copyId;
        std::optional<DateTime> copyModifiedAt;

        // Defaulted, so a field added to Look joins the comparison in itemFor by itself.
        friend bool operator==(const Look&, const Look&) = default;
    };
    static Look lookOf(const state::AsyncValue<TeamStrategyDisplay>* entry)
    {
        Look look;
        // A value wins over an error, so an entry that holds both still counts as resolved. toItem
        // decides in the same order, and the two must agree or a cached card could differ from a
        // new one.
        if (entry && entry->value()) {
            const TeamStrategyDisplay& shown = *entry->value();
            look.resolution = BrowserItemResolution::resolved;
            look.name = shown.name;
            look.activityId = shown.activityId;
            look.copyId = shown.strategy.id();
            look.copyModifiedAt = shown.strategy.modifiedAt();
        } else if (entry && entry->hasError()) {
            look.resolution = BrowserItemResolution::failed;
        }
        return look;
    }

    // The four inputs from here to the bylines are what itemFor compares. A card may depend on
    // nothing else, or it would be reused after that other thing had changed.
    TeamStrategy record;
    Look look;
    bool coach = false;
    // Holds the label texts and not the user ids, so a member's new name yields a new card at the
    // next build.
    Bylines bylines;
    BrowserItem item;
};

// What one build shows, read once from the holders.
struct TeamStrategyBrowserScreen::Library {
    std::vector<BrowserFolder> folders;
    // The plays after search and sort, with their folders reconciled.
    BrowserItemList items;
    // Holds just the plays that have a folder; those at the top level are found in `items`.
    QHash<QString, std::vector<BrowserItem>> itemsByFolder;
};

TeamStrategyBrowserScreen::TeamStrategyBrowserScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("TeamStrategyBrowserScreen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Back goes through handleBack, which first climbs out of open folders before it leaves the
    // screen.
    QWidget* bar = teamTitleBar(this, teamText("team.teamStrategies"), [this] { handleBack(); });
    auto* line = qobject_cast<QHBoxLayout*>(bar->layout());
    m_newFolder = browserIconButton(BrowserIcons::createNewFolder, teamText("team.newFolder"), bar);
    m_newFolder->setObjectName(QStringLiteral("newTeamFolder"));
    m_newFolder->setAccessibleName(teamText("team.newFolder"));
    // Hidden until rebuild has read whether the viewer is a coach, so the button does not flash up
    // for other members.
    m_newFolder->hide();
    QObject::connect(m_newFolder, &QToolButton::clicked, this, [this] { createFolderHere(); });
    m_menu = browserIconButton(ShellIcons::moreVert, browserText("fieldEditor.moreOptions"), bar);
    m_menu->setObjectName(QStringLiteral("teamLibraryMenu"));
    // A new menu is made for each click and deletes itself on closing, so its check mark is taken
    // from the present state and needs no upkeep.
    QObject::connect(m_menu, &QToolButton::clicked, this, [this] {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* archived = menu->addAction(teamText("team.showArchived"));
        archived->setData(QStringLiteral("archived"));
        archived->setCheckable(true);
        archived->setChecked(m_showArchived);
        // The new value is worked out from the member and not from the action's own checked flag,
        // which keeps m_showArchived the one source of the setting.
        QObject::connect(archived, &QAction::triggered, this,
            [this](bool) { setShowArchived(!m_showArchived); });
        menu->popup(m_menu->mapToGlobal(QPoint(0, m_menu->height())));
    });
    if (line) {
        line->addWidget(m_newFolder);
        line->addWidget(m_menu);
    }
    outer->addWidget(bar);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 8, 12, 0);
    column->setSpacing(8);
    BrowserActionBar::Config config;
    config.searchHint = teamText("team.searchStrategies");
    config.searchOpen = false;
    // These callbacks use m_actionBar, which is assigned only after the configuration has been
    // filled. They reach it through `this`, so they see the finished bar when they run.
    config.onToggleSearch = [this] {
        m_searchOpen = !m_searchOpen;
        m_actionBar->setSearchOpen(m_searchOpen);
        // Closing the search also drops its text. Otherwise the library would stay filtered with
        // no field in sight to show why.
        if (!m_searchOpen) {
            m_query.clear();
            m_actionBar->clearSearchText();
        }
        refreshContent();
    };
    config.onSearchChanged = [this](const QString& text) {
        // Names become known as plays are resolved, which normally happens when a card is shown. A
        // search has to compare names of plays not yet scrolled to, so it asks for the whole list.
        resolveEverything();
        m_query = text;
        refreshContent();
    };
    config.viewMode = m_viewMode;
    config.onViewModeChanged = [this](BrowserViewMode mode) {
        m_viewMode = mode;
        // The list shows folders in place and has no open folder. A scope left behind would make
        // Back climb an unseen folder and would reappear on the return to the grid.
        if (mode == BrowserViewMode::list)
            m_scopeFolderId.reset();
        m_actionBar->setViewMode(mode);
        // Written as this->container() because the constructor's parameter of the same name hides
        // the method inside this body.
        runTeamAction(this->container()
                          .notifier(activityPreferenceProvider)
                          ->setTeamStrategyBrowserViewMode(browserViewModeName(mode)));
        refreshContent();
    };
    config.sortOption = m_sortOption;
    config.onSortChanged = [this](BrowserSortOption option) {
        // Sorting by name needs every name, as a search does. Dates come with the shared record
        // itself, so other orders do not ask for this.
        if (option == BrowserSortOption::name)
            resolveEverything();
        m_sortOption = option;
        m_actionBar->setSortOption(option);
        runTeamAction(this->container()
                          .notifier(activityPreferenceProvider)
                          ->setTeamStrategyBrowserSortOption(browserSortOptionName(option)));
        refreshContent();
    };
    // The bar waits for 250 ms without typing before it reports the text, so a quick word costs
    // one filter run instead of one per letter.
    config.searchDebounce = Scheduler::Milliseconds { 250 };
    m_actionBar = new BrowserActionBar(std::move(config), body);
    m_actionBar->setObjectName(QStringLiteral("teamLibraryBar"));
    m_actionBar->hide();
    column->addWidget(m_actionBar);
    m_host = new CrossFadeHost;
    column->addWidget(new ContentColumn(m_host, 1400, false, body), 1);
    m_barShadow = ScrolledBarShadow::attach(m_actionBar);
    outer->addWidget(body, 1);

    // Comes after the widgets are built, because reading the preferences ends in calls on
    // m_actionBar and in refreshContent, which needs m_host.
    run(loadPreferences());
    gamification::AchievementCelebrationMixin::showPendingCelebrations(*this);
    // The callback below may run after the screen has gone. The weak pointer expires together with
    // m_alive and does not itself keep anything alive.
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (alive.expired())
            return;
        runTeamAction(
            this->container().notifier(playerHomeMarkersManagerProvider)->markTeamContentSeen());
    });
    rebuildNow();
}

TeamStrategyBrowserScreen::~TeamStrategyBrowserScreen()
{
    *m_alive = false;
}

void TeamStrategyBrowserScreen::run(Task<void> operation)
{
    // Holds one task at a time: starting another operation replaces the one stored before.
    m_lastOperation = std::move(operation);
}

// An open folder has its own grid inside the panel, so that one is returned while a panel is up.
// The result is null in list mode and on the status pages.
BrowserGridView* TeamStrategyBrowserScreen::gridView() const
{
    return m_panel ? m_panelContent : m_grid;
}

Task<void> TeamStrategyBrowserScreen::loadPreferences()
{
    const std::weak_ptr<bool> alive = m_alive;
    const std::shared_ptr<ActivityPreferenceManager> manager
        = container().notifier(activityPreferenceProvider);
    // Declared outside the try, so a view mode that was read stays in use even if reading the sort
    // order then fails.
    std::optional<QString> mode;
    std::optional<QString> sort;
    try {
        Task<std::optional<QString>> readingMode = manager->getTeamStrategyBrowserViewMode();
        mode = co_await readingMode;
        Task<std::optional<QString>> readingSort = manager->getTeamStrategyBrowserSortOption();
        sort = co_await readingSort;
    } catch (...) {
        // Storage not open: the defaults stand.
    }
    // The reads may end after the screen has closed, so this test has to precede every use of a
    // member.
    if (alive.expired())
        co_return;
    if (mode)
        m_viewMode = browserViewModeFromName(mode);
    if (sort)
        m_sortOption = browserSortOptionFromName(sort);
    m_actionBar->setViewMode(m_viewMode);
    m_actionBar->setSortOption(m_sortOption);
    // Set after a failed read too. buildBody shows a spinner until this is true, so skipping it on
    // failure would leave the library behind the spinner for good.
    m_preferencesLoaded = true;
    refreshContent();
}

void TeamStrategyBrowserScreen::rebuild()
{
    // The same holders all along: watched once (each watch reads the whole list).
    if (!m_watching) {
        m_watching = true;
        watch(teamStrategiesProvider);
        watch(teamFoldersProvider);
        watch(teamStrategyDisplayCacheProvider);
        watch(isTeamCoachProvider);
        watch(teamStrategyResolutionProgressProvider);
    }
    // Read afresh on each rebuild, since a change in any of the watched providers leads here
    // without saying which one it was.
    const bool coach = container().read(isTeamCoachProvider);
    const std::optional<double> progress = container().read(teamStrategyResolutionProgressProvider);
    m_newFolder->setVisible(coach);
    m_actionBar->setProgress(progress);
    refreshContent();
}

// The one way to bring the page up to date: setters change a member and then call this. It works
// from the holders and members alone, so calling it once too often shows the same page again.
void TeamStrategyBrowserScreen::refreshContent()
{
    m_refresh.run([this] {
        const state::AsyncValue<std::vector<TeamStrategy>> strategies
            = container().read(teamStrategiesProvider);
        // The error page appears only when there is nothing to show. A reload that fails while
        // older plays are still held leaves them on screen.
        if (!strategies.hasValue() && strategies.hasError()) {
            m_actionBar->hide();
            showContent(QStringLiteral("error"), {}, [this] {
                return new ErrorStateView(
                    teamText("team.failedToLoadStrategies"),
                    [this] { container().invalidate(teamStrategiesProvider); },
                    teamText("general.retry"));
            });
            return;
        }
        if (!strategies.hasValue()) {
            m_actionBar->hide();
            showContent(QStringLiteral("loading"), {}, [] { return centredSpinner(nullptr); });
            return;
        }
        buildBody(*strategies.value());
    });
}

void TeamStrategyBrowserScreen::showContent(
    const QString& kind, const QString& key, const std::function<QWidget*()>& build)
{
    // Nothing is built when the same page is already up. New data therefore does not reach a view
    // through here; buildBody and showScope pass it to the existing view before they come to this
    // call.
    if (m_content && kind == m_kind && key == m_key)
        return;
    // The views are keyed by the layout and the open folder: a change of either cross-fades.
    const auto isView = [](const QString& k) {
        return k == QStringLiteral("grid") || k == QStringLiteral("list")
            || k == QStringLiteral("scope");
    };
    // Worked out before m_kind is overwritten below, since it compares the old page with the new
    // one. Grid to folder fades, while spinner to grid swaps at once.
    const bool fade = m_content && isView(m_kind) && isView(kind);
    // The pointers are cleared before `build` runs, because `build` sets the one that belongs to
    // the new view. Clearing them afterwards would lose it, and the tests below would find no view
    // to attach to.
    m_list = nullptr;
    m_grid = nullptr;
    m_panel = nullptr;
    m_panelBackground = nullptr;
    m_panelContent = nullptr;
    m_kind = kind;
    m_key = key;
    m_content = build();
    // Pulled past its top, the library loads the team's plays and folders again.
    const std::weak_ptr<bool> alive = m_alive;
    PullRefreshWatch::Refresh pulled = [this, alive]() -> Task<void> {
        if (!alive.expired()) {
            container().invalidate(teamStrategiesProvider);
            container().invalidate(teamFoldersProvider);
        }
        return Task<void>::ready();
    };
    // A view brings its own scroll area and gets a watcher on it. The empty and no-results pages
    // have none and are wrapped in one below; spinners and the error page take no pull. One branch
    // runs, so moving `pulled` in each is fine.
    if (m_list)
        new PullRefreshWatch(*m_list->area(), std::move(pulled));
    else if (m_grid)
        new PullRefreshWatch(*m_grid->area(), std::move(pulled));
    else if (m_panelContent)
        new PullRefreshWatch(*m_panelContent->area(), std::move(pulled));
    else if (kind == QStringLiteral("empty") || kind == QStringLiteral("noResults")) {
        auto* area = new PullRefreshArea(std::move(pulled));
        area->setObjectName(QStringLiteral("teamLibraryPull"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(m_content);
        // From here on the wrapping area is the content, so the host and the bar's shadow below
        // are given the scrolling widget and not the page inside it.
        m_content = area;
    }
    m_host->setContent(m_content, fade);
    m_barShadow->followIn(m_content);
}

// Gives an empty manifest while none is loaded, so callers can look up and loop without a test of
// their own.
TeamFolderManifest TeamStrategyBrowserScreen::manifestNow() const
{
    const state::AsyncValue<TeamFolderManifest> folders = container().read(teamFoldersProvider);
    return folders.value().value_or(TeamFolderManifest::empty());
}

// The full list with archived plays, regardless of what the screen shows; empty until it has
// loaded.
std::vector<TeamStrategy> TeamStrategyBrowserScreen::strategiesNow() const
{
    return container().read(teamStrategiesProvider).value().value_or(std::vector<TeamStrategy> {});
}

// Stricter than manifestNow: during a reload or after an error the answer is no, even if an older
// manifest is still held, so moving is offered only on a settled list.
bool TeamStrategyBrowserScreen::hasFolders() const
{
    const state::AsyncValue<TeamFolderManifest> folders = container().read(teamFoldersProvider);
    return !folders.isLoading() && !folders.hasError() && folders.value()
        && !folders.value()->folders().empty();
}

void TeamStrategyBrowserScreen::buildBody(const std::vector<TeamStrategy>& strategies)
{
    // Building earlier would show the default view first and then jump to the stored one.
    if (!m_preferencesLoaded) {
        m_actionBar->hide();
        showContent(QStringLiteral("preferences"), {}, [] { return centredSpinner(nullptr); });
        return;
    }
    // Refreshes also come from typing, sorting and toggling, with the same plays. Comparing with
    // the last list warmed keeps them from queuing this work again.
    if (!m_warmed || *m_warmed != strategies) {
        // Entries of plays whose stored copy is still fresh need no decryption.
        m_warmed = strategies;
        const std::weak_ptr<bool> alive = m_alive;
        // The callback takes its own copy of the list, since the reference given to buildBody may
        // no longer be valid when the frame has passed.
        Scheduler::current().addPostFrameCallback([this, alive, strategies] {
            if (alive.expired())
                return;
            const auto cache = container().notifier(teamStrategyDisplayCacheProvider);
            // Stale entries go before the warming, so that it starts from what is left.
            cache->evictStale(strategies);
            runTeamAction(cache->warmFromCache(strategies));
        });
    }
    std::vector<TeamStrategy> visible;
    for (const TeamStrategy& strategy : strategies) {
        if (m_showArchived || strategy.status() != TeamStrategyStatus::archived)
            visible.push_back(strategy);
    }
    const TeamFolderManifest manifest = manifestNow();
    // Tested on the visible plays: a team whose plays are all archived, with no folders, lands
    // here too. The switch for archived plays sits in the title bar and so stays within reach.
    if (visible.empty() && manifest.folders().empty()) {
        m_actionBar->hide();
        const std::shared_ptr<KeyManager> keys = container().read(backendKeyManagerProvider);
        const bool locked = !keys || !keys->hasActiveDek();
        // The key state is part of the page's key. Without it an unlock would keep the locked
        // page, since showContent would find the same kind already up.
        showContent(QStringLiteral("empty"), locked ? QStringLiteral("locked") : QString(),
            [this] { return emptyState(); });
        return;
    }
    m_actionBar->show();
    const bool coach = container().read(isTeamCoachProvider);
    const TeamStrategyDisplayMap display = container().read(teamStrategyDisplayCacheProvider);
    std::vector<BrowserItem> built;
    built.reserve(visible.size());
    QHash<QString, TeamStrategy> index;
    // A library's plays come from a few members: each label is looked up once per build.
    QHash<QString, QString> labels;
    // Plays without a user id cannot be looked up in `labels`, so their shared label is kept here,
    // again fetched at most once per build.
    std::optional<QString> nobody;
    const auto labelOf = [&](const std::optional<QString>& userId) -> QString {
        if (!userId) {
            if (!nobody)
                nobody = displayNameFor(std::nullopt);
            return *nobody;
        }
        auto found = labels.constFind(*userId);
        if (found == labels.constEnd())
            found = labels.insert(*userId, displayNameFor(userId));
        return *found;
    };
    for (const TeamStrategy& strategy : visible) {
        // An edit is named only when someone other than the sharer made it. Shared and updated by
        // A gives one name; shared by A and updated by B gives both.
        const bool edited = strategy.updatedBy() && strategy.updatedBy() != strategy.sharedBy();
        built.push_back(itemFor(strategy, display.find(strategy.id()), coach,
            { labelOf(strategy.sharedBy()),
                edited ? std::optional<QString>(labelOf(strategy.updatedBy())) : std::nullopt }));
        index.insert(strategy.id(), strategy);
    }
    // Cards of plays no longer shown are let go.
    for (auto it = m_builtItems.begin(); it != m_builtItems.end();) {
        // erase returns the next position, so the iterator is advanced in one branch or the other,
        // not in both.
        if (index.contains(it.key()))
            ++it;
        else
            it = m_builtItems.erase(it);
    }
    const BrowserItemList filtered
        = browserFilterSort(BrowserItemList(std::move(built)), {}, m_query, m_sortOption);
    // A query of blanks does not count as a search. With no query and no plays the code goes on,
    // so that folders without plays still appear.
    if (filtered.empty() && !m_query.trimmed().isEmpty()) {
        showContent(QStringLiteral("noResults"), {}, [] {
            return new EmptyState({ .icon = BrowserIcons::searchOff,
                .title = teamText("team.noStrategiesFound"),
                .message = teamText("team.tryDifferentSearch") });
        });
        return;
    }
    Library library;
    for (const TeamFolder& folder : manifest.folders())
        library.folders.push_back(teamBrowserFolderOf(folder));
    library.items = browserReconcileFolders(filtered, library.folders);
    // Groups the reconciled items rather than `filtered`, so the groups and the item list agree on
    // where a play belongs.
    for (const BrowserItem& item : library.items) {
        if (item.folderId())
            library.itemsByFolder[*item.folderId()].push_back(item);
    }
    m_callbacks = makeCallbacks(coach);
    // The callbacks look plays up by id among the visible ones.
    const auto shared = std::make_shared<QHash<QString, TeamStrategy>>(std::move(index));
    m_callbacks.onOpen = [this, shared](const QString& id) {
        if (const auto found = shared->constFind(id); found != shared->constEnd())
            run(open(*found));
    };
    m_callbacks.onItemAction = [this, shared](const QString& action, const QString& id) {
        if (const auto found = shared->constFind(id); found != shared->constEnd())
            run(handleItemAction(action, *found));
    };
    // Role and index are those of this build, but hasFolders is asked when the menu opens, so
    // folders that have arrived since then count.
    m_callbacks.itemActions = [this, shared, coach](const QString& id) {
        const auto found = shared->constFind(id);
        return found == shared->constEnd() ? std::vector<ItemAction> {}
                                           : teamLibraryItemActions(*found, coach, hasFolders());
    };
    if (coach)
        m_callbacks.onDropOnItem = [this, shared](const QString& target, const BrowserIdSet& ids) {
            run(createFolderFromDrop(target, ids, *shared));
        };
    // A drop on a play makes a folder beside it, so everything dragged must already sit in the
    // target's folder. With the target in A, plays from A are accepted and one from B refuses the
    // whole drop. An id without a visible play counts as having no folder.
    m_callbacks.canDropOnItem
        = [shared](const QString& target, const BrowserIdSet& ids) -> std::optional<bool> {
        const auto found = shared->constFind(target);
        if (found == shared->constEnd())
            return false;
        for (const QString& id : ids) {
            const auto dragged = shared->constFind(id);
            const std::optional<QString> folder
                = dragged == shared->constEnd() ? std::nullopt : dragged->folderId();
            if (folder != found->folderId())
                return false;
        }
        return true;
    };
    // Resolves plays as their cards come into view, so opening a large library does not resolve it
    // as a whole. Search and sorting by name go round this through resolveEverything.
    m_callbacks.onItemShown = [this, shared](const QString& id) {
        if (const auto found = shared->constFind(id); found != shared->constEnd())
            container().notifier(teamStrategyDisplayCacheProvider)->request(*found);
    };

    if (m_viewMode == BrowserViewMode::list) {
        BrowserListView::Input input { library.items, library.folders, m_callbacks, {},
            m_expandedFolders };
        // The list on screen takes the new input and stays the same widget. Going on to
        // showContent would change nothing, as it returns early for a page that is already up.
        if (m_kind == QStringLiteral("list") && m_list) {
            m_list->setInput(std::move(input));
            return;
        }
        showContent(QStringLiteral("list"), {}, [&] {
            m_list = new BrowserListView(std::move(input));
            return m_list;
        });
        return;
    }
    // Points into library.folders, so that vector must not change between here and showScope.
    const BrowserFolder* opened = nullptr;
    if (m_scopeFolderId) {
        for (const BrowserFolder& folder : library.folders) {
            if (folder.id == *m_scopeFolderId)
                opened = &folder;
        }
        // The open folder went (another coach deleted it): back at the root.
        if (!opened)
            m_scopeFolderId.reset();
    }
    if (opened) {
        showScope(library, *opened, coach);
        return;
    }
    // No folder is given as the level, which makes this the grid of the top level; showScope
    // passes the folder it wants.
    BrowserGridView::Input input { library.items, library.folders, library.itemsByFolder,
        m_callbacks, {}, std::nullopt, {} };
    if (m_kind == QStringLiteral("grid") && m_grid) {
        m_grid->setInput(std::move(input));
        return;
    }
    showContent(QStringLiteral("grid"), {}, [&] {
        m_grid = new BrowserGridView(std::move(input));
        return m_grid;
    });
}

void TeamStrategyBrowserScreen::showScope(
    const Library& library, const BrowserFolder& folder, bool coach)
{
    const std::weak_ptr<bool> alive = m_alive;
    // The configuration points into `library`, and gridInput captures by reference. Both are valid
    // only while buildBody is running, so these parts are for use during this call and not for
    // keeping.
    BrowserFolderScopeConfig scope { .folder = folder,
        .folders = &library.folders,
        .itemsByFolder = &library.itemsByFolder,
        .gridInput =
            [&](std::optional<QString> level) {
                return BrowserGridView::Input { library.items, library.folders,
                    library.itemsByFolder, m_callbacks, {}, std::move(level), {} };
            },
        .rootLabel = teamText("team.teamStrategies"),
        .selection = {},
        .onNavigate =
            [this, alive](std::optional<QString> id) {
                if (!alive.expired())
                    openFolder(std::move(id));
            },
        .onDrop = {},
        .onClose =
            [this, alive] {
                if (!alive.expired())
                    exitFolder();
            },
        .onBackdropDrop = {} };
    if (coach) {
        scope.onDrop = [this, alive](const BrowserIdSet& ids, std::optional<QString> target) {
            if (!alive.expired())
                run(moveToFolder(ids, std::move(target)));
        };
        // Dropping on the backdrop takes a play out by one level: from B inside A it goes to A,
        // from a top-level folder to no folder. The parent is copied into the lambda because
        // `folder` belongs to the passing library.
        scope.onBackdropDrop = [this, alive, parent = folder.parentId](const QString& dragged) {
            if (!alive.expired()) {
                BrowserIdSet one;
                one.insert(dragged);
                run(moveToFolder(one, parent));
            }
        };
    }
    // While the same folder stays open its panel is updated in place. Another folder has another
    // key and so gets a new panel with a cross-fade.
    if (m_kind == QStringLiteral("scope") && m_key == folder.id && m_panel) {
        updateBrowserFolderScope(scope, *m_panel, *m_panelBackground, *m_panelContent);
        return;
    }
    showContent(QStringLiteral("scope"), folder.id, [&] {
        m_panel = makeBrowserFolderScope(scope, m_panelBackground, m_panelContent);
        return m_panel;
    });
}

// Returns the card built earlier when nothing it was made from has changed, so a refresh caused by
// one resolved play does not make every card anew.
BrowserItem TeamStrategyBrowserScreen::itemFor(const TeamStrategy& strategy,
    const state::AsyncValue<TeamStrategyDisplay>* entry, bool coach, const Bylines& bylines)
{
    const BuiltItem::Look look = BuiltItem::lookOf(entry);
    const auto found = m_builtItems.find(strategy.id());
    if (found != m_builtItems.end() && found->coach == coach && found->look == look
        && found->bylines == bylines && found->record == strategy)
        return found->item;
    BrowserItem item = toItem(strategy, entry, coach, subtitleOf(bylines));
    // Replaces an entry already stored under this id, so there is one card per play, always with
    // the inputs it was built from.
    m_builtItems.insert(strategy.id(), BuiltItem { strategy, look, coach, bylines, item });
    return item;
}

// Works from its arguments alone. A card that came to depend on other state would need that state
// added to BuiltItem and to the comparison in itemFor.
BrowserItem TeamStrategyBrowserScreen::toItem(const TeamStrategy& strategy,
    const state::AsyncValue<TeamStrategyDisplay>* entry, bool coach, const QString& subtitle) const
{
    const std::optional<TeamStrategyDisplay> record
        = entry ? entry->value() : std::optional<TeamStrategyDisplay>();
    // A play that has not been updated since it was shared uses the sharing date, so sorting and
    // the date chip have a date in either case.
    const DateTime modified = strategy.updatedAt().value_or(strategy.sharedAt());
    BrowserItem::Fields fields;
    fields.id = strategy.id();
    fields.folderId = strategy.folderId();
    fields.modifiedAt = modified;
    fields.createdAt = strategy.sharedAt();
    fields.subtitle = subtitle;
    if (record) {
        fields.name = record->name;
        fields.activityId = record->activityId;
        fields.resolution = BrowserItemResolution::resolved;
        // The thumbnail belongs to the decrypted copy, so it takes that copy's id and date; the
        // shared record's date stands in when the copy has none.
        fields.thumbnail = StoredThumbnail { record->strategy.id(), record->activityId,
            record->strategy.modifiedAt().value_or(modified) };
    } else {
        // No name is set for a play that is not resolved; the resolution tells the card whether to
        // show waiting or failure. A missing entry counts as pending.
        fields.resolution = entry && entry->hasError() ? BrowserItemResolution::failed
                                                       : BrowserItemResolution::pending;
        fields.thumbnail = PendingThumbnail {};
    }
    const bool archived = strategy.status() == TeamStrategyStatus::archived;
    if (archived)
        fields.badges.append(BrowserBadge { BrowserBadgeSlot::topLeft, archivedBadge });
    fields.badges.append(BrowserBadge { BrowserBadgeSlot::bottomLeft,
        [modified](QWidget* parent) { return makeModifiedDateChip(modified, parent); } });
    // Dragging moves plays between folders, which is for coaches, so the cards of other members
    // stay put.
    fields.draggable = coach;
    fields.dimmed = archived;
    return BrowserItem(std::move(fields));
}

QString TeamStrategyBrowserScreen::displayNameFor(const std::optional<QString>& userId) const
{
    return container().read(memberDisplayLabelProvider(userId));
}

// Joins one or two bylines: A alone gives the sharer's text, while A with editor B adds a dot and
// the edited text.
QString TeamStrategyBrowserScreen::subtitleOf(const Bylines& bylines)
{
    QString text = teamText("team.byUser", { { QStringLiteral("name"), bylines.sharedBy } });
    if (bylines.editedBy)
        text += QStringLiteral(" · ")
            + teamText("team.editedByUser", { { QStringLiteral("name"), *bylines.editedBy } });
    return text;
}

QWidget* TeamStrategyBrowserScreen::emptyState()
{
    const std::shared_ptr<KeyManager> keys = container().read(backendKeyManagerProvider);
    // With no key available the page offers the unlock in place of saying that nothing has been
    // shared. buildBody makes the same test for the page's key, and the two must stay alike.
    if (!keys || !keys->hasActiveDek()) {
        QPushButton* unlock = teamButton(teamText("general.unlock"), "filled", nullptr);
        // The pointer is captured on its own and the button is the connection's context, so the
        // handler does not depend on this screen and ends with the button.
        routing::AppRouter* router = m_router;
        QObject::connect(
            unlock, &QPushButton::clicked, unlock, [router] { showUnlockDialog(*router); });
        auto* state = new EmptyState({ .icon = team_icons::lock,
            .title = teamText("team.unlockToViewStrategies"),
            .message = teamText("team.unlockToViewDescription"),
            .action = unlock });
        state->setObjectName(QStringLiteral("teamLibraryLocked"));
        return state;
    }
    auto* state = new EmptyState({ .icon = ShellIcons::sportsRugby,
        .title = teamText("team.noStrategiesSharedYet"),
        .message = teamText("team.noStrategiesSharedDescription") });
    state->setObjectName(QStringLiteral("teamLibraryEmpty"));
    // The ball of the user's own sport (rugby's without one chosen).
    const QString activity
        = container().read(selectedActivityProvider).value_or(QStringLiteral("rugby"));
    QColor ink = currentTheme().scheme.onSurfaceVariant;
    // Halves whatever opacity the theme colour has, so a fully opaque ink ends at 0.5.
    ink.setAlphaF(ink.alphaF() * 0.5);
    auto* ball = new SportIcon(activity, ink, 64, state);
    ball->setObjectName(QStringLiteral("teamLibraryEmptySport"));
    // replaceWidget hands back the layout item of the old icon, which the caller must delete. The
    // icon widget itself is not deleted by this and would still show at its old place, hence the
    // hide that follows.
    delete state->layout()->replaceWidget(state->icon(), ball);
    state->icon()->hide();
    return state;
}

void TeamStrategyBrowserScreen::resolveEverything()
{
    const state::AsyncValue<std::vector<TeamStrategy>> strategies
        = container().read(teamStrategiesProvider);
    // Takes the unfiltered list, so archived plays are resolved as well and their names are ready
    // if they are shown later.
    if (strategies.value())
        container().notifier(teamStrategyDisplayCacheProvider)->resolveAll(*strategies.value());
}

// Makes the callbacks that need no lookup of plays; buildBody adds those that do. Entries left
// unset for other members are how the views learn that an action is not offered.
BrowserCallbacks TeamStrategyBrowserScreen::makeCallbacks(bool coach)
{
    BrowserCallbacks callbacks;
    callbacks.onOpenFolder = [this](const QString& id) { openFolder(id); };
    callbacks.onToggleFolder = [this](const QString& id) {
        // A folder without an entry counts as expanded, so its first toggle stores false and
        // closes it.
        m_expandedFolders[id] = !m_expandedFolders.value(id, true);
        refreshContent();
    };
    callbacks.onFolderAction
        = [this](const QString& action, const QString& id) { run(handleFolderAction(action, id)); };
    if (!coach)
        return callbacks;
    callbacks.folderActions = [](const QString&) {
        return std::vector<ItemAction> {
            ItemAction { .id = QStringLiteral("rename"),
                .icon = BrowserIcons::editNote,
                .label = teamText("team.renameFolder") },
            ItemAction { .id = QStringLiteral("delete"),
                .icon = team_icons::deleteIcon,
                .label = teamText("team.deleteFolder"),
                .destructive = true },
        };
    };
    // A drop without a folder id is a drop on the top level and takes the plays out of their
    // folder.
    callbacks.onDropOnFolder = [this](const BrowserIdSet& ids, const std::optional<QString>& id) {
        run(moveToFolder(ids, id));
    };
    return callbacks;
}

void TeamStrategyBrowserScreen::openFolder(std::optional<QString> folderId)
{
    // The id is not checked here: buildBody goes back to the top level when it finds no such
    // folder.
    m_scopeFolderId = std::move(folderId);
    refreshContent();
}

void TeamStrategyBrowserScreen::exitFolder()
{
    if (!m_scopeFolderId)
        return;
    const std::optional<TeamFolder> open = manifestNow().byId(*m_scopeFolderId);
    // Climbs one level: from C in B in A it leads to B. If the open folder has gone from the
    // manifest, its parent is unknown and the top level is shown.
    m_scopeFolderId = open ? open->parentId() : std::nullopt;
    refreshContent();
}

void TeamStrategyBrowserScreen::handleBack()
{
    // Each press climbs one folder, and the screen is left only from the top level.
    if (m_scopeFolderId) {
        exitFolder();
        return;
    }
    leaveScreen(*m_router, QStringLiteral("/strategy-browser?tab=team"));
}

void TeamStrategyBrowserScreen::setShowArchived(bool show)
{
    m_showArchived = show;
    refreshContent();
}

void TeamStrategyBrowserScreen::createFolderHere()
{
    // The new folder goes into the one that is open. In list mode none is open, so it is made at
    // the top level.
    run(createFolder(m_scopeFolderId));
}

// Returns whether the failure was about missing keys, not whether a dialog appeared. It is true
// even when the screen is no longer shown, so that callers do not add an error message of their
// own.
bool TeamStrategyBrowserScreen::offerUnlockIfLocked(const std::exception_ptr& error)
{
    if (!isLockedVaultFailure(error))
        return false;
    if (!StillShown(this))
        return true;
    showUnlockDialog(*m_router);
    return true;
}

} // namespace velmora
