#pragma once

#include "core/async/task.h"
#include "data/models/strategy_metadata.h"
#include "presentation/widgets/browser/browser_callbacks.h"
#include "presentation/widgets/browser/browser_selection.h"
#include "presentation/widgets/browser/parts/browser_rerun.h"
#include "presentation/widgets/holder_widget.h"

#include <QHash>

#include <optional>

class QLabel;

namespace velmora {

namespace routing {
class AppRouter;
}

class BrowserListView;

// The templates tab of the library: the role's template groups as a tree in the list layout,
// each open group followed by its templates, then the templates in no group. The screen hands
// it the activity filter and the query it shares with the plays tab. A template opens in a
// preview whose "Use Template" names a new play and starts the editor on it. UI thread.
class TemplateGalleryContent : public HolderWidget {
public:
    // `router` may be none (nothing navigates).
    TemplateGalleryContent(
        state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent = nullptr);
    ~TemplateGalleryContent() override;

    void setFilter(BrowserIdSet activityFilter, QString query);

    // "loading", "templatesError", "groupsError" or "list".
    QString contentKind() const { return m_contentKind; }
    BrowserListView* listView() const { return m_list; }
    const BrowserCallbacks& callbacks() const { return m_callbacks; }
    // Whether "No Templates Yet" heads the list.
    bool showsNoTemplatesYet() const;
    // The last operation started by a gesture (tests await it).
    const Task<void>& lastOperation() const { return m_lastOperation; }

    // The template actions offered here: "use", "edit".
    static std::vector<ItemAction> templateActions();
    // What the editor is started with for a new play from a template.
    static QString useTemplateLocation(
        const QString& templateId, const QString& name, const QString& activityId);
    static QString editTemplateLocation(const QString& templateId);

protected:
    void rebuild() override;

private:
    void refresh();
    void refreshOnce();
    void showMessage(const QString& kind, const QString& text, bool error);
    BrowserCallbacks makeCallbacks();
    std::optional<StrategyMetadata> listed(const QString& id) const;
    Task<void> previewTemplate(StrategyMetadata entry);
    Task<void> useTemplate(StrategyMetadata entry);
    void editTemplate(const StrategyMetadata& entry);
    void run(Task<void> operation);

    routing::AppRouter* m_router;
    BrowserIdSet m_activityFilter;
    QString m_query;
    QHash<QString, bool> m_expanded;
    std::vector<StrategyMetadata> m_listed;
    BrowserCallbacks m_callbacks;
    QString m_contentKind;
    QLabel* m_message = nullptr;
    QLabel* m_noTemplates = nullptr;
    BrowserListView* m_list = nullptr;
    Task<void> m_lastOperation;
    BrowserRerun m_refresh;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
