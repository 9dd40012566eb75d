#pragma once

#include "core/async/task.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_metadata.h"
#include "presentation/widgets/browser/browser_callbacks.h"
#include "presentation/widgets/browser/browser_selection.h"
#include "presentation/widgets/browser/parts/browser_drag.h"
#include "presentation/widgets/browser/parts/browser_rerun.h"
#include "presentation/widgets/holder_widget.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;

namespace velmora {

class BusyRing;

namespace routing {
class AppRouter;
}

class BrowserListView;
class StorageRepository;
class StarterTemplatesFolder;
struct DefaultEntry;

// The templates tab of the library: the built-in starter templates in a folder of their own, the
// role's template groups as a tree in the list layout, each open group followed by its templates,
// then the templates in no group. The screen hands it the activity filter and the query it shares
// with the plays tab. Templates are selected, renamed, duplicated, moved (by menu, selection bar
// or drag and drop) and trashed with undo; groups are created, nested, edited and deleted keeping
// their contents. Every change is stored locally first, queued for the cloud when a coordinator
// exists, then the cached lists are invalidated. UI thread.
class TemplateGalleryContent : public HolderWidget {
public:
    static constexpr Scheduler::Milliseconds undoWindow { 5000 };
    static constexpr Scheduler::Milliseconds moveMessageDuration { 2000 };
    static constexpr Scheduler::Milliseconds groupMessageDuration { 3000 };

    // A move's target: a group id, or none for no group.
    using MoveTarget = std::optional<QString>;
    // Whether a target was picked, and which.
    using PickedTarget = std::pair<bool, MoveTarget>;

    // `router` may be none (nothing navigates).
    TemplateGalleryContent(
        state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent = nullptr);
    ~TemplateGalleryContent() override;

    void setFilter(BrowserIdSet activityFilter, QString query);

    // "loading", "templatesError", "groupsError", "storageError" or "list".
    QString contentKind() const { return m_contentKind; }
    BrowserListView* listView() const { return m_list; }
    const BrowserCallbacks& callbacks() const { return m_callbacks; }
    // Whether "No Templates Yet" heads the list.
    bool showsNoTemplatesYet() const;
    // The starter templates folder at the head of the list (hidden without entries).
    StarterTemplatesFolder* starterFolder() const { return m_starter; }
    const BrowserSelection& selection() const { return m_selection; }
    // The selection bar while templates are selected, else none shown.
    QWidget* selectionBar() const { return m_selectionBar; }
    // The selection bar's title ("2 selected") while it shows, else empty.
    QString selectionTitle() const;
    // The last operation started by a gesture (tests await it).
    const Task<void>& lastOperation() const { return m_lastOperation; }

    // What the bars' buttons do: a new top-level group ("New Group"), the selection bar's close,
    // move and delete buttons.
    void createNewGroup();
    void clearSelection();
    void moveSelected();
    void deleteSelected();

    // "select", "use", "edit", "rename", "duplicate", "move", "delete".
    static std::vector<ItemAction> templateActions();
    // "addSubgroup", "edit", "delete".
    static std::vector<ItemAction> groupActions();
    // What the editor is started with for a new play from a template.
    static QString useTemplateLocation(
        const QString& templateId, const QString& name, const QString& activityId);
    static QString editTemplateLocation(const QString& templateId);

protected:
    void rebuild() override;

private:
    using Storage = std::shared_ptr<StorageRepository>;

    void refresh();
    void refreshOnce();
    void showMessage(const QString& kind, const QString& text, bool error);
    void buildSelectionBar();
    void refreshSelectionBar();
    BrowserCallbacks makeCallbacks();
    std::optional<StrategyMetadata> listed(const QString& id) const;
    std::optional<TemplateGroup> groupOf(const QString& id) const;
    std::vector<TemplateGroup> currentGroups() const;
    void setSelection(BrowserSelection selection);
    void run(Task<void> operation);
    Task<Storage> storage();
    void invalidateTemplates();

    // Previews and use
    Task<void> previewTemplate(StrategyMetadata entry);
    Task<void> useTemplate(StrategyMetadata entry);
    void editTemplate(const StrategyMetadata& entry);
    Task<void> previewStarterTemplate(DefaultEntry entry);
    Task<void> useStarterTemplate(DefaultEntry entry);

    // Group and template actions
    Task<void> createGroup(std::optional<QString> parentId);
    Task<void> handleGroupAction(QString actionId, TemplateGroup group);
    Task<void> editGroup(TemplateGroup group);
    Task<void> deleteGroup(TemplateGroup group);
    Task<void> handleTemplateAction(QString actionId, StrategyMetadata entry);
    Task<void> renameTemplate(StrategyMetadata entry);
    Task<void> duplicateTemplate(StrategyMetadata entry);
    Task<void> deleteTemplate(StrategyMetadata entry);
    Task<void> deleteSelectedTemplates();
    void showUndoSnackBar(const QString& message, std::function<Task<void>()> undo);

    // Moves
    Task<PickedTarget> pickTargetGroup(Storage repository);
    Task<void> moveTemplate(StrategyMetadata entry);
    Task<void> moveSelectedTemplates();
    Task<void> moveTemplates(BrowserIdSet ids, MoveTarget target);
    Task<void> handleTemplateDrop(QString id, MoveTarget target, bool showFeedback);
    Task<void> showBatchMoveFeedback(int count, MoveTarget target, Storage repository);
    Task<void> handleTemplateDropOnTemplate(StrategyMetadata target, BrowserIdSet ids);

    routing::AppRouter* m_router;
    BrowserIdSet m_activityFilter;
    QString m_query;
    QHash<QString, bool> m_expanded;
    BrowserSelection m_selection;
    std::vector<StrategyMetadata> m_listed;
    BrowserCallbacks m_callbacks;
    BrowserDragAutoScroll m_autoScroll;
    QString m_contentKind;
    QWidget* m_selectionBar = nullptr;
    QLabel* m_selectionTitle = nullptr;
    QWidget* m_messageBox = nullptr;
    QLabel* m_message = nullptr;
    // Above the message when the templates cannot be read.
    QWidget* m_errorIcon = nullptr;
    BusyRing* m_spinner = nullptr;
    QWidget* m_header = nullptr;
    StarterTemplatesFolder* m_starter = nullptr;
    QLabel* m_noTemplates = nullptr;
    BrowserListView* m_list = nullptr;
    Task<void> m_lastOperation;
    BrowserRerun m_refresh;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
