#pragma once

#include "core/async/task.h"
#include "data/models/strategy.h"
#include "data/models/strategy_template.h"
#include "presentation/widgets/holder_widget.h"

#include <QColor>

#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class ScrolledBarShadow;

namespace routing {
class AppRouter;
}

class StorageRepository;
struct RemoteStrategyMetadata;

// The trash ("/recently-deleted"): the trashed plays and templates of the current role's
// library in two tabs, with the days left before the purge, restore (with the choice of version
// when the cloud holds another), delete for good, restore all and empty trash. Every change that
// succeeds, and every one that fails part-way, ends by reading the trash again. UI thread.
class RecentlyDeletedScreen : public HolderWidget {
public:
    static constexpr int purgeDays = 30;
    static constexpr int warningDays = 3;

    RecentlyDeletedScreen(state::ProviderContainer& container, routing::AppRouter* router,
        int initialTab, QWidget* parent = nullptr);
    ~RecentlyDeletedScreen() override;

    static void registerRoute();
    // Where the play thumbnails lie (the app's thumbnails folder unless set).
    static void setThumbnailFolder(const QString& folder);
    // Removes every thumbnail file of the play; failures are ignored.
    static void cleanupStrategyThumbnails(const QString& strategyId);

    // Whole days since `deletedAt` (truncated) and the days left of the 30, within 0..30.
    static int daysSinceDeletion(const DateTime& deletedAt, const DateTime& now);
    static int daysUntilPurge(const DateTime& deletedAt, const DateTime& now);
    // "Deleted today · Auto-deletes in 30 days · 1 frames · 1 objects[ · 2 branches]".
    static QString subtitleFor(const DateTime& deletedAt, int frames, int objects,
        std::optional<int> branches, const DateTime& now);

    int currentTab() const { return m_tab; }
    void selectTab(int tab);
    bool isLoading() const { return m_loading; }
    const std::vector<Strategy>& trashedStrategies() const { return m_strategies; }
    const std::vector<Template>& trashedTemplates() const { return m_templates; }
    QStringList tabLabels() const;
    // Whether the bulk menu is offered (the current tab has items).
    bool hasBulkMenu() const;
    QWidget* rowOf(const QString& id) const;
    // The subtitle label of a row and its colour.
    QString rowSubtitle(const QString& id) const;
    QColor rowSubtitleColor(const QString& id) const;
    const Task<void>& lastOperation() const { return m_lastOperation; }

    // What the buttons and menu entries do.
    void restoreItem(const QString& id);
    void deleteItemForever(const QString& id);
    // A swipe towards the start edge: asks, then deletes for good; the row comes back when
    // declined.
    void swipeDelete(const QString& id);
    void handleBulkAction(const QString& action);
    Task<void> reload() { return loadTrashedItems(); }

private:
    class Row;
    void buildFrame();
    void refresh();
    void refreshPage(int tab);
    void run(Task<void> operation) { m_lastOperation = std::move(operation); }

    Task<void> loadTrashedItems();
    Task<bool> confirmPermanentDelete(QString name);
    Task<void> permanentDeleteStrategy(Strategy play, bool reloadAfterFailure);
    Task<void> eraseStrategy(std::shared_ptr<StorageRepository> storage, Strategy play);
    Task<void> permanentDeleteTemplate(Template item, bool reloadAfterFailure);
    Task<void> eraseTemplate(std::shared_ptr<StorageRepository> storage, Template item);
    Task<void> emptyTrash();
    Task<void> restoreStrategy(Strategy play);
    Task<void> restoreFromCloud(
        Strategy play, std::shared_ptr<StorageRepository> storage, RemoteStrategyMetadata cloud);
    Task<void> restoreAndKeepBoth(Strategy play, std::shared_ptr<StorageRepository> storage);
    Task<void> restoreTemplate(Template item);
    Task<void> restoreAll();
    void showNotice(const QString& text, bool error = false);
    void showRestoreFailure(const std::exception_ptr& error);

    routing::AppRouter* m_router;
    int m_tab = 0;
    bool m_loading = false;
    std::vector<Strategy> m_strategies;
    std::vector<Template> m_templates;
    QLabel* m_title = nullptr;
    QToolButton* m_bulk = nullptr;
    QWidget* m_tabBar = nullptr;
    ScrolledBarShadow* m_barShadow = nullptr;
    std::vector<QToolButton*> m_tabButtons;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_spinner = nullptr;
    std::vector<QWidget*> m_lists;
    Task<void> m_lastOperation;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
