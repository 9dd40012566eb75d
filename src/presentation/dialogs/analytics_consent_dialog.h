#pragma once

#include "core/async/task.h"
#include "core/state/provider_container.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace velmora {

// Asks once which of usage statistics and crash reports may be collected; both switches start
// off. Clicking outside does not close it; a failed write keeps it open. UI thread.
class AnalyticsConsentDialog : public QDialog {
public:
    AnalyticsConsentDialog(state::ProviderContainer& container, QWidget* parent);

    // Opens the dialog over `parent` and completes when it closes.
    static Task<void> show(state::ProviderContainer& container, QWidget* parent);

    QCheckBox* usageSwitch() const { return m_usage; }
    QCheckBox* crashSwitch() const { return m_crash; }
    QPushButton* declineButton() const { return m_decline; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* acceptButton() const { return m_accept; }

    // Only the three buttons answer: Escape and the window's close do nothing.
    void reject() override { }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void run(Task<void> write);

    state::ProviderContainer* m_container;
    QCheckBox* m_usage;
    QCheckBox* m_crash;
    QPushButton* m_decline;
    QPushButton* m_save;
    QPushButton* m_accept;
};

} // namespace velmora
