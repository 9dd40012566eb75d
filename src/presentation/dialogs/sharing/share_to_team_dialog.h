#pragma once

#include "presentation/screens/editor/flows/editor_neighbours.h"

#include "data/models/strategy.h"

#include "core/async/task.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora {

namespace state {
class ProviderContainer;
}

// What the share-to-team dialog was opened with, fixed for one opening.
struct ShareToTeamInputs {
    Strategy strategy; // as the editor shows it: previewed, checked and shared unchanged
    bool canSetViewerFrame = false;
    bool openPreview = false;
    // The sharing call; empty: the current team's shared plays holder.
    std::function<Task<void>(Strategy)> share {};
};

// Shares the play open in the editor with the whole current team as an encrypted snapshot,
// after the framing check for the team's study feed. Closes with `shared`, or with a framing
// request when the editor can frame; none on Cancel or dismissal. Opened with open(), never
// exec(). UI thread.
class ShareToTeamDialog : public QDialog {
public:
    ShareToTeamDialog(
        state::ProviderContainer& container, ShareToTeamInputs inputs, QWidget* parent = nullptr);
    ~ShareToTeamDialog() override;

    // Opens the dialog over `parent`; after `shared`, the message over `parent`.
    static Task<std::optional<ShareToTeamResult>> openOver(
        state::ProviderContainer& container, ShareToTeamInputs inputs, QWidget* parent);

    // The friendly message of a failed share, from the failure's text (which carries its code).
    static QString friendlyError(const QString& failure);

    Task<void> shareToTeam();
    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<ShareToTeamResult>& result() const { return m_result; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void closeWith(ShareToTeamResult result);
    std::function<void()> exitWith(ShareToTeamResult result);
    void showStudyPreview();
    QString destinationName() const;

    state::ProviderContainer* m_container;
    ShareToTeamInputs m_inputs;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_busy = false;
    bool m_previewAsked = false;
    std::optional<QString> m_error;
    std::optional<ShareToTeamResult> m_result;
    std::function<void()> m_unwatch;
    QWidget* m_body = nullptr;
    QLabel* m_destination = nullptr;
};

} // namespace velmora
