// The group and template actions of the template gallery, its selection's bulk operations and
// the moves of templates between groups by menu, selection bar and drag and drop.
#include "presentation/screens/browser/template_gallery.h"

#include "data/models/id_utils.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/providers/sync/sync_events.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/box_template_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/screens/browser/library_item_actions.h"
#include "presentation/screens/browser/library_storage.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/browser/parts/browser_folder_form.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

using GalleryStorage = std::shared_ptr<StorageRepository>;
using MoveTarget = TemplateGalleryContent::MoveTarget;

// What an operation keeps of the gallery while it waits: the container outlives the view, the
// check tells whether the view is still there.
struct GalleryScope {
    // Not owned. Operations reach the container through this pointer after a suspension rather
    // than through the widget, which may have been deleted by then.
    state::ProviderContainer* container;
    // Has to be tested again after an await before the widget or its messages are touched, because
    // an answer from before the suspension may be outdated.
    StillShown shown;
    // Taken from the widget while it still exists, before the first suspension, and used behind a
    // check of `shown`.
    AppSnack snack;
};

// The two lists are dropped together because a move or a group's deletion can change which group a
// template belongs to as well as the groups themselves.
void invalidateTemplateLists(state::ProviderContainer& c)
{
    c.invalidate(templatesMetadataCacheProvider);
    c.invalidate(templateGroupsCacheProvider);
}

// The group stored again one version up, its checksum and device cleared, and queued; nothing
// when the group is gone.
Task<void> bumpGroupVersion(
    GalleryStorage repository, std::shared_ptr<SyncCoordinatorService> coordinator, QString groupId)
{
    // Read afresh so that the bump counts from the stored version: a group stored at version 3 is
    // written and queued as 4, and a further bump makes it 5.
    const std::optional<TemplateGroup> group
        = co_await repository->templateGroups().getGroup(groupId);
    if (!group)
        co_return;
    // A field given clear() is emptied, while a field left out keeps its value, so the name,
    // colour and parent pass through unchanged.
    const TemplateGroup bumped = group->copyWith({ .version = group->version() + 1,
        .checksum = CopyArg<QString>::clear(),
        .lastModifiedByDevice = CopyArg<QString>::clear() });
    // The store is written before the queue, so a write that throws leaves nothing queued for a
    // version that does not exist locally.
    co_await repository->templateGroups().updateGroup(bumped);
    co_await coordinator->queueTemplateGroupUpdate(bumped);
}

// One template into `target`; failures are reported, never passed on, so a batch goes on.
// Whether the template was stored in its new place.
Task<bool> moveOneTemplate(GalleryScope scope, QString id, MoveTarget target, bool showFeedback)
{
    state::ProviderContainer& c = *scope.container;
    // Opening the storage is inside the try as well, so a failure there is also turned into a
    // message and a false result.
    try {
        const GalleryStorage repository = co_await openLibraryStorage(c);
        // A template that no longer exists gives false without a message; a batch simply does not
        // count it.
        const std::optional<Strategy> stored = co_await repository->strategies().getStrategy(id);
        if (!stored)
            co_return false;
        // Remembered before the move, since afterwards the stored template names its new group and
        // the one it left could not be found for the version bump.
        const std::optional<QString> oldGroup = stored->groupId();
        co_await repository->templateGroups().moveTemplate(id, target);
        if (const auto coordinator = c.read(syncCoordinatorProvider)) {
            // Read again after the move so that the queued document carries the new group;
            // `stored` still holds the old one.
            if (const auto moved = co_await repository->strategies().getStrategy(id))
                co_await coordinator->queueTemplateUpdate(*moved);
            // Both ends of the move get a new version. Going from group A at version 3 to group B
            // at version 7 queues the template, then A at 4 and B at 8; a side that is no group is
            // skipped.
            if (oldGroup)
                co_await bumpGroupVersion(repository, coordinator, *oldGroup);
            if (target)
                co_await bumpGroupVersion(repository, coordinator, *target);
        }
        invalidateTemplateLists(c);
        // The move is complete at this point, so a closed view or a silent batch member still
        // returns true.
        if (!showFeedback || !scope.shown)
            co_return true;
        QString message;
        if (!target) {
            message = browserText("templates.movedToUncategorized");
        } else {
            // Looked up for its name alone. If the group has gone in the meantime the message is
            // shown with an empty name.
            const auto group = co_await repository->templateGroups().getGroup(*target);
            message = browserText("templates.movedToGroup",
                { { QStringLiteral("group"), group ? group->name() : QString() } });
        }
        // Checked a second time because reading the group's name may have suspended, and the view
        // can close during that wait.
        if (scope.shown)
            scope.snack.show(AppSnackKind::info, message, std::nullopt,
                TemplateGalleryContent::moveMessageDuration);
        co_return true;
    } catch (...) {
        if (scope.shown)
            scope.snack.showSolid(AppSnackKind::error,
                browserText("templates.failedToMoveTemplate",
                    { { QStringLiteral("error"), browserErrorText(std::current_exception()) } }));
    }
    co_return false;
}

// Puts templates back from the trash and drops their queued cloud work; a failed restore ends
// it quietly, with the lists showing what came back.
Task<void> restoreTrashedTemplates(
    state::ProviderContainer* c, GalleryStorage repository, std::vector<QString> ids)
{
    // The ids are restored one after another. With three ids and a failure on the second, the
    // first is back, the second and third stay in the trash, and the lists are still invalidated
    // below.
    for (const QString& id : ids) {
        try {
            co_await repository->templates().restoreTemplate(id);
        } catch (...) {
            break;
        }
        // Done after the restore succeeded, so a template that stays in the trash keeps its queued
        // deletion. Without a queue there is nothing to drop.
        if (const auto queue = c->read(offlineQueueProvider)) {
            // A failure here is swallowed: the template is already back locally, and the remaining
            // ids should still get their turn.
            try {
                co_await queue->removeForEntity(id, SyncEntityType::templateItem);
            } catch (...) {
            }
        }
    }
    invalidateTemplateLists(*c);
}

// What a template's rename, duplicate and trash do with the stores, the cloud queue and the
// texts. A queueing failure is a failure of the operation; a copy is not queued.
LibraryItemKind templateKind()
{
    // Filled in anew on each call, so the texts are looked up at the moment an action starts.
    LibraryItemKind kind;
    kind.renameTitle = browserText("templates.renameTemplate");
    kind.missingMessage = QStringLiteral("Template not found");
    kind.renamedText = [](const QString&) { return browserText("templates.templateRenamed"); };
    kind.failedToRenameKey = "templates.failedToRename";
    kind.renameFailureInRed = false;
    // A copy gets a fresh template id, so that it is stored beside its source instead of over it.
    kind.newId = [] { return IdUtils::generateTemplateId(); };
    kind.missingOnDuplicate = browserText("templates.failedToLoadTemplate");
    kind.duplicatedText
        = [](const QString&) { return browserText("templates.templateDuplicated"); };
    // The copy is a document of the play store too.
    kind.afterDuplicate = [](state::ProviderContainer& c, Strategy) -> Task<void> {
        c.invalidate(strategiesMetadataCacheProvider);
        return Task<void>::ready();
    };
    // Without a coordinator a finished task is returned, so the result can be awaited the same way
    // whether or not there is a cloud queue.
    kind.queueUpdate = [](state::ProviderContainer& c, Strategy renamed) -> Task<void> {
        const auto coordinator = c.read(syncCoordinatorProvider);
        return coordinator ? coordinator->queueTemplateUpdate(std::move(renamed))
                           : Task<void>::ready();
    };
    kind.trash = [](GalleryStorage repository, QString id) -> Task<void> {
        return repository->templates().deleteTemplate(std::move(id));
    };
    // The version is passed in by the caller rather than read here, because this runs for an item
    // that is being trashed.
    kind.queueDelete = [](state::ProviderContainer& c, QString id, int64_t version) -> Task<void> {
        const auto coordinator = c.read(syncCoordinatorProvider);
        return coordinator ? coordinator->queueTemplateDelete(std::move(id), version)
                           : Task<void>::ready();
    };
    // The same function serves the undo of a bulk trash, so undoing one template or many follows
    // the same rules about partial failure and queued work.
    kind.restore = restoreTrashedTemplates;
    kind.invalidate = invalidateTemplateLists;
    kind.invalidateAfterFailedTrash = true;
    return kind;
}

// A row of the group picker: a folder in the group's colour (an inbox for no group) and a name.
class GroupPickerRow : public QAbstractButton {
public:
    // The name is stored as the button's text, which paintEvent reads back and shortens to fit.
    // The icon and tint are fixed for the row's lifetime.
    GroupPickerRow(char32_t icon, QColor tint, const QString& name, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_tint(std::move(tint))
    {
        setText(name);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
    }

protected:
    // Draws the whole row itself, as QAbstractButton has no look of its own. The hover background
    // goes first so that the icon and name lie on top of it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.scheme.surfaceContainerHigh);
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        paintIcon(painter, QRectF(8, 0, 32, height()), m_icon, m_tint, 22);
        painter.setFont(theme.texts.bodyLarge.font());
        painter.setPen(theme.scheme.onSurface);
        // The icon takes x from 8 to 40, the name starts at 52, and 8 pixels stay free on the
        // right: a row 300 wide leaves 240 for the name.
        const QRectF label(52, 0, width() - 60, height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
            browserElided(text(), theme.texts.bodyLarge.font(), label.width()));
    }
    // The background depends on underMouse(), so entering and leaving must each ask for a repaint
    // or the highlight would lag behind the pointer.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    char32_t m_icon;
    QColor m_tint;
};

} // namespace

void TemplateGalleryContent::showUndoSnackBar(
    const QString& message, std::function<Task<void>()> undo)
{
    showLibraryUndoBar(this, message, std::move(undo));
}

// ---- groups

Task<void> TemplateGalleryContent::createGroup(std::optional<QString> parentId)
{
    // Taken before the form opens, because the view may be closed while the form waits. The same
    // goes for the container reference, which must not be fetched through the widget later.
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    const auto result = co_await BrowserFolderForm::show(this, browserText("templates.newGroup"));
    // No result means the form was dismissed. Nothing has been stored up to here, so leaving needs
    // no cleanup.
    if (!result || !shown)
        co_return;
    const GalleryStorage repository = co_await storage();
    const TemplateGroup group = parentId
        ? TemplateGroup::createNested(
            result->name, *parentId, result->description, result->colorArgb)
        : TemplateGroup::createRoot(result->name, result->description, result->colorArgb);
    co_await repository->templateGroups().createGroup(group);
    // The new group is queued ahead of its parent's new version. A top-level group has no parent
    // to bump, and without a coordinator the parent's version stays as it was.
    if (const auto coordinator = c.read(syncCoordinatorProvider)) {
        co_await coordinator->queueTemplateGroupCreate(group);
        if (parentId)
            co_await bumpGroupVersion(repository, coordinator, *parentId);
    }
    // The new subgroup is in sight: its parent opens.
    if (parentId && shown)
        m_expanded.insert(*parentId, true);
    // Comes after the parent was marked as open, so the list built from the fresh groups already
    // shows the child. Templates are untouched, so their list stays cached.
    c.invalidate(templateGroupsCacheProvider);
}

// Each branch awaits its action, so this task ends when the dialog and the storing are over. An id
// without a branch does nothing.
Task<void> TemplateGalleryContent::handleGroupAction(QString actionId, TemplateGroup group)
{
    if (actionId == QStringLiteral("addSubgroup"))
        co_await createGroup(group.id());
    else if (actionId == QStringLiteral("edit"))
        co_await editGroup(std::move(group));
    else if (actionId == QStringLiteral("delete"))
        co_await deleteGroup(std::move(group));
}

Task<void> TemplateGalleryContent::editGroup(TemplateGroup group)
{
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    const auto result = co_await BrowserFolderForm::show(
        this, browserText("templates.editGroup"), group.name(), group.description(), group.color());
    if (!result || !shown)
        co_return;
    // An absent colour has to be cleared explicitly, since leaving it out would keep the old one.
    // The version counts from the group handed in: 4 becomes 5.
    const TemplateGroup edited = group.copyWith({ .name = result->name,
        .description = result->description,
        .color
        = result->colorArgb ? CopyArg<int64_t>(*result->colorArgb) : CopyArg<int64_t>::clear(),
        .modifiedAt = DateTime::now(),
        .version = group.version() + 1 });
    const GalleryStorage repository = co_await storage();
    co_await repository->templateGroups().updateGroup(edited);
    if (const auto coordinator = c.read(syncCoordinatorProvider))
        co_await coordinator->queueTemplateGroupUpdate(edited);
    // Refreshes both lists once the edit is stored and queued, even if the view has closed,
    // because the container's caches serve more than this widget's lifetime.
    invalidateTemplateLists(c);
}

Task<void> TemplateGalleryContent::deleteGroup(TemplateGroup group)
{
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    // Fetched now because the message is shown at the very end, after several suspensions.
    AppSnack snack = AppSnack::of(this);
    ConfirmRequest request;
    request.title = browserText("templates.deleteGroup");
    // Only the question: the group's templates and subgroups are kept, not deleted with it.
    request.message
        = browserText("templates.deleteGroupConfirm", { { QStringLiteral("name"), group.name() } })
              .section(QStringLiteral("\n\n"), 0, 0);
    request.confirmLabel = browserText("general.delete");
    request.icon = BrowserIcons::deleteOutline;
    request.isDestructive = true;
    const bool confirmed = co_await showConfirm(this, request);
    if (!confirmed || !shown)
        co_return;
    const GalleryStorage repository = co_await storage();
    // The result tells which subgroups moved up and which templates lost their group. Both the
    // queueing and the message below depend on it, as the group itself can no longer be asked.
    const SmartDeletionResult result
        = co_await repository->templateGroups().deleteGroupSmart(group.id());
    // The former contents are queued with their new places first and the group's deletion last, so
    // the deletion does not run ahead of the changes that empty the group.
    if (const auto coordinator = c.read(syncCoordinatorProvider)) {
        for (const TemplateGroup& promoted : result.promotedTemplateGroups)
            co_await coordinator->queueTemplateGroupUpdate(promoted);
        for (const StrategyMetadata& moved : result.movedTemplates) {
            // The result holds just metadata, while the queue takes the full template, so each one
            // is read from the store; one that is gone by now is skipped.
            if (const auto stored = co_await repository->strategies().getStrategy(moved.id()))
                co_await coordinator->queueTemplateUpdate(*stored);
        }
        co_await coordinator->queueTemplateGroupDelete(group.id());
    }
    invalidateTemplateLists(c);
    if (!shown)
        co_return;
    QString message = browserText(
        "templates.deletedGroupMessage", { { QStringLiteral("name"), group.name() } });
    // Lines are added for what actually happened: two promoted subgroups and no moved templates
    // give the deletion line plus one line with the count 2.
    if (!result.promotedTemplateGroups.empty())
        message += QStringLiteral("\n")
            + browserText("templates.subgroupsPromoted",
                { { QStringLiteral("count"), int64_t(result.promotedTemplateGroups.size()) } });
    if (!result.movedTemplates.empty())
        message += QStringLiteral("\n")
            + browserText("templates.templatesMovedToUncategorized",
                { { QStringLiteral("count"), int64_t(result.movedTemplates.size()) } });
    snack.show(AppSnackKind::info, message);
}

// ---- templates

Task<void> TemplateGalleryContent::handleTemplateAction(QString actionId, StrategyMetadata entry)
{
    // Ids without a branch here, "select" among them, fall through with no effect. Editing is the
    // one action that returns at once, so it is not awaited.
    if (actionId == QStringLiteral("use"))
        co_await useTemplate(std::move(entry));
    else if (actionId == QStringLiteral("edit"))
        editTemplate(entry);
    else if (actionId == QStringLiteral("rename"))
        co_await renameTemplate(std::move(entry));
    else if (actionId == QStringLiteral("duplicate"))
        co_await duplicateTemplate(std::move(entry));
    else if (actionId == QStringLiteral("move"))
        co_await moveTemplate(std::move(entry));
    else if (actionId == QStringLiteral("delete"))
        co_await deleteTemplate(std::move(entry));
}

// Not a coroutine: it returns the shared library flow's own task, with templateKind() supplying
// the stores, texts and queue calls. Duplicating and trashing a single template work the same way.
Task<void> TemplateGalleryContent::renameTemplate(StrategyMetadata entry)
{
    return renameLibraryItem(this, templateKind(), std::move(entry));
}

Task<void> TemplateGalleryContent::duplicateTemplate(StrategyMetadata entry)
{
    return duplicateLibraryItem(this, templateKind(), std::move(entry));
}

Task<void> TemplateGalleryContent::deleteTemplate(StrategyMetadata entry)
{
    return trashLibraryItem(this, templateKind(), std::move(entry));
}

Task<void> TemplateGalleryContent::deleteSelectedTemplates()
{
    // Copied before the first suspension, since the selection may change while the batch runs and
    // the undo needs exactly the ids that were trashed.
    const std::vector<QString> ids = m_selection.ids().elements();
    if (ids.empty())
        co_return;
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    AppSnack snack = AppSnack::of(this);
    try {
        const GalleryStorage repository = co_await openLibraryStorage(c);
        const auto coordinator = c.read(syncCoordinatorProvider);
        for (const QString& id : ids) {
            // Read before the template goes to the trash, because the queued deletion needs its
            // version. If nothing is found, the trash call is still made but no deletion is
            // queued.
            const std::optional<Strategy> stored
                = co_await repository->strategies().getStrategy(id);
            // The first exception ends the batch. Templates handled before it stay in the trash
            // with their deletions queued, and no undo bar is offered for them.
            co_await repository->templates().deleteTemplate(id);
            if (coordinator && stored)
                co_await coordinator->queueTemplateDelete(id, stored->version());
        }
        invalidateTemplateLists(c);
        if (!shown)
            co_return;
        clearSelection();
        // The undo captures the container, the open repository and the ids, but not the widget.
        // The lambda is no coroutine: it copies them into the restore task, which therefore does
        // not depend on the lambda staying alive.
        state::ProviderContainer* held = &c;
        showUndoSnackBar(browserText("templates.movedCountToTrash",
                             { { QStringLiteral("n"), int64_t(ids.size()) } }),
            [held, repository, ids]() { return restoreTrashedTemplates(held, repository, ids); });
    } catch (...) {
        // The list shows what is in the trash now; the selection stays.
        invalidateTemplateLists(c);
        // The exception is turned into text right here, as std::current_exception() refers to it
        // only inside the handler.
        if (shown)
            snack.showSolid(AppSnackKind::error,
                browserText("strategies.failedToDeleteStrategy",
                    { { QStringLiteral("error"), browserErrorText(std::current_exception()) } }));
    }
}

// ---- moves

Task<TemplateGalleryContent::PickedTarget> TemplateGalleryContent::pickTargetGroup(
    GalleryStorage repository)
{
    const StillShown shown = stillShown();
    // Read outside the try below, so a failure to load the groups reaches the caller instead of
    // looking like a cancelled choice.
    const std::vector<TemplateGroup> groups = co_await repository->templateGroups().getAllGroups();
    // The frame and its rows are created after this check, so nothing is built for a view that has
    // closed.
    if (!shown)
        co_return PickedTarget { false, std::nullopt };
    auto* body = new BrowserDialogFrame(browserText("templates.moveToGroup"), 360);
    body->setObjectName(QStringLiteral("templateGroupPicker"));
    const auto addRow = [body](char32_t icon, QColor tint, const QString& name, MoveTarget target) {
        auto* row = new GroupPickerRow(icon, std::move(tint), name, body);
        row->setObjectName(
            target ? QStringLiteral("pick:") + *target : QStringLiteral("pick:uncategorized"));
        // The row finishes the dialog with a MoveTarget, even for no group. That exact type
        // matters, because the result is unpacked with any_cast<MoveTarget>.
        QObject::connect(
            row, &QAbstractButton::clicked, body, [body, target] { body->finish(target); });
        body->column()->addWidget(row);
    };
    // The row for no group comes first and is there even when no groups exist, so the picker is
    // not empty.
    addRow(BrowserIcons::inbox, browserMutedColor(), browserText("strategies.uncategorized"),
        std::nullopt);
    for (const TemplateGroup& group : groups) {
        // The stored number is read as a 32-bit ARGB value with its alpha kept; 0xFF2196F3 gives
        // an opaque blue. Groups without a colour use the accent.
        const QColor tint = group.color() ? QColor::fromRgba(static_cast<QRgb>(*group.color()))
                                          : browserAccentColor();
        addRow(BrowserIcons::folder, tint, group.name(), group.id());
    }
    std::any chosen;
    try {
        chosen = co_await showBrowserDialog(this, QStringLiteral("templateGroupPicker"), body);
    } catch (...) {
        co_return PickedTarget { false, std::nullopt };
    }
    // An empty result is a dismissed dialog and gives {false, none}. Picking the inbox row gives
    // {true, none}, which is why the flag is needed besides the target.
    if (!chosen.has_value())
        co_return PickedTarget { false, std::nullopt };
    co_return PickedTarget { true, std::any_cast<MoveTarget>(chosen) };
}

Task<void> TemplateGalleryContent::handleTemplateDrop(
    QString id, MoveTarget target, bool showFeedback)
{
    // A named scope, not a braced temporary in the awaited call: GCC 12 at -O2 and above ends
    // such a temporary twice across the suspension, and its QPointers then release this
    // widget's guard data while the widget still points at it.
    GalleryScope scope { &container(), stillShown(), AppSnack::of(this) };
    // The returned bool is dropped: a failure that threw has been reported inside, and there is no
    // batch to count for.
    co_await moveOneTemplate(std::move(scope), id, target, showFeedback);
}

Task<void> TemplateGalleryContent::moveTemplate(StrategyMetadata entry)
{
    const StillShown shown = stillShown();
    // Asks for the target before anything changes. The move then runs through the same path as a
    // drop, with its message switched on.
    const PickedTarget picked = co_await pickTargetGroup(co_await storage());
    if (!picked.first || !shown)
        co_return;
    co_await handleTemplateDrop(entry.id(), picked.second, true);
}

Task<void> TemplateGalleryContent::moveSelectedTemplates()
{
    // A copy, so the templates moved are the ones selected when the picker opened, whatever
    // happens to the selection meanwhile.
    const BrowserIdSet ids = m_selection.ids();
    if (ids.isEmpty())
        co_return;
    const StillShown shown = stillShown();
    const PickedTarget picked = co_await pickTargetGroup(co_await storage());
    if (!picked.first || !shown)
        co_return;
    co_await moveTemplates(ids, picked.second);
    // A batch of several has already cleared the selection in moveTemplates; this covers the
    // single template, for which moveTemplates returns early.
    if (shown && m_selection.isActive())
        clearSelection();
}

Task<void> TemplateGalleryContent::moveTemplates(BrowserIdSet ids, MoveTarget target)
{
    const GalleryScope scope { &container(), stillShown(), AppSnack::of(this) };
    // Only what was stored counts as moved: a batch that stored nothing leaves its last failure
    // on screen rather than covering it with a success.
    int moved = 0;
    for (const QString& id : ids) {
        // Templates move one at a time, and a lone one shows its own message. With three ids of
        // which one is missing, `moved` ends at 2 and the batch message says 2.
        if (co_await moveOneTemplate(scope, id, target, ids.size() == 1))
            ++moved;
    }
    if (ids.size() <= 1 || !scope.shown)
        co_return;
    // Cleared even when nothing was moved, while the success message depends on the count.
    clearSelection();
    if (moved > 0)
        co_await showBatchMoveFeedback(moved, target, nullptr);
}

Task<void> TemplateGalleryContent::showBatchMoveFeedback(
    int count, MoveTarget target, GalleryStorage repository)
{
    // Watches this view on its own account, since finding the group's name may open the storage
    // and suspend.
    const StillShown shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    QString message;
    if (!target) {
        message = browserText(
            "templates.movedCountToUncategorized", { { QStringLiteral("n"), int64_t(count) } });
    } else {
        QString name;
        // The name is a detail of a message about moves already stored, so a failed lookup leaves
        // it empty and the count is still announced.
        try {
            if (!repository)
                repository = co_await storage();
            if (const auto group = co_await repository->templateGroups().getGroup(*target))
                name = group->name();
        } catch (...) {
        }
        message = browserText("templates.movedCountToGroup",
            { { QStringLiteral("n"), int64_t(count) }, { QStringLiteral("group"), name } });
    }
    if (shown)
        snack.show(AppSnackKind::info, message, std::nullopt, moveMessageDuration);
}

Task<void> TemplateGalleryContent::handleTemplateDropOnTemplate(
    StrategyMetadata target, BrowserIdSet ids)
{
    // Dropping a selection on one of its own members is ignored. This also keeps the target from
    // appearing twice in `members`.
    if (ids.contains(target.id()))
        co_return;
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    AppSnack snack = AppSnack::of(this);
    std::vector<QString> members { target.id() };
    for (const QString& id : ids)
        members.push_back(id);
    // Collected before the moves, which overwrite each template's group. Each source is kept once,
    // so two templates leaving the same group bump it a single time.
    QStringList sourceGroups;
    const auto listedNow = c.read(templatesMetadataCacheProvider).value();
    // While the cached list has no value the loop runs over an empty one, and no source groups are
    // recorded.
    for (const StrategyMetadata& entry : listedNow.value_or(MetadataList {})) {
        if (std::find(members.begin(), members.end(), entry.id()) == members.end())
            continue;
        if (entry.groupId() && !entry.groupId()->isEmpty()
            && !sourceGroups.contains(*entry.groupId()))
            sourceGroups.append(*entry.groupId());
    }
    const auto result
        = co_await BrowserFolderForm::show(this, browserText("templates.createGroupFromTemplates"));
    if (!result || !shown)
        co_return;
    // The new group takes the target's place in the tree. With the target in A and a dragged
    // template in B, it is nested under A, both templates go into it, and A and B are bumped
    // afterwards.
    const TemplateGroup group = target.groupId()
        ? TemplateGroup::createNested(
            result->name, *target.groupId(), result->description, result->colorArgb)
        : TemplateGroup::createRoot(result->name, result->description, result->colorArgb);
    const GalleryStorage repository = co_await storage();
    // The group must exist before templates are moved into it. All local writes finish before the
    // first queue call, so a failed write here leaves the cloud queue untouched.
    co_await repository->templateGroups().createGroup(group);
    for (const QString& member : members)
        co_await repository->templateGroups().moveTemplate(member, group.id());
    // Queued in the same order: the new group, then the templates that refer to it, read again for
    // their new group, then the groups they left.
    if (const auto coordinator = c.read(syncCoordinatorProvider)) {
        co_await coordinator->queueTemplateGroupCreate(group);
        for (const QString& member : members) {
            if (const auto stored = co_await repository->strategies().getStrategy(member))
                co_await coordinator->queueTemplateUpdate(*stored);
        }
        for (const QString& source : sourceGroups)
            co_await bumpGroupVersion(repository, coordinator, source);
    }
    if (!shown)
        co_return;
    // A drag of several templates comes from the selection, which has served its purpose; a single
    // dragged template leaves the selection alone.
    if (ids.size() > 1)
        clearSelection();
    // The new group and its parent are both opened, as a group inside a closed parent would stay
    // out of sight. This precedes the invalidation so that the refreshed tree shows it.
    m_expanded.insert(group.id(), true);
    if (target.groupId())
        m_expanded.insert(*target.groupId(), true);
    invalidateTemplateLists(c);
    snack.show(AppSnackKind::info,
        browserText(
            "templates.createdGroupWithTemplates", { { QStringLiteral("name"), group.name() } }),
        std::nullopt, groupMessageDuration);
}

} // namespace velmora
