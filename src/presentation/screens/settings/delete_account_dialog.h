#pragma once

#include "presentation/widgets/browser/parts/browser_dialog_frame.h"

#include "data/services/account/account_deletion_service.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class ToggleSwitch;

// What the deletion dialog hands back when the user goes on.
struct DeletionChoice {
    bool unpublishPosts = true;
};

// The confirmation before an account is deleted: what goes, whether the community posts are
// unpublished (only with posts), a warning for team owners with the way to transfer ownership,
// and the typed confirmation word of the current language. Finishes with a DeletionChoice,
// with `transferRequested` when "Transfer ownership" closed it, or with none. UI thread.
class DeleteAccountDialog : public BrowserDialogFrame {
public:
    struct TransferRequested { };

    explicit DeleteAccountDialog(AccountDeletionInfo info, QWidget* parent = nullptr);

    // Whether `typed`, without surrounding white space, is the confirmation word of the current
    // language (case-sensitive).
    static bool confirms(const QString& typed);

    bool isConfirmed() const { return m_confirmed; }
    bool unpublishPosts() const { return m_unpublish; }
    QLineEdit* confirmField() const { return m_field; }
    QPushButton* proceedButton() const { return m_proceed; }
    ToggleSwitch* unpublishSwitch() const { return m_switch; }
    QLabel* communityBullet() const { return m_community; }

private:
    void checkConfirmation();
    void setUnpublish(bool on);

    QLineEdit* m_field = nullptr;
    QPushButton* m_proceed = nullptr;
    ToggleSwitch* m_switch = nullptr;
    QLabel* m_community = nullptr;
    bool m_confirmed = false;
    bool m_unpublish = true;
};

} // namespace velmora
