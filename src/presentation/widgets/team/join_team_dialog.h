#pragma once

#include "core/async/task.h"
#include "data/services/team/team_hub_rules.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

// The dialog where a user pastes an invitation link: a link that names a team and carries a
// token closes it with both; anything else says why in a box under the buttons. UI thread.
class JoinTeamDialog : public QWidget {
public:
    explicit JoinTeamDialog(QWidget* parent = nullptr);

    // The pasted invitation, or none when closed or dismissed.
    static Task<std::optional<PastedInvite>> show(QWidget* context);

    QPlainTextEdit* linkField() const { return m_field; }
    QString errorText() const;
    void submit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(std::optional<PastedInvite> invite);

    QPlainTextEdit* m_field;
    QWidget* m_errorBox;
    QLabel* m_error;
    QPushButton* m_join;
};

} // namespace velmora
