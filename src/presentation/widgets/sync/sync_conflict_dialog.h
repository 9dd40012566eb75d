#pragma once

#include "data/models/sync_models.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

class ProgressMark;

namespace state {
class ProviderContainer;
}

// One open conflict: this device's copy against the cloud's, and the three ways out (keep mine,
// keep the cloud's, keep both). A choice runs through the active conflict resolver, clears the
// conflict in the engine, closes the dialog with a confirmation and then calls `onResolved`; a
// failure stays in the dialog, which offers the choices again. Closing it leaves the conflict
// open. Shown as a modal route of the window's navigator. UI thread.
class SyncConflictDialog : public QWidget {
public:
    static constexpr int kMaxWidth = 420;

    SyncConflictDialog(state::ProviderContainer& container, SyncConflict conflict,
        std::function<void()> onResolved = {}, QWidget* parent = nullptr);
    ~SyncConflictDialog() override;

    // Shows the dialog over the window of `context` and completes when it has closed. Fails with
    // StateError when no navigator shows `context`.
    static Task<void> show(QWidget* context, state::ProviderContainer& container,
        SyncConflict conflict, std::function<void()> onResolved = {});

    // Runs one choice; nothing while another runs.
    Task<void> resolve(ConflictResolution choice);
    bool isResolving() const { return m_resolving; }
    const std::optional<QString>& errorText() const { return m_error; }
    const SyncConflict& conflict() const { return m_conflict; }

    // "Today 9:05", "Yesterday 23:50", "3 days ago" or "3/11 14:30", by local calendar days.
    static QString formatDate(const DateTime& time, const DateTime& now);
    // The first 12 characters and "..." for a longer id.
    static QString deviceIdText(const QString& id);
    static QString resolutionMessage(ConflictResolution choice);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildBody();
    QWidget* versionCard(bool local);
    void setResolving(bool resolving);
    void setError(std::optional<QString> error);
    void fitHeight();

    state::ProviderContainer* m_container;
    SyncConflict m_conflict;
    std::function<void()> m_onResolved;
    bool m_resolving = false;
    std::optional<QString> m_error;
    QToolButton* m_close = nullptr;
    QWidget* m_errorBox = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_buttons = nullptr;
    ProgressMark* m_progress = nullptr;
    QWidget* m_scroll = nullptr;
};

} // namespace velmora
