#pragma once

#include "data/models/team/team_folder_models.h"
#include "data/models/team/team_strategy_models.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "presentation/widgets/browser/browser_callbacks.h"
#include "presentation/widgets/browser/parts/browser_rerun.h"
#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QHash>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class BrowserActionBar;
class BrowserGridView;
class BrowserListView;
class BrowserScopePanel;
class ScrolledBarShadow;
class CrossFadeHost;

// What a member may do with one shared play: open and save a copy always; an organiser also
// moves it (when the team has folders), archives or restores it and deletes it.
std::vector<ItemAction> teamLibraryItemActions(
    const TeamStrategy& strategy, bool coach, bool hasFolders);
// The folder tree depth-first, each folder before its sub-folders, siblings in the tree's order,
// with the depth of each (0 for the top level).
std::vector<std::pair<TeamFolder, int>> teamLibraryFolderRows(const TeamFolderManifest& manifest);
// Whether a failure means the account's keys (or the team's group key) are not at hand.
bool isLockedVaultFailure(const std::exception_ptr& error);

// "/team/strategies": the current team's shared plays and folders in the library's own views,
// with search, sort, list or grid and folders opened as scopes; organisers make, rename and
// delete folders, drag plays into them, archive, restore and delete plays. Names are decrypted
// only for the cards the views build, and all at once only for a name sort or a search. The
// layout and the sort are remembered on the device. UI thread.
class TeamStrategyBrowserScreen : public HolderWidget {
public:
    TeamStrategyBrowserScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);
    ~TeamStrategyBrowserScreen() override;

    // "loading", "preferences", "error", "empty", "noResults", "grid", "list" or "scope".
    const QString& contentKind() const { return m_kind; }
    QWidget* content() const { return m_content; }
    BrowserActionBar* actionBar() const { return m_actionBar; }
    BrowserListView* listView() const { return m_list; }
    // The top-level grid, or the open folder's grid in the scope panel.
    BrowserGridView* gridView() const;
    BrowserScopePanel* scopePanel() const { return m_panel; }
    QToolButton* newFolderButton() const { return m_newFolder; }
    QToolButton* menuButton() const { return m_menu; }
    const BrowserCallbacks& callbacks() const { return m_callbacks; }
    BrowserViewMode viewMode() const { return m_viewMode; }
    BrowserSortOption sortOption() const { return m_sortOption; }
    const std::optional<QString>& scopeFolderId() const { return m_scopeFolderId; }
    bool showsArchived() const { return m_showArchived; }
    // The last operation a gesture started (tests await it).
    const Task<void>& lastOperation() const { return m_lastOperation; }

    void setShowArchived(bool show);
    void openFolder(std::optional<QString> folderId);
    // Up one folder level, else off the screen.
    void handleBack();
    void createFolderHere();

protected:
    void rebuild() override;

private:
    struct Library;

    void run(Task<void> operation);
    Task<void> loadPreferences();
    void refreshContent();
    void showContent(
        const QString& kind, const QString& key, const std::function<QWidget*()>& build);
    void buildBody(const std::vector<TeamStrategy>& strategies);
    // The labels of who shared a play and, when another member, of who edited it last.
    struct Bylines {
        QString sharedBy;
        std::optional<QString> editedBy;

        friend bool operator==(const Bylines&, const Bylines&) = default;
    };
    // The card of `strategy`: the one built before while nothing it shows changed (so that the
    // views keep that card as it is), else a new one.
    BrowserItem itemFor(const TeamStrategy& strategy,
        const state::AsyncValue<TeamStrategyDisplay>* entry, bool coach, const Bylines& bylines);
    BrowserItem toItem(const TeamStrategy& strategy,
        const state::AsyncValue<TeamStrategyDisplay>* entry, bool coach,
        const QString& subtitle) const;
    static QString subtitleOf(const Bylines& bylines);
    QString displayNameFor(const std::optional<QString>& userId) const;
    QWidget* emptyState();
    void resolveEverything();
    BrowserCallbacks makeCallbacks(bool coach);
    void showScope(const Library& library, const BrowserFolder& folder, bool coach);
    void exitFolder();
    bool hasFolders() const;
    TeamFolderManifest manifestNow() const;
    std::vector<TeamStrategy> strategiesNow() const;
    bool offerUnlockIfLocked(const std::exception_ptr& error);

    // The actions behind menus, drops and the new-folder button.
    Task<void> open(TeamStrategy strategy);
    Task<void> handleItemAction(QString actionId, TeamStrategy strategy);
    Task<void> fork(TeamStrategy strategy);
    Task<void> promptMove(TeamStrategy strategy);
    Task<void> setArchived(TeamStrategy strategy, bool archive);
    Task<void> deleteStrategy(TeamStrategy strategy);
    Task<void> handleFolderAction(QString actionId, QString folderId);
    Task<void> renameFolder(TeamFolder folder);
    Task<void> deleteFolder(TeamFolder folder);
    Task<void> createFolder(std::optional<QString> parentId);
    Task<void> createFolderFromDrop(
        QString targetId, BrowserIdSet draggedIds, QHash<QString, TeamStrategy> index);
    Task<void> moveToFolder(BrowserIdSet ids, std::optional<QString> folderId);
    Task<void> moveEach(BrowserIdSet ids, std::optional<QString> folderId);
    Task<void> guardFolderWrite(Task<void> write);

    routing::AppRouter* m_router;
    BrowserViewMode m_viewMode = BrowserViewMode::grid;
    BrowserSortOption m_sortOption = BrowserSortOption::dateModified;
    QHash<QString, bool> m_expandedFolders;
    QString m_query;
    bool m_searchOpen = false;
    bool m_showArchived = false;
    std::optional<QString> m_scopeFolderId;
    bool m_preferencesLoaded = false;
    bool m_watching = false;
    std::optional<std::vector<TeamStrategy>> m_warmed;
    struct BuiltItem;
    QHash<QString, BuiltItem> m_builtItems;
    BrowserCallbacks m_callbacks;

    QToolButton* m_newFolder = nullptr;
    QToolButton* m_menu = nullptr;
    BrowserActionBar* m_actionBar = nullptr;
    CrossFadeHost* m_host = nullptr;
    ScrolledBarShadow* m_barShadow = nullptr;
    QWidget* m_content = nullptr;
    QString m_kind;
    QString m_key;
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
