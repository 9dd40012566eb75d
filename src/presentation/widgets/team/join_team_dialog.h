#pragma once

#include "data/services/team/team_hub_rules.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"

#include <optional>

class QLabel;
class QLineEdit;

namespace velmora {

// The dialog where a user pastes an invitation link: a link that names a team and carries a
// token closes it with both; anything else says why under the field. UI thread.
class JoinTeamDialog : public BrowserDialogFrame {
public:
    explicit JoinTeamDialog(QWidget* parent = nullptr);

    // The pasted invitation, or none when cancelled or dismissed.
    static Task<std::optional<PastedInvite>> show(QWidget* context);

    QLineEdit* linkField() const { return m_field; }
    QString errorText() const;
    void submit();

private:
    QLineEdit* m_field;
    QLabel* m_error;
};

} // namespace velmora
