#pragma once

#include "core/async/task.h"
#include "data/models/strategy.h"
#include "data/providers/sync/library_sync.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"

#include <functional>
#include <optional>

class QPushButton;

namespace velmora {

enum class RestoreChoice { restoreLocal, restoreCloud, keepBoth, previewLocal, previewCloud };

// The choice between this device's trashed play and the cloud's other version of it. The cloud
// preview button runs the loader (every button waits meanwhile) and answers previewCloud only
// when a play came back. UI thread.
class RestoreComparisonDialog : public BrowserDialogFrame {
public:
    using PreviewLoader = std::function<Task<std::optional<Strategy>>()>;

    RestoreComparisonDialog(Strategy local, RemoteStrategyMetadata cloud, PreviewLoader loader,
        QWidget* parent = nullptr);

    // None when cancelled or dismissed.
    static Task<std::optional<RestoreChoice>> show(
        QWidget* context, Strategy local, RemoteStrategyMetadata cloud, PreviewLoader loader);
    // "Deleted today", else the days ago in the current language ("1 day ago", "n days ago").
    static QString ageText(const DateTime& at, const DateTime& now);

    void answer(RestoreChoice choice);
    void previewCloud();
    bool isLoadingPreview() const { return m_loading; }
    QString localSummary() const;
    QString cloudSummary() const;

private:
    void setBusy(bool busy);

    Strategy m_local;
    RemoteStrategyMetadata m_cloud;
    PreviewLoader m_loader;
    bool m_loading = false;
    std::vector<QPushButton*> m_buttons;
    QPushButton* m_cloudButton = nullptr;
    QWidget* m_cloudSpinner = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~RestoreComparisonDialog() override { *m_alive = false; }
};

} // namespace velmora
