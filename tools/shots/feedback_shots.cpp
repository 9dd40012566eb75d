// The "feedback" group: the shared snack bar in the looks its callers give it (the editor's solid
// bars with their white icons at the editor's margins, the settings' outcomes, the default look
// with its undo action), and labels of at most N lines at several widths.
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_snack_look.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/lines_label.h"

#include "shot_groups.h"
#include "shot_settle.h"

#include <QMainWindow>
#include <QVBoxLayout>

#include <functional>

namespace velmora {

namespace feedback_shots {

// Draws each snack bar look in a window of its own and saves it as a picture, then does the same
// for one page of labels. A table pairs a picture's name with a function that raises one snack bar
// on the page it is given. One loop runs the table and gives each row a new virtual scheduler,
// window and page, so no row starts with a bar raised by an earlier one. The page has to be shown
// and settled before the function runs, and settled again before the window is written. The first
// picture that can't be written ends the group with 1.
struct Scene {
    const char* name;
    // A std::function, not a plain function pointer, because a row may capture:
    // "settings-mismatch" keeps its own copy of `longer`.
    std::function<void(QWidget* page)> show;
};

// A page of the app's surface with the labels of at most N lines at three widths.
void fillLines(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(20);
    const QString title = QStringLiteral(
        "Build the ruck, then switch play to the short side where the winger waits for the "
        "inside ball and the fullback joins the line at pace");
    // Three widths by three line limits give nine labels, stacked widest first: 520 px with 1, 2
    // and 4 lines, then 300, then 160. The text is the same in all of them, so they differ by
    // width and limit alone.
    for (const int width : { 520, 300, 160 }) {
        for (const int lines : { 1, 2, 4 }) {
            auto* label = new LinesLabel(lines, title, page);
            label->setFixedWidth(width);
            // The tint shows each label's own rectangle, including any part its text doesn't fill.
            label->setStyleSheet(QStringLiteral("background: #F1EEF6;"));
            column->addWidget(label);
        }
    }
    column->addStretch(1);
}

// The store and the folder stay unnamed: the signature is the one the other groups use, and
// nothing here reads stored data.
int runFeedbackGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const QString longer = QStringLiteral(
        "The team key was rotated: previously shared invite links are no longer valid.");
    const Scene scenes[] = {
        { "editor-updated",
            [](QWidget* page) {
                AppSnack::of(page).show(editorSnackLook(SnackColors::green, ShellIcons::check),
                    QStringLiteral("Strategy updated to latest version"));
            } },
        { "editor-locked",
            [](QWidget* page) {
                // The action's second member is left empty: the picture needs the button's label,
                // and no scene presses it.
                AppSnack::of(page).show(editorSnackLook(SnackColors::orange, ShellIcons::lock),
                    QStringLiteral("Account locked - can't check for updates"),
                    SnackAction { QStringLiteral("Unlock"), {} });
            } },
        { "editor-failed",
            [](QWidget* page) {
                AppSnack::of(page).show(editorSnackLook(SnackColors::red, ShellIcons::error),
                    QStringLiteral("Failed to update: the share is gone"));
            } },
        { "branch-refused",
            [](QWidget* page) {
                // The one editor look in the table built without an icon.
                AppSnack::of(page).show(editorSnackLook(SnackColors::orange700),
                    QStringLiteral("Maximum 100 frames per branch reached"),
                    SnackAction { QStringLiteral("OK"), {} });
            } },
        { "preset-deleted",
            [](QWidget* page) {
                AppSnack::of(page).show(
                    editorSnackLook(SnackColors::green, ShellIcons::checkCircle),
                    QStringLiteral("Preset \"Attack\" deleted"));
            } },
        { "settings-synced",
            [](QWidget* page) {
                AppSnack::of(page).showOutcome(AppSnackKind::success,
                    QStringLiteral("Synced 12 items"), ShellIcons::checkCircle);
            } },
        { "settings-mismatch",
            [longer](QWidget* page) {
                AppSnack::of(page).showOutcome(AppSnackKind::warning,
                    QStringLiteral("Synced 3 items · ") + longer, ShellIcons::warning);
            } },
        { "settings-failed",
            [](QWidget* page) {
                AppSnack::of(page).showOutcome(AppSnackKind::error,
                    QStringLiteral("Sync failed: network unreachable"), ShellIcons::error);
            } },
        { "library-failed",
            [](QWidget* page) {
                AppSnack::of(page).showSolid(
                    AppSnackKind::error, QStringLiteral("Failed to delete strategy: disk full"));
            } },
        { "undo",
            [](QWidget* page) {
                (void)showUndoSnackBar(
                    page, QStringLiteral("Play moved to trash"), QStringLiteral("Undo"));
            } },
        { "kind-success",
            [](QWidget* page) {
                AppSnack::of(page).show(AppSnackKind::success, QStringLiteral("Link copied"));
            } },
    };
    for (const Scene& scene : scenes) {
        // The scheduler and its scope are declared before the window and so are destroyed after
        // it: whatever the window and its children do while going away still finds this scheduler
        // current.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        QMainWindow window;
        window.resize(1280, 800);
        auto* page = new QWidget;
        page->setAutoFillBackground(true);
        window.setCentralWidget(page);
        window.show();
        shots::settleScene(scheduler, 4);
        scene.show(page);
        // The second settling is for the bar, which did not exist during the first.
        shots::settleScene(scheduler, 4);
        if (!shots::writeShot(window, out, QString::fromLatin1(scene.name)))
            return 1;
    }
    {
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        QMainWindow window;
        window.resize(1280, 800);
        auto* page = new QWidget;
        page->setAutoFillBackground(true);
        window.setCentralWidget(page);
        // The labels go in before the window is shown, the reverse of the snack bars, which need a
        // page already on show. That is why this picture isn't a row of the table.
        fillLines(page);
        window.show();
        shots::settleScene(scheduler, 4);
        if (!shots::writeShot(window, out, QStringLiteral("lines-label")))
            return 1;
    }
    return 0;
}

} // namespace feedback_shots

} // namespace velmora

// Stands outside both namespaces, so the function is named in full.
VELMORA_SHOT_GROUP("feedback", velmora::feedback_shots::runFeedbackGroup);
