/*
 * Asks for a typed word before an account deletion goes ahead, and hands the decision back without
 * deleting anything itself. The constructor builds the whole dialog from the counts in
 * AccountDeletionInfo: consequences that scroll, an optional unpublish switch, an optional notice
 * for team owners, and below them the field and the buttons. Typing runs checkConfirmation(),
 * which keeps m_confirmed and the proceed button in step; the switch runs setUnpublish(), which
 * keeps m_unpublish and the community line in step. The caller tells the outcomes apart by the
 * type inside the std::any passed to finish(), or by its absence on cancel.
 */
#include "presentation/screens/settings/delete_account_dialog.h"

#include "core/text.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t swapIcon = 0xE8D4;

// Wraps its text, since the scroll area it ends up in has no horizontal scroll bar to reach an
// overlong line.
QLabel* bullet(const QString& text, QWidget* parent)
{
    auto* line = new QLabel(QStringLiteral("• ") + text, parent);
    line->setWordWrap(true);
    return line;
}

// Returns the text and not a label, as the line is written again whenever the switch is turned. It
// carries the same bullet sign as bullet() and must keep matching it.
QString communityText(bool unpublish)
{
    return QStringLiteral("• ")
        + (unpublish ? settingsText("settings.account.deleteAccountCommunityUnpublished")
                     : settingsText("settings.account.deleteAccountCommunity"));
}

} // namespace

DeleteAccountDialog::DeleteAccountDialog(AccountDeletionInfo info, QWidget* parent)
    : BrowserDialogFrame(settingsText("settings.account.deleteAccountTitle"), 480, parent)
{
    setObjectName(QStringLiteral("deleteAccountDialog"));
    const AppTheme& theme = currentTheme();
    setTitleIcon(ShellIcons::warning, theme.scheme.error);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* warning = new QLabel(settingsText("settings.account.deleteAccountWarning"), body);
    warning->setWordWrap(true);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    column->addWidget(warning);
    column->addWidget(new QLabel(settingsText("settings.account.deleteAccountConsequences"), body));
    column->addWidget(bullet(settingsText("settings.account.deleteAccountStrategies"), body));
    column->addWidget(bullet(settingsText("settings.account.deleteAccountShares"), body));
    column->addWidget(bullet(settingsText("settings.account.deleteAccountTeams"), body));
    // Kept as a member because setUnpublish() rewrites it. It has to exist before the switch
    // below, whose callback uses it unchecked.
    m_community = new QLabel(communityText(m_unpublish), body);
    m_community->setObjectName(QStringLiteral("communityBullet"));
    m_community->setWordWrap(true);
    column->addWidget(m_community);
    column->addWidget(bullet(settingsText("settings.account.deleteAccountDevices"), body));

    // Without posts there is no switch: m_switch stays null, so users of unpublishSwitch() must
    // allow for that, and m_unpublish keeps its initial true, which is then also what the
    // DeletionChoice carries.
    if (info.communityPostCount > 0) {
        const QString title = settingsText("settings.account.deleteAccountUnpublishTitle",
            QStringLiteral("n"), QString::number(info.communityPostCount));
        m_switch = settingsSwitch(m_unpublish, title, [this](bool on) { setUnpublish(on); });
        auto* row = new SettingsRow({ .icon = 0,
            .leading = new QWidget,
            .title = title,
            .subtitle = settingsText("settings.account.deleteAccountUnpublishSubtitle"),
            .trailing = m_switch });
        row->setContentsMargins(0, 0, 0, 0);
        column->addWidget(row);
    }
    if (info.ownedTeamCount > 0) {
        auto* box = new QFrame(body);
        box->setObjectName(QStringLiteral("teamOwnerWarning"));
        // Qt reads eight hex digits as alpha first: 26 is 38 of 255, a tint of about 15 percent
        // that lets the dialog's background through. The selector by object name keeps the rule
        // off the labels and the button inside the box.
        box->setStyleSheet(
            QStringLiteral("#teamOwnerWarning { background: #26FF9800; border-radius: 8px; }"));
        auto* boxColumn = new QVBoxLayout(box);
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        auto* groups = new IconLabel(SettingsIcons::groups, 22, box);
        groups->setColor(QColor(0xFFE65100));
        line->addWidget(groups, 0, Qt::AlignTop);
        auto* text = new QLabel(settingsText("settings.account.deleteAccountTeamOwnerWarning",
                                    QStringLiteral("count"), QString::number(info.ownedTeamCount)),
            box);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        boxColumn->addLayout(line);
        auto* transfer
            = new QPushButton(settingsText("settings.account.deleteAccountTransferFirst"), box);
        transfer->setIcon(glyphIcon(swapIcon, theme.accentText(), 18));
        transfer->setProperty("buttonKind", QStringLiteral("text"));
        transfer->setCursor(Qt::PointingHandCursor);
        // Closes the dialog with a type of its own, so the caller cannot take this way out for a
        // consent to delete. The typed word plays no part here.
        QObject::connect(transfer, &QPushButton::clicked, this,
            [this] { finish(std::any(TransferRequested {})); });
        boxColumn->addWidget(transfer, 0, Qt::AlignRight);
        column->addWidget(box);
    }
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("deleteConfirmField"));
    m_field->setPlaceholderText(settingsText("settings.account.deleteAccountConfirmHint"));
    m_field->setAccessibleName(settingsText("settings.account.deleteAccountConfirmLabel"));
    // Follows each change of the text, pasted text included. No confirming text may be put into
    // the field before m_proceed is created further down, since checkConfirmation() would then use
    // a null button.
    QObject::connect(m_field, &QLineEdit::textChanged, this, [this] { checkConfirmation(); });

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // It scrolls down only: the texts wrap at its width, nothing runs past its side.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The body already has its layout and content at this point: QScrollArea needs the layout in
    // place before it takes the widget, and the height below is measured from the finished
    // content.
    scroll->setWidget(body);
    // Short content gets its own height plus 4, long content is held at 380 and scrolls: a hint of
    // 300 gives 304, one of 500 gives 380.
    scroll->setMinimumHeight(std::min(body->sizeHint().height() + 4, 380));
    // `this->` is needed: the local variable `column`, the layout of the scrolling part, hides the
    // frame's method of the same name.
    this->column()->addWidget(scroll);
    // The word to type stays in view below what scrolls.
    this->column()->addWidget(
        new QLabel(settingsText("settings.account.deleteAccountConfirmLabel"), this));
    this->column()->addWidget(m_field);

    QPushButton* cancel = addButton(settingsText("general.cancel"));
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    m_proceed = addButton(settingsText("settings.account.deleteAccountProceed"), true, true);
    m_proceed->setProperty("buttonKind", QStringLiteral("destructive"));
    m_proceed->setObjectName(QStringLiteral("deleteProceed"));
    QColor faded = theme.scheme.error;
    faded.setAlphaF(0.35);
    // The faded colour is written with its alpha, as name() alone would give only the red, green
    // and blue parts and the disabled button would look like the enabled one.
    m_proceed->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; "
                       "padding: 8px 16px; } QPushButton:disabled { background: %2; }")
            .arg(theme.scheme.error.name(), faded.name(QColor::HexArgb)));
    // Matches the initial m_confirmed of false. checkConfirmation() acts on changes only, so it
    // would not disable the button by itself at the start.
    m_proceed->setEnabled(false);
    // Tests the flag again instead of relying on the disabled state alone. The choice is read at
    // the click, so it holds the last position of the switch.
    QObject::connect(m_proceed, &QPushButton::clicked, this, [this] {
        if (m_confirmed)
            finish(std::any(DeletionChoice { m_unpublish }));
    });
    m_field->setFocus();
}

bool DeleteAccountDialog::confirms(const QString& typed)
{
    // The word is the same translated text that the field shows as its placeholder, so hint and
    // test cannot drift apart. Only the typed side is trimmed: were the word "DELETE", then "
    // DELETE " would pass and "delete" would not.
    return trimText(typed) == settingsText("settings.account.deleteAccountConfirmHint");
}

void DeleteAccountDialog::checkConfirmation()
{
    const bool confirmed = confirms(m_field->text());
    // Most keystrokes leave the answer as it was, and the button is touched only when it flips.
    // Deleting a letter of the finished word disables the button again.
    if (confirmed == m_confirmed)
        return;
    m_confirmed = confirmed;
    m_proceed->setEnabled(confirmed);
}

// The one place that changes m_unpublish after construction; flag and text are set together so
// that the dialog never announces something other than what it returns.
void DeleteAccountDialog::setUnpublish(bool on)
{
    m_unpublish = on;
    m_community->setText(communityText(on));
}

} // namespace velmora
