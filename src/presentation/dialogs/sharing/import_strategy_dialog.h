#pragma once

#include "data/models/strategy.h"
#include "data/repositories/storage/user_role.h"

#include "core/async/task.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora {

namespace state {
class ProviderContainer;
}
namespace routing {
class AppRouter;
}

// How the import dialog treats a text before any decoding: a live share link opens its
// received-share page (an invalid one when its key is missing), a team join link the join
// page, anything else is decoded as a data link. `linkType` is what the attempt event carries.
struct ImportLinkPlan {
    enum class Step { decode, invalidCloudLink, openElsewhere };
    Step step = Step::decode;
    QString linkType; // "strategy-data", "cloud-share", ... or "unparseable"
    friend bool operator==(const ImportLinkPlan&, const ImportLinkPlan&) = default;
};
ImportLinkPlan planImportLink(const QString& text);

// Whether `role` may import a play whose link says `canEdit`: a coach only an editable one.
bool mayImport(UserRole role, bool canEdit);

// Turns a pasted or given data link into an independent copy in the current role's library,
// marked as imported, after a preview of what it holds. Shown in the window, never through a
// nested loop. UI thread.
class ImportStrategyDialog : public QWidget {
public:
    struct Inputs {
        UserRole role = UserRole::coach;
        std::optional<QString> initialLink {};
        // Opens a location of the window (the received-share and join pages).
        std::function<void(const QString&)> navigate {};
    };
    ImportStrategyDialog(
        state::ProviderContainer& container, Inputs inputs, QWidget* parent = nullptr);
    ~ImportStrategyDialog() override;

    // Opens the dialog over `context`'s window; the stored copy, or none however it closed.
    static Task<std::optional<Strategy>> show(
        QWidget* context, state::ProviderContainer& container, Inputs inputs);

    Task<void> processDeepLink(QString link);
    Task<void> importStrategy();
    void setLinkText(const QString& text);
    const std::optional<Strategy>& decoded() const { return m_decoded; }
    bool canEdit() const { return m_canEdit; }
    const std::optional<QString>& error() const { return m_error; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* buildPaste();
    QWidget* buildPreview();
    QWidget* buildError();
    void finish(std::optional<Strategy> result);
    void trackFailure(int stage);

    state::ProviderContainer* m_container;
    Inputs m_inputs;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QString m_linkText;
    std::optional<Strategy> m_decoded;
    bool m_canEdit = false;
    bool m_isProcessing = false;
    std::optional<QString> m_error;
    bool m_started = false;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    QPlainTextEdit* m_field = nullptr;
    QPushButton* m_import = nullptr;
};

// The bottom bar's import: the dialog for `role` over the router's window, then the editor on
// the stored copy.
Task<void> importStrategyFlow(routing::AppRouter& router, UserRole role);

} // namespace velmora
