/*
 * Drives three dialogs of team sharing through their visible texts and buttons: the encryption
 * unlock prompt, the join-by-invite form and the share-to-team dialog. A test opens a dialog as a
 * Task, lets the event loop settle, clicks, and then checks both the screen and whether the Task
 * has finished. For sharing, the fixture hands the dialog a scripted share call that records the
 * play or throws, so a click runs through the preview gate, into that call and back to a result, a
 * snack or an error text. The fixture's fields must be set before the click that should feel them.
 * Sharing tests that are not about the introduction mark the preview as seen first.
 */
#include "../settings/settings_fixture.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "data/providers/team/current_team.h"
#include "presentation/dialogs/sharing/encryption_unlock_dialog.h"
#include "presentation/dialogs/sharing/share_to_team_dialog.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/widgets/sharing/viewer_preview.h"
#include "presentation/widgets/team/join_team_dialog.h"

#include "core/links/app_link_urls.h"

#include "core/errors/business_exceptions.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "support/shown_preview_sheet.h"

#include <QScrollArea>

#include <set>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velmora::testing {
namespace {

// The address is optional, and a missing value and an empty string both leave the email parameter
// out altogether instead of writing an empty one. The return path is present in each case.
TEST(TeamSharingDialogs, TheUnlockLocationCarriesTheAddressOnlyWhenThereIsOne)
{
    EXPECT_EQ(unlockLocation(std::nullopt, QStringLiteral("/team/strategies")),
        QStringLiteral("/auth?tab=sign-in&return=%2Fteam%2Fstrategies"));
    EXPECT_EQ(unlockLocation(QString(), QStringLiteral("/team/strategies")),
        QStringLiteral("/auth?tab=sign-in&return=%2Fteam%2Fstrategies"));
    // Both values are percent-encoded as query values: "+" becomes %2B, "@" %40, "/" %2F, a space
    // %20 and ":" %3A. The plus matters most, since a bare "+" in a query is often read back as a
    // space and would change the address.
    EXPECT_EQ(unlockLocation(QStringLiteral("ann+1@club.org"), QStringLiteral("/team/a b:c")),
        QStringLiteral("/auth?tab=sign-in&email=ann%2B1%40club.org&return=%2Fteam%2Fa%20b%3Ac"));
}

// Adds nothing to the settings fixture; it gives these tests a suite name of their own.
class TeamSharingDialogTest : public SettingsScreenTest { };

TEST_F(TeamSharingDialogTest, UnlockPushesTheSignInOverThePageAndLaterChangesNothing)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // The Task is kept, since its turning ready is how the test learns that the prompt was
    // answered.
    Task<void> later = EncryptionUnlockDialog::show(*router, QStringLiteral("ann@club.org"));
    settle();
    ASSERT_TRUE(shownTexts(host.get()).contains(QStringLiteral("Encryption Locked")));
    EXPECT_TRUE(shownTexts(host.get())
                    .contains(QStringLiteral("Your encryption keys need to be unlocked before "
                                             "using team features.\n\nSign in with "
                                             "your password to unlock.")));
    click(QStringLiteral("Later"));
    EXPECT_TRUE(later.isReady());
    EXPECT_EQ(location(), QStringLiteral("/settings"));

    // Taken before the second prompt is shown, so the check below covers prompt and navigation
    // together: once the prompt has gone, the stack may have grown by the sign-in page alone.
    const int depth = router->navigator()->depth();
    Task<void> unlock = EncryptionUnlockDialog::show(*router, QStringLiteral("ann@club.org"));
    settle();
    click(QStringLiteral("Unlock"));
    EXPECT_TRUE(unlock.isReady());
    // The return parameter is the page the prompt was opened over, so signing in can lead back to
    // /settings.
    EXPECT_EQ(
        location(), QStringLiteral("/auth?tab=sign-in&email=ann%40club.org&return=%2Fsettings"));
    EXPECT_EQ(router->navigator()->depth(), depth + 1) << "pushed, not gone to";
}

TEST_F(TeamSharingDialogTest, TheJoinDialogTakesBothInviteFormsAndExplainsARefusal)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // The domain comes from the same source as the app's own links, so the web form tested here
    // follows a change of domain.
    const QString web = QStringLiteral("https://") + AppLinkUrls::webDomain();
    const struct {
        QString text;
        bool accepted;
    } cases[] = {
        { QStringLiteral("  velmora://join?t=team-1#c2VjcmV0\n"), true },
        { QStringLiteral("\t") + web + QStringLiteral("/join?t=team-1#c2VjcmV0  "), true },
        { QStringLiteral("velmora://join?t=team-1"), false },
        { QStringLiteral("velmora://s/share9#a2V5"), false },
        { QStringLiteral("velmora://u/user3"), false },
        { QStringLiteral("   "), false },
    };
    // An accepted link needs the join route, the team id in "t" and a token after "#". Whitespace
    // around it, including a tab or a line break from copying, is ignored. A join link without a
    // token, share and user links, and blank text give no invite.
    for (const auto& c : cases) {
        const std::optional<PastedInvite> invite = parseInviteLink(c.text);
        EXPECT_EQ(invite.has_value(), c.accepted) << c.text.toStdString();
        // Both accepted forms must yield the same pair. The token is the fragment's text as it
        // stands, not a decoded form of it.
        if (invite) {
            EXPECT_EQ(invite->teamId, QStringLiteral("team-1"));
            EXPECT_EQ(invite->token, QStringLiteral("c2VjcmV0"));
        }
    }

    JoinTeamDialog dialog;
    // The qualified name picks QWidget's plain show(), whatever show the dialog class declares
    // itself. It returns at once, so the test goes on while the dialog is open.
    dialog.QWidget::show();
    settle();
    const QStringList texts = shownTexts(&dialog);
    for (const char* expected : { "Join Team", "Paste Invite Link", "Invite Link",
             "Paste the invite link from your coach" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(dialog.linkField()->placeholderText(),
        QStringLiteral("velmora://join?t=... or ") + web + QStringLiteral("/join?t=..."));
    QWidget* join = shown(&dialog, QStringLiteral("Join"));
    ASSERT_TRUE(join);
    EXPECT_FALSE(join->isEnabled()) << "nothing to join yet";
    dialog.linkField()->setPlainText(QStringLiteral("   "));
    // The button looks at the raw text, the parser at the trimmed one. Three spaces therefore
    // enable Join, and the click below ends in the refusal.
    EXPECT_TRUE(join->isEnabled()) << "spaces count as content";
    click(join);
    const QString refused
        = QStringLiteral("Invalid invite link. Please check the link and try again.");
    EXPECT_EQ(dialog.errorText(), refused);
    // The refusal stays while the link is corrected, until the next check.
    dialog.linkField()->setPlainText(QStringLiteral("velmora://join?t=team-2"));
    EXPECT_EQ(dialog.errorText(), refused);
    dialog.linkField()->clear();
    // Emptying the field disables the button again but is not a check of the link, so the old
    // refusal remains.
    EXPECT_FALSE(join->isEnabled());
    EXPECT_EQ(dialog.errorText(), refused);
    // Paste replaces whatever the field held.
    QApplication::clipboard()->setText(QStringLiteral("velmora://join?t=team-2#dG9r"));
    // The clipboard belongs to the whole application, so the text put there is still present after
    // this test unless something replaces it.
    click(shown(&dialog, QStringLiteral("Paste")));
    EXPECT_EQ(dialog.linkField()->toPlainText(), QStringLiteral("velmora://join?t=team-2#dG9r"));
}

// The share-to-team dialog over a scripted sharing call; the framing check is the real one.
class ShareToTeamTest : public SettingsScreenTest {
protected:
    // The activity registry is one instance for the whole process and outlives each test, so the
    // activities are registered only when it is still empty. The base fixture is set up first.
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
    }
    // Finds a visible top-level widget by object name, or null. The visibility test matters
    // because a closed dialog can stay among the top-level widgets until it is deleted. The cast
    // is unchecked, so the name passed in must belong to a QDialog.
    static QDialog* topDialog(const char* name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QLatin1String(name))
                return static_cast<QDialog*>(top);
        return nullptr;
    }
    // Looked up afresh at each call, so that after a close it gives null and not a stale pointer.
    static QDialog* dialog() { return topDialog("share_to_team_dialog"); }
    // The button, not the title that reads the same.
    static QPushButton* button(const QWidget* root, const QString& label)
    {
        // A null root gives a null button, so dialog() or gate() can be passed straight in without
        // a check.
        if (!root)
            return nullptr;
        for (QPushButton* found : root->findChildren<QPushButton*>())
            if (found->isVisible() && found->text().trimmed() == label)
                return found;
        return nullptr;
    }
    // Null when no preview sheet is up, which the tests use to show that a share went through
    // ungated.
    static QWidget* gate() { return test::shownPreviewSheet(); }
    // A small play; `frameWidth` gives it an authored frame of that share of the canvas, centred
    // (0.1 cuts most of the players off).
    Strategy play(std::optional<double> frameWidth = {}) const
    {
        // The counts are fixed because the tests depend on them: three keyframes are what the
        // dialog shows as "3 frames". Kinds that are not needed are set to zero explicitly, so the
        // helper's defaults do not slip in.
        test::SamplePlayCounts counts;
        counts.players = 6;
        counts.balls = 1;
        counts.airborneBalls = 0;
        counts.equipment = 0;
        counts.zones = 0;
        counts.drawings = 0;
        counts.annotations = 0;
        counts.linesAndMeasures = 0;
        counts.keyframes = 3;
        Strategy made = test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts)
                            .copyWith({ .name = QStringLiteral("Drift 9") });
        // The frame is centred at 0.5 and has the same share in both directions: 0.1 spans 0.45 to
        // 0.55 of the canvas each way. Without a width the play carries no authored frame, and the
        // framing is automatic.
        if (frameWidth)
            made = made.copyWith({ .metadata
                = JsonMap(Json { { "viewer_frame_center_x", 0.5 }, { "viewer_frame_center_y", 0.5 },
                    { "viewer_frame_width", *frameWidth }, { "viewer_frame_height", *frameWidth },
                    { "viewer_frame_rotation", 0.0 } }) });
        return made;
    }
    Task<std::optional<ShareToTeamResult>> open(ShareToTeamInputs inputs)
    {
        // A share call supplied by the test wins; otherwise the scripted one is put in. With
        // `scripted` off the field stays empty and the dialog falls back on its own sharing.
        if (!inputs.share && scripted)
            inputs.share = [this](Strategy sent) -> Task<void> {
                // Recorded before the failure is thrown, so `shared` holds attempts and not just
                // successes. `failWith` is read when the call runs, which lets a test change the
                // outcome while the dialog is already open.
                shared.push_back(sent);
                if (failWith)
                    throw TeamSharingException(
                        QStringLiteral("GSK not available"), { .code = *failWith });
                co_return;
            };
        Task<std::optional<ShareToTeamResult>> task
            = ShareToTeamDialog::openOver(container(), std::move(inputs), host.get());
        // Settling brings the dialog up before the caller looks for it. The returned Task stays
        // unfinished until the dialog closes.
        settle();
        return task;
    }
    // The user has seen the preview: only a clipping frame opens the gate.
    void previewSeen()
    {
        // The stored flag is awaited before it is marked, so the mark is not made while the first
        // read is still under way.
        await(container().readFuture(viewerPreviewIntroSeenProvider));
        await(container().notifier(viewerPreviewIntroSeenProvider)->markSeen());
        settle();
    }

    bool scripted = true;
    // The error code the scripted share throws with; empty means that it succeeds.
    std::optional<QString> failWith;
    std::vector<Strategy> shared;
};

TEST_F(ShareToTeamTest, WithoutFramingOnlyContinueAnywayLeadsOnAndTheMessageFollows)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    previewSeen();
    const Strategy clipping = play(0.1);
    // The rest of the test means nothing unless this frame really cuts players off, hence an
    // assertion that stops it here.
    ASSERT_EQ(FrameFits::ofStrategy(clipping), FrameFit::clips);
    // Without the right to set a frame, the warning still shows but neither framing action does,
    // on the panel or in the gate.
    Task<std::optional<ShareToTeamResult>> opened
        = open({ .strategy = clipping, .canSetViewerFrame = false });
    ASSERT_TRUE(dialog());
    const QStringList texts = shownTexts(dialog());
    EXPECT_TRUE(texts.contains(QStringLiteral("Drift 9")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3 frames")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Your Team"))) << "no team known yet";
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Part of the play falls outside your frame: they won't see it.")));
    EXPECT_FALSE(shown(dialog(), QStringLiteral("Adjust framing")));
    EXPECT_FALSE(shown(dialog(), QStringLiteral("Automatic framing")));

    click(button(dialog(), QStringLiteral("Share to Team")));
    ASSERT_TRUE(gate()) << "a clipping frame opens the gate even once seen";
    EXPECT_FALSE(shown(gate(), QStringLiteral("Adjust framing")));
    EXPECT_FALSE(shown(gate(), QStringLiteral("Automatic framing")));
    // For a clipping frame the send button is not named after the action: "Continue anyway" takes
    // its place.
    EXPECT_FALSE(shown(gate(), QStringLiteral("Share to Team")));
    click(shown(gate(), QStringLiteral("Continue anyway")));
    settle();
    ASSERT_TRUE(opened.isReady());
    // Going on from the gate runs the share call; its success closes the dialog with `shared`, and
    // the message then appears on the page below.
    EXPECT_EQ(opened.result(), std::optional(ShareToTeamResult::shared));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0], clipping) << "sent exactly as shown";
    EXPECT_EQ(snackText(), QStringLiteral("\"Drift 9\" shared with team"));
}

TEST_F(ShareToTeamTest, ADismissedGateLeavesTheDialogIdleAndFailuresSayWhy)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    Task<std::optional<ShareToTeamResult>> opened
        = open({ .strategy = play(), .canSetViewerFrame = true });
    ASSERT_TRUE(dialog());
    // Never seen: the first share introduces the preview, its main button the action's name.
    click(button(dialog(), QStringLiteral("Share to Team")));
    ASSERT_TRUE(gate());
    EXPECT_FALSE(shown(gate(), QStringLiteral("Automatic framing"))) << "no frame to drop";
    // Dismissing the gate is not a refusal of the whole dialog: the Task stays open, nothing is
    // sent, and the user can press the button again. It does count as having seen the preview, so
    // the next click meets no gate.
    popModalOf(gate());
    settle();
    EXPECT_FALSE(opened.isReady());
    ASSERT_TRUE(dialog());
    const auto* idle = static_cast<ShareToTeamDialog*>(dialog());
    EXPECT_FALSE(idle->busy());
    EXPECT_FALSE(idle->error());
    EXPECT_TRUE(shared.empty());

    // Seen now: no gate; a missing key is named.
    failWith = QStringLiteral("NO_GSK");
    // The dialog opened above picks up the new failure code, as the scripted call reads it when it
    // runs.
    click(button(dialog(), QStringLiteral("Share to Team")));
    settle();
    EXPECT_FALSE(gate());
    ASSERT_TRUE(dialog());
    EXPECT_TRUE(shownTexts(dialog()).contains(
        QStringLiteral("Failed to share: Team encryption key unavailable.")));
    // A failed share keeps the dialog open with its button enabled, so a retry needs no reopening.
    ASSERT_TRUE(button(dialog(), QStringLiteral("Share to Team")));
    EXPECT_TRUE(button(dialog(), QStringLiteral("Share to Team"))->isEnabled());
    EXPECT_FALSE(opened.isReady());
    dialog()->reject();
    settle();
    ASSERT_TRUE(opened.isReady());
    // Closing without a share gives no value, which keeps a cancel apart from the named results.
    EXPECT_EQ(opened.result(), std::nullopt);

    // No team: the real holder refuses.
    scripted = false;
    // With no share call passed in, the click reaches the dialog's own sharing, which finds no
    // team for a signed-out user.
    Task<std::optional<ShareToTeamResult>> again = open({ .strategy = play() });
    click(button(dialog(), QStringLiteral("Share to Team")));
    settle();
    ASSERT_TRUE(dialog());
    EXPECT_TRUE(
        shownTexts(dialog()).contains(QStringLiteral("Failed to share: No active team found.")));
    dialog()->reject();
    settle();

    const struct {
        const char* failure;
        const char* message;
    } cases[] = {
        { "TeamSharingException(No active team, code: NO_TEAM)",
            "Failed to share: No active team found." },
        { "TeamSharingException(GSK not available, code: NO_GSK)",
            "Failed to share: Team encryption key unavailable." },
        { "TeamReadOnlyException(Team is read-only, code: TEAM_READ_ONLY)",
            "Failed to share: An unexpected error occurred." },
        { "boom", "Failed to share: An unexpected error occurred." },
    };
    // The mapping takes the error's printed text, not the exception. NO_TEAM and NO_GSK have
    // wordings of their own; the read-only refusal and a text without a code both end in the
    // general one.
    for (const auto& c : cases)
        EXPECT_EQ(ShareToTeamDialog::friendlyError(QString::fromLatin1(c.failure)),
            QString::fromLatin1(c.message));
}

// The gate rises as a bottom sheet inside the dialog; its content scrolls above actions that
// stay in view, and at a narrow width the actions wrap and keep to the right.
TEST_F(ShareToTeamTest, TheGateIsASheetWhoseActionsStayUnderTheContentAndWrap)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    previewSeen();
    Task<std::optional<ShareToTeamResult>> opened
        = open({ .strategy = play(0.1), .canSetViewerFrame = true });
    click(button(dialog(), QStringLiteral("Share to Team")));
    QWidget* sheet = gate();
    ASSERT_TRUE(sheet);
    // The sheet is a child inside the dialog's window, not a window of its own.
    EXPECT_EQ(sheet->window(), dialog());
    bool inSheetFrame = false;
    // The walk starts at the sheet itself and climbs to the window, so the frame may sit at any
    // level above it.
    for (const QWidget* at = sheet; at; at = at->parentWidget())
        inSheetFrame = inSheetFrame || dynamic_cast<const AppSheetFrame*>(at);
    EXPECT_TRUE(inSheetFrame);
    const auto* scroll = sheet->findChild<QScrollArea*>(QStringLiteral("viewer_preview_scroll"));
    const auto* actions = sheet->findChild<QWidget*>(QStringLiteral("viewer_preview_gate_actions"));
    ASSERT_TRUE(scroll && actions);
    EXPECT_FALSE(scroll->isAncestorOf(actions));
    // bottom() is the last row inside the rectangle: a scroll area 400 high at 0 has its bottom at
    // 399, so actions starting at 400 pass.
    EXPECT_GT(actions->y(), scroll->geometry().bottom());
    popModalOf(sheet);
    settle();

    // Built directly to control its width. The play clips and both framing ways are on, which
    // gives the longest row: three buttons.
    ViewerPreviewSheet narrow(play(0.1), PreviewDestination::study, true, true,
        QStringLiteral("Share to Team"), {}, host.get());
    narrow.resize(300, 700);
    narrow.show();
    settle();
    const QWidget* row = narrow.findChild<QWidget*>(QStringLiteral("viewer_preview_gate_actions"));
    ASSERT_TRUE(row);
    const QList<QPushButton*> buttons = row->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 3);
    // Holds the distinct top edges of the buttons, so its size is the number of lines they take.
    std::set<int> lines;
    // The button's last pixel column, in the row's coordinates.
    const auto rightOf = [row](const QWidget* widget) {
        return widget->mapTo(row, QPoint(widget->width() - 1, 0)).x();
    };
    for (const QPushButton* shownButton : buttons) {
        lines.insert(shownButton->mapTo(row, QPoint(0, 0)).y());
        EXPECT_LE(rightOf(shownButton), row->width() - 24);
    }
    EXPECT_GT(lines.size(), 1u) << "wrapped";
    // In a row 300 wide, a button that leaves 24 pixels free ends at column 275, which is width
    // minus 25. One pixel of rounding is allowed.
    EXPECT_NEAR(rightOf(buttons.back()), row->width() - 25, 1) << "kept to the right";
}

TEST_F(ShareToTeamTest, FramingExitsCloseWithTheirResultAndThePreviewOpensOnlyAfterTheEntrance)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    previewSeen();
    // The gate's "Adjust framing" closes with the request.
    Task<std::optional<ShareToTeamResult>> adjusting
        = open({ .strategy = play(0.1), .canSetViewerFrame = true });
    ASSERT_TRUE(dialog());
    EXPECT_TRUE(shown(dialog(), QStringLiteral("Adjust framing"))) << "on the panel";
    click(button(dialog(), QStringLiteral("Share to Team")));
    ASSERT_TRUE(gate());
    click(shown(gate(), QStringLiteral("Automatic framing")));
    settle();
    // "Automatic framing" closes the gate and the dialog in one go, with `resetFraming` for the
    // caller to act on. Nothing is sent on this way out.
    ASSERT_TRUE(adjusting.isReady());
    EXPECT_EQ(adjusting.result(), std::optional(ShareToTeamResult::resetFraming));
    EXPECT_TRUE(shared.empty());

    // Reopened after composing: the study preview opens by itself once the dialog is up.
    Task<std::optional<ShareToTeamResult>> reopened
        = open({ .strategy = play(), .canSetViewerFrame = true, .openPreview = true });
    // The preview opens after the dialog, so the clock has to move on before the sheet can be
    // looked for.
    advance(std::chrono::milliseconds(20));
    ASSERT_TRUE(gate()) << "the study preview";
    EXPECT_TRUE(shownTexts(gate()).contains(QStringLiteral(
        "No frame set: the view starts from your last editor view, grows to keep every player "
        "in, and stays clear of the title, the action rail and the transport bar.")));
    // Opened on demand, the sheet has no send button; its framing action still ends the whole
    // dialog with a result.
    EXPECT_FALSE(shown(gate(), QStringLiteral("Share to Team"))) << "not a gate";
    click(shown(gate(), QStringLiteral("Adjust framing")));
    settle();
    ASSERT_TRUE(reopened.isReady());
    EXPECT_EQ(reopened.result(), std::optional(ShareToTeamResult::adjustFraming));

    // Closed before its first frame: no preview.
    Task<std::optional<ShareToTeamResult>> closed = ShareToTeamDialog::openOver(container(),
        { .strategy = play(), .canSetViewerFrame = true, .openPreview = true }, host.get());
    // openOver() is called directly here because open() settles before it returns, which would let
    // queued work run before the dialog can be rejected.
    ASSERT_TRUE(dialog());
    dialog()->reject();
    // The same wait that brought the preview up above, so its absence now comes from the early
    // close.
    advance(std::chrono::milliseconds(20));
    EXPECT_FALSE(gate());
    ASSERT_TRUE(closed.isReady());
}

TEST_F(ShareToTeamTest, TheDestinationFollowsTheCurrentTeam)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    Task<std::optional<ShareToTeamResult>> opened = open({ .strategy = play() });
    ASSERT_TRUE(dialog());
    // A neutral name stands in until a team is known.
    EXPECT_TRUE(shownTexts(dialog()).contains(QStringLiteral("Your Team")));
    Team::Fields fields;
    fields.id = QStringLiteral("team-1");
    fields.decryptedName = QStringLiteral("Harbour XV");
    container()
        .notifier(currentTeamProvider)
        ->setState(state::AsyncValue<std::optional<Team>>::data(Team(fields)));
    // The team arrives while the dialog is open, and the dialog must follow it without being
    // reopened.
    settle();
    EXPECT_TRUE(shownTexts(dialog()).contains(QStringLiteral("Harbour XV")));
    // Closed so that no visible dialog is left behind: dialog() searches the top-level widgets of
    // the whole application.
    dialog()->reject();
    settle();
}

} // namespace
} // namespace velmora::testing
