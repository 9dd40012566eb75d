/*
 * Lets the user type a team name and creates the team from it. Edits flow from the field through
 * the capitalising step to the counter, while the button and the Return key both start
 * createTeam(). That coroutine checks the name, marks the screen busy, awaits the provider and
 * then either reports the failure or announces success and leaves. The user may close the screen
 * during the wait, so everything after it that touches widgets first asks whether the screen is
 * still shown.
 */
#include "presentation/screens/team/team_create_screen.h"

#include "data/providers/team/current_team.h"
#include "data/services/team/team_hub_rules.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/theme/floating_label.h"
#include "presentation/theme/keyboard_focus.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/team/team_parts.h"

#include "core/analytics/analytics_service.h"
#include "core/text.h"
#include "domain/analytics/analytics_events.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Each word starts with a capital letter as it is typed.
void capitaliseWords(QLineEdit* field)
{
    // Letters are only ever raised, never lowered: "red foxes" becomes "Red Foxes", and "FC north"
    // becomes "FC North" with its "FC" intact.
    const QString text = field->text();
    QString shaped = text;
    for (qsizetype i = 0; i < shaped.size(); ++i) {
        if ((i == 0 || shaped[i - 1].isSpace()) && shaped[i].isLower())
            shaped[i] = shaped[i].toUpper();
    }
    // setText() moves the cursor to the end, which would disrupt typing in the middle of a name.
    // Each character is replaced by exactly one, so the old position still fits the new text.
    if (shaped != text) {
        const int cursor = field->cursorPosition();
        field->setText(shaped);
        field->setCursorPosition(cursor);
    }
}

} // namespace

TeamCreateScreen::TeamCreateScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("TeamCreateScreen"));
    setAutoFillBackground(true);
    const AppTheme& theme = currentTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(
        teamTitleBar(this, teamText("team.createTeam"), [this] { leaveScreen(*m_router); }));
    auto* body = new QWidget(this);
    auto* centring = new QHBoxLayout(body);
    centring->setContentsMargins(24, 24, 24, 24);
    auto* page = new QWidget(body);
    page->setMaximumWidth(560);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    ThemeTextStyle heading = theme.texts.headlineSmall;
    heading.weight = 600;
    column->addWidget(teamLabel(teamText("team.giveTeamName"), heading, page));
    column->addWidget(teamLabel(teamText("team.teamNameEncrypted"), theme.texts.bodyMedium, page,
        theme.scheme.onSurfaceVariant));
    column->addSpacing(12);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    m_field = new QLineEdit(page);
    m_field->setObjectName(QStringLiteral("teamNameField"));
    m_field->setMinimumHeight(48);
    m_field->addAction(iconOfGlyph(team_icons::groups, theme.scheme.onSurfaceVariant, 22),
        QLineEdit::LeadingPosition);
    // The field itself enforces the limit, on pasted text too, so the counter cannot run past its
    // maximum.
    m_field->setMaxLength(kTeamNameMaxLength);
    m_field->setPlaceholderText(teamText("team.teamNameHint"));
    // The outlined field with its floating label; its own focused outline is the only one.
    FloatingLabel::attach(m_field, teamText("team.teamName"));
    m_field->setProperty(KeyboardFocus::kOwnOutline, true);
    fieldRow->addWidget(m_field, 1);
    column->addLayout(fieldRow);
    auto* under = new QHBoxLayout;
    m_problem = teamLabel(QString(), theme.texts.bodySmall, page, theme.scheme.error);
    m_problem->setObjectName(QStringLiteral("teamNameProblem"));
    m_problem->hide();
    under->addWidget(m_problem, 1);
    m_counter = teamLabel(QStringLiteral("0/%1").arg(kTeamNameMaxLength), theme.texts.bodySmall,
        page, theme.scheme.onSurfaceVariant, false);
    under->addStretch(0);
    under->addWidget(m_counter, 0, Qt::AlignRight | Qt::AlignTop);
    column->addLayout(under);
    column->addStretch(1);
    m_create = teamButton(teamText("team.createTeam"), page);
    m_create->setObjectName(QStringLiteral("createTeamButton"));
    m_create->setMinimumHeight(48);
    column->addWidget(m_create);
    centring->addWidget(page, 1);
    outer->addWidget(body, 1);

    // textEdited fires for the user's edits but not for setText(), so the capitalising step does
    // not call itself. textChanged fires for both, which keeps the counter right after either.
    QObject::connect(m_field, &QLineEdit::textEdited, this, [this] { capitaliseWords(m_field); });
    QObject::connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The size is taken before trimming, so spaces at the ends count here although
        // createTeam() drops them from the name.
        m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kTeamNameMaxLength));
        // Nothing is checked while typing, but "enter a name" is no longer true once one is.
        if (!m_problem->isHidden() && m_problem->text() == teamText("team.pleaseEnterTeamName")
            && !trimText(text).isEmpty())
            m_problem->hide();
    });
    // Return can still arrive while a creation is running, whatever state the button is in;
    // createTeam() turns that second call away itself.
    QObject::connect(
        m_field, &QLineEdit::returnPressed, this, [this] { runTeamAction(createTeam()); });
    QObject::connect(
        m_create, &QPushButton::clicked, this, [this] { runTeamAction(createTeam()); });
    // Focus given to the screen as a whole lands in the name field, so typing can start at once.
    setFocusProxy(m_field);
    m_field->setFocus();
}

QString TeamCreateScreen::problemText() const
{
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false
    // whenever the screen is not on display, and a standing message would be lost.
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void TeamCreateScreen::setCreating(bool creating)
{
    // The flag that blocks a second call and the button's busy look change together here, so
    // neither can be left behind.
    m_creating = creating;
    setButtonBusy(m_create, creating);
}

Task<void> TeamCreateScreen::createTeam()
{
    // The flag is set before the first await, so a second press during the wait ends here and no
    // second team is requested.
    if (m_creating)
        co_return;
    // The message stays until the next press.
    if (const std::optional<QString> problem = teamNameProblem(m_field->text())) {
        m_problem->setText(*problem);
        m_problem->show();
        co_return;
    }
    m_problem->hide();
    // These are taken before the await because the screen may be gone after it. The container is
    // kept as a local reference for the same reason: reading it afterwards must not go through
    // this.
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    setCreating(true);
    state::ProviderContainer& held = container();
    // A failure can arrive in two ways: thrown by the call, or left as an error in the provider's
    // state after a normal return. Both end up in this one pointer and are reported in one place.
    std::exception_ptr failure;
    try {
        Task<void> creating
            = held.notifier(currentTeamProvider)->createTeam(trimText(m_field->text()));
        co_await creating;
        const state::AsyncValue<std::optional<Team>> after = held.read(currentTeamProvider);
        if (after.hasError())
            failure = after.error();
    } catch (...) {
        failure = std::current_exception();
    }
    // The field is left untouched, so the user can press again with the same name. With the screen
    // gone there is nowhere to report to, and the failure ends here.
    if (failure) {
        if (shown) {
            snack.showOutcome(AppSnackKind::error,
                teamText("team.failedToCreateTeam",
                    { { QStringLiteral("error"), teamFailureText(failure) } }));
            setCreating(false);
        }
        co_return;
    }
    // Tracked before the check for the screen, so a team created after the user has left is still
    // counted.
    track(analytics::TeamCreated());
    if (!shown)
        co_return;
    setCreating(false);
    snack.show(AppSnackKind::success, teamText("team.teamCreated"));
    // Leaving comes last, since it may take this screen down and no member should be used after
    // it.
    leaveScreen(*m_router);
}

} // namespace velmora
