// The create-branch and delete-branch dialogs of the branch tree view.
#include "presentation/widgets/timeline/timeline_branch_view.h"

#include "core/errors/base_exception.h"
#include "core/errors/business_exceptions.h"
#include "core/network/error_text.h"
#include "core/platform/editor_ports.h"
#include "core/text.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/text_input_fix.h"
#include "presentation/widgets/editor/editor_snack_look.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/timeline/internal/branch_actions.h"
#include "presentation/widgets/timeline/internal/timeline_common.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Shared by both dialogs for their body text. Word wrap lets a long translation or branch name
// grow downwards instead of widening the dialog.
QLabel* smallLabel(const QString& content, QWidget* parent, bool italic = false)
{
    auto* label = new QLabel(content, parent);
    label->setWordWrap(true);
    QFont font = currentTheme().texts.bodySmall.font();
    font.setItalic(italic);
    label->setFont(font);
    return label;
}

} // namespace

// Builds the dialog, then suspends until it closes. The creation runs from the dialog's own button
// while the dialog is still open, so the result of run() is not looked at.
Task<void> TimelineBranchView::showCreateBranchDialog(int64_t frameNumber)
{
    const StillShown alive = stillShown();
    // The dialog covers whatever the lesson lights up.
    setLessonHighlightHidden(container(), true);
    // Held weakly because WA_DeleteOnClose destroys the dialog once it closes, while the button
    // handlers and the running creation may still refer to it; each of them tests the pointer
    // first.
    QPointer<EditorDialog> dialog
        = new EditorDialog(timeline_internal::text("timeline.createNewBranch"), window());
    dialog->setObjectName(QStringLiteral("create_branch_dialog"));
    // Room for the whole hint in the name field.
    dialog->setMinimumWidth(400);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(
        smallLabel(timeline_internal::text("timeline.creatingBranchAtFrame",
                       { { QStringLiteral("frameNumber"), frameNumber } }),
            dialog));
    QLabel* note
        = smallLabel(timeline_internal::text("timeline.framesWillBeDuplicated"), dialog, true);
    // A QLabel draws its text in the palette's WindowText role, so the 60 % alpha fades this note
    // alone.
    QPalette faint = note->palette();
    QColor noteColor = currentTheme().scheme.onSurface;
    noteColor.setAlphaF(0.6);
    faint.setColor(QPalette::WindowText, noteColor);
    note->setPalette(faint);
    dialog->content()->addWidget(note);
    auto* nameLabel = smallLabel(timeline_internal::text("timeline.branchNameLabel"), dialog);
    dialog->content()->addWidget(nameLabel);
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("branch_name"));
    field->setPlaceholderText(timeline_internal::text("timeline.branchNameHint"));
    // The basic editing keys stay in the field, never reaching the editor's shortcuts.
    TextInputFix::attach(field, {});
    dialog->content()->addWidget(field);
    dialog->addAction(
        timeline_internal::text("general.cancel"), EditorDialog::ButtonKind::text, [dialog] {
            if (dialog)
                dialog->reject();
        });
    // The button handler reaches the holders through this pointer instead of through the view,
    // which may be gone by then. The container has to outlive the dialog.
    state::ProviderContainer* holders = &container();
    dialog->addAction(timeline_internal::text("timeline.createBranch"),
        EditorDialog::ButtonKind::filled, [dialog, field, frameNumber, holders, alive] {
            // A name that is empty after trimming does nothing: the dialog stays open and waits
            // for one.
            const QString name = trimText(field->text());
            if (name.isEmpty())
                return;
            // The lambda captures nothing on purpose. A coroutine copies its parameters into its
            // own frame, but captures would stay in the lambda object, which is gone after the
            // first suspension.
            [](QPointer<EditorDialog> dialog, state::ProviderContainer* holders, QString name,
                int64_t frame, StillShown alive) -> Task<void> {
                // The dialog's parent and the snack bar's place are looked up before the wait,
                // since closing the dialog deletes it and a message may still have to be shown
                // afterwards.
                QWidget* context = dialog ? dialog->parentWidget() : nullptr;
                const AppSnack snack = AppSnack::of(context);
                try {
                    // The dialog stays open during this wait. Handlers are tried in order, so the
                    // business rule's refusal has to stand before the general one to get its
                    // orange bar with an OK button; other errors get a red one for 5 seconds.
                    co_await holders->notifier(timelineControllerProvider)
                        ->createBranchAtFrame(name, int(frame));
                } catch (const BusinessRuleException&) {
                    // The dialog closes on a refusal too, and the message appears in the window
                    // behind it, but only if the view is still shown.
                    if (dialog)
                        dialog->reject();
                    if (alive.widget())
                        AppSnack(snack).show(editorSnackLook(SnackColors::orange700),
                            userErrorText(std::current_exception()),
                            SnackAction { timeline_internal::text("general.ok"), [] {} });
                    co_return;
                } catch (const std::exception& error) {
                    if (dialog)
                        dialog->reject();
                    if (alive.widget())
                        AppSnack(snack).show(editorSnackLook(SnackColors::red700),
                            timeline_internal::text("timeline.failedToCreateBranch",
                                { { QStringLiteral("error"),
                                    timeline_internal::errorText(error) } }),
                            std::nullopt, Scheduler::Milliseconds { 5000 });
                    co_return;
                }
                if (dialog)
                    dialog->accept();
                // The lesson moves on only after a successful creation and while the view is still
                // shown; the ports may be absent, hence the second test.
                if (alive.widget()) {
                    if (const auto ports = holders->read(editorPortsProvider))
                        ports->autoAdvance(QStringLiteral("branchCreated"));
                }
            }(dialog, holders, name, frameNumber, alive);
        });
    field->setFocus();
    // Waiting here keeps this coroutine, and with it the local variables, alive until the dialog
    // has closed.
    co_await dialog->run();
}

// Asks first and deletes afterwards, in contrast to the create dialog: the buttons here only close
// the dialog, and the work follows once run() returns. Both strings are taken by value because
// they are read after a suspension, when a caller's reference could be dead.
Task<void> TimelineBranchView::showDeleteBranchDialog(QString branchId, QString name)
{
    const StillShown alive = stillShown();
    // The count comes from the tree as it is when the dialog opens; the text does not follow later
    // changes.
    const TimelineBranchMap branches = m_input.branches;
    const int descendants = branchDescendantCount(branches, branchId);
    const AppTheme& theme = currentTheme();
    QPointer<EditorDialog> dialog
        = new EditorDialog(timeline_internal::text("timeline.deleteBranchConfirm"), window());
    dialog->setObjectName(QStringLiteral("delete_branch_dialog"));
    dialog->setTitleIcon(timeline_internal::Icons::warning, theme.scheme.error);
    dialog->setMinimumWidth(400);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(
        smallLabel(timeline_internal::text(
                       "timeline.deleteBranchConfirmMsg", { { QStringLiteral("name"), name } }),
            dialog));
    // The box appears only when other branches would go too; a branch without descendants gets
    // just the question and the closing line.
    if (descendants > 0) {
        QColor warningFill = theme.scheme.error;
        warningFill.setAlphaF(0.1);
        auto* box = new QWidget(dialog);
        box->setObjectName(QStringLiteral("descendant_warning"));
        // The id selector keeps the tinted background to the box itself, while the QLabel rule
        // colours the labels inside it. HexArgb is needed to carry the 10 % alpha into the style
        // sheet; the plain name() would drop it.
        box->setStyleSheet(QStringLiteral("QWidget#descendant_warning { background: %1; "
                                          "border-radius: 8px; } QLabel { color: %2; }")
                               .arg(warningFill.name(QColor::HexArgb), theme.scheme.error.name()));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 8, 12, 8);
        auto* icon = new IconLabel(timeline_internal::Icons::info, 18, box);
        icon->setColor(theme.scheme.error);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        auto* warning = new QLabel(timeline_internal::text("timeline.warning"), box);
        QFont bold = warning->font();
        bold.setBold(true);
        warning->setFont(bold);
        texts->addWidget(warning);
        auto* count = smallLabel(timeline_internal::text("timeline.deleteAlsoDeletesChildren",
                                     { { QStringLiteral("count"), int64_t(descendants) } }),
            box);
        count->setObjectName(QStringLiteral("descendant_count"));
        texts->addWidget(count);
        // The stretch gives the texts all the width the icon leaves, which the wrapping count
        // label needs.
        row->addLayout(texts, 1);
        dialog->content()->addWidget(box);
    }
    // `final` is a keyword only in certain places of a declaration, so it may name a variable
    // here.
    auto* final = new QLabel(timeline_internal::text("timeline.actionCannotBeUndone"), dialog);
    QFont bold = final->font();
    bold.setBold(true);
    final->setFont(bold);
    final->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
    dialog->content()->addWidget(final);
    dialog->addAction(
        timeline_internal::text("general.cancel"), EditorDialog::ButtonKind::text, [dialog] {
            if (dialog)
                dialog->reject();
        });
    dialog->addAction(
        timeline_internal::text("general.delete"), EditorDialog::ButtonKind::destructive, [dialog] {
            if (dialog)
                dialog->accept();
        });
    const int answer = co_await dialog->run();
    // Every answer but Accepted leaves the branch alone. The view is tested as well, since the
    // lines below use `this` after the wait.
    if (answer != QDialog::Accepted || !alive.widget())
        co_return;
    // Taken before the next wait, because the view may be gone when the deletion fails.
    const AppSnack snack = AppSnack::of(this);
    try {
        // Success needs no further step here, as the view's rebuild() watches this controller.
        // branchId lives in the coroutine's frame and so outlasts the call.
        co_await container().notifier(timelineControllerProvider)->deleteBranch(branchId);
    } catch (const std::exception& error) {
        if (alive.widget())
            AppSnack(snack).show(editorErrorColourLook(),
                timeline_internal::text("timeline.failedToDeleteBranch",
                    { { QStringLiteral("error"), timeline_internal::errorText(error) } }),
                std::nullopt, Scheduler::Milliseconds { 3000 });
    }
}

} // namespace velmora
