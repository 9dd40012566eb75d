/*
 * Shows the library screen: a tab bar, the plays tab with its search and sort bar, a templates tab
 * for coaches, and the team tab. Providers drive it: rebuild() watches the filter, the role and
 * the caches, and refreshContent() derives the visible content again from those caches and the
 * screen's own fields. User actions change a field such as the query, the open folder or the
 * selection, and then call refreshContent(). showContent() keeps the current widget while its kind
 * and key stay the same, so updateViews() can feed new input into a standing view. Slow work runs
 * as tasks through run(), and later callbacks check a weak copy of m_alive before touching the
 * screen.
 */
#include "presentation/screens/browser/strategy_browser_screen.h"

#include "presentation/routing/leave_keys.h"
#include "presentation/widgets/gamification/achievement_widgets.h"

#include "presentation/widgets/common/painted_parts.h"
#include "presentation/widgets/team/team_hub_view.h"

#include "data/providers/content/default_content_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/helpers/library_open.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/browser/library_storage.h"
#include "presentation/screens/browser/strategy_browser_mapping.h"
#include "presentation/screens/browser/template_gallery.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/browser_action_bar.h"
#include "presentation/widgets/browser/browser_choices.h"
#include "presentation/widgets/browser/browser_filter.h"
#include "presentation/widgets/browser/browser_folder_scope.h"
#include "presentation/widgets/browser/browser_grid_view.h"
#include "presentation/widgets/browser/browser_list_view.h"
#include "presentation/widgets/browser/parts/browser_activity_filter.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/help_button.h"
#include "presentation/widgets/defaults/default_folder_scope.h"
#include "presentation/widgets/defaults/get_started_section.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/cross_fade_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/sync/sync_status_indicator.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

// The activity filter as the get-started slot takes it.
QStringList filteredSports(const BrowserIdSet& filter)
{
    // The list keeps the iteration order of the set. updateViews() compares such lists element by
    // element to see whether the filter has changed.
    return QStringList(filter.begin(), filter.end());
}

// The phantom card of the empty library.
class PhantomCard : public QWidget {
public:
    PhantomCard(QString message, QWidget* parent)
        : QWidget(parent)
        , m_message(std::move(message))
    {
        setObjectName(QStringLiteral("phantomCard"));
        // The painted hint reads as the card (assistive tools, walks).
        setAccessibleName(m_message);
    }
    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        painter.setPen(QPen(theme.scheme.outlineVariant, 1));
        painter.setBrush(Qt::NoBrush);
        // Moving the edges in by half a pixel centres the 1-pixel pen on the pixel row, so the
        // line stays crisp and is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        QColor icon = browserMutedColor();
        icon.setAlphaF(0.5);
        // Icon and text are placed as one block around the middle. In a card 160 high, top is 36,
        // the icon fills 36 to 76, and the text starts at 88 with 64 of height, ending 8 above the
        // bottom.
        const double top = height() / 2.0 - 44;
        paintIcon(painter, QRectF(0, top, width(), 40), BrowserIcons::folderOpen, icon, 40);
        painter.setPen(browserMutedColor());
        painter.setFont(theme.texts.bodyMedium.font());
        painter.drawText(QRectF(12, top + 52, width() - 24, height() - top - 60),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_message);
    }

private:
    QString m_message;
};

} // namespace

// The tab bar of the library: icon and label per tab, the selected one on a tinted pill.
class StrategyBrowserScreen::TabBar : public QWidget, public PaintedParts {
public:
    struct Tab {
        char32_t icon;
        QString label;
    };
    TabBar(std::function<void(int)> onSelect, QWidget* parent)
        : QWidget(parent)
        , m_onSelect(std::move(onSelect))
    {
        // The same height as the selection bar, which takes this bar's place while items are
        // selected, so the content below does not jump.
        setFixedHeight(60);
        installPaintedParts();
    }
    // Each tab reads as its label (assistive tools, walks).
    int paintedPartCount() const override { return static_cast<int>(m_tabs.size()); }
    QString paintedPartName(int index) const override { return m_tabs[size_t(index)].label; }
    QRect paintedPartRect(int index) const override { return tabRect(index); }
    // Replaces the tabs and the marked one together, so that no paint can pair a new list with an
    // old index.
    void setTabs(std::vector<Tab> tabs, int current)
    {
        m_tabs = std::move(tabs);
        m_current = current;
        update();
    }
    void setCurrent(int current)
    {
        m_current = current;
        update();
    }
    const std::vector<Tab>& tabs() const { return m_tabs; }
    // Shared by painting, hit testing and the painted parts, so the three always agree. At a width
    // of 360 with three tabs each share is 120, and tab 1 gets x 126 and width 108. The count is
    // at least 1 to keep the division valid before the tabs are set.
    QRect tabRect(int index) const
    {
        const int n = std::max<int>(1, static_cast<int>(m_tabs.size()));
        const int w = width() / n;
        return { index * w + 6, 8, w - 12, height() - 16 };
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release in the 12-pixel gap between two tabs, or above or below them, selects nothing.
        for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
            if (tabRect(i).contains(event->position().toPoint()))
                m_onSelect(i);
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        const QFont font = theme.texts.labelLarge.font();
        const QFontMetricsF metrics(font);
        // The bar stands on the page.
        const ContainerColours pill
            = Tones::containerOn(theme.scheme.primary, theme.scaffoldBackground);
        for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
            const QRectF r = tabRect(i);
            const bool selected = i == m_current;
            if (selected) {
                // The outline is optional; without one the pen must be switched off explicitly, or
                // the painter would draw with the pen it already has.
                painter.setPen(pill.outline ? QPen(*pill.outline, 1) : QPen(Qt::NoPen));
                painter.setBrush(pill.fill);
                painter.drawRoundedRect(r, 12, 12);
            }
            const QColor colour = selected ? pill.ink : browserMutedColor();
            const double labelWidth = metrics.horizontalAdvance(m_tabs[i].label);
            // Icon 18, gap 6 and the label form one centred group, which is why the text starts 24
            // to the right of the group's left edge.
            const double total = 18 + 6 + labelWidth;
            const double left = r.center().x() - total / 2;
            paintIcon(
                painter, QRectF(left, r.center().y() - 9, 18, 18), m_tabs[i].icon, colour, 18);
            painter.setFont(font);
            painter.setPen(colour);
            // Two spare pixels keep rounding of the measured width from clipping the last letter.
            painter.drawText(QRectF(left + 24, r.top(), labelWidth + 2, r.height()),
                Qt::AlignLeft | Qt::AlignVCenter, m_tabs[i].label);
        }
    }

private:
    std::function<void(int)> m_onSelect;
    std::vector<Tab> m_tabs;
    int m_current = 0;
};

// The library as the plays tab shows it after one read of the caches.
struct StrategyBrowserScreen::Library {
    std::vector<StrategyMetadata> entries;
    std::vector<StrategyGroup> groups;
    std::vector<BrowserFolder> folders;
    BrowserItemList visible;
    QHash<QString, std::vector<BrowserItem>> itemsByFolder;
};

StrategyBrowserScreen::StrategyBrowserScreen(state::ProviderContainer& container,
    routing::AppRouter* router, int initialTabIndex, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("strategyBrowserScreen"));
    // The role must be known before buildFrame(), because the number of tabs and the templates tab
    // depend on it. With m_lastRole set to the same value, the first rebuild() does not build the
    // tabs a second time.
    m_role = container.read(requireUserRoleProvider);
    m_lastRole = m_role;
    buildFrame(initialTabIndex);
    // Comes after buildFrame(), as it writes to the bars, the tab stack and the content host
    // created there.
    rebuild();
    // Heard before the cards and the grid, which would take the mouse's back button and
    // Alt+Left for their own.
    routing::setBackAction(*this, [this] { handleBack(); });
    // The callback can come after the screen is gone, and the captured pointer alone could not
    // tell. The weak copy expires with m_alive, the screen's member.
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (alive.expired())
            return;
        // The provider gets the clamped index, not the one passed to the constructor.
        this->container().notifier(strategyBrowserTabIndexProvider)->set(m_tabIndex);
        run(maybeShowRecoveryToast());
    });
    gamification::AchievementCelebrationMixin::showPendingCelebrations(*this);
}

StrategyBrowserScreen::~StrategyBrowserScreen()
{
    *m_alive = false;
    // A drag can still be under way when the screen closes, so its scrolling is stopped before the
    // widgets it works on are destroyed.
    m_autoScroll.stopDragAutoScroll();
}

void StrategyBrowserScreen::registerRoute()
{
    // The router is passed on as a pointer that the screen keeps for navigation, so it has to
    // outlive the screen. The tab index from the arguments needs no check here, as buildFrame()
    // clamps it.
    routing::AppRouter::setScreenFactory(QStringLiteral("strategy-browser"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new StrategyBrowserScreen(router.container(), &router,
                arguments.value(QStringLiteral("initialTabIndex")).toInt(), parent);
        });
}

void StrategyBrowserScreen::run(Task<void> operation)
{
    // Keeps the task as a member, so it lives on after the caller returns. The next operation
    // replaces it here, so this holds the latest one only.
    m_lastOperation = std::move(operation);
}

int StrategyBrowserScreen::currentTab() const
{
    return m_tabIndex;
}

int StrategyBrowserScreen::tabCount() const
{
    // The upper bound for tab indices. It must match the number of pages rebuildTabs() adds,
    // because rebuild() compares the two to decide whether the tabs need building again.
    return m_role == UserRole::coach ? 3 : 2;
}

QStringList StrategyBrowserScreen::tabLabels() const
{
    QStringList labels;
    for (const TabBar::Tab& tab : m_tabBar->tabs())
        labels.append(tab.label);
    return labels;
}

// Empty without a selection, although the hidden label may still hold the text of the last one.
QString StrategyBrowserScreen::selectionTitle() const
{
    return m_selection.isActive() ? m_selectionTitle->text() : QString();
}

BrowserGridView* StrategyBrowserScreen::gridView() const
{
    // With a user folder open this is the grid inside its panel, not the background grid. It is
    // null in list view, in the loading, error and empty states, and while a built-in folder is
    // open, since that panel sets no content grid.
    return m_panel ? m_panelContent : m_grid;
}

void StrategyBrowserScreen::buildFrame(int initialTabIndex)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_tabBar = new TabBar([this](int index) { selectTab(index); }, this);
    m_tabBar->setObjectName(QStringLiteral("browserTabBar"));
    column->addWidget(m_tabBar);

    m_selectionBar = new QWidget(this);
    m_selectionBar->setFixedHeight(60);
    auto* selectionRow = new QHBoxLayout(m_selectionBar);
    selectionRow->setContentsMargins(8, 0, 8, 0);
    auto* close
        = browserIconButton(BrowserIcons::close, browserText("general.close"), m_selectionBar);
    // With the screen as context object, Qt drops the connection when the screen is destroyed.
    QObject::connect(close, &QToolButton::clicked, this, [this] { clearSelection(); });
    selectionRow->addWidget(close);
    m_selectionTitle = new QLabel(m_selectionBar);
    m_selectionTitle->setFont(currentTheme().texts.titleLarge.font());
    selectionRow->addWidget(m_selectionTitle, 1);
    auto* remove = browserIconButton(
        BrowserIcons::deleteOutline, browserText("strategies.deleteSelected"), m_selectionBar);
    remove->setObjectName(QStringLiteral("deleteSelected"));
    QObject::connect(remove, &QToolButton::clicked, this, [this] { deleteSelected(); });
    selectionRow->addWidget(remove);
    m_selectionBar->hide();
    column->addWidget(m_selectionBar);

    m_tabs = new QStackedWidget(this);
    column->addWidget(m_tabs, 1);

    // Created without a parent; the tab stack adopts it in rebuildTabs(). It is kept across role
    // changes, and with it the action bar and the content shown below.
    m_playsTab = new QWidget;
    auto* plays = new QVBoxLayout(m_playsTab);
    plays->setContentsMargins(12, 8, 12, 0);
    plays->setSpacing(8);

    BrowserActionBar::Config bar = searchBarConfig("strategies.searchStrategiesHint");
    // The action widgets are built without a parent and handed to the bar through its config.
    bar.actions.push_back(new SyncStatusIndicator(container(), m_router));
    auto* createFolderButton = browserIconButton(
        BrowserIcons::createNewFolder, browserText("strategies.createFolder"), nullptr);
    createFolderButton->setObjectName(QStringLiteral("createFolder"));
    QObject::connect(
        createFolderButton, &QToolButton::clicked, this, [this] { createFolderHere(); });
    bar.actions.push_back(createFolderButton);
    auto* trash = browserIconButton(
        BrowserIcons::deleteOutline, browserText("strategies.recentlyDeleted"), nullptr);
    trash->setObjectName(QStringLiteral("openTrash"));
    QObject::connect(trash, &QToolButton::clicked, this, [this] { openTrash(); });
    bar.actions.push_back(trash);
    bar.actions.push_back(new HelpButton(m_router, HelpSource::playbook, FaqCategory::templates));
    bar.viewMode = m_viewMode;
    // The reported mode is ignored. The screen flips its own m_viewMode and writes the result back
    // to the bar, so the field stays the single source.
    bar.onViewModeChanged = [this](BrowserViewMode) { toggleViewMode(); };
    bar.sortOption = m_sortOption;
    bar.onSortChanged = [this](BrowserSortOption option) { setSortOption(option); };
    m_actionBar = new BrowserActionBar(std::move(bar), m_playsTab);
    plays->addWidget(m_actionBar);
    m_contentHost = new CrossFadeHost(m_playsTab);
    plays->addWidget(m_contentHost, 1);
    // Has to exist before the first refresh, because showContent() makes it follow each new view.
    m_barShadow = ScrolledBarShadow::attach(m_actionBar);

    // Clamped against the role's tab count: index 2 stays 2 for a coach and becomes 1 otherwise,
    // and -1 becomes 0. rebuildTabs() then selects that page without a further check.
    m_tabIndex = std::clamp(initialTabIndex, 0, tabCount() - 1);
    rebuildTabs();

    if (m_router)
        column->addWidget(new AppBottomNav(container(), *m_router, 1, this));
    refreshAppBar();
}

void StrategyBrowserScreen::rebuildTabs()
{
    // The plays tab stays the same widget; the other tabs hold the hubs that land later.
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        // removeWidget() takes the page out of the stack but does not delete it, so pages other
        // than the plays tab are deleted here. deleteLater() waits for the event loop, in case one
        // of their own handlers led to this call.
        m_tabs->removeWidget(page);
        if (page != m_playsTab)
            page->deleteLater();
    }
    m_tabs->addWidget(m_playsTab);
    std::vector<TabBar::Tab> tabs;
    const bool coach = m_role == UserRole::coach;
    tabs.push_back({ BrowserIcons::folder,
        browserText(coach ? "strategies.strategiesTab" : "strategies.playbook") });
    // Both belonged to a page that was just marked for deletion. Clearing them first keeps
    // setQuery(), toggleSearch() and rebuild() from reaching widgets on their way out when no new
    // templates tab is built.
    m_templatesBar = nullptr;
    m_gallery = nullptr;
    if (coach) {
        tabs.push_back({ BrowserIcons::libraryBooks, browserText("strategies.templates") });
        // Pages must be added in the same order as the entries in tabs, as one index selects both.
        // Team is page 2 for a coach and page 1 for other roles.
        m_tabs->addWidget(buildTemplatesTab());
    }
    tabs.push_back({ BrowserIcons::groups, browserText("strategies.team") });
    // The same team hub as "/team", without its title bar and navigation.
    auto* team = new QWidget;
    team->setObjectName(QStringLiteral("teamTab"));
    auto* teamColumn = new QVBoxLayout(team);
    teamColumn->setContentsMargins(0, 0, 0, 0);
    if (m_router)
        teamColumn->addWidget(new TeamHubView(container(), *m_router, team));
    m_tabs->addWidget(team);
    // Called after all pages stand, so that bar and stack switch to m_tabIndex with the full set
    // in place.
    m_tabBar->setTabs(std::move(tabs), m_tabIndex);
    m_tabs->setCurrentIndex(m_tabIndex);
}

BrowserActionBar::Config StrategyBrowserScreen::searchBarConfig(const char* hintKey)
{
    // Both tabs search with one query and filter with one set of sports.
    BrowserActionBar::Config bar;
    bar.searchHint = browserText(hintKey);
    bar.searchOpen = m_searchOpen;
    bar.onToggleSearch = [this] { toggleSearch(); };
    bar.onSearchChanged = [this](const QString& text) { setQuery(text); };
    // The chip writes only to the provider. The new filter comes back through the watch in
    // rebuild(), which passes it to the gallery and the plays alike.
    bar.chips.push_back(new BrowserActivityFilterChip(container(), [this](BrowserIdSet ids) {
        container().notifier(strategyBrowserActivityFilterProvider)->setFilter(std::move(ids));
    }));
    return bar;
}

QWidget* StrategyBrowserScreen::buildTemplatesTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("templatesTab"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 8, 12, 0);
    column->setSpacing(8);
    BrowserActionBar::Config bar = searchBarConfig("strategies.searchTemplatesHint");
    // The tour anchors on the plays tab's chip; this one keeps its own name.
    bar.chips.back()->setObjectName(QStringLiteral("templatesActivityFilter"));
    bar.actions.push_back(new SyncStatusIndicator(container(), m_router));
    auto* newGroup = browserIconButton(
        BrowserIcons::createNewFolder, browserText("templates.newGroup"), nullptr);
    newGroup->setObjectName(QStringLiteral("newTemplateGroup"));
    // The gallery is looked up at click time, because rebuildTabs() can replace or clear it.
    QObject::connect(newGroup, &QToolButton::clicked, this, [this] {
        if (m_gallery)
            m_gallery->createNewGroup();
    });
    bar.actions.push_back(newGroup);
    auto* trash = browserIconButton(
        BrowserIcons::deleteOutline, browserText("strategies.recentlyDeleted"), nullptr);
    trash->setObjectName(QStringLiteral("openTemplatesTrash"));
    QObject::connect(trash, &QToolButton::clicked, this, [this] {
        if (m_router)
            m_router->push(QStringLiteral("/recently-deleted?tab=1"));
    });
    bar.actions.push_back(trash);
    bar.actions.push_back(new HelpButton(m_router, HelpSource::playbook, FaqCategory::templates));
    m_templatesBar = new BrowserActionBar(std::move(bar), page);
    // This tab can be built long after the user has typed or filtered, when the role changes. The
    // new bar and the new gallery therefore take over the current query and filter; the quiet
    // setter leaves the query handling alone.
    m_templatesBar->setSearchTextQuietly(m_query);
    column->addWidget(m_templatesBar);
    m_gallery = new TemplateGalleryContent(container(), m_router, page);
    m_gallery->setFilter(m_activityFilter, m_query);
    column->addWidget(m_gallery, 1);
    return page;
}

void StrategyBrowserScreen::selectTab(int index)
{
    // An index beyond the role's tabs is ignored rather than clamped, so the current tab stays.
    // Bar, stack and provider change together below.
    if (index < 0 || index >= tabCount())
        return;
    m_tabIndex = index;
    m_tabBar->setCurrent(index);
    m_tabs->setCurrentIndex(index);
    container().notifier(strategyBrowserTabIndexProvider)->set(index);
}

void StrategyBrowserScreen::refreshAppBar()
{
    const bool selecting = m_selection.isActive();
    // Exactly one of the two bars is visible at a time, both driven by the same flag.
    m_selectionBar->setVisible(selecting);
    m_tabBar->setVisible(!selecting);
    // The text is renewed only while selecting; selectionTitle() hides the stale text otherwise.
    if (selecting)
        m_selectionTitle->setText(browserText(
            "strategies.selectedCount", { { QStringLiteral("n"), m_selection.length() } }));
}

void StrategyBrowserScreen::initializePreferences()
{
    // The lambda captures nothing and takes the screen and the weak flag as parameters. Parameters
    // are copied into the coroutine's frame, while captures would die with the temporary lambda at
    // the first suspension.
    run([](StrategyBrowserScreen* self, std::weak_ptr<bool> alive) -> Task<void> {
        // A failure to restore the filter is swallowed on purpose, so that view mode and sort
        // order are still loaded.
        try {
            co_await self->container()
                .notifier(strategyBrowserActivityFilterProvider)
                ->initialize();
        } catch (...) {
        }
        // rebuild() starts this again as long as the flag is unset, so several runs may wait at
        // the step above. The first to arrive sets the flag and the rest leave. The alive check
        // comes first, since self may be gone after any wait.
        if (alive.expired() || self->m_preferencesRequested)
            co_return;
        self->m_preferencesRequested = true;
        try {
            // Both values are loaded before either is applied. If one load fails, the defaults
            // stay for both, and as the flag is already set there is no second try.
            const BrowserViewMode mode = co_await loadBrowserViewMode(self->container());
            const BrowserSortOption sort = co_await loadBrowserSortOption(self->container());
            if (alive.expired())
                co_return;
            self->m_viewMode = mode;
            self->m_sortOption = sort;
            self->m_actionBar->setViewMode(mode);
            self->m_actionBar->setSortOption(sort);
            self->refreshContent();
        } catch (...) {
        }
    }(this, m_alive));
}

void StrategyBrowserScreen::rebuild()
{
    // The watches are registered afresh in each run, so the old ones are dropped first.
    clearWatches();
    // Read before anything else, because the gallery and refreshContent() below both use the
    // stored filter.
    m_activityFilter = watch(strategyBrowserActivityFilterProvider);
    if (m_gallery)
        m_gallery->setFilter(m_activityFilter, m_query);
    if (!m_preferencesRequested)
        initializePreferences();
    const UserRole role = watch(requireUserRoleProvider);
    // A change of role that leaves the tab count alone keeps the pages as they are. A coach on the
    // team tab, index 2, who loses that role is clamped to index 1, which is the team tab there.
    if (!m_lastRole || *m_lastRole != role) {
        m_role = role;
        m_lastRole = role;
        if (m_tabs->count() != tabCount()) {
            m_tabIndex = std::clamp(m_tabIndex, 0, tabCount() - 1);
            rebuildTabs();
        }
    }
    // The values are not used here; watching makes a change in either cache run rebuild(), which
    // ends in refreshContent().
    watch(strategiesMetadataCacheProvider);
    watch(strategyGroupsCacheProvider);
    // An open built-in folder resolves once the built-in entries have loaded.
    watch(allDefaultStrategiesProvider);
    if (!m_tourRequested) {
        // Set before the callback is queued, so another rebuild in the same frame does not queue
        // the tour twice.
        m_tourRequested = true;
        const std::weak_ptr<bool> alive = m_alive;
        Scheduler::current().addPostFrameCallback([this, alive] {
            if (!alive.expired())
                run(startBrowserOnboardingIfNeeded());
        });
    }
    refreshContent();
}

// Puts a new view into the content host unless one with the same kind and key already stands
// there. Keeping the old widget preserves its scroll position and running interaction. The build
// function runs within this call or not at all, so callers may capture local variables by
// reference.
void StrategyBrowserScreen::showContent(
    const QString& kind, const QString& key, std::function<QWidget*()> build)
{
    if (m_content && kind == m_contentKind && key == m_contentKey)
        return;
    // Another folder, built-in folder or view mode cross-fades; a new state within them (a
    // search without results, a reload) stands at once.
    const std::optional<DefaultFolder> builtIn = resolvedDefaultFolder();
    // An open folder "f1" in the grid gives "scope:f1::grid" and the top level "scope:::grid".
    // Going from the loading state to the top grid leaves this key unchanged, so there is no fade;
    // opening f1 changes it and fades. The very first content never fades.
    const QString scopeKey = QStringLiteral("scope:") + m_scopeFolderId.value_or(QString()) + u':'
        + (builtIn ? enumName(builtIn->kind) : QString())
        + (m_viewMode == BrowserViewMode::grid ? QStringLiteral(":grid") : QStringLiteral(":list"));
    const bool fade = m_content && scopeKey != m_contentScopeKey;
    m_contentScopeKey = scopeKey;
    // These point into the view about to be replaced. They must be cleared before build(), because
    // the build functions set the ones that belong to the new view; clearing afterwards would lose
    // them.
    m_list = nullptr;
    m_grid = nullptr;
    m_panel = nullptr;
    m_panelBackground = nullptr;
    m_panelContent = nullptr;
    m_defaultScope = nullptr;
    m_contentKind = kind;
    m_contentKey = key;
    m_content = build();
    m_contentHost->setContent(m_content, fade);
    // The bar casts its shadow once the new content scrolls under it.
    m_barShadow->follow(m_content ? m_content->findChild<QAbstractScrollArea*>() : nullptr);
}

std::vector<StrategyMetadata> StrategyBrowserScreen::currentEntries() const
{
    const auto value = container().read(strategiesMetadataCacheProvider);
    // No value yet, or a failed load without one, reads as an empty list, so callers need no case
    // of their own.
    return value.value().value_or(MetadataList {});
}

std::vector<StrategyGroup> StrategyBrowserScreen::currentGroups() const
{
    const auto value = container().read(strategyGroupsCacheProvider);
    return value.value().value_or(std::vector<StrategyGroup> {});
}

// The one way to bring the screen up to date after a change. Callers set their field first and
// call this afterwards, as the content is derived from the fields as they stand.
void StrategyBrowserScreen::refreshContent()
{
    m_refresh.run([this] { refreshContentOnce(); });
}

void StrategyBrowserScreen::refreshContentOnce()
{
    // Watched by rebuild(); read here so that every refresh sees the newest lists.
    const auto entriesValue = container().read(strategiesMetadataCacheProvider);
    const auto groupsValue = container().read(strategyGroupsCacheProvider);
    // Placed before the early returns, so the selection bar is right in the loading, error and
    // empty states too.
    refreshAppBar();
    // Only a first load shows the spinner. A reload that still has its earlier value goes on below
    // and keeps the view standing.
    if ((entriesValue.isLoading() && !entriesValue.hasValue())
        || (groupsValue.isLoading() && !groupsValue.hasValue())) {
        showContent(QStringLiteral("loading"), {}, [this] {
            auto* spinner = new QWidget(m_contentHost);
            spinner->setObjectName(QStringLiteral("loadingState"));
            auto* centre = new QVBoxLayout(spinner);
            centre->addWidget(new BusyRing(36, 4, spinner), 0, Qt::AlignCenter);
            return spinner;
        });
        return;
    }
    // An error counts only once loading has ended. After a retry the state is loading again, which
    // gives the spinner when there is no value and the earlier list when there is one.
    if (entriesValue.hasError() && !entriesValue.isLoading()) {
        const std::exception_ptr error = entriesValue.error();
        // The failed cache is part of the key, so an error in the groups replaces the page of an
        // error in the entries, and its button retries the right cache. Invalidating that cache
        // triggers rebuild() through the watch.
        showContent(QStringLiteral("error"), QStringLiteral("entries"), [this, error] {
            return buildErrorState(
                error, [this] { container().invalidate(strategiesMetadataCacheProvider); });
        });
        return;
    }
    if (groupsValue.hasError() && !groupsValue.isLoading()) {
        const std::exception_ptr error = groupsValue.error();
        showContent(QStringLiteral("error"), QStringLiteral("groups"), [this, error] {
            return buildErrorState(
                error, [this] { container().invalidate(strategyGroupsCacheProvider); });
        });
        return;
    }

    Library library;
    library.entries = entriesValue.value().value_or(MetadataList {});
    library.groups = groupsValue.value().value_or(std::vector<StrategyGroup> {});
    // Folders are converted without filtering, as the sport filter and the query apply to the
    // items.
    for (const StrategyGroup& group : library.groups)
        library.folders.push_back(browserFolderOf(group));
    std::vector<BrowserItem> items;
    items.reserve(library.entries.size());
    for (const StrategyMetadata& entry : library.entries)
        items.push_back(strategyBrowserItem(entry, &container()));
    // Filters and sorts first, then reconciles the remaining items with the folders that exist
    // now.
    library.visible = browserReconcileFolders(browserFilterSort(BrowserItemList(std::move(items)),
                                                  m_activityFilter, m_query, m_sortOption),
        library.folders);

    // Tested before the empty library, so a search in an empty library reports no results. Without
    // a query, a sport filter that hides all plays does not come here and leaves the list or grid
    // in place.
    if (library.visible.empty() && library.folders.empty() && !m_query.isEmpty()) {
        showContent(QStringLiteral("noResults"), {}, [this] { return buildNoResultsState(); });
        return;
    }
    // An opened built-in folder shows over the empty library too.
    if (library.entries.empty() && library.folders.empty() && !resolvedDefaultFolder()) {
        // The get-started slot inside follows the activity filter.
        const QStringList sports = filteredSports(m_activityFilter);
        // View mode and sports are in the key because the empty state is laid out per mode and its
        // get-started slot per filter. A change of either builds it anew.
        showContent(QStringLiteral("empty"),
            (m_viewMode == BrowserViewMode::grid ? QStringLiteral("grid:")
                                                 : QStringLiteral("list:"))
                + sports.join(u','),
            [this] { return buildEmptyState(); });
        return;
    }
    // Built from the visible items, so folders list only what passed the filter. Items at the top
    // level are not in this map, and a folder without visible items has no entry.
    for (const BrowserItem& item : library.visible) {
        if (item.folderId())
            library.itemsByFolder[*item.folderId()].push_back(item);
    }
    // Must come before updateViews(), which copies the callbacks into the input of the view.
    m_callbacks = makeCallbacks();
    updateViews(library);
}

// Chooses between list, built-in folder, user folder and top-level grid, in that order. Each
// branch first tries to hand new input to a matching view that already stands, and only then
// builds one through showContent().
void StrategyBrowserScreen::updateViews(const Library& library)
{
    if (m_viewMode == BrowserViewMode::list) {
        BrowserListView::Input input { library.visible, library.folders, m_callbacks, m_selection,
            m_unfold };
        const QStringList sports = filteredSports(m_activityFilter);
        if (m_contentKind == QStringLiteral("list") && m_list) {
            m_list->setInput(std::move(input));
            // The header is replaced only when there is none or the sports have changed, since a
            // new section on each refresh would lose the state of the old one.
            if (!m_getStarted || m_getStarted->config().activityIds != sports)
                m_list->setHeader(getStarted(200, [this] {
                    if (m_list)
                        m_list->headerChanged();
                }));
            return;
        }
        // Runs inside showContent(), so moving the local input in is fine. The header callback
        // outlives this call and therefore captures only the screen, checking m_list each time
        // because another view may have taken over.
        showContent(QStringLiteral("list"), QStringLiteral("scope:::list"), [&] {
            m_list = new BrowserListView(std::move(input), m_contentHost);
            m_list->setHeader(getStarted(200, [this] {
                if (m_list)
                    m_list->headerChanged();
            }));
            return m_list;
        });
        return;
    }

    // Captures the library by reference and so may only be called during this refresh. Without a
    // scope it describes the top level; with one, the inside of that folder.
    const auto gridInput = [&](std::optional<QString> scope) {
        const bool top = !scope;
        BrowserGridView::Input input { library.visible, library.folders, library.itemsByFolder,
            m_callbacks, m_selection, std::move(scope), {} };
        // Only the top-level grid carries the get-started section; the grid inside an opened
        // folder has no header.
        if (top) {
            input.headerBuilder = [this](double cardWidth, QWidget*) -> QWidget* {
                // The top-level grid is m_grid when it stands alone and m_panelBackground when a
                // folder panel lies over it. showContent() clears both before a switch, so only
                // the current one is told of the new height.
                return getStarted(cardWidth, [this] {
                    if (m_grid)
                        m_grid->headerChanged();
                    if (m_panelBackground)
                        m_panelBackground->headerChanged();
                });
            };
        }
        return input;
    };
    if (const std::optional<DefaultFolder> builtIn = resolvedDefaultFolder()) {
        const QString key
            = QStringLiteral("scope::") + enumName(builtIn->kind) + QStringLiteral(":grid");
        // While the same built-in folder stays open, only the top-level grid behind it gets new
        // input; the panel itself is left standing.
        if (m_contentKind == QStringLiteral("scope") && m_contentKey == key && m_panelBackground) {
            m_panelBackground->setInput(gridInput(std::nullopt));
            return;
        }
        const std::weak_ptr<bool> alive = m_alive;
        showContent(QStringLiteral("scope"), key, [&] {
            // The background grid is created without a parent and passed to the scope that shows
            // it.
            m_panelBackground = new BrowserGridView(gridInput(std::nullopt));
            auto* scope = new DefaultFolderScope(
                container(), *builtIn, m_panelBackground,
                [this, alive] {
                    if (!alive.expired())
                        openBuiltInFolder(std::nullopt);
                },
                [this, alive](const DefaultEntry& entry) {
                    if (!alive.expired())
                        openDefaultInSandbox(entry);
                },
                m_contentHost);
            m_defaultScope = scope;
            m_panel = scope;
            return scope;
        });
        return;
    }
    const BrowserFolder* opened = nullptr;
    // The folder is looked up in the fresh list on each refresh. If it has been deleted in the
    // meantime, opened stays null and the top-level grid is shown.
    if (m_scopeFolderId) {
        for (const BrowserFolder& folder : library.folders) {
            if (folder.id == *m_scopeFolderId) {
                opened = &folder;
                break;
            }
        }
    }
    if (!opened) {
        if (m_contentKind == QStringLiteral("grid") && m_grid) {
            m_grid->setInput(gridInput(std::nullopt));
            return;
        }
        showContent(QStringLiteral("grid"), QStringLiteral("scope:::grid"), [&] {
            m_grid = new BrowserGridView(gridInput(std::nullopt), m_contentHost);
            return m_grid;
        });
        return;
    }

    // A copy, so that the key and the callbacks below do not depend on the list the pointer leads
    // into.
    const BrowserFolder folder = *opened;
    const std::weak_ptr<bool> alive = m_alive;
    // The folders, the item map and gridInput all refer to the Library of the running refresh.
    // They are valid only until updateViews() returns, so the scope has to read them during the
    // call below.
    const BrowserFolderScopeConfig scope { .folder = folder,
        .folders = &library.folders,
        .itemsByFolder = &library.itemsByFolder,
        .gridInput = gridInput,
        .rootLabel = browserText("strategies.playbook"),
        .selection = m_selection,
        .onNavigate =
            [this, alive](std::optional<QString> id) {
                if (!alive.expired())
                    openFolder(std::move(id));
            },
        .onDrop =
            [this, alive](const BrowserIdSet& ids, std::optional<QString> target) {
                if (!alive.expired())
                    run(handleStrategyDrop(ids, std::move(target)));
            },
        .onClose =
            [this, alive] {
                if (!alive.expired())
                    exitFolder();
            },
        .onBackdropDrop =
            [this, alive, parent = folder.parentId](const QString& draggedId) {
                if (!alive.expired())
                    run(handleStrategyDrop(m_selection.batchFor(draggedId), parent));
            } };
    const QString key = QStringLiteral("scope:") + folder.id + QStringLiteral("::grid");
    // Same folder as before: the panel and its two grids are updated in place. m_panelBackground
    // and m_panelContent were filled by makeBrowserFolderScope() together with m_panel, so testing
    // m_panel covers the two dereferences here.
    if (m_contentKind == QStringLiteral("scope") && m_contentKey == key && m_panel) {
        updateBrowserFolderScope(scope, *m_panel, *m_panelBackground, *m_panelContent);
        return;
    }
    showContent(QStringLiteral("scope"), key, [&] {
        // The two grid pointers are output arguments, set here for later updates and for
        // gridView().
        m_panel = makeBrowserFolderScope(scope, m_panelBackground, m_panelContent, m_contentHost);
        return m_panel;
    });
}

QWidget* StrategyBrowserScreen::buildErrorState(
    const std::exception_ptr& error, std::function<void()> retry)
{
    auto* state = new QWidget(m_contentHost);
    state->setObjectName(QStringLiteral("errorState"));
    auto* column = new QVBoxLayout(state);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    auto* icon = new IconLabel(BrowserIcons::error, 64, state);
    icon->setColor(currentTheme().scheme.error);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* message = new QLabel(browserText("strategies.errorLoadingData",
                                   { { QStringLiteral("error"), browserErrorText(error) } }),
        state);
    message->setObjectName(QStringLiteral("errorMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    auto* again = new QPushButton(browserText("general.tryAgain"), state);
    again->setObjectName(QStringLiteral("tryAgain"));
    // The page itself is the context object, so the connection ends when the error page is
    // replaced.
    QObject::connect(again, &QPushButton::clicked, state, std::move(retry));
    column->addWidget(again, 0, Qt::AlignHCenter);
    return state;
}

QWidget* StrategyBrowserScreen::buildNoResultsState()
{
    // Takes no query or filter into account, which is why showContent() can keep this page while
    // the user goes on typing a search without results.
    auto* state = new QWidget(m_contentHost);
    state->setObjectName(QStringLiteral("noResultsState"));
    auto* column = new QVBoxLayout(state);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(8);
    auto* icon = new IconLabel(BrowserIcons::searchOff, 80, state);
    icon->setColor(QColor(0x9E, 0x9E, 0x9E));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(browserText("strategies.noStrategiesFound"), state);
    title->setFont(currentTheme().texts.titleMedium.font());
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* hint = new QLabel(browserText("strategies.adjustSearchOrFilters"), state);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: #9E9E9E"));
    column->addWidget(hint);
    return state;
}

QWidget* StrategyBrowserScreen::buildEmptyState()
{
    // Coaches are told to create a first play, other roles to import one.
    const QString message = browserText(
        m_role == UserRole::coach ? "strategies.createFirstToStart" : "strategies.importToStart");
    auto* state = new QWidget(m_contentHost);
    state->setObjectName(QStringLiteral("emptyState"));
    auto* grid = new QGridLayout(state);
    grid->setContentsMargins(0, 0, 0, 0);
    // One scrolling column, the get-started slot over the phantom card: a short window scrolls
    // them rather than pressing them.
    auto* scroll = new QScrollArea(state);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget fill the viewport and grow past it, so scrolling starts only when the
    // content needs more height.
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setSpacing(12);
    scroll->setWidget(inner);
    grid->addWidget(scroll, 0, 0);
    auto* cell = new QWidget(inner);
    auto* cellLayout = new QVBoxLayout(cell);
    auto* card = new PhantomCard(message, cell);
    if (m_viewMode == BrowserViewMode::list) {
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        column->setContentsMargins(0, 0, 0, 0);
        // The section sits in a normal layout here, so nobody has to be told when its height
        // changes.
        column->addWidget(getStarted(200, [] {}));
        card->setMinimumHeight(160);
        cellLayout->setContentsMargins(16, 0, 16, 0);
        cellLayout->addWidget(card);
        column->addWidget(cell);
    } else {
        // The card keeps the grid's proportions; its widths break at 800 here.
        const int width = std::max(1, m_contentHost->width());
        const int maxCard = width > 1200 ? 220 : (width > 800 ? 210 : 200);
        // At a width of 1000 the largest card is 210, and 968 divided by 222 gives 4.36, rounded
        // up to 5 columns. Rounding up keeps cards at or below the maximum, here (968 - 48) / 5 =
        // 184.
        const int columns
            = std::clamp(static_cast<int>(std::ceil((width - 32.0) / (maxCard + 12))), 1, 999);
        const double cardWidth = (width - 32.0 - (columns - 1) * 12.0) / columns;
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column->setContentsMargins(0, 0, 0, 16);
        column->addWidget(getStarted(cardWidth, [] {}));
        // Width divided by 0.85 gives the height, so a card 184 wide becomes 216 high.
        card->setFixedSize(static_cast<int>(std::min<double>(cardWidth, maxCard)),
            static_cast<int>(std::min<double>(cardWidth, maxCard) / 0.85));
        cellLayout->setContentsMargins(16, 12, 16, 0);
        cellLayout->addWidget(card, 0, Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(cell, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    // Takes up the spare height, which keeps the section and the card at the top in a tall window.
    column->addStretch(1);
    return state;
}

// Nullopt leads back to the top level. Opening a user folder closes a built-in one, as only one of
// the two can be open at a time.
void StrategyBrowserScreen::openFolder(std::optional<QString> folderId)
{
    m_scopeFolderId = std::move(folderId);
    if (m_scopeFolderId)
        m_openDefaultFolder.reset();
    refreshContent();
}

// The counterpart of openFolder(): a given kind closes the open user folder, and nullopt only
// closes the built-in one.
void StrategyBrowserScreen::openBuiltInFolder(std::optional<DefaultEntryKind> kind)
{
    m_openDefaultFolder = kind;
    if (kind)
        m_scopeFolderId.reset();
    refreshContent();
}

// Turns the requested kind into the folder with its entries, under the current sport filter.
// Built-in folders open in the grid only. While the built-in entries are still loading, an empty
// list is searched, and the watch in rebuild() brings a new attempt when they arrive.
std::optional<DefaultFolder> StrategyBrowserScreen::resolvedDefaultFolder() const
{
    if (!m_openDefaultFolder || m_viewMode != BrowserViewMode::grid)
        return std::nullopt;
    const auto all = container().read(allDefaultStrategiesProvider);
    const QStringList sports = filteredSports(m_activityFilter);
    return defaultFolderOf(
        defaultFoldersFor(all.value().value_or(std::vector<DefaultEntry> {}), sports),
        *m_openDefaultFolder);
}

void StrategyBrowserScreen::openDefaultInSandbox(const DefaultEntry& entry)
{
    if (m_router)
        run(openDefaultEntry(*m_router, entry, LibrarySurface::playbook));
}

GetStartedSection* StrategyBrowserScreen::getStarted(
    double cardWidth, std::function<void()> onHeightChanged)
{
    // The section may call back after the screen is gone, so its callbacks carry the weak flag.
    const std::weak_ptr<bool> alive = m_alive;
    GetStartedSection::Config config { .viewMode = m_viewMode,
        .activityIds = filteredSports(m_activityFilter),
        .cardWidth = cardWidth,
        .onOpenFolder =
            [this, alive](DefaultEntryKind kind) {
                if (!alive.expired())
                    openBuiltInFolder(kind);
            },
        .onOpenEntry =
            [this, alive](const DefaultEntry& entry) {
                if (!alive.expired())
                    openDefaultInSandbox(entry);
            },
        .onOpenLibrary =
            [this, alive](const QString& activityId) {
                if (!alive.expired() && m_router)
                    m_router->push(libraryPath(activityId, LibraryDoor::playbook));
            },
        .onHeightChanged = std::move(onHeightChanged) };
    auto* section = new GetStartedSection(container(), std::move(config));
    // Points to the newest section. updateViews() reads its config to see which sports it was
    // built for.
    m_getStarted = section;
    // Returned without a parent; the caller places it in a view or layout that adopts it.
    return section;
}

// Goes up one level, not straight to the top. If the open folder is no longer among the groups,
// parent stays empty and the top level opens.
void StrategyBrowserScreen::exitFolder()
{
    std::optional<QString> parent;
    for (const StrategyGroup& group : currentGroups()) {
        if (m_scopeFolderId && group.id() == *m_scopeFolderId) {
            parent = group.parentGroupId();
            break;
        }
    }
    openFolder(parent);
}

void StrategyBrowserScreen::toggleSearch()
{
    m_searchOpen = !m_searchOpen;
    m_actionBar->setSearchOpen(m_searchOpen);
    if (m_templatesBar)
        m_templatesBar->setSearchOpen(m_searchOpen);
    // Closing the search also ends it: both fields are emptied and the query is reset. If clearing
    // a field has already reported the empty text, setQuery() sees no change and returns at once.
    if (!m_searchOpen) {
        m_actionBar->clearSearchText();
        if (m_templatesBar)
            m_templatesBar->clearSearchText();
        setQuery(QString());
    }
}

void StrategyBrowserScreen::setQuery(const QString& query)
{
    // Stops the echo when a bar reports text that is already the query, and saves a needless
    // refresh.
    if (query == m_query)
        return;
    m_query = query;
    // One search for both tabs: each bar shows what was typed in the other.
    for (BrowserActionBar* bar : { m_actionBar, m_templatesBar }) {
        // The field being typed in already holds the query and is skipped, because setting its
        // text again would move the cursor to the end. The templates bar is null for roles without
        // that tab.
        if (bar && bar->searchField()->text() != query)
            bar->setSearchTextQuietly(query);
    }
    if (m_gallery)
        m_gallery->setFilter(m_activityFilter, m_query);
    refreshContent();
}

void StrategyBrowserScreen::setSortOption(BrowserSortOption option)
{
    if (option == m_sortOption)
        return;
    m_sortOption = option;
    m_actionBar->setSortOption(option);
    // The view changes first and the choice is stored afterwards, so the user does not wait for
    // the storage.
    refreshContent();
    storeBrowserSortOption(container(), option);
}

void StrategyBrowserScreen::toggleViewMode()
{
    m_viewMode
        = m_viewMode == BrowserViewMode::grid ? BrowserViewMode::list : BrowserViewMode::grid;
    // The list shows the whole tree and has no opened folder, so both kinds are closed. Returning
    // to the grid therefore starts at the top level.
    if (m_viewMode == BrowserViewMode::list) {
        m_scopeFolderId.reset();
        m_openDefaultFolder.reset();
    }
    m_actionBar->setViewMode(m_viewMode);
    refreshContent();
    storeBrowserViewMode(container(), m_viewMode);
}

void StrategyBrowserScreen::createFolderHere()
{
    // A built-in folder holds no user folders: close it, so the new folder is seen where it lands.
    if (m_openDefaultFolder)
        openBuiltInFolder(std::nullopt);
    // An empty scope creates the folder at the top level. That is also the case after a built-in
    // folder, since opening one had reset the scope.
    run(createFolder(m_scopeFolderId));
}

void StrategyBrowserScreen::deleteSelected()
{
    run(deleteSelectedStrategies());
}

void StrategyBrowserScreen::clearSelection()
{
    // The refresh that follows both clears the marks in the views and swaps the selection bar back
    // to the tab bar.
    m_selection = BrowserSelection();
    refreshContent();
}

void StrategyBrowserScreen::openTrash()
{
    // Tab 0 of that page belongs to the plays; the button on the templates tab opens tab 1.
    if (m_router)
        m_router->push(QStringLiteral("/recently-deleted?tab=0"));
}

void StrategyBrowserScreen::keyPressEvent(QKeyEvent* event)
{
    // The keypad bit is masked out because some platforms set it for arrow keys. The rest must
    // equal Alt alone, so Alt+Shift+Left is not taken as back.
    if (event->key() == Qt::Key_Back
        || (event->key() == Qt::Key_Left
            && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier)) {
        // Accepted, so that a parent widget does not act on the same key press as well.
        event->accept();
        handleBack();
        return;
    }
    HolderWidget::keyPressEvent(event);
}

void StrategyBrowserScreen::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        event->accept();
        handleBack();
        return;
    }
    HolderWidget::mousePressEvent(event);
}

// Undoes one level per call: first an open built-in folder, then user folders one parent at a
// time, and only at the top level does it leave. In folder B inside A, a coach needs three calls
// to reach "/coach": to A, to the top, and out.
void StrategyBrowserScreen::handleBack()
{
    if (m_openDefaultFolder) {
        openBuiltInFolder(std::nullopt);
        return;
    }
    if (m_scopeFolderId) {
        exitFolder();
        return;
    }
    if (m_router)
        m_router->go(
            m_role == UserRole::coach ? QStringLiteral("/coach") : QStringLiteral("/player"));
}

void StrategyBrowserScreen::openStrategy(const QString& id)
{
    if (m_router)
        m_router->go(QStringLiteral("/strategy-editor/") + id);
}

// Builds the handlers that the list and the grids share. Those that change something check the
// weak flag first, as a view may still deliver an event while the screen goes away. Entries and
// groups are looked up by id at call time, so a handler works on the newest data and not on that
// of the last refresh.
BrowserCallbacks StrategyBrowserScreen::makeCallbacks()
{
    const std::weak_ptr<bool> alive = m_alive;
    const auto entryOf = [this](const QString& id) -> std::optional<StrategyMetadata> {
        for (const StrategyMetadata& entry : currentEntries()) {
            if (entry.id() == id)
                return entry;
        }
        return std::nullopt;
    };
    BrowserCallbacks callbacks;
    callbacks.onOpen = [this, alive](const QString& id) {
        if (!alive.expired())
            openStrategy(id);
    };
    callbacks.onItemAction = [this, alive, entryOf](const QString& action, const QString& id) {
        if (alive.expired())
            return;
        const auto entry = entryOf(id);
        // The entry may have vanished since the menu was opened; the action is then dropped.
        if (!entry)
            return;
        // Selecting touches only the screen's own state, so it is done at once. The other ids go
        // to a task.
        if (action == QStringLiteral("select")) {
            m_selection = m_selection.toggle(id);
            refreshContent();
            return;
        }
        run(handleStrategyAction(action, *entry));
    };
    // An id that is not found counts as an own play and gets the full list; onItemAction then does
    // nothing for it.
    callbacks.itemActions = [entryOf](const QString& id) {
        const auto entry = entryOf(id);
        return strategyBrowserActions(entry && isReceivedShare(*entry));
    };
    callbacks.onOpenFolder = [this, alive](const QString& id) {
        if (!alive.expired())
            openFolder(id);
    };
    callbacks.onToggleFolder = [this, alive](const QString& id) {
        if (alive.expired())
            return;
        // m_unfold overrides the stored state of a folder and is consulted first. A folder stored
        // as closed with no override gives open = false and inserts true; the next toggle finds
        // that and inserts false. The stored group is not changed here.
        bool open = true;
        if (const auto it = m_unfold.constFind(id); it != m_unfold.constEnd()) {
            open = *it;
        } else {
            for (const StrategyGroup& group : currentGroups()) {
                if (group.id() == id)
                    open = group.isExpanded();
            }
        }
        m_unfold.insert(id, !open);
        refreshContent();
    };
    callbacks.onFolderAction = [this, alive](const QString& action, const QString& id) {
        if (alive.expired())
            return;
        for (const StrategyGroup& group : currentGroups()) {
            if (group.id() == id) {
                // The return leaves the loop right after the match, so one action starts at most
                // one task.
                run(handleFolderAction(action, group));
                return;
            }
        }
    };
    callbacks.folderActions = [](const QString&) { return strategyFolderActions(); };
    // An empty folder means a drop on the top level, the same convention as in openFolder().
    callbacks.onDropOnFolder
        = [this, alive](const BrowserIdSet& ids, const std::optional<QString>& folder) {
              if (!alive.expired())
                  run(handleStrategyDrop(ids, folder));
          };
    callbacks.onDropOnItem = [this, alive](const QString& target, const BrowserIdSet& ids) {
        if (!alive.expired())
            run(handleStrategyOnStrategyDrop(target, ids));
    };
    callbacks.canDropOnItem
        = [this, alive](const QString& target, const BrowserIdSet& ids) -> std::optional<bool> {
        // A screen that is gone refuses the drop outright; otherwise the answer, including an
        // undecided nullopt, comes from canAcceptStrategyDrop().
        if (alive.expired())
            return false;
        return canAcceptStrategyDrop(target, ids);
    };
    // Scrolling at the edges runs from here until onDragEnded, and the destructor stops it if that
    // call never comes.
    callbacks.onDragStarted = [this, alive](const QString&, QWidget* dragged) {
        if (!alive.expired())
            m_autoScroll.startDragAutoScroll(dragged);
    };
    callbacks.onDragEnded = [this, alive] {
        if (!alive.expired())
            m_autoScroll.stopDragAutoScroll();
    };
    return callbacks;
}

Task<std::shared_ptr<StorageRepository>> StrategyBrowserScreen::storage()
{
    return openLibraryStorage(container());
}

} // namespace velmora
