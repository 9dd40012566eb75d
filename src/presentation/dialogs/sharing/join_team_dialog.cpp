/*
 * Takes an invite link by typing or pasting and turns it into a location of the join page, handed
 * to a navigate callback. The dialog itself joins nothing: processLink checks the text with
 * parseInviteLink, builds the location with joinLocation, closes the dialog and then calls the
 * callback. What the widgets show follows from m_processing, m_error and the field's text, and
 * refresh copies that state to them, so call it after changing either member.
 */
#include "presentation/dialogs/sharing/join_team_dialog.h"

#include "presentation/routing/navigator.h"
#include "presentation/routing/route_location.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sharing/sharing_parts.h"

#include "core/links/app_link.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = SharingParts::Icons;
using SharingParts::text;

namespace {

constexpr char32_t groupAdd = 0xE7F0;
constexpr char32_t pasteIcon = 0xE14F;
constexpr char32_t errorIcon = 0xE000;

} // namespace

// Yields the team id and the token only when the text parses, is a team join link and has both
// parts non-empty; a link with an id but no token gives nothing.
std::optional<std::pair<QString, QString>> parseInviteLink(const QString& value)
{
    const std::optional<AppLink> link = AppLinkParser::tryParse(value);
    if (!link || link->kind() != AppLinkKind::teamJoin || link->teamId().isEmpty()
        || link->tokenB64().isEmpty())
        return std::nullopt;
    return std::pair { link->teamId(), link->tokenB64() };
}

// The team id is a query value and is encoded, while the secret goes in as it is after the #, in
// the fragment. Team t1 with secret abc gives /join?t=t1#abc.
QString joinLocation(const QString& teamId, const QString& secret)
{
    return QStringLiteral("/join?t=") + routing::encodeComponent(teamId) + QLatin1Char('#')
        + secret;
}

JoinTeamDialog::JoinTeamDialog(std::function<void(const QString&)> navigate, QWidget* parent)
    : QWidget(parent)
    , m_navigate(std::move(navigate))
{
    setObjectName(QStringLiteral("join_team_dialog"));
    const AppTheme& theme = currentTheme();
    const ColorScheme& scheme = theme.scheme;
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.baseSurface);
    setPalette(palette);
    setFixedSize(560, 440);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget* header = SharingParts::dialogHeader(
        groupAdd, text("team.joinTeam"),
        [this] {
            if (routing::Navigator* navigator = navigatorOf(this))
                navigator->popRoute(this);
        },
        this);
    column->addWidget(header);

    auto* body = new QWidget(this);
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(20, 16, 20, 20);
    content->setSpacing(10);
    content->addWidget(
        SharingParts::label(text("team.pasteInviteLink"), scheme.onSurface, 15, 600, body));
    content->addWidget(
        SharingParts::label(text("team.inviteLink"), scheme.onSurfaceVariant, 12, 500, body));
    m_field = new QPlainTextEdit(body);
    m_field->setAccessibleName(text("team.inviteLink"));
    m_field->setPlaceholderText(text("team.inviteLinkHint"));
    m_field->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; "
                       "padding: 8px; background: %2; color: %3; }")
            .arg(scheme.outline.name(), scheme.surface.name(), scheme.onSurface.name()));
    // refresh does not write to the field's text, so this cannot loop. It also leaves m_error
    // alone: an error stays on screen while the text is edited, until the next Join.
    QObject::connect(m_field, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    content->addWidget(m_field, 1);
    content->addWidget(SharingParts::label(
        text("team.pasteInviteLinkHelper"), scheme.onSurfaceVariant, 12, 400, body));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_paste = SharingParts::outlinedButton(text("general.paste"), pasteIcon, body);
    QObject::connect(m_paste, &QPushButton::clicked, this, [this] {
        const QString clip = QApplication::clipboard()->text();
        // An empty clipboard, or one without text, leaves what is already typed.
        if (!clip.isEmpty())
            setLinkText(clip);
    });
    buttons->addWidget(m_paste, 1);
    m_join = SharingParts::filledButton(text("general.join"), Icons::login, body);
    QObject::connect(
        m_join, &QPushButton::clicked, this, [this] { processLink(m_field->toPlainText()); });
    buttons->addWidget(m_join, 1);
    content->addLayout(buttons);
    QColor tint = scheme.error;
    tint.setAlphaF(0.12);
    m_errorBox = new QFrame(body);
    m_errorBox->setObjectName(QStringLiteral("join_error"));
    // HexArgb writes the alpha into the colour name; the plain name() would drop the 0.12 and give
    // a solid box.
    m_errorBox->setStyleSheet(
        QStringLiteral("QFrame#join_error { background: %1; border-radius: 10px; }")
            .arg(tint.name(QColor::HexArgb)));
    auto* errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(12, 10, 12, 10);
    auto* errorGlyph = new IconLabel(errorIcon, 18, m_errorBox);
    errorGlyph->setColor(scheme.error);
    errorRow->addWidget(errorGlyph, 0, Qt::AlignTop);
    m_errorText = SharingParts::label(QString(), scheme.error, 13, 500, m_errorBox);
    errorRow->addWidget(m_errorText, 1);
    content->addWidget(m_errorBox);
    column->addWidget(body, 1);
    // Has to come last: refresh uses the field, both buttons and the error widgets without testing
    // them. It hides the empty error box and disables Join.
    refresh();
}

void JoinTeamDialog::show(QWidget* context, std::function<void(const QString&)> navigate)
{
    routing::Navigator* navigator = navigatorOf(context);
    if (!navigator)
        return;
    auto* dialog = new JoinTeamDialog(std::move(navigate));
    // show does not wait for the dialog; the continuation just reads the error and drops it, and
    // the outcome reaches the caller through navigate alone.
    navigator
        ->showModal(
            routing::Navigator::ModalKind::dialog, QStringLiteral("join-team"), dialog, true)
        .then([](const Task<std::any>& done) { (void)done.error(); });
}

void JoinTeamDialog::setLinkText(const QString& value)
{
    // The change signal runs refresh, which enables Join for the new text.
    m_field->setPlainText(value);
}

void JoinTeamDialog::refresh()
{
    m_field->setEnabled(!m_processing);
    m_paste->setEnabled(!m_processing);
    // White space counts as content: pressing Join then explains what is wrong.
    m_join->setEnabled(!m_processing && !m_field->toPlainText().isEmpty());
    m_errorBox->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
}

void JoinTeamDialog::processLink(const QString& value)
{
    if (m_processing)
        return;
    m_processing = true;
    m_error.reset();
    refresh();
    const std::optional<std::pair<QString, QString>> invite = parseInviteLink(value);
    if (!invite) {
        m_error = text("team.invalidInviteLink");
        m_processing = false;
        refresh();
        return;
    }
    const QString location = joinLocation(invite->first, invite->second);
    // The callback is copied out first because the pop may end this dialog. The dialog closes
    // before the page opens, and m_processing stays true so a second press does nothing.
    const auto navigate = m_navigate;
    if (routing::Navigator* navigator = navigatorOf(this))
        navigator->popRoute(this);
    if (navigate)
        navigate(location);
}

} // namespace velmora
