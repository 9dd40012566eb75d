#include "presentation/widgets/team/join_team_dialog.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/team/team_parts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

JoinTeamDialog::JoinTeamDialog(QWidget* parent)
    : BrowserDialogFrame(teamText("team.joinTeam"), 440, parent)
{
    setObjectName(QStringLiteral("JoinTeamDialog"));
    const AppTheme& theme = currentTheme();
    column()->addWidget(teamLabel(teamText("team.pasteInviteLink"), theme.texts.titleSmall, this));
    column()->addWidget(teamLabel(
        teamText("team.inviteLink"), theme.texts.bodySmall, this, theme.scheme.onSurfaceVariant));
    m_field = new QLineEdit(this);
    m_field->setMinimumHeight(44);
    // The hint names both link forms.
    m_field->setPlaceholderText(teamText("team.inviteLinkHint"));
    m_field->setAccessibleName(teamText("team.inviteLink"));
    column()->addWidget(m_field);
    column()->addWidget(teamLabel(teamText("team.pasteInviteLinkHelper"), theme.texts.bodySmall,
        this, theme.scheme.onSurfaceVariant));
    m_error = teamLabel(QString(), theme.texts.bodySmall, this, theme.scheme.error);
    m_error->hide();
    column()->addWidget(m_error);
    QPushButton* cancel = addButton(teamText("general.cancel"));
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    // Paste replaces the field's text with the clipboard's; the user then presses Join.
    QPushButton* paste = addButton(teamText("general.paste"));
    QObject::connect(paste, &QPushButton::clicked, this, [this] {
        const QString copied = QGuiApplication::clipboard()->text();
        if (!copied.isEmpty())
            m_field->setText(copied);
    });
    QPushButton* join = addButton(teamText("general.join"), true);
    QObject::connect(join, &QPushButton::clicked, this, [this] { submit(); });
    QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
    // The last refusal stays while the link is corrected, until the next check; Join needs
    // some text (spaces count).
    join->setEnabled(false);
    QObject::connect(m_field, &QLineEdit::textChanged, this,
        [join](const QString& now) { join->setEnabled(!now.isEmpty()); });
    setFocusProxy(m_field);
    m_field->setFocus();
}

QString JoinTeamDialog::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void JoinTeamDialog::submit()
{
    m_error->hide();
    const std::optional<PastedInvite> invite = parseInviteLink(m_field->text());
    if (!invite) {
        m_error->setText(teamText("team.invalidInviteLink"));
        m_error->show();
        return;
    }
    finish(*invite);
}

Task<std::optional<PastedInvite>> JoinTeamDialog::show(QWidget* context)
{
    auto* dialog = new JoinTeamDialog();
    const std::any answer = co_await showBrowserDialog(context, QStringLiteral("joinTeam"), dialog);
    if (const auto* invite = std::any_cast<PastedInvite>(&answer))
        co_return *invite;
    co_return std::nullopt;
}

} // namespace velmora
