/*
 * Shows a modal window that sends one play to the current team and reports how it closed. openOver
 * creates the dialog, waits for it to finish and hands the result back. The body is not updated in
 * place: rebuild makes it anew from m_busy, m_error and the inputs, so code that changes those two
 * fields must call rebuild afterwards. Sending runs as a coroutine that first passes a framing
 * check, and it looks again after each wait whether the dialog still exists and is visible.
 */
#include "presentation/dialogs/sharing/share_to_team_dialog.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/lines_label.h"

#include "presentation/dialogs/dialog_leave.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/detached_task.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/sharing/viewer_preview.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "data/providers/team/current_team.h"
#include "data/providers/team/team_strategies.h"

#include "core/async/scheduler.h"
#include "core/errors/error_cause.h"
#include "core/state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = SharingParts::Icons;

ShareToTeamDialog::ShareToTeamDialog(
    state::ProviderContainer& container, ShareToTeamInputs inputs, QWidget* parent)
    : QDialog(parent)
    , m_container(&container)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("share_to_team_dialog"));
    setWindowTitle(SharingParts::text("team.shareToTeam"));
    setModal(true);
    // While the play is sent, Escape and the close button wait for it as Cancel does.
    setDialogLeave(*this, { .busy = [this] { return m_busy; } });
    const AppTheme& theme = currentTheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.baseSurface);
    setPalette(palette);
    SharingParts::paintDialogGround(this);
    setFixedWidth(480);
    // The outer layout holds a single child, m_body, which rebuild replaces; margins and spacing
    // therefore belong to the body.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The destination line follows the current team while the dialog is open.
    const std::weak_ptr<bool> alive = m_alive;
    using TeamState = std::remove_cvref_t<decltype(currentTeamProvider)>::State;
    // The closure stored in m_unwatch shares ownership of the subscription, which keeps it alive
    // after the constructor returns and lets the destructor close it.
    auto watching = std::make_shared<state::ProviderSubscription<TeamState>>(
        container.listen(currentTeamProvider, [this, alive](const auto&, const auto&) {
            // Only the label's text changes here, so a change of team costs no rebuild.
            // m_destination is null while rebuild is between two bodies.
            if (!alive.expired() && m_destination)
                m_destination->setText(destinationName());
        }));
    m_unwatch = [watching] { watching->close(); };
    rebuild();
}

ShareToTeamDialog::~ShareToTeamDialog()
{
    *m_alive = false;
    // Closing the subscription ends the calls into a listener that captures this dialog.
    if (m_unwatch)
        m_unwatch();
}

// Falls back to the general wording when the team has no value yet, when there is no team, or when
// its name is absent or empty. It reads the provider once; the listener set up in the constructor
// keeps the label current.
QString ShareToTeamDialog::destinationName() const
{
    const auto team = m_container->read(currentTeamProvider);
    if (team.hasValue() && *team.value()) {
        const std::optional<QString>& name = (*team.value())->decryptedName();
        if (name && !name->isEmpty())
            return *name;
    }
    return SharingParts::text("team.yourTeam");
}

// Picks a reason by searching the failure's text for a marker, then sets that reason into the
// general failure sentence. A text containing "NO_GSK" gives the encryption key reason, one with
// neither marker gives the unexpected error, and "NO_TEAM" wins if both occur. The raw text is not
// shown to the user.
QString ShareToTeamDialog::friendlyError(const QString& failure)
{
    const char* reason = failure.contains(QLatin1String("NO_TEAM")) ? "team.noActiveTeamFound"
        : failure.contains(QLatin1String("NO_GSK")) ? "team.teamEncryptionKeyUnavailable"
                                                    : "team.unexpectedError";
    return SharingParts::text("team.failedToShareStrategy",
        { { QStringLiteral("error"), i18n::TextArg(SharingParts::text(reason)) } });
}

// Makes the action that closes the dialog with a framing result. It is empty when the viewer frame
// cannot be set, so a caller has to test it before invoking it.
std::function<void()> ShareToTeamDialog::exitWith(ShareToTeamResult result)
{
    if (!m_inputs.canSetViewerFrame)
        return {};
    // The action is handed to the preview panel and sheet and may be called late; the guarded
    // pointer turns it into a no-op once the dialog is gone.
    const QPointer<ShareToTeamDialog> self(this);
    return [self, result] {
        if (self)
            self->closeWith(result);
    };
}

void ShareToTeamDialog::closeWith(ShareToTeamResult result)
{
    // The result must be stored before accept, because accept emits finished and the handler in
    // openOver reads the result at that moment.
    m_result = result;
    accept();
}

void ShareToTeamDialog::showStudyPreview()
{
    runDetached(showViewerPreviewSheet(this, PreviewDestination::study,
        exitWith(ShareToTeamResult::adjustFraming), exitWith(ShareToTeamResult::resetFraming),
        m_inputs.strategy));
}

void ShareToTeamDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_inputs.openPreview || m_previewAsked)
        return;
    // A dialog can receive several show events, for instance after being hidden; the flag keeps
    // the requested preview to one opening.
    m_previewAsked = true;
    showOnceUp(this, [this] { showStudyPreview(); });
}

void ShareToTeamDialog::rebuild()
{
    // Rebuilt from a click inside the old body: it goes once that click is over.
    if (m_body) {
        // Taking the old body out of the layout and hiding it at once keeps it from showing beside
        // the new one until its deferred deletion.
        layout()->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    // The label belonged to the old body, so the pointer is cleared before the listener could
    // write to a deleted widget.
    m_destination = nullptr;
    const ColorScheme& scheme = currentTheme().scheme;
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(12);
    const QPointer<ShareToTeamDialog> self(this);
    column->addWidget(SharingParts::dialogHeader(
        ShellIcons::groupAdd, SharingParts::text("team.shareToTeam"),
        [self] {
            if (self)
                self->reject();
        },
        m_body));
    auto* content = new QVBoxLayout;
    content->setContentsMargins(20, 4, 20, 0);
    content->setSpacing(12);
    auto* card = new QWidget(m_body);
    card->setObjectName(QStringLiteral("share_to_team_card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#share_to_team_card { background: %1; border-radius: 12px; }")
            .arg(scheme.surfaceContainerHigh.name()));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    QLabel* name = linesLabelLike(
        SharingParts::label(m_inputs.strategy.name(), scheme.onSurface, 16, 700, card), 2);
    cardColumn->addWidget(name);
    cardColumn->addWidget(SharingParts::label(
        SharingParts::text("team.nFrames",
            { { QStringLiteral("n"),
                i18n::TextArg(static_cast<int64_t>(m_inputs.strategy.frames().size())) } }),
        scheme.onSurfaceVariant, 13, 400, card));
    content->addWidget(card);
    auto* destination = new QHBoxLayout;
    destination->setSpacing(8);
    QLabel* arrow = new QLabel(m_body);
    arrow->setPixmap(
        SharingParts::glyphIcon(ShellIcons::arrowForward, currentTheme().accentText(), 18)
            .pixmap(18, 18));
    destination->addWidget(arrow);
    m_destination = SharingParts::label(destinationName(), scheme.onSurface, 14, 600, m_body);
    destination->addWidget(m_destination, 1);
    content->addLayout(destination);
    // The panel opens the same sheet that showEvent opens on request, and both offer the same two
    // ways out to the framing.
    content->addWidget(
        new ViewerPreviewPanel({ .strategy = m_inputs.strategy,
                                   .destination = PreviewDestination::study,
                                   .onOpen =
                                       [self] {
                                           if (self)
                                               self->showStudyPreview();
                                       },
                                   .onAdjust = exitWith(ShareToTeamResult::adjustFraming),
                                   .onReset = exitWith(ShareToTeamResult::resetFraming) },
            m_body));
    content->addWidget(SharingParts::label(SharingParts::text("team.shareToTeamDescription"),
        scheme.onSurfaceVariant, 13, 400, m_body));
    // Present only after a failed attempt; shareToTeam clears the error when the next one starts.
    if (m_error) {
        auto* box = new QWidget(m_body);
        box->setObjectName(QStringLiteral("share_to_team_error"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(
            QStringLiteral("#share_to_team_error { background: %1; border-radius: 8px; }")
                .arg(SharingParts::tinted(scheme.error, 0.12)));
        auto* inside = new QVBoxLayout(box);
        inside->addWidget(SharingParts::label(*m_error, scheme.error, 13, 500, box));
        content->addWidget(box);
    }
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    QPushButton* cancel = SharingParts::textButton(SharingParts::text("general.cancel"), 0, m_body);
    // Both buttons take their state from m_busy at build time, so they change only through a
    // rebuild.
    cancel->setEnabled(!m_busy);
    QObject::connect(cancel, &QPushButton::clicked, this, [self] {
        if (self)
            self->reject();
    });
    actions->addWidget(cancel);
    QPushButton* share = SharingParts::filledButton(
        SharingParts::text(m_busy ? "team.sharing" : "team.shareToTeam"), ShellIcons::send, m_body);
    share->setEnabled(!m_busy);
    // While the play is sent, the ring turns inside the button where its icon was.
    if (m_busy)
        setButtonIconBusy(share, true);
    QObject::connect(share, &QPushButton::clicked, this, [self] {
        if (self)
            runDetached(self->shareToTeam());
    });
    actions->addWidget(share);
    content->addLayout(actions);
    column->addLayout(content);
    layout()->addWidget(m_body);
}

// Checks the framing, sends the play, then closes with shared or shows the error and leaves the
// dialog open for another try.
Task<void> ShareToTeamDialog::shareToTeam()
{
    if (m_busy)
        co_return;
    // These locals live in the coroutine's frame. After a wait the dialog may have been deleted,
    // so self is tested before any member is touched.
    const QPointer<ShareToTeamDialog> self(this);
    state::ProviderContainer& container = *m_container;
    const Strategy strategy = m_inputs.strategy;
    Task<std::optional<FrameGate>> checking
        = checkFrameBeforeSending(this, container, m_inputs.canSetViewerFrame,
            PreviewDestination::study, SharingParts::text("team.shareToTeam"), strategy, true);
    const std::optional<FrameGate> gate = co_await checking;
    // Visibility is tested too, since a closed dialog can exist for a while before its deletion.
    // No answer from the check leaves the dialog open and unchanged.
    if (!self || !self->isVisible() || !gate)
        co_return;
    if (*gate == FrameGate::adjust) {
        self->closeWith(ShareToTeamResult::adjustFraming);
        co_return;
    }
    if (*gate == FrameGate::reset) {
        self->closeWith(ShareToTeamResult::resetFraming);
        co_return;
    }
    // Both fields are set before rebuild, which reads them to disable the buttons, show the ring
    // and drop the old error.
    self->m_busy = true;
    self->m_error.reset();
    self->rebuild();
    std::optional<QString> failure;
    // The try covers both starting the task and awaiting it, so either kind of failure ends up as
    // text. A share function given in the inputs takes precedence over the team's provider.
    try {
        Task<void> sharing = self->m_inputs.share
            ? self->m_inputs.share(strategy)
            : container.notifier(teamStrategiesProvider)->shareStrategy(strategy);
        co_await sharing;
    } catch (...) {
        failure = ErrorCause::of(std::current_exception()).text();
    }
    // If the dialog went away during sending, the outcome is dropped here, a failure included.
    if (!self || !self->isVisible())
        co_return;
    if (failure) {
        // Clearing the flag before the rebuild enables the buttons again beside the error message.
        self->m_busy = false;
        self->m_error = friendlyError(*failure);
        self->rebuild();
        co_return;
    }
    self->closeWith(ShareToTeamResult::shared);
}

Task<std::optional<ShareToTeamResult>> ShareToTeamDialog::openOver(
    state::ProviderContainer& container, ShareToTeamInputs inputs, QWidget* parent)
{
    const QPointer<QWidget> over(parent);
    // The name is copied before inputs is moved from, as the message at the end needs it.
    const QString name = inputs.strategy.name();
    auto* dialog = new ShareToTeamDialog(container, std::move(inputs), parent);
    // The dialog deletes itself on close, so its result is copied into shared storage when
    // finished fires. The value stays empty if that signal never comes.
    auto result = std::make_shared<std::optional<ShareToTeamResult>>();
    QObject::connect(
        dialog, &QDialog::finished, dialog, [dialog, result] { *result = dialog->result(); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Task<int> shown = openDialog(*dialog);
    co_await shown;
    // An empty result compares unequal to shared, so the message appears only after a completed
    // share, and only while the parent widget still exists.
    if (*result == ShareToTeamResult::shared && over)
        showAppSnackBar(over, AppSnackKind::success,
            SharingParts::text(
                "team.sharedWithTeam", { { QStringLiteral("name"), i18n::TextArg(name) } }));
    co_return *result;
}

} // namespace velmora
