/*
 * Three dialogs around the editor's flows, each an EditorDialog filled with labels here. The
 * discard question and the ended-share alert are coroutines that wait until their dialog closes;
 * the updating notice instead returns its open dialog and leaves closing to the caller. How a
 * dialog answers the leave keys is set through setDialogLeave before it opens: the alert treats
 * leaving as OK, the notice reports itself busy.
 */
#include "presentation/dialogs/editor/flow_dialogs.h"

#include "presentation/dialogs/dialog_leave.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/screens/editor/flows/editor_flows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace velmora {

namespace {

using FlowButtonKind = EditorDialog::ButtonKind;

// Maps the reason a share ended to the alert's icon. A status without a case of its own gets the
// general error sign, so a new status still shows an icon.
char32_t endedGlyph(ShareUpdateStatus status)
{
    switch (status) {
    case ShareUpdateStatus::shareRevoked:
        return 0xE14B; // block
    case ShareUpdateStatus::shareExpired:
        return 0xE8B5; // schedule
    case ShareUpdateStatus::shareDeleted:
        return 0xE872; // delete
    default:
        return 0xE000; // error
    }
}

// Wrapped text in the theme's quieter colour. The colour is read once, when the label is made.
QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, currentTheme().scheme.onSurfaceVariant);
    label->setPalette(palette);
    return label;
}

} // namespace

// The answer starts as none and is filled by the two buttons, so a dialog closed in another way
// leaves it none. It lives in a shared pointer held by the callbacks and this coroutine alike, so
// reading it after the wait does not depend on the dialog still existing. Each callback must set
// it before accept(), which ends the wait.
Task<std::optional<bool>> showDiscardReactionDialog(QWidget* parent)
{
    auto result = std::make_shared<std::optional<bool>>();
    auto* dialog = new EditorDialog(editorText("fieldEditor.discardReaction"), parent);
    dialog->setObjectName(QStringLiteral("discard_reaction_dialog"));
    auto* message = new QLabel(editorText("fieldEditor.reactionLostWarning"), dialog);
    message->setWordWrap(true);
    dialog->content()->addWidget(message);
    dialog->addAction(
        editorText("fieldEditor.keepEditing"), FlowButtonKind::text, [dialog, result] {
            *result = false;
            dialog->accept();
        });
    dialog->addAction(editorText("general.discard"), FlowButtonKind::errorText, [dialog, result] {
        *result = true;
        dialog->accept();
    });
    co_await dialog->run();
    co_return *result;
}

// The title and reason come from shareEndedTexts() and the icon from endedGlyph(), both chosen by
// the same status. There is no result: the caller goes on once the dialog has closed.
Task<void> showShareEndedDialog(QWidget* parent, ShareUpdateStatus status)
{
    const ShareEndedTexts texts = shareEndedTexts(status);
    auto* dialog = new EditorDialog(texts.title, parent);
    dialog->setObjectName(QStringLiteral("share_ended_dialog"));
    // OK is the one way out, and what follows happens however the dialog closes.
    setDialogLeave(*dialog, { .leave = [dialog] { dialog->accept(); } });
    auto* icon = new IconLabel(endedGlyph(status), 48, dialog);
    icon->setColor(currentTheme().scheme.error);
    dialog->content()->addWidget(icon, 0, Qt::AlignHCenter);
    auto* reason = new QLabel(texts.reason, dialog);
    reason->setWordWrap(true);
    dialog->content()->addWidget(reason);
    dialog->content()->addSpacing(8);
    dialog->content()->addWidget(
        secondaryLabel(editorText("fieldEditor.removedFromLibrary"), dialog));
    dialog->addAction(
        editorText("general.ok"), FlowButtonKind::filled, [dialog] { dialog->accept(); });
    co_await dialog->run();
}

// The task of openDialog() is dropped, so this returns without waiting for the close. The dialog
// deletes itself on closing, so the caller must not use the returned pointer after that.
QDialog* openUpdatingStrategyDialog(QWidget* parent)
{
    auto* dialog = new EditorDialog(QString(), parent);
    dialog->setObjectName(QStringLiteral("updating_strategy_dialog"));
    // Shown only while the update runs, which cannot be stopped: the keys leave it alone.
    setDialogLeave(*dialog, { .busy = [] { return true; } });
    dialog->content()->addWidget(new BusyRing(36, 4, dialog), 0, Qt::AlignHCenter);
    dialog->content()->addSpacing(16);
    auto* title = new QLabel(editorText("fieldEditor.updatingStrategy"), dialog);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    dialog->content()->addWidget(title);
    dialog->content()->addSpacing(4);
    auto* detail = secondaryLabel(editorText("fieldEditor.gettingLatestVersion"), dialog);
    QFont small = detail->font();
    small.setPixelSize(12);
    detail->setFont(small);
    dialog->content()->addWidget(detail);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    (void)openDialog(*dialog);
    return dialog;
}

} // namespace velmora
