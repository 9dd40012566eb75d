// Escape and the window's close button on the dialogs of the application: while a dialog is idle
// they take its own way out (Cancel, Close, Done or its one answer), while its work runs they
// leave it be. The export, backup and restore dialogs are held to the same in their own
// fixtures (DialogTest.EscapeAndCloseCancelOnlyWhileIdle,
// BackupDialogs.EscapeAndCloseLeaveAnIdleDialogAndWaitOnABusyOne).

#include "presentation/screens/settings/settings_fixture.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "core/date_time.h"
#include "data/providers/sharing/share_provider.h"
#include "data/repositories/community/remote_community_repository.h"
#include "data/services/sharing/cloud_share_service.h"
#include "presentation/dialogs/analytics_consent_dialog.h"
#include "presentation/dialogs/editor/editor_dialogs.h"
#include "presentation/dialogs/editor/flow_dialogs.h"
#include "presentation/dialogs/export/session_sheet_dialogs.h"
#include "presentation/dialogs/sharing/share_strategy_dialog.h"
#include "presentation/dialogs/sharing/share_to_team_dialog.h"
#include "presentation/dialogs/strategy/full_preset_creation_dialog.h"
#include "presentation/screens/auth/new_password_screen.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/widgets/common/fallback_screens.h"
#include "presentation/widgets/community/community_report_sheet.h"
#include "presentation/widgets/community/edit_post_metadata_sheet.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/sharing/viewer_preview.h"
#include "presentation/widgets/video/video_link_dialog.h"

#include "core/json.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <optional>
#include <vector>

namespace velmora::testing {
namespace {

// A backend whose post changes answer when the test lets them.
class HeldCommunityBackend final : public RemoteCommunityRepository {
public:
    // The base gets null pointers and a check that answers false. The overridden call below uses
    // none of them, as it goes straight to m_answer.
    explicit HeldCommunityBackend(std::function<Task<void>()> answer)
        : RemoteCommunityRepository(
            RemoteBackend { nullptr, [] { return false; }, nullptr }, nullptr)
        , m_answer(std::move(answer))
    {
    }
    Task<void> updatePostMetadata(
        QString, QString, QString, QStringList, std::optional<ExerciseMetadata>) override
    {
        // The edited values are dropped. The save stays open for as long as the task from m_answer
        // does.
        return m_answer();
    }

private:
    // Called anew for each request, so a request waits on whatever work the test holds at that
    // moment.
    std::function<Task<void>()> m_answer;
};

// A backend whose new links are made when the test lets them.
class HeldLinkBackend final : public CloudShareService {
public:
    explicit HeldLinkBackend(std::function<Task<void>()> answer)
        : m_answer(std::move(answer))
    {
    }
    Task<ShareResult> createShare(Strategy, ShareOptions, std::function<void(QByteArray)>) override
    {
        // The link is made after the wait, so the caller sees no result until the test completes
        // the work.
        co_await m_answer();
        co_return ShareResult { .shareId = QStringLiteral("pub_1"),
            .shareUrl = QStringLiteral("https://example.org/s/pub_1#a2V5"),
            .createdAt = DateTime::now() };
    }

private:
    std::function<Task<void>()> m_answer;
};

// Adds to the settings fixture what the dialog rows share: finding a dialog window by name,
// leaving it by key or by close, and keeping tasks and screens alive while a row runs.
class DialogLeaveTest : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        // The registry is shared by the whole process, so the activities are registered just when
        // no earlier test has done so.
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
    }
    // The shown dialog window named `name`.
    QDialog* named(const char* name) const
    {
        // Looks at visible top-level windows alone. Sheets live inside the host window, so their
        // rows search the host's children instead. With two visible windows of one name the first
        // found wins, so a row must not leave its dialog open.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QLatin1String(name))
                return qobject_cast<QDialog*>(top);
        return nullptr;
    }
    // Presses Escape on `dialog` or asks it to close, as the window's close button does; what
    // the dialog does with either it does at once.
    static void leave(QWidget& dialog, bool byEscape)
    {
        if (byEscape) {
            // Where the focus is, as the user presses it: inside the dialog, or on the ground a
            // route lays under its content.
            QWidget* to = dialog.window()->focusWidget();
            // The ground is a widget that contains the dialog, is not the window itself and
            // accepts focus.
            const bool ground = to && !to->isWindow() && to->isAncestorOf(&dialog)
                && to->focusPolicy() != Qt::NoFocus;
            // With no focus, or with the focus elsewhere in the window, the key goes to the dialog
            // itself. Otherwise the press could land on an unrelated widget and the test would say
            // nothing about the dialog.
            if (!to || !(to == &dialog || dialog.isAncestorOf(to) || ground))
                to = &dialog;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(to, &escape);
        } else {
            // close() asks through a close event, which the dialog may ignore. A busy dialog can
            // therefore stay open here.
            dialog.close();
        }
    }
    // Keeps a task that completes when its dialog closes, whatever it yields.
    template<typename T> void keep(Task<T> task)
    {
        // A shared_ptr<void> made from a shared_ptr<Task<T>> still destroys the right type, so
        // tasks of different results fit in one list.
        m_kept.push_back(std::make_shared<Task<T>>(std::move(task)));
    }

    std::vector<std::shared_ptr<void>> m_kept;
    // Screens a row creates without a parent. The test clears them itself at its end, before the
    // fixture is torn down.
    std::vector<std::unique_ptr<QWidget>> m_owners;
};

TEST_F(DialogLeaveTest, EscapeAndCloseLeaveAnIdleDialogAndWaitOnABusyOne)
{
    // Work that runs until the test lets it end.
    auto pending = std::make_shared<Completer<void>>();
    // The backends capture `pending` by reference, because the loop below puts a new completer in
    // it after each busy pass. A copy would leave them on the first one, already completed.
    overrideWith(remoteCommunityRepositoryProvider.overrideWithValue(
        std::make_shared<HeldCommunityBackend>([&pending] { return pending->task(); })));
    overrideWith(
        cloudShareServiceProvider.overrideWithValue(std::static_pointer_cast<CloudShareService>(
            std::make_shared<HeldLinkBackend>([&pending] { return pending->task(); }))));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // The stored flag is read to its end before it is marked, so the mark is not made while the
    // first read is still running. With it set, the intro counts as seen before any dialog opens.
    await(container().readFuture(viewerPreviewIntroSeenProvider));
    await(container().notifier(viewerPreviewIntroSeenProvider)->markSeen());
    settle();
    struct Row {
        const char* name;
        // Opens the dialog (a window, or the content of a sheet in the window) and gives it.
        std::function<QWidget*()> open;
        // What an idle dialog closes with; none: it stays (its answers are its only way out);
        // unset `open`: it is never idle.
        std::optional<int> idleResult;
        // Starts the dialog's work; none when it has none.
        std::function<void(QWidget&)> work;
        bool sheet = false;
        // Opens a dialog that exists only while its work runs.
        std::function<QWidget*()> openBusy {};
    };
    // The opening functions run in the loop, not here, so they capture the locals by reference.
    // The order matters, since the last row signs an account in and leaves it so.
    const std::vector<Row> rows = {
        { "share to team",
            [&] {
                // The outer function sees the current `pending` when it opens the dialog, and the
                // inner one copies it. The dialog then holds its own completer even after the loop
                // replaces the variable.
                keep(ShareToTeamDialog::openOver(container(),
                    { .strategy = Strategy(Strategy::Fields {
                          .id = QStringLiteral("s1"), .name = QStringLiteral("Drift 9") }),
                        .canSetViewerFrame = false,
                        .share = [pending](Strategy) -> Task<void> { co_await pending->task(); } },
                    host.get()));
                settle();
                return named("share_to_team_dialog");
            },
            QDialog::Rejected,
            [&](QWidget& dialog) {
                keep(static_cast<ShareToTeamDialog&>(dialog).shareToTeam());
                settle();
                // A failed ASSERT returns from this function alone and the loop goes on. The check
                // shows that the work really is under way before the dialog is asked to leave.
                ASSERT_TRUE(static_cast<ShareToTeamDialog&>(dialog).busy());
            } },
        { "visibility preset",
            [&] {
                auto* dialog = new FullPresetCreationDialog(container(), host.get());
                // The dialog deletes itself once closed, so the loop's QPointer may be null
                // afterwards, and the loop counts that as left.
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
                return dialog;
            },
            // Its store answers within the turn of the key here, so its work is not held.
            QDialog::Rejected, {} },
        { "analytics consent",
            [&] {
                auto* dialog = new AnalyticsConsentDialog(container(), host.get());
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
                return dialog;
            },
            std::nullopt, {} },
        { "updating the play", {}, std::nullopt, [&](QWidget&) {}, false,
            [&] { return openUpdatingStrategyDialog(host.get()); } },
        { "deleting the account", {}, std::nullopt, [&](QWidget&) {}, true,
            [&]() -> QWidget* {
                auto progress = std::make_shared<SettingsProgress>(topPage(),
                    QStringLiteral("delete-progress"), QStringLiteral("Deleting account..."));
                // Kept beyond this function, or the progress object would be destroyed on return,
                // before the loop can try to leave it.
                m_kept.push_back(progress);
                settle();
                return host->findChild<QWidget*>(QStringLiteral("settingsProgress"));
            } },
        { "preparing the session sheet", {}, std::nullopt, [&](QWidget&) {}, true,
            [&]() -> QWidget* {
                // This dialog belongs to a running task, so opening it and starting its work are
                // one step. It runs on `pending` until the loop completes that.
                keep(ExportProgressDialog::runVoid(topPage(),
                    QStringLiteral("Preparing the session sheet…"),
                    [pending]() -> Task<void> { co_await pending->task(); }));
                settle();
                return host->findChild<QWidget*>(QStringLiteral("export_progress_dialog"));
            } },
        { "report a post",
            [&] {
                auto* sheet = new CommunityReportSheet(ReportPostTarget { QStringLiteral("p1") },
                    QStringLiteral("A title"),
                    [pending](
                        ReportCategory category, QString, ReportTarget) -> Task<ReportOutcome> {
                        // The report is answered by this closure and not by a backend. It waits
                        // for the loop and then returns the category it was given.
                        co_await pending->task();
                        co_return ReportSubmitted { QStringLiteral("r1"), category };
                    });
                keep(showAppSheet(router->navigator()->topPage(), sheet));
                settle();
                return sheet;
            },
            QDialog::Rejected,
            [&](QWidget& sheet) {
                auto& report = static_cast<CommunityReportSheet&>(sheet);
                // The category is chosen before submitting, as a user would do it, and the
                // assertion below confirms that the submission started.
                report.choose(ReportCategory::harassment);
                keep(report.submit());
                settle();
                ASSERT_TRUE(report.isSubmitting());
            },
            true },
        { "edit a post",
            [&] {
                CommunityPostMetadata::Fields fields;
                fields.id = QStringLiteral("p1");
                fields.title = QStringLiteral("Old title");
                keep(EditPostMetadataSheet::show(topPage(), container(),
                    CommunityPostMetadata(std::move(fields)), QStringLiteral("user-1")));
                settle();
                return host->findChild<QWidget*>(QStringLiteral("EditPostMetadataSheet"));
            },
            QDialog::Rejected,
            [&](QWidget& sheet) {
                auto& editing = static_cast<EditPostMetadataSheet&>(sheet);
                // Saving goes through the community repository replaced above, so it stays in
                // progress until `pending` completes.
                keep(editing.save());
                settle();
                ASSERT_TRUE(editing.isSaving());
            },
            true },
        { "confirm a question",
            [&] {
                keep(showConfirm(topPage(),
                    { .title = QStringLiteral("Delete Strategy"),
                        .message = QStringLiteral("Move to trash?"),
                        .confirmLabel = QStringLiteral("Delete"),
                        .typeToConfirm = std::nullopt }));
                settle();
                return host->findChild<QWidget*>(QStringLiteral("ConfirmBody"));
            },
            QDialog::Rejected, {}, true },
        { "share ended",
            [&] {
                keep(showShareEndedDialog(host.get(), ShareUpdateStatus::shareRevoked));
                settle();
                return named("share_ended_dialog");
            },
            QDialog::Accepted, {} },
        { "discard the reaction",
            [&] {
                keep(showDiscardReactionDialog(host.get()));
                settle();
                return named("discard_reaction_dialog");
            },
            QDialog::Rejected, {} },
        { "raw JSON",
            [&] {
                keep(showJsonExportDialog(host.get(),
                    { .strategy = parseJson(R"({"id": "s"})"), .liveViewport = std::nullopt }));
                settle();
                return named("json_export_dialog");
            },
            QDialog::Rejected, {} },
        { "video link",
            [&] {
                auto* dialog = new VideoLinkDialog(2, 1500, host.get());
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
                return dialog;
            },
            QDialog::Rejected, {} },
        { "colour swatches",
            [&] {
                return openSwatchDialog(
                    { 0xFFF44336, 0xFF2196F3 }, 0xFFF44336, 400, false, [](int64_t) {}, host.get());
            },
            QDialog::Rejected, {} },
        { "plan objective",
            [&] {
                keep(showObjectiveDialog(host.get(), QStringLiteral("Win the line")));
                settle();
                return named("objectiveDialog");
            },
            QDialog::Rejected, {} },
        { "plan schedule",
            [&] {
                const DateTime now = DateTime::now();
                keep(pickPlanSchedule(
                    host.get(), now, now, now.addMilliseconds(30LL * 24 * 3600 * 1000)));
                settle();
                return named("schedulePicker");
            },
            QDialog::Rejected, {} },
        { "reset the locked device",
            [&] {
                // The screen is a window of its own and not a child of the host, so m_owners keeps
                // it alive while its confirmation is being tested.
                auto& screen = *m_owners.emplace_back(std::make_unique<DeviceSafeLockedApp>(
                    [] { return Task<void>::ready(); }, [] { return Task<void>::ready(); }));
                screen.show();
                static_cast<DeviceSafeLockedApp&>(screen).resetButton()->click();
                settle();
                return static_cast<DeviceSafeLockedApp&>(screen).confirmation();
            },
            QDialog::Rejected, {} },
        { "new recovery code",
            [&] {
                auto& screen = *m_owners.emplace_back(
                    std::make_unique<NewPasswordScreen>(container(), *router));
                keep(static_cast<NewPasswordScreen&>(screen).showReplacementCodeDialog(
                    QStringLiteral("ABCD-EFGH")));
                settle();
                return named("replacementCodeDialog");
            },
            std::nullopt, {} },
        { "share link",
            [&] {
                // Live links are made by an account with its keys at hand, who has been shown
                // what recipients see (last: the rows above are signed out).
                AuthState account = signedIn(AuthStatus::authenticated, QStringLiteral("a@b.org"));
                account.hasEncryptionKeys = true;
                publishAuth(account);
                await(container().readFuture(viewerPreviewIntroSeenProvider));
                await(container().notifier(viewerPreviewIntroSeenProvider)->markSeen());
                ShareDialogDraft form;
                form.mode = ShareMode::cloudLink;
                form.composing = true;
                keep(ShareStrategyDialog::openOver(container(),
                    { .strategy = Strategy(Strategy::Fields {
                          .id = QStringLiteral("s1"), .name = QStringLiteral("Drift 9") }),
                        .draft = form },
                    host.get()));
                settle();
                return named("share_dialog_content");
            },
            QDialog::Rejected,
            [&](QWidget& dialog) {
                auto& sharing = static_cast<ShareStrategyDialog&>(dialog);
                // Reaches HeldLinkBackend::createShare through the replaced provider, so the
                // dialog stays in its creating state until the loop ends the work.
                keep(sharing.createCloudShare());
                settle();
                ASSERT_TRUE(sharing.isCreating());
            } },
    };
    // A row runs up to twice, by Escape and by close. Each pass first leaves an idle dialog, then
    // opens a new one, starts its work and tries to leave that.
    for (const Row& row : rows) {
        for (const bool byEscape : { true, false }) {
            SCOPED_TRACE(std::string(row.name) + (byEscape ? ", Escape" : ", close"));
            if (!byEscape && row.sheet)
                continue; // a sheet has no close button of its own
            if (row.open) {
                // A QPointer turns null when the widget is deleted, so it can be tested after a
                // dialog that may delete itself.
                const QPointer<QWidget> idle = row.open();
                ASSERT_TRUE(idle);
                ASSERT_TRUE(idle->isVisible());
                leave(*idle, byEscape);
                settle();
                if (row.idleResult) {
                    EXPECT_TRUE(!idle || !idle->isVisible()) << "idle: left";
                    // The result is compared just where a dialog window outlives its closing. A
                    // sheet is no QDialog and a deleted dialog is null, and the cast gives null
                    // for both.
                    if (auto* window = qobject_cast<QDialog*>(idle.data())) {
                        EXPECT_EQ(window->result(), *row.idleResult);
                    }
                } else {
                    ASSERT_TRUE(idle);
                    EXPECT_TRUE(idle->isVisible()) << "idle: only its answers close it";
                    // Nothing else closes this dialog. Left open, it would still be there in the
                    // next pass, where a lookup by name could find it instead of the new one.
                    delete idle.data();
                }
            }
            if (!row.work)
                continue;
            // A row without `open` has to provide `openBusy`, since calling an empty std::function
            // throws.
            const QPointer<QWidget> busy = row.open ? row.open() : row.openBusy();
            ASSERT_TRUE(busy);
            row.work(*busy);
            leave(*busy, byEscape);
            // Checked before settle() and before the work completes, so a dialog that vanishes at
            // once is caught here and not mistaken for one that closed when its work was done.
            ASSERT_TRUE(busy) << "busy: kept";
            EXPECT_TRUE(busy->isVisible()) << "busy: kept";
            settle();
            // The work ends after the checks, and settle() lets the dialog react to it. It may
            // close itself then, which is why `busy` is tested again below.
            pending->complete();
            settle();
            // A completed completer cannot hold the next work back, so each busy pass leaves a new
            // one for the pass after it.
            pending = std::make_shared<Completer<void>>();
            // A sheet is the content of a modal route, so the route is popped instead of deleting
            // the widget from under it. Other dialogs are deleted directly.
            if (busy && row.sheet)
                popModalOf(busy.data());
            else if (busy)
                delete busy.data();
            settle();
        }
    }
    // The screens go while the container and router they were built with still exist, and settle()
    // runs what their removal leaves queued.
    m_owners.clear();
    settle();
}

} // namespace
} // namespace velmora::testing
