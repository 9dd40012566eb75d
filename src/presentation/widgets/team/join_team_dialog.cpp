/*
 * Runs the paste-a-link dialog from opening to answer. show() puts it up through the navigator and
 * waits; the Join button or Enter leads to submit(), which parses the text, and finish() pops the
 * dialog with the result. Text that does not parse keeps the dialog open with an error, so a value
 * returned from show() has been through the parser. The dialog itself joins nothing: it hands the
 * parsed invitation to its caller.
 */
#include "presentation/widgets/team/join_team_dialog.h"

#include "core/platform_errors.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/team/team_parts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = SharingParts::Icons;

JoinTeamDialog::JoinTeamDialog(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("JoinTeamDialog"));
    const AppTheme& theme = currentTheme();
    const ColorScheme& scheme = theme.scheme;
    SharingParts::paintDialogGround(this);
    setFixedWidth(480);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Closing from the header takes the same way out as a successful link, only without an
    // invitation.
    outer->addWidget(SharingParts::dialogHeader(
        ShellIcons::groupAdd, teamText("team.joinTeam"), [this] { finish(std::nullopt); }, this));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    outer->addLayout(column, 1);
    column->addWidget(teamLabel(teamText("team.pasteInviteLink"), theme.texts.titleSmall, this));
    column->addWidget(teamLabel(
        teamText("team.inviteLink"), theme.texts.bodySmall, this, scheme.onSurfaceVariant));
    m_field = new QPlainTextEdit(this);
    m_field->setMinimumHeight(96);
    // The hint names both link forms; the link icon sits in the field's left margin.
    m_field->setPlaceholderText(teamText("team.inviteLinkHint"));
    m_field->setAccessibleName(teamText("team.inviteLink"));
    // A plain text edit normally inserts a tab character; with this, Tab moves on to the buttons
    // and keyboard users are not held in the field.
    m_field->setTabChangesFocus(true);
    m_field->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; "
                       "padding: 8px 8px 8px 36px; background: %2; color: %3; }")
            .arg(scheme.outline.name(), scheme.surface.name(), scheme.onSurface.name()));
    // The icon is a child of the field, placed by hand outside any layout. At x 10 and 20 wide it
    // ends at 30, inside the 36 pixel left padding that keeps the text clear of it; change these
    // numbers together. Being transparent to the mouse, it lets a click on it reach the field.
    auto* linkGlyph = new IconLabel(Icons::link, 20, m_field);
    linkGlyph->setObjectName(QStringLiteral("link_field_icon"));
    linkGlyph->setColor(scheme.onSurfaceVariant);
    linkGlyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    linkGlyph->move(10, 10);
    // The field handles Enter itself by inserting a line, so the key has to be caught before it
    // gets there.
    m_field->installEventFilter(this);
    column->addWidget(m_field, 1);
    column->addWidget(teamLabel(teamText("team.pasteInviteLinkHelper"), theme.texts.bodySmall, this,
        scheme.onSurfaceVariant));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Paste replaces the field's text with the clipboard's; the user then presses Join.
    QPushButton* paste
        = SharingParts::tonalButton(teamText("general.paste"), ShellIcons::contentPaste, this);
    QObject::connect(paste, &QPushButton::clicked, this, [this] {
        const QString copied = QGuiApplication::clipboard()->text();
        // A clipboard without text, such as one holding only an image, leaves what was typed in
        // place.
        if (!copied.isEmpty())
            m_field->setPlainText(copied);
    });
    buttons->addWidget(paste, 1);
    m_join = SharingParts::filledButton(teamText("general.join"), Icons::login, this);
    QObject::connect(m_join, &QPushButton::clicked, this, [this] { submit(); });
    buttons->addWidget(m_join, 1);
    column->addLayout(buttons);

    m_errorBox = new QWidget(this);
    m_errorBox->setObjectName(QStringLiteral("join_error"));
    m_errorBox->setAttribute(Qt::WA_StyledBackground, true);
    m_errorBox->setStyleSheet(QStringLiteral("#join_error { background: %1; border-radius: 8px; }")
                                  .arg(SharingParts::tinted(scheme.error, 0.12)));
    auto* errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(12, 10, 12, 10);
    errorRow->setSpacing(10);
    auto* errorGlyph = new IconLabel(Icons::errorOutline, 20, m_errorBox);
    errorGlyph->setColor(scheme.error);
    errorRow->addWidget(errorGlyph, 0, Qt::AlignTop);
    m_error = teamLabel(QString(), theme.texts.bodySmall, m_errorBox, scheme.error);
    errorRow->addWidget(m_error, 1);
    m_errorBox->hide();
    column->addWidget(m_errorBox);

    // The last refusal stays while the link is corrected, until the next check; Join needs
    // some text (spaces count).
    m_join->setEnabled(false);
    // textChanged does not fire for the initially empty field, which is why Join was disabled by
    // hand just before. Typing, pasting and clearing all pass through this signal.
    QObject::connect(m_field, &QPlainTextEdit::textChanged, this,
        [this] { m_join->setEnabled(!m_field->toPlainText().isEmpty()); });
    // Focus given to the dialog as a whole is passed on to the field, so typing can start at once.
    setFocusProxy(m_field);
    m_field->setFocus();
}

bool JoinTeamDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A link is one line: Enter joins, as in a one-line field.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Enter is the one on the number pad. Shift+Enter is let through and still breaks the
        // line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & Qt::ShiftModifier)) {
            if (m_join->isEnabled())
                submit();
            // Swallowed even while Join is disabled; otherwise Enter in an empty field would
            // insert a line break, and that text would then enable Join.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString JoinTeamDialog::errorText() const
{
    // isHidden() tells whether the box itself was hidden, not whether it is on screen, so the
    // answer is also right before the dialog is shown.
    return m_errorBox->isHidden() ? QString() : m_error->text();
}

void JoinTeamDialog::submit()
{
    // The old refusal goes first, so an error left showing after this call belongs to the text
    // just checked.
    m_errorBox->hide();
    const std::optional<PastedInvite> invite = parseInviteLink(m_field->toPlainText());
    if (!invite) {
        m_error->setText(teamText("team.invalidInviteLink"));
        m_errorBox->show();
        // The box takes part in the layout only while shown, so the dialog is resized once it is
        // up and its text is set.
        adjustSize();
        return;
    }
    finish(*invite);
}

// The one way out for both results. A pop without a value does not yield a PastedInvite, which
// show() reads as "none".
void JoinTeamDialog::finish(std::optional<PastedInvite> invite)
{
    if (invite)
        popModalOf(this, *invite);
    else
        popModalOf(this);
}

Task<std::optional<PastedInvite>> JoinTeamDialog::show(QWidget* context)
{
    routing::Navigator* navigator = navigatorOf(context);
    // Checked before the dialog is created, so nothing is left over on failure. A context without
    // a navigator is an error, kept apart from a user who dismisses the dialog.
    if (!navigator)
        throw StateError(QStringLiteral("No navigator shows the dialog's context"));
    auto* dialog = new JoinTeamDialog();
    dialog->adjustSize();
    const std::any answer = co_await navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("joinTeam"), dialog, true);
    // The pointer form of any_cast gives null for an empty or differently typed answer instead of
    // throwing, so every close without an invitation ends in nullopt.
    if (const auto* invite = std::any_cast<PastedInvite>(&answer))
        co_return *invite;
    co_return std::nullopt;
}

} // namespace velmora
