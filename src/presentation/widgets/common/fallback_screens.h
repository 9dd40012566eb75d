#pragma once

#include "core/async/task.h"
#include "presentation/widgets/common/startup_style.h"

#include <QPointer>

#include <functional>

#include <QDialog>
class QPushButton;

namespace velmora::state {
class ProviderContainer;
}

namespace velmora {

// Stands in for the whole application when the build carries no backend settings. Fixed
// English texts; no actions.
class BuildConfigurationErrorApp : public StartupColumnScreen {
public:
    explicit BuildConfigurationErrorApp(QWidget* parent = nullptr);
    static QString bodyText();
};

// Shown while the device safe is locked: retry, and a confirmed reset of this device's data.
class DeviceSafeLockedApp : public StartupColumnScreen {
public:
    using Action = std::function<Task<void>()>;
    DeviceSafeLockedApp(Action retry, Action reset, QWidget* parent = nullptr);

    QPushButton* retryButton() const { return m_retry; }
    QPushButton* resetButton() const { return m_reset; }
    // The reset confirmation while it is open.
    QDialog* confirmation() const { return m_confirmation.data(); }
    // Asks, and runs the reset only on a confirmed answer.
    Task<void> confirmReset();

private:
    Action m_retryAction;
    Action m_resetAction;
    QPushButton* m_retry;
    QPushButton* m_reset;
    QPointer<QDialog> m_confirmation;
};

// Stands in for the routed application while an update is mandatory: the update's own action
// (check again, the download's progress, restart) and the way to the download page.
class ForceUpdateApp : public StartupColumnScreen {
public:
    explicit ForceUpdateApp(state::ProviderContainer& container, QWidget* parent = nullptr);
};

} // namespace velmora
