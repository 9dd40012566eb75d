#pragma once

#include "core/async/task.h"
#include "data/services/update/update_state.h"
#include "presentation/widgets/holder_widget.h"

#include <QMargins>
#include <QPointer>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class CollapsingSlot;

// Opens the product's download page through the external link opener; its answer is ignored.
void openUpdateDownloadPage(state::ProviderContainer& container);

// The notice over the home screens: a staged update ready to install, or what is new after an
// update; nothing (no room) otherwise. Keyed "update-notice-banner". UI thread.
class UpdateNoticeBanner : public HolderWidget {
public:
    UpdateNoticeBanner(
        state::ProviderContainer& container, QMargins margins, QWidget* parent = nullptr);

    QWidget* body() const;

protected:
    void rebuild() override;

private:
    QMargins m_margins;
    CollapsingSlot* m_slot;
    QString m_shownKey;
};

// The what's-new dialog of `whatsNew`; completes once it has closed (however) and the notice
// was dismissed.
Task<void> showWhatsNewDialog(
    QWidget* context, state::ProviderContainer& container, WhatsNew whatsNew);

// "Check for updates" in the about card: follows the controller's status. Empty on a copy that is
// not installed (or not configured). Keyed "update-settings-tile".
class UpdateSettingsTile : public HolderWidget {
public:
    explicit UpdateSettingsTile(state::ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void rebuild() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

// "Receive beta versions": a switch over the record's beta choice; empty while unsupported.
// Keyed "update-beta-tile".
class BetaChannelTile : public HolderWidget {
public:
    explicit BetaChannelTile(state::ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void rebuild() override;
};

} // namespace velmora
