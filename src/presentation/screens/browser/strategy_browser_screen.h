#pragma once

#include "core/async/task.h"
#include "data/models/community/default_content_models.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_metadata.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/widgets/browser/browser_action_bar.h"
#include "presentation/widgets/browser/browser_callbacks.h"
#include "presentation/widgets/browser/browser_selection.h"
#include "presentation/widgets/browser/parts/browser_drag.h"
#include "presentation/widgets/browser/parts/browser_rerun.h"
#include "presentation/widgets/defaults/default_folder_scope.h"
#include "presentation/widgets/defaults/get_started_section.h"
#include "presentation/widgets/holder_widget.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

class QStackedWidget;
class QLabel;

namespace velmora {

namespace routing {
class AppRouter;
}

class BrowserGridView;
class CrossFadeHost;
class ScrolledBarShadow;
class BrowserListView;
class BrowserScopePanel;
class ShowcaseWithDismiss;
class StorageRepository;
class TemplateGalleryContent;
struct BrowserFolderFormResult;

// The user's library ("/strategy-browser"): the plays tab with search, sport filter, sorting,
// list or grid, folders opened as scopes, selection, play and folder actions and drag and drop;
// the templates and team tabs of the role; the bottom navigation. Every change is written to the
// role's local store first, then queued for the cloud when a coordinator exists, then the cached
// lists it touched are invalidated. Operations that wait check afterwards that the screen is
// still shown. UI thread.
class StrategyBrowserScreen : public HolderWidget {
public:
    static constexpr Scheduler::Milliseconds undoWindow { 5000 };
    static constexpr Scheduler::Milliseconds moveMessageDuration { 2000 };
    static constexpr Scheduler::Milliseconds shareListWait { 3000 };
    static constexpr Scheduler::Milliseconds tourDelay { 800 };

    // `router` may be none (the screen then navigates nowhere).
    StrategyBrowserScreen(state::ProviderContainer& container, routing::AppRouter* router,
        int initialTabIndex, QWidget* parent = nullptr);
    ~StrategyBrowserScreen() override;

    // Registers the screen for the route "strategy-browser".
    static void registerRoute();

    // What the plays tab shows: "loading", "error", "empty", "noResults", "list", "grid" or
    // "scope".
    QString contentKind() const { return m_contentKind; }
    BrowserActionBar* actionBar() const { return m_actionBar; }
    // The templates tab's bar and gallery (a coach's), else none.
    BrowserActionBar* templatesActionBar() const { return m_templatesBar; }
    TemplateGalleryContent* templateGallery() const { return m_gallery; }
    BrowserListView* listView() const { return m_list; }
    // The grid of the top level, or of the opened folder inside the scope panel.
    BrowserGridView* gridView() const;
    BrowserScopePanel* scopePanel() const { return m_panel; }
    QWidget* contentWidget() const { return m_content; }
    CrossFadeHost* contentHost() const { return m_contentHost; }
    // The library's guided tour once it has started, else none.
    ShowcaseWithDismiss* tour() const { return m_tour; }
    // The callbacks the plays tab hands its views.
    const BrowserCallbacks& callbacks() const { return m_callbacks; }
    const BrowserSelection& selection() const { return m_selection; }
    BrowserViewMode viewMode() const { return m_viewMode; }
    BrowserSortOption sortOption() const { return m_sortOption; }
    const QString& query() const { return m_query; }
    bool isSearchOpen() const { return m_searchOpen; }
    const std::optional<QString>& scopeFolderId() const { return m_scopeFolderId; }
    // The built-in folder opened over the grid, if any.
    const std::optional<DefaultEntryKind>& openDefaultFolder() const { return m_openDefaultFolder; }
    // The get-started section of the plays tab while one is shown.
    GetStartedSection* getStartedSection() const { return m_getStarted; }
    DefaultFolderScope* defaultFolderScope() const { return m_defaultScope; }
    int currentTab() const;
    int tabCount() const;
    QStringList tabLabels() const;
    // The selection bar's title while a selection is active, else empty.
    QString selectionTitle() const;
    // The last operation started by a gesture (tests await it).
    const Task<void>& lastOperation() const { return m_lastOperation; }

    // What the bars' buttons do.
    void selectTab(int index);
    void toggleSearch();
    void setQuery(const QString& query);
    void setSortOption(BrowserSortOption option);
    void toggleViewMode();
    void createFolderHere();
    void deleteSelected();
    void clearSelection();
    void openTrash();
    void handleBack();
    void openFolder(std::optional<QString> folderId);
    // Opens a built-in folder over the grid (none closes it).
    void openBuiltInFolder(std::optional<DefaultEntryKind> kind);

protected:
    void rebuild() override;
    // The desktop's back: the mouse's back button, Alt+Left and the Back key run `handleBack`.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class TabBar;
    struct Library;

    // Frame
    void buildFrame(int initialTabIndex);
    void rebuildTabs();
    QWidget* buildTemplatesTab();
    BrowserActionBar::Config searchBarConfig(const char* hintKey);
    void refreshAppBar();
    void initializePreferences();
    void refreshContent();
    void refreshContentOnce();
    void showContent(const QString& kind, const QString& key, std::function<QWidget*()> build);
    QWidget* buildErrorState(const std::exception_ptr& error, std::function<void()> retry);
    QWidget* buildEmptyState();
    // The get-started slot for a card width; `onHeightChanged` relays out its host.
    GetStartedSection* getStarted(double cardWidth, std::function<void()> onHeightChanged);
    void openDefaultInSandbox(const DefaultEntry& entry);
    std::optional<DefaultFolder> resolvedDefaultFolder() const;
    QWidget* buildNoResultsState();
    void updateViews(const Library& library);
    BrowserCallbacks makeCallbacks();
    void exitFolder();
    void run(Task<void> operation);
    UserRole role() const { return m_role; }

    // Play actions
    void openStrategy(const QString& id);
    Task<void> handleStrategyAction(QString actionId, StrategyMetadata entry);
    Task<void> renameStrategy(StrategyMetadata entry);
    Task<void> duplicateStrategy(StrategyMetadata entry);
    Task<void> deleteStrategy(StrategyMetadata entry);
    Task<void> deleteSelectedStrategies();
    Task<int> openLinkCount(std::shared_ptr<StorageRepository> storage, QString strategyId);
    void showUndoSnackBar(const QString& message, std::function<Task<void>()> undo);

    // Folders
    Task<void> createFolder(std::optional<QString> parentId);
    Task<std::optional<StrategyGroup>> persistNewFolder(
        BrowserFolderFormResult result, std::optional<QString> parentId);
    Task<void> handleFolderAction(QString actionId, StrategyGroup folder);
    Task<void> renameFolder(StrategyGroup folder);
    Task<void> deleteFolder(StrategyGroup folder, std::vector<StrategyMetadata> entries);

    // Drops
    Task<void> handleStrategyDrop(BrowserIdSet ids, std::optional<QString> targetFolderId);
    bool canAcceptStrategyDrop(const QString& targetId, const BrowserIdSet& ids) const;
    Task<void> handleStrategyOnStrategyDrop(QString targetId, BrowserIdSet ids);

    // Tour and recovery toast
    Task<void> maybeShowRecoveryToast();
    Task<void> startBrowserOnboardingIfNeeded();
    void startTour(UserRole role);
    void finishTour();

    Task<std::shared_ptr<StorageRepository>> storage();
    std::vector<StrategyMetadata> currentEntries() const;
    std::vector<StrategyGroup> currentGroups() const;

    routing::AppRouter* m_router;
    UserRole m_role = UserRole::coach;
    std::optional<UserRole> m_lastRole;
    BrowserViewMode m_viewMode = BrowserViewMode::grid;
    BrowserSortOption m_sortOption = BrowserSortOption::dateModified;
    QString m_query;
    bool m_searchOpen = false;
    BrowserSelection m_selection;
    bool m_preferencesRequested = false;
    BrowserIdSet m_activityFilter;
    QHash<QString, bool> m_unfold;
    std::optional<QString> m_scopeFolderId;
    std::optional<DefaultEntryKind> m_openDefaultFolder;
    QPointer<GetStartedSection> m_getStarted;
    QPointer<DefaultFolderScope> m_defaultScope;
    bool m_tourRequested = false;
    ShowcaseWithDismiss* m_tour = nullptr;
    int m_tabIndex = 0;
    BrowserCallbacks m_callbacks;
    BrowserDragAutoScroll m_autoScroll;

    TabBar* m_tabBar = nullptr;
    QWidget* m_selectionBar = nullptr;
    QLabel* m_selectionTitle = nullptr;
    QStackedWidget* m_tabs = nullptr;
    QWidget* m_playsTab = nullptr;
    ScrolledBarShadow* m_barShadow = nullptr;
    BrowserActionBar* m_actionBar = nullptr;
    BrowserActionBar* m_templatesBar = nullptr;
    TemplateGalleryContent* m_gallery = nullptr;
    CrossFadeHost* m_contentHost = nullptr;
    QWidget* m_content = nullptr;
    QString m_contentKind;
    QString m_contentKey;
    QString m_contentScopeKey;
    BrowserListView* m_list = nullptr;
    BrowserGridView* m_grid = nullptr;
    BrowserScopePanel* m_panel = nullptr;
    BrowserGridView* m_panelBackground = nullptr;
    BrowserGridView* m_panelContent = nullptr;
    Task<void> m_lastOperation;
    BrowserRerun m_refresh;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
