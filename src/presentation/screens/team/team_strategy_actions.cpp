// What the team library's menus, drops and new-folder button do.
#include "presentation/screens/team/team_strategy_browser_screen.h"

#include "presentation/providers/team/access/team_strategy_open_flow.h"
#include "presentation/screens/team/team_library_writes.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_folder_form.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/still_shown.h"
#include "presentation/widgets/team/team_doors.h"
#include "presentation/widgets/team/team_parts.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/team_folders.h"
#include "data/providers/team/team_strategies.h"
#include "data/services/crypto/key_manager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <any>

namespace velmora {

namespace {

constexpr char32_t folderDelete = 0xEB34;

// Marks the row that takes a play out of its folder. The sheet needs a real value for that choice,
// since a result without a value already means it was closed with nothing chosen; promptMove turns
// this marker back into no folder.
const QString kNoFolder = QStringLiteral("__none__");

// One row of the move sheet; a tap closes the sheet with `choice`.
QWidget* moveRow(QWidget* sheet, char32_t icon, const QColor& iconColour, const QString& name,
    int depth, bool selected, const QString& choice)
{
    const AppTheme& theme = currentTheme();
    // The choice is captured as a QString and reaches promptMove inside a std::any, which reads it
    // back with any_cast<QString>. Passing another string type here would make that cast fail and
    // the tap do nothing.
    auto* row = new PressFrame([sheet, choice] { popModalOf(sheet, choice); }, sheet);
    row->setObjectName(QStringLiteral("moveSheetRow"));
    row->setProperty("depth", depth);
    row->setProperty("selected", selected);
    row->setAccessibleName(name);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(48);
    if (selected) {
        QColor tint = theme.scheme.primary;
        tint.setAlphaF(0.12);
        row->setStyleSheet(
            QStringLiteral("QFrame#moveSheetRow { background: %1; border-radius: 8px; }")
                .arg(tint.name(QColor::HexArgb)));
    }
    auto* line = new QHBoxLayout(row);
    // Nesting shows as 16 pixels of left margin per level on top of the base 16, so a folder at
    // depth 2 starts at 16 + 32 = 48. The inbox row stays at 16 whatever its depth.
    line->setContentsMargins(16 + (icon == BrowserIcons::inbox ? 0 : 16 * depth), 8, 16, 8);
    line->setSpacing(16);
    auto* glyph = new IconLabel(icon, 24, row);
    glyph->setColor(iconColour);
    line->addWidget(glyph);
    // The ink of a selected row is worked out for the primary colour at 0.12, the same strength as
    // the background tint above. The two values have to change together, or the text is matched to
    // a background that is not there.
    line->addWidget(
        teamLabel(name, selected ? theme.texts.titleSmall : theme.texts.bodyLarge, row,
            selected ? theme.readableInkOnTint(theme.scheme.primary, 0.12) : QColor(), false),
        1);
    if (selected) {
        auto* mark = new IconLabel(BrowserIcons::check, 20, row);
        mark->setColor(theme.readableInkOnTint(theme.scheme.primary, 0.12));
        line->addWidget(mark);
    }
    return row;
}

// The failure of `work`, or none once it succeeded.
Task<std::exception_ptr> failureOf(Task<void> work)
{
    // Turns a thrown failure into a plain value. C++ does not allow co_await inside a catch
    // handler, so callers take the result first and then branch, show texts or await further in
    // ordinary code.
    try {
        co_await work;
    } catch (...) {
        co_return std::current_exception();
    }
    co_return nullptr;
}

} // namespace

Task<void> TeamStrategyBrowserScreen::open(TeamStrategy strategy)
{
    Task<void> opening = TeamStrategyOpenFlow::open(
        *m_router, this, std::move(strategy), QStringLiteral("/team/strategies"));
    co_await opening;
}

// Maps the ids built by teamLibraryItemActions to their flows, so a new menu entry needs its id in
// both places. This is no coroutine itself: it hands back the task of the chosen flow, and an
// unknown id gives a task that is already done.
Task<void> TeamStrategyBrowserScreen::handleItemAction(QString actionId, TeamStrategy strategy)
{
    if (actionId == QStringLiteral("open"))
        return open(std::move(strategy));
    if (actionId == QStringLiteral("fork"))
        return fork(std::move(strategy));
    if (actionId == QStringLiteral("move"))
        return promptMove(std::move(strategy));
    if (actionId == QStringLiteral("archive"))
        return setArchived(std::move(strategy), true);
    if (actionId == QStringLiteral("unarchive"))
        return setArchived(std::move(strategy), false);
    if (actionId == QStringLiteral("delete"))
        return deleteStrategy(std::move(strategy));
    return Task<void>::ready();
}

Task<void> TeamStrategyBrowserScreen::fork(TeamStrategy strategy)
{
    // The guard and the snack handle are both taken before the first await, while the screen is
    // certain to exist. After the await the guard has to be asked before any member is touched.
    const StillShown shown(this);
    AppSnack snack = AppSnack::of(this);
    const std::shared_ptr<TeamLibraryWrites> writes = container().read(teamLibraryWritesProvider);
    std::exception_ptr failure;
    std::optional<Strategy> copy;
    try {
        Task<Strategy> forking = writes->forkToPlaybook(std::move(strategy));
        copy = co_await forking;
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked ahead of both outcomes, because the unlock offer as well as the messages belong to a
    // screen that may have closed while the copy was made. The copy itself is not undone.
    if (!shown)
        co_return;
    if (failure) {
        // A failure caused by missing keys opens the unlock dialog in place of the error message,
        // so the user sees one or the other.
        if (!offerUnlockIfLocked(failure))
            snack.showOutcome(AppSnackKind::error, teamText("team.failedToOpenStrategy"));
        co_return;
    }
    // `copy` is set on this path: the await either assigned it or threw, and a throw has returned
    // above.
    snack.show(AppSnackKind::success,
        teamText("team.copySavedToPlaybook", { { QStringLiteral("name"), copy->name() } }));
}

Task<void> TeamStrategyBrowserScreen::promptMove(TeamStrategy strategy)
{
    const state::AsyncValue<TeamFolderManifest> folders = container().read(teamFoldersProvider);
    // Without a folder list, as while it first loads, there is nothing to choose from, so no sheet
    // opens.
    if (!folders.value())
        co_return;
    const AppTheme& theme = currentTheme();
    const QColor fallback = browserAccentColor();
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("teamMoveSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(0);
    // The top row stands for no folder and is marked as selected when the play has none, so the
    // sheet shows the play's present place in either case.
    column->addWidget(moveRow(sheet, BrowserIcons::inbox, theme.scheme.onSurfaceVariant,
        teamText("team.uncategorizedFolder"), 0, !strategy.folderId(), kNoFolder));
    auto* divider = new QFrame(sheet);
    divider->setFrameShape(QFrame::HLine);
    divider->setLineWidth(dividerThickness());
    divider->setStyleSheet(
        QStringLiteral("color: %1").arg(theme.scheme.outlineVariant.name(QColor::HexArgb)));
    column->addWidget(divider);
    for (const auto& [folder, depth] : teamLibraryFolderRows(*folders.value())) {
        const QColor colour = folder.colorArgb()
            ? QColor::fromRgba(static_cast<QRgb>(*folder.colorArgb()))
            : fallback;
        // Compares an optional id with a plain one: a play without a folder matches none of these
        // rows, which leaves the mark on the top row.
        column->addWidget(moveRow(sheet, BrowserIcons::folder, colour, folder.name(), depth,
            strategy.folderId() == folder.id(), folder.id()));
    }
    const StillShown shown(this);
    Task<std::any> choosing = showAppSheet(this, sheet);
    const std::any chosen = co_await choosing;
    // An empty result means the sheet was closed without a tap on a row; the play then stays where
    // it is.
    if (!shown || !chosen.has_value())
        co_return;
    // The pointer form of any_cast gives null for a value of another type, where the reference
    // form would throw out of this coroutine.
    const QString* id = std::any_cast<QString>(&chosen);
    if (!id)
        co_return;
    BrowserIdSet one;
    one.insert(strategy.id());
    // The marker becomes no folder and any other choice is passed on as a folder id. Failures need
    // no handling here, since moveToFolder runs the write under guardFolderWrite.
    Task<void> moving
        = moveToFolder(one, *id == kNoFolder ? std::nullopt : std::optional<QString>(*id));
    co_await moving;
}

// Serves both directions: `archive` true puts the play away, false brings it back, and the success
// text follows the same flag.
Task<void> TeamStrategyBrowserScreen::setArchived(TeamStrategy strategy, bool archive)
{
    const StillShown shown(this);
    AppSnack snack = AppSnack::of(this);
    const std::shared_ptr<TeamLibraryWrites> writes = container().read(teamLibraryWritesProvider);
    Task<std::exception_ptr> writing = failureOf(writes->setArchived(strategy.id(), archive));
    const std::exception_ptr failure = co_await writing;
    if (!shown)
        co_return;
    if (failure) {
        if (!offerUnlockIfLocked(failure))
            snack.showOutcome(AppSnackKind::error,
                teamText("team.failedToDelete",
                    { { QStringLiteral("error"), teamFailureText(failure) } }));
        co_return;
    }
    snack.show(AppSnackKind::success,
        teamText(archive ? "team.strategyArchived" : "team.strategyRestored"));
}

Task<void> TeamStrategyBrowserScreen::deleteStrategy(TeamStrategy strategy)
{
    const std::shared_ptr<KeyManager> keys = container().read(backendKeyManagerProvider);
    // The key is checked before the question is asked, so nobody confirms a deletion that cannot
    // go ahead. Unlocking does not resume it: the flow ends here and the user starts the deletion
    // again.
    if (!keys || !keys->hasActiveDek()) {
        showUnlockDialog(*m_router);
        co_return;
    }
    const TeamStrategyDisplayMap display = container().read(teamStrategyDisplayCacheProvider);
    const state::AsyncValue<TeamStrategyDisplay>* entry = display.find(strategy.id());
    // The title is known only once the play's display entry has resolved. A missing, pending or
    // failed entry gives the general wording, so the question can be asked at any time. `entry`
    // points into the local `display`, which has to outlive it.
    const QString name
        = entry && entry->value() ? entry->value()->name : teamText("team.thisStrategy");
    const StillShown shown(this);
    AppSnack snack = AppSnack::of(this);
    Task<bool> asking = showConfirm(this,
        ConfirmRequest { .title = teamText("team.deleteStrategy"),
            .message = teamText("team.deleteStrategyConfirm", { { QStringLiteral("name"), name } }),
            .confirmLabel = teamText("general.delete"),
            .icon = team_icons::deleteIcon,
            .isDestructive = true,
            .typeToConfirm = std::nullopt });
    const bool confirmed = co_await asking;
    // The question may stay open for long, so both the answer and the screen are checked before
    // anything is written.
    if (!confirmed || !shown)
        co_return;
    const std::shared_ptr<TeamLibraryWrites> writes = container().read(teamLibraryWritesProvider);
    Task<std::exception_ptr> deleting = failureOf(writes->deleteStrategy(strategy.id()));
    const std::exception_ptr failure = co_await deleting;
    if (!shown)
        co_return;
    if (failure)
        snack.showOutcome(AppSnackKind::error,
            teamText(
                "team.failedToDelete", { { QStringLiteral("error"), teamFailureText(failure) } }));
    else
        snack.show(AppSnackKind::success, teamText("team.strategyDeleted"));
}

// The folder is looked up when the action arrives, not when the menu was drawn. One that has gone
// in the meantime, or a list that is not loaded, ends in a finished task and no dialog.
Task<void> TeamStrategyBrowserScreen::handleFolderAction(QString actionId, QString folderId)
{
    const state::AsyncValue<TeamFolderManifest> folders = container().read(teamFoldersProvider);
    if (!folders.value())
        return Task<void>::ready();
    const std::optional<TeamFolder> folder = folders.value()->byId(folderId);
    if (!folder)
        return Task<void>::ready();
    if (actionId == QStringLiteral("rename"))
        return renameFolder(*folder);
    if (actionId == QStringLiteral("delete"))
        return deleteFolder(*folder);
    return Task<void>::ready();
}

// Edits more than the name: the form opens with the present name, description and colour, and its
// result writes the three together. A dismissed form gives no result and writes nothing.
Task<void> TeamStrategyBrowserScreen::renameFolder(TeamFolder folder)
{
    const StillShown shown(this);
    Task<std::optional<BrowserFolderFormResult>> asking = BrowserFolderForm::show(this,
        teamText("team.renameFolder"), folder.name(), folder.description(), folder.colorArgb());
    const std::optional<BrowserFolderFormResult> result = co_await asking;
    if (!result || !shown)
        co_return;
    const std::shared_ptr<TeamLibraryWrites> writes = container().read(teamLibraryWritesProvider);
    Task<void> guarded = guardFolderWrite(
        writes->editFolder(folder.id(), result->name, result->colorArgb, result->description));
    co_await guarded;
}

Task<void> TeamStrategyBrowserScreen::deleteFolder(TeamFolder folder)
{
    const StillShown shown(this);
    Task<bool> asking = showConfirm(this,
        ConfirmRequest { .title = teamText("team.deleteFolder"),
            .message
            = teamText("team.deleteFolderConfirm", { { QStringLiteral("name"), folder.name() } }),
            .confirmLabel = teamText("general.delete"),
            .icon = folderDelete,
            .isDestructive = true,
            .typeToConfirm = std::nullopt });
    const bool confirmed = co_await asking;
    if (!confirmed || !shown)
        co_return;
    const std::shared_ptr<TeamLibraryWrites> writes = container().read(teamLibraryWritesProvider);
    // A copy of its own, since the id is used after the awaits to pick the plays and to compare
    // with the open folder.
    const QString id = folder.id();
    // The plays directly inside go to the top level, not to the folder's parent; its
    // sub-folders move up with their own plays.
    const auto deleted = std::make_shared<bool>(false);
    // The lambda is a coroutine, so what it needs comes in as parameters, which are copied into
    // its frame. Captures would stay in the closure object and be reached through it after each
    // suspension.
    const auto write
        = [](TeamStrategyBrowserScreen* self, std::shared_ptr<TeamLibraryWrites> writes, QString id,
              std::shared_ptr<bool> deleted) -> Task<void> {
        // The folder goes first and its plays are moved afterwards. A refused deletion therefore
        // moves no play, while a refused move leaves the folder deleted, with `deleted` already
        // true.
        Task<void> deleting = writes->deleteFolder(id);
        co_await deleting;
        *deleted = true;
        BrowserIdSet inside;
        // Read after the deletion, from the full list, so archived plays that the screen hides are
        // moved as well.
        for (const TeamStrategy& strategy : self->strategiesNow()) {
            if (strategy.folderId() == id)
                inside.insert(strategy.id());
        }
        Task<void> moving = self->moveEach(inside, std::nullopt);
        co_await moving;
    };
    // guardFolderWrite reports a failure and then ends normally, so awaiting it does not tell
    // whether the folder went. The shared flag carries that answer out.
    Task<void> guarded = guardFolderWrite(write(this, writes, id, deleted));
    co_await guarded;
    // A folder the write did not remove stays open.
    if (shown && *deleted && m_scopeFolderId == id) {
        m_scopeFolderId.reset();
        refreshContent();
    }
}

// `parentId` is the folder the new one is put into; none puts it at the top level.
Task<void> TeamStrategyBrowserScreen::createFolder(std::optional<QString> parentId)
{
    const StillShown shown(this);
    Task<std::optional<BrowserFolderFormResult>> asking
        = BrowserFolderForm::show(this, teamText("team.newFolder"));
    const std::optional<BrowserFolderFormResult> result = co_await asking;
    if (!result || !shown)
        co_return;
    const std::shared_ptr<TeamLibraryWrites> writes = container().read(teamLibraryWritesProvider);
    Task<void> guarded = guardFolderWrite(
        writes->createFolder(result->name, result->colorArgb, parentId, result->description));
    co_await guarded;
}

Task<void> TeamStrategyBrowserScreen::createFolderFromDrop(
    QString targetId, BrowserIdSet draggedIds, QHash<QString, TeamStrategy> index)
{
    // `index` holds the plays that were visible when the drop happened. A target that is not among
    // them, such as a stale card, ends the flow before the form opens.
    const auto found = index.constFind(targetId);
    if (found == index.constEnd())
        co_return;
    const TeamStrategy target = *found;
    const StillShown shown(this);
    Task<std::optional<BrowserFolderFormResult>> asking
        = BrowserFolderForm::show(this, teamText("team.newFolder"));
    const std::optional<BrowserFolderFormResult> result = co_await asking;
    if (!result || !shown)
        co_return;
    const std::shared_ptr<TeamLibraryWrites> writes = container().read(teamLibraryWritesProvider);
    const auto write = [](TeamStrategyBrowserScreen* self,
                           std::shared_ptr<TeamLibraryWrites> writes, TeamStrategy target,
                           BrowserIdSet dragged, BrowserFolderFormResult form) -> Task<void> {
        Task<void> creating
            = writes->createFolder(form.name, form.colorArgb, target.folderId(), form.description);
        co_await creating;
        // The new folder is the last of that name beside the target.
        std::optional<QString> made;
        // Creating returns no id, so the folder is found again by name and parent. With two
        // folders called "Red" beside the target, the one later in the list is taken.
        for (const TeamFolder& folder : self->manifestNow().folders()) {
            if (folder.name() == form.name && folder.parentId() == target.folderId())
                made = folder.id();
        }
        // Without a match the flow stops with no play moved; the folder stays as it was created.
        if (!made)
            co_return;
        BrowserIdSet ids;
        // The target goes into the new folder together with what was dropped on it: dropping b and
        // c on a files a, b and c.
        ids.insert(target.id());
        for (const QString& id : dragged)
            ids.insert(id);
        // Calls the unguarded moveEach because this whole coroutine already runs under
        // guardFolderWrite. Going through moveToFolder would have the inner guard take the failure
        // and end as if the moves had worked.
        Task<void> moving = self->moveEach(ids, made);
        co_await moving;
    };
    Task<void> guarded = guardFolderWrite(write(this, writes, target, draggedIds, *result));
    co_await guarded;
}

// The form for direct use from callbacks and the sheet: it adds the failure messages to moveEach.
Task<void> TeamStrategyBrowserScreen::moveToFolder(
    BrowserIdSet ids, std::optional<QString> folderId)
{
    Task<void> guarded = guardFolderWrite(moveEach(std::move(ids), std::move(folderId)));
    co_await guarded;
}

Task<void> TeamStrategyBrowserScreen::moveEach(BrowserIdSet ids, std::optional<QString> folderId)
{
    // One after another: a refused move ends the run, the ones before it stay done.
    const std::shared_ptr<TeamLibraryWrites> writes = container().read(teamLibraryWritesProvider);
    // Failures pass straight to the caller. With a, b and c where b is refused, a has moved and c
    // is not tried.
    for (const QString& id : ids) {
        Task<void> moving = writes->moveToFolder(id, folderId);
        co_await moving;
    }
}

// Runs a folder write and turns its failure into a message. The failure is not passed on, so a
// caller that depends on the outcome has to record it inside `write`, as deleteFolder does.
Task<void> TeamStrategyBrowserScreen::guardFolderWrite(Task<void> write)
{
    const StillShown shown(this);
    AppSnack snack = AppSnack::of(this);
    Task<std::exception_ptr> writing = failureOf(std::move(write));
    const std::exception_ptr failure = co_await writing;
    if (!shown || !failure)
        co_return;
    bool conflict = false;
    // The type behind an exception_ptr can be told only by throwing it again. The result is kept
    // in a flag so that the messages are chosen after the handlers.
    try {
        std::rethrow_exception(failure);
    } catch (const TeamFolderConflictException&) {
        conflict = true;
    } catch (...) {
    }
    // The order decides the message: a folder conflict gives a warning, then a locked vault opens
    // the unlock dialog, and what remains gets the general error. The middle test shows the dialog
    // itself, so it must not run for a conflict.
    if (conflict)
        snack.show(AppSnackKind::warning, teamText("team.folderConflict"));
    else if (!offerUnlockIfLocked(failure))
        snack.showOutcome(AppSnackKind::error, teamText("errors.unexpected"));
}

} // namespace velmora
