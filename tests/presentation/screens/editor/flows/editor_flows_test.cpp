/*
 * Runs the editor's flows for received shares, share links, export, community posts, saved
 * previews and team copies against fake services, then checks the document, the library, the
 * messages and the navigations they leave. `openFlows` opens a stored play, puts the fakes into
 * the neighbours provider and builds the flows on the framing composer. Most fakes answer at once
 * from fields set by the test, while the received-share fake can hold its answers back so that
 * time limits can be measured on the test clock. Flows that need a frame run in two halves: the
 * first starts framing, and continuing or cancelling it in the composer lets the rest run.
 */
#include "../frame/frame_test_support.h"

#include "presentation/screens/editor/flows/editor_flows.h"

#include "domain/document/live_document.h"

#include "data/providers/community/community_feed_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/services/community/community_publish_service.h"

#include "core/async/unhandled_error.h"
#include "core/errors/backend_query_error.h"
#include "core/errors/business_exceptions.h"
#include "core/platform_errors.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <deque>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// ---- fakes of the services the flows hand the play to

class FakeReceivedShares final : public ReceivedSharesCache {
public:
    Task<std::vector<ReceivedShare>> receivedShares() override
    {
        // Makes a new completer on each call and drops the one before. A test must therefore start
        // the flow first and complete `list` afterwards.
        list.emplace();
        return list->task();
    }
    Task<ShareUpdateResult> checkForUpdates(ReceivedShare) override
    {
        // Counted before the wait, so a check that is never answered is still seen as asked.
        ++checks;
        // A completer the test has already put here is kept, even one that is already completed.
        // Without one the check gets a fresh completer and stays open until somebody answers it.
        if (!status)
            status.emplace();
        const ShareUpdateStatus answered = co_await status->task();
        co_return ShareUpdateResult::of(answered);
    }
    // The returned play is empty because the tests judge an update by its message and its dialog.
    // A text in `applyFailure` turns the call into a failure with that text, and the call is
    // counted either way.
    Task<Strategy> applyUpdate(ReceivedShare) override
    {
        ++applied;
        if (applyFailure.isEmpty())
            return Task<Strategy>::ready({});
        return Task<Strategy>::failed(StateError(applyFailure));
    }
    Task<void> handleTerminalStatus(ReceivedShare share) override
    {
        // Keeps the id of the local copy rather than that of the share, since the tests ask which
        // stored play was given up.
        removed.append(share.cachedStrategyId());
        return Task<void>::ready();
    }

    // Back to a fake that was never called; unanswered calls fail.
    void reset()
    {
        list.reset();
        status.reset();
        applyFailure.clear();
        checks = 0;
        applied = 0;
        removed.clear();
    }

    // Made by the calls; the test answers them (or leaves them unanswered).
    std::optional<Completer<std::vector<ReceivedShare>>> list;
    std::optional<Completer<ShareUpdateStatus>> status;
    QString applyFailure;
    int checks = 0;
    int applied = 0;
    QStringList removed;
};

class FakeSharing final : public SharingDialogs {
public:
    // Holds its own play instead of the reference the dialog was given, so the first call and the
    // reopened one can be compared after the flow has ended.
    struct ShareCall {
        Strategy strategy;
        std::optional<ShareDialogDraft> draft;
        bool openPreview;
    };
    Task<ShareDialogExit> showShareDialog(const Strategy& strategy, bool, bool,
        std::optional<ShareDialogDraft> draft, bool openPreview) override
    {
        shareCalls.push_back({ strategy, draft, openPreview });
        // Once the queue is empty the dialog ends with a default exit, which stops the flow from
        // opening it again. One queued exit therefore gives two calls: the one it answers and the
        // reopened one.
        ShareDialogExit exit;
        if (!shareExits.empty()) {
            exit = shareExits.front();
            shareExits.pop_front();
        }
        return Task<ShareDialogExit>::ready(exit);
    }
    Task<std::optional<ShareToTeamResult>> showShareToTeamDialog(
        const Strategy&, bool, bool) override
    {
        return Task<std::optional<ShareToTeamResult>>::ready(std::nullopt);
    }
    Task<std::optional<FrameGate>> checkFrameBeforeSending(
        bool, PreviewDestination, const QString&, const Strategy&, bool) override
    {
        // Answers at once, so a flow that asks about the frame is not held up here.
        return Task<std::optional<FrameGate>>::ready(FrameGate::proceed);
    }

    std::deque<ShareDialogExit> shareExits;
    std::vector<ShareCall> shareCalls;
};

class FakePublish final : public CommunityPublishService {
public:
    Task<CommunityPost> publishStrategy(Strategy strategy, PublishOptions options) override
    {
        // The play and its options are kept before the failure is decided, so a test can also
        // inspect what a failed post tried to send.
        published.push_back(strategy);
        // The parameter hides the member of the same name, hence `this`.
        this->options.push_back(options);
        if (!failure.isEmpty())
            return Task<CommunityPost>::failed(StateError(failure));
        return Task<CommunityPost>::ready(CommunityPost());
    }
    std::vector<Strategy> published;
    std::vector<PublishOptions> options;
    QString failure;
};

class FakeSheets final : public CommunitySheets {
public:
    Task<std::optional<PublishOptions>> showPublishDialog(const Strategy&) override
    {
        return Task<std::optional<PublishOptions>>::ready(answer);
    }
    Task<std::optional<PublishOptions>> showQuickPublishSheet(
        const std::optional<QString>& event) override
    {
        events.push_back(event);
        return Task<std::optional<PublishOptions>>::ready(answer);
    }
    // Filled in from the start, so a publish flow gets past either sheet without any preparation
    // by the test.
    std::optional<PublishOptions> answer = PublishOptions { .title = QStringLiteral("Post") };
    std::vector<std::optional<QString>> events;
};

class FakeExport final : public VideoExport {
public:
    Task<std::optional<QString>> probeEncoder() override
    {
        return Task<std::optional<QString>>::ready(QStringLiteral("libx264"));
    }
    Task<ExportDialogExit> showExportDialog(
        const QString&, bool, std::optional<ExportVideoOptions> draft, const Strategy&) override
    {
        // The draft tells a first opening, which has none, from a return after framing, which
        // brings the options back.
        drafts.push_back(draft);
        // As with the share dialog, an empty queue gives a default exit and ends the round of
        // reopening.
        ExportDialogExit exit;
        if (!exits.empty()) {
            exit = exits.front();
            exits.pop_front();
        }
        return Task<ExportDialogExit>::ready(exit);
    }
    void paintExportStampInto(
        QPainter&, const QRectF&, QSize, const std::optional<QString>& link) const override
    {
        stampLinks.push_back(link);
    }
    std::deque<ExportDialogExit> exits;
    std::vector<std::optional<ExportVideoOptions>> drafts;
    // Mutable because the stamp is painted through a const method that still has to record its
    // link.
    mutable std::vector<std::optional<QString>> stampLinks;
};

class FakeFeed final : public CommunityFeed {
public:
    void invalidate() override { ++reloads; }
    int reloads = 0;
};

class FakeAccount final : public AccountInfo {
public:
    std::optional<QString> userId() const override { return user; }
    std::optional<QString> email() const override { return mail; }
    // The same id is used as owner and as member in the team cases, so changing it changes who
    // those cases are about.
    std::optional<QString> user = QStringLiteral("user_1");
    std::optional<QString> mail;
};

class FakeTeam final : public EditorTeamAccess {
public:
    std::optional<TeamSnapshot> currentTeam() const override { return team; }
    Task<void> updateSharedStrategy(const Strategy&, const QString& id) override
    {
        // A refusal returns before the id is noted, so `updated` lists only pushes that went
        // through.
        if (refusal)
            return Task<void>::failed(*refusal);
        updated.append(id);
        return Task<void>::ready();
    }
    std::optional<TeamSnapshot> team;
    QStringList updated;
    std::optional<TeamSharingException> refusal;
};

class RecordingFlowHost final : public EditorFlowHost {
public:
    bool isMounted() const override { return mounted; }
    void showFlowSnack(const FlowSnack& snack) override { snacks.push_back(snack); }
    void hideSnack() override { ++hides; }
    void go(const QString& location) override { navigations.append("go " + location); }
    void pop() override { navigations.append(QStringLiteral("pop")); }
    // Keeps the order of the calls and not just the last state, so a test can tell a dialog that
    // was shown and closed from one that never appeared.
    void setUpdatingDialogShown(bool shown) override { updatingDialog.push_back(shown); }
    Task<void> showShareEndedDialog(ShareUpdateStatus status) override
    {
        // Stores the title built from the status, so the tests compare the words the user would
        // read.
        endedTitles.append(shareEndedTexts(status).title);
        return Task<void>::ready();
    }
    Task<std::optional<bool>> askDiscardReaction() override
    {
        return Task<std::optional<bool>>::ready(discardAnswer);
    }
    void menuChanged() override { ++menuChanges; }

    QString lastSnack() const { return snacks.empty() ? QString() : snacks.back().text; }

    bool mounted = true;
    std::vector<FlowSnack> snacks;
    int hides = 0;
    QStringList navigations;
    std::vector<bool> updatingDialog;
    QStringList endedTitles;
    // No value is a question closed without an answer, which is a case of its own beside yes and
    // no.
    std::optional<bool> discardAnswer;
    int menuChanges = 0;
};

// The editor on a stored play with the composer, the flows and every service faked.
class FlowsTest : public FramingTest {
protected:
    // Counts errors that no flow caught. Tests of failing services expect this to stay 0, because
    // the failure should end as a message.
    void SetUp() override
    {
        FramingTest::SetUp();
        m_previousHandler
            = setUnhandledErrorHandler([this](std::exception_ptr) { ++unhandledErrors; });
    }
    // The flows go first because they work on the composer of the base fixture. The old handler is
    // put back before the base tear-down, since the installed one captures this test object and
    // must not outlive it.
    void TearDown() override
    {
        flows.reset();
        setUnhandledErrorHandler(m_previousHandler);
        FramingTest::TearDown();
    }
    // The play is opened first because that provides the composer dereferenced below. The fakes
    // are in the provider before the flows are built. An id already in `parameters` is kept;
    // otherwise the play's own id is used.
    void openFlows(const Strategy& play, StrategyEditorParameters parameters = {})
    {
        openPlay(play);
        container().notifier(editorNeighboursProvider)->setState(neighbours);
        parameters.strategyId = parameters.strategyId.value_or(play.id());
        flows = std::make_unique<EditorFlows>(container(), flowHost, *composer, parameters);
    }
    Strategy basicPlay(const QString& id = QStringLiteral("strategy_abc"))
    {
        return playWith(id, QStringLiteral("Play"), 2);
    }
    // `live` decides whether the share follows its sender. The other value makes a static copy,
    // whose status is not asked for.
    ReceivedShare share(const QString& strategyId, bool live)
    {
        ReceivedShare::Fields f;
        f.id = QStringLiteral("receivedshare_1");
        f.cachedStrategyId = strategyId;
        f.isLiveUpdating = live;
        return ReceivedShare(f);
    }
    // Returned by value, so metadata read before a flow does not change along with the document.
    Json metadata() { return (*document())["metadata"]; }

    std::shared_ptr<FakeReceivedShares> received = std::make_shared<FakeReceivedShares>();
    std::shared_ptr<FakeSharing> sharing = std::make_shared<FakeSharing>();
    std::shared_ptr<FakePublish> publish = std::make_shared<FakePublish>();
    std::shared_ptr<FakeSheets> sheets = std::make_shared<FakeSheets>();
    std::shared_ptr<FakeExport> exporter = std::make_shared<FakeExport>();
    std::shared_ptr<FakeFeed> feed = std::make_shared<FakeFeed>();
    std::shared_ptr<FakeAccount> account = std::make_shared<FakeAccount>();
    std::shared_ptr<FakeTeam> team = std::make_shared<FakeTeam>();
    // The values are matched by position, so they must follow the field order of
    // `EditorNeighbours`. The member must also stay below the fakes: members are initialised in
    // the order of declaration, and further up it would copy pointers that are not set yet.
    EditorNeighbours neighbours { received, sharing, team, publish, sheets, exporter, feed,
        account };
    RecordingFlowHost flowHost;
    std::unique_ptr<EditorFlows> flows;
    int unhandledErrors = 0;

private:
    UnhandledErrorHandler m_previousHandler;
};

// Checked as a group wherever a flow must leave no viewer frame behind, since a single remaining
// key would be part of one.
constexpr const char* kViewerKeys[] = { "viewer_frame_center_x", "viewer_frame_center_y",
    "viewer_frame_width", "viewer_frame_height", "viewer_frame_rotation" };

// ---- received shares

TEST_F(FlowsTest, AReceivedShareOpensUnlessItsShareHasEnded)
{
    struct Case {
        const char* name;
        bool listLoads;
        bool live;
        std::optional<ShareUpdateStatus> status; // none: the check never answers
        // 0 means the answer must be there after settling, without the clock having to reach a
        // limit.
        int waitMs;
        // The expected result of the check: true keeps the play from opening, false lets it open
        // as it is.
        bool blocked;
        QStringList titles;
        QStringList navigations;
    };
    const QStringList none;
    // Only a revoked or expired share blocks, and only when the copy is live. The static copy is
    // given a revoked status too, but it opens because that status is never asked for. Slow
    // answers let the play open as well, after 5 s for the list and 10 s for the check.
    const Case cases[] = {
        { "list not loaded in 5 s", false, true, {}, 5000, false, none, none },
        { "check unanswered for 10 s", true, true, {}, 10000, false, none, none },
        { "paused", true, true, ShareUpdateStatus::sharePaused, 0, false, none, none },
        { "static copy", true, false, ShareUpdateStatus::shareRevoked, 0, false, none, none },
        { "revoked", true, true, ShareUpdateStatus::shareRevoked, 0, true,
            { QStringLiteral("Access Revoked") }, { QStringLiteral("go /strategy-browser") } },
        { "expired", true, true, ShareUpdateStatus::shareExpired, 0, true,
            { QStringLiteral("Share Expired") }, { QStringLiteral("go /strategy-browser") } },
    };
    openFlows(basicPlay());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received->reset();
        // Assigned in place, so the object keeps its address and the flows built before the loop
        // go on writing to it.
        flowHost = RecordingFlowHost();
        // Must run before the list is answered, because asking for the list is what creates its
        // completer.
        const Task<bool> check
            = flows->checkAndApplyUpdateBeforeOpening(QStringLiteral("strategy_abc"));
        // Prepared only when the case has an answer. In the other cases the fake makes its own
        // completer, which then stays open.
        if (c.status)
            received->status.emplace();
        if (c.listLoads)
            received->list->complete({ share(QStringLiteral("strategy_abc"), c.live) });
        settle();
        // The static copy never asks, so its prepared status is left unanswered.
        if (c.status && received->checks > 0)
            received->status->complete(*c.status);
        settle();
        if (c.waitMs > 0) {
            // Tests the limit from both sides: for 5000 ms the check must still be open at 4999
            // and ready at 5000.
            advance(c.waitMs - 1);
            EXPECT_FALSE(check.isReady()) << "still waiting 1 ms before the limit";
            advance(1);
        }
        ASSERT_TRUE(check.isReady());
        EXPECT_EQ(check.result(), c.blocked);
        EXPECT_EQ(received->checks, c.live && c.listLoads ? 1 : 0)
            << "a static copy is not asked for its status";
        EXPECT_EQ(flowHost.endedTitles, c.titles);
        EXPECT_EQ(flowHost.navigations, c.navigations);
        // The local copy is given up only together with the block, so a paused share keeps its
        // play.
        EXPECT_EQ(received->removed,
            c.blocked ? QStringList { QStringLiteral("strategy_abc") } : QStringList());
        EXPECT_TRUE(flowHost.snacks.empty()) << "opening as it is shows no message";
    }
}

TEST_F(FlowsTest, AnUpdateBeforeOpeningReportsItsOutcome)
{
    struct Case {
        const char* name;
        QString failure;
        std::optional<QString> email;
        QString text;
        FlowSnack::Tone tone;
        // Empty when the message should offer no way to unlock.
        QString unlockTo;
    };
    // Two different failure texts mean a locked account and give the same message. The route
    // carries the address only if it is known, escaped so that + becomes %2B and @ becomes %40,
    // and the slashes of the return path become %2F. Other failures are shown with their own text.
    const Case cases[] = {
        { "applied", {}, {}, QStringLiteral("Strategy updated to latest version"),
            FlowSnack::Tone::green, {} },
        { "locked key", QStringLiteral("Cannot apply update: DEK not available"),
            QStringLiteral("coach+1@example.org"),
            QStringLiteral("Account locked - can't check for updates"), FlowSnack::Tone::orange,
            QStringLiteral("go /auth?email=coach%2B1%40example.org&return=%2Fstrategy-editor%2F"
                           "strategy_abc") },
        { "locked code", QStringLiteral("DEK_UNAVAILABLE"), {},
            QStringLiteral("Account locked - can't check for updates"), FlowSnack::Tone::orange,
            QStringLiteral("go /auth?return=%2Fstrategy-editor%2Fstrategy_abc") },
        { "other failure", QStringLiteral("boom"), {}, QStringLiteral("Failed to update: boom"),
            FlowSnack::Tone::red, {} },
    };
    openFlows(basicPlay());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received->reset();
        received->applyFailure = c.failure;
        account->mail = c.email;
        flowHost = RecordingFlowHost();
        const Task<bool> check
            = flows->checkAndApplyUpdateBeforeOpening(QStringLiteral("strategy_abc"));
        // The status is answered before the list, so by the time the flow reaches its check the
        // answer is already waiting and one settling is enough.
        received->status.emplace();
        received->status->complete(ShareUpdateStatus::updateAvailable);
        received->list->complete({ share(QStringLiteral("strategy_abc"), true) });
        settle();
        ASSERT_TRUE(check.isReady());
        EXPECT_FALSE(check.result()) << "the (updated or local) copy opens";
        EXPECT_EQ(received->applied, 1);
        // The dialog must close after a failure just as after a success, or it would stay over the
        // editor.
        EXPECT_EQ(flowHost.updatingDialog, (std::vector<bool> { true, false }));
        ASSERT_EQ(flowHost.snacks.size(), 1u);
        EXPECT_EQ(flowHost.snacks[0].text, c.text);
        EXPECT_EQ(flowHost.snacks[0].tone, c.tone);
        if (!c.unlockTo.isEmpty()) {
            EXPECT_EQ(flowHost.snacks[0].actionLabel, QStringLiteral("Unlock"));
            // Runs the button's action as a tap would, which shows that the route is built into
            // the message itself.
            flowHost.snacks[0].action();
            EXPECT_EQ(flowHost.navigations, QStringList { c.unlockTo });
        }
    }
}

// Parts that are not known are left out instead of being sent empty. A space becomes %20, and &
// and = are escaped because they would otherwise split the address into further parameters.
TEST(UnlockRouteTest, CarriesOnlyWhatIsKnown)
{
    EXPECT_EQ(unlockRoute(std::nullopt, std::nullopt), QStringLiteral("/auth"));
    EXPECT_EQ(unlockRoute(QStringLiteral("a b&c=d@x.io"), std::nullopt),
        QStringLiteral("/auth?email=a%20b%26c%3Dd%40x.io"));
    EXPECT_EQ(unlockRoute(std::nullopt, QStringLiteral("strategy_1")),
        QStringLiteral("/auth?return=%2Fstrategy-editor%2Fstrategy_1"));
}

// ---- share link

TEST_F(FlowsTest, ResettingTheFramingDropsTheViewerFrameAndReopensWithTheDraft)
{
    openFlows(basicPlay());
    const QSizeF base = composer->baseFieldSize();
    // Gives the play a viewer frame in the middle of the field at half its size, so that there is
    // something for the reset to remove.
    container()
        .notifier(currentStrategyProvider)
        ->setViewerFrame(ViewerFrame(QPointF(base.width() / 2, base.height() / 2), base / 2, 0.0)
                             .toAuthoredMetadata(base));
    // Filled with a mode and a name so that the comparison at the end shows the user's entries
    // surviving the reopening.
    ShareDialogDraft draft;
    draft.mode = ShareMode::cloudLink;
    draft.shareName = QStringLiteral("Live");
    sharing->shareExits.push_back({ ShareDialogExit::Kind::resetFraming, draft });

    flows->handleMenuAction(QStringLiteral("share"));
    settle();
    ASSERT_EQ(sharing->shareCalls.size(), 2u);
    EXPECT_TRUE(sharing->shareCalls[0].strategy.metadata().json().contains("viewer_frame_width"));
    EXPECT_FALSE(sharing->shareCalls[0].draft);
    // The keys must be gone from three places: the live document, the play given to the reopened
    // dialog and the play in the library. A dialog fed from an older copy would fail the second
    // check.
    for (const char* key : kViewerKeys) {
        EXPECT_FALSE(metadata().contains(key)) << key;
        EXPECT_FALSE(sharing->shareCalls[1].strategy.metadata().json().contains(key)) << key;
        EXPECT_FALSE(stored(QStringLiteral("strategy_abc"))->metadata().json().contains(key))
            << "the reopened dialog gets the saved play";
    }
    EXPECT_EQ(sharing->shareCalls[1].draft, draft);
}

TEST_F(FlowsTest, AdjustingTheFramingReopensTheShareDialogAfterEitherEnd)
{
    openFlows(basicPlay());
    ShareDialogDraft draft;
    draft.qrAllowEditing = true;
    // Cancel first: a confirmation writes the viewer frame that later rounds would start from.
    for (const bool confirm : { false, true }) {
        SCOPED_TRACE(confirm ? "confirm" : "cancel");
        sharing->shareCalls.clear();
        // One exit per round: the first dialog asks for framing, and the reopened one finds the
        // queue empty and ends the flow.
        sharing->shareExits.push_back({ ShareDialogExit::Kind::adjustFraming, draft });
        flows->handleMenuAction(QStringLiteral("share"));
        settle();
        ASSERT_TRUE(composer->isFraming());
        // Framing for a share link writes the viewer frame into the play, unlike framing for an
        // export or a community post.
        EXPECT_TRUE(composer->composition()->writesViewerFrame);
        if (confirm) {
            const Task<void> done = composer->continueFrameMode();
        } else {
            composer->cancelFrameMode();
        }
        settle();
        ASSERT_EQ(sharing->shareCalls.size(), 2u);
        EXPECT_EQ(sharing->shareCalls[1].draft, draft);
        // The preview opens only after a confirmation. After a cancel the dialog returns with the
        // same draft, but no frame was written that could be shown.
        EXPECT_EQ(sharing->shareCalls[1].openPreview, confirm);
        EXPECT_EQ(sharing->shareCalls[1].strategy.metadata().json().contains("viewer_frame_width"),
            confirm);
    }
}

TEST_F(FlowsTest, WithoutAPlayTheShareFlowsSayNoStrategyLoaded)
{
    openFlows(basicPlay());
    // Empties the live document while the editor and its flows stay open.
    container().notifier(currentStrategyProvider)->updateStrategy(std::shared_ptr<Json>());
    for (const char* id : { "share", "share_to_team" }) {
        // Cleared for each entry, so the second cannot pass on the message left by the first.
        flowHost.snacks.clear();
        flows->handleMenuAction(QString::fromLatin1(id));
        settle();
        EXPECT_EQ(flowHost.lastSnack(), QStringLiteral("No strategy loaded")) << id;
    }
    EXPECT_TRUE(sharing->shareCalls.empty());
}

// ---- export

TEST_F(FlowsTest, ExportFramingReturnsTheOptionsUnchangedOnCancelAndFramedOnConfirm)
{
    openFlows(basicPlay());
    const QSizeF base = composer->baseFieldSize();
    // The frame lies off the centre, at 40% and 60% of the field and a third of its size, so
    // options returned unchanged can be told from ones that were framed anew.
    const ExportVideoOptions options { ExportVideoFormat::landscape, true,
        ViewerFrame(QPointF(base.width() * 0.4, base.height() * 0.6), base / 3, 0.0) };
    for (const bool confirm : { false, true }) {
        SCOPED_TRACE(confirm ? "confirm" : "cancel");
        exporter->drafts.clear();
        exporter->exits.push_back(
            { ExportDialogExit::AdjustFraming { options, QSize(1920, 1080) } });
        flows->handleMenuAction(QStringLiteral("export_video"));
        settle();
        ASSERT_TRUE(composer->isFraming());
        // The shape follows the video size handed over by the dialog: 1920 by 1080 gives about
        // 1.78.
        EXPECT_DOUBLE_EQ(composer->composition()->aspectRatio, 1920.0 / 1080.0);
        EXPECT_EQ(composer->composition()->frameLabel, QStringLiteral("Video"));
        EXPECT_FALSE(composer->composition()->writesViewerFrame);
        ASSERT_TRUE(composer->composition()->windowPainter);
        // A small image is enough, because the painter only has to reach the fake stamp, which
        // draws nothing and keeps the link.
        QImage image(10, 10, QImage::Format_ARGB32);
        QPainter painter(&image);
        composer->composition()->windowPainter(painter, QRectF(0, 0, 10, 10));
        EXPECT_EQ(exporter->stampLinks.back(),
            QStringLiteral("https://velmora.app/open?s=00000000#") + QString(43, QLatin1Char('A')))
            << "the stamp shows the placeholder link";
        std::optional<ViewerFrame> framed;
        if (confirm) {
            // Read while framing is still on, since continuing ends it. `this` is needed because
            // the local variable hides the method.
            framed = this->framed();
            const Task<void> done = composer->continueFrameMode();
        } else {
            composer->cancelFrameMode();
        }
        settle();
        // The first opening comes from the menu and has no draft; the second brings the options
        // back from framing.
        ASSERT_EQ(exporter->drafts.size(), 2u);
        EXPECT_FALSE(exporter->drafts[0]);
        ASSERT_TRUE(exporter->drafts[1]);
        if (confirm) {
            // Only the frame is replaced: the format and the flag must come back as they were
            // chosen.
            EXPECT_EQ(*exporter->drafts[1], (ExportVideoOptions { options.format, true, framed }));
        } else {
            EXPECT_EQ(*exporter->drafts[1], options);
        }
        for (const char* key : kViewerKeys)
            EXPECT_FALSE(metadata().contains(key)) << "export framing writes no viewer frame";
    }
}

// ---- community

TEST_F(FlowsTest, ThePublishedCopyCarriesTheCommunityViewAndTheDocumentNone)
{
    openFlows(basicPlay());
    flows->handleMenuAction(QStringLiteral("publish_community"));
    ASSERT_TRUE(composer->isFraming());
    // 9 / 16 = 0.5625, the upright phone shape named by the label.
    EXPECT_DOUBLE_EQ(composer->composition()->aspectRatio, 0.5625);
    EXPECT_EQ(composer->composition()->frameLabel, QStringLiteral("Phone 9:16"));
    // Zoom and pan are moved away from where framing started, so the numbers sent must come from
    // the view the user set.
    transform()->setZoomLevel(1.7);
    transform()->setPanOffset({ 40, 10 });
    // Taken before continuing, as the reference for the values in the published copy.
    const ViewerFrame frame = framed();
    const Json documentBefore = metadata();
    const Task<void> done = composer->continueFrameMode();
    settle();
    ASSERT_EQ(publish->published.size(), 1u);
    const Json sent = publish->published[0].metadata().json();
    const QSizeF base = composer->baseFieldSize();
    // Positions and width are sent as fractions of the field, so they do not depend on its size:
    // on a field 1000 wide a centre at 400 would be sent as 0.4. The rotation is sent as it is.
    EXPECT_DOUBLE_EQ(
        sent["community_view_center_x"].get<double>(), frame.center().x() / base.width());
    EXPECT_DOUBLE_EQ(
        sent["community_view_center_y"].get<double>(), frame.center().y() / base.height());
    EXPECT_DOUBLE_EQ(
        sent["community_view_width"].get<double>(), frame.extent().width() / base.width());
    EXPECT_DOUBLE_EQ(sent["community_view_rotation"].get<double>(), frame.rotation());
    for (const char* key : { "community_view_center_x", "community_view_center_y",
             "community_view_width", "community_view_rotation" }) {
        // The community view belongs to the post alone. Written to the document or the library, it
        // would become part of the user's own play.
        EXPECT_FALSE(metadata().contains(key)) << key;
        EXPECT_FALSE(stored(QStringLiteral("strategy_abc"))->metadata().json().contains(key))
            << key;
    }
    for (const char* key : kViewerKeys)
        EXPECT_FALSE(metadata().contains(key)) << "a post does not set the viewer frame";
    // The objects equal those of the stored play, so framing has changed how the post is seen and
    // not what it contains.
    EXPECT_EQ(publish->published[0].objects(), stored(QStringLiteral("strategy_abc"))->objects());
    EXPECT_EQ(feed->reloads, 1);
    EXPECT_EQ(flowHost.lastSnack(), QStringLiteral("Published to community!"));
}

TEST_F(FlowsTest, AFailedPublishShowsItsReasonAndKeepsEverything)
{
    for (const bool quick : { false, true }) {
        SCOPED_TRACE(quick ? "quick reaction" : "community post");
        // Taken down in the reverse of the order in which they were built, then settled, so that
        // work still pending from the first round cannot run into the second.
        flows.reset();
        composer.reset();
        state.reset();
        settle();
        *publish = FakePublish();
        // The fake was reset in place, so `neighbours` still points to the object that is given
        // its failure here.
        publish->failure = QStringLiteral("Authentication required to publish");
        flowHost = RecordingFlowHost();
        StrategyEditorParameters parameters;
        parameters.isQuickReaction = quick;
        const QString id = quick ? QStringLiteral("qr_1") : QStringLiteral("strategy_pub");
        openFlows(basicPlay(id), parameters);
        flows->handleMenuAction(QStringLiteral("publish_community"));
        if (quick) {
            // The quick round drops the framing started from the menu and comes in again through
            // the quick entry. The single post counted below shows that the dropped one sent
            // nothing.
            composer->cancelFrameMode();
            flows->showQuickPublishDialog();
        }
        const Task<void> done = composer->continueFrameMode();
        settle();
        ASSERT_EQ(publish->published.size(), 1u);
        EXPECT_EQ(publish->published[0].metadata().json().contains("community_view_width"), true);
        EXPECT_EQ(flowHost.lastSnack(),
            QStringLiteral("Failed to publish: Authentication required to publish"));
        EXPECT_EQ(flowHost.snacks.back().tone, FlowSnack::Tone::red);
        EXPECT_TRUE(flowHost.navigations.isEmpty()) << "the editor stays open";
        EXPECT_TRUE(stored(id)) << "the play is kept";
        // Nothing was posted, so there is no reason to load the feed again.
        EXPECT_EQ(feed->reloads, 0);
    }
    // The failure ended as a message and did not also reach the handler for uncaught errors.
    EXPECT_EQ(unhandledErrors, 0);
}

TEST_F(FlowsTest, APublishedQuickReactionLeavesNoLocalPlay)
{
    StrategyEditorParameters parameters;
    parameters.isQuickReaction = true;
    // The event text must reach the sheet unchanged, with its comma and apostrophe.
    parameters.event = QStringLiteral("Final, 78'");
    openFlows(basicPlay(QStringLiteral("qr_2")), parameters);
    flows->showQuickPublishDialog();
    const Task<void> done = composer->continueFrameMode();
    settle();
    EXPECT_EQ(
        sheets->events, (std::vector<std::optional<QString>> { QStringLiteral("Final, 78'") }));
    ASSERT_EQ(publish->published.size(), 1u);
    EXPECT_EQ(flowHost.lastSnack(), QStringLiteral("Published to community!"));
    EXPECT_EQ(flowHost.navigations, QStringList { QStringLiteral("pop") });
    EXPECT_EQ(feed->reloads, 1);
    const auto kept = stored(QStringLiteral("qr_2"));
    // Both ways of being gone are accepted: no entry at all, or one that carries a deletion time.
    EXPECT_TRUE(!kept || kept->deletedAt()) << "the play went to the trash";
}

TEST_F(FlowsTest, DiscardingAQuickReactionAsksFirst)
{
    struct Case {
        std::optional<bool> answer;
        bool trashed;
    };
    StrategyEditorParameters parameters;
    parameters.isQuickReaction = true;
    int n = 0;
    // Closing the question without an answer counts as no. Only a clear yes trashes the play and
    // leaves the editor.
    for (const Case c :
        { Case { std::nullopt, false }, Case { false, false }, Case { true, true } }) {
        flows.reset();
        composer.reset();
        state.reset();
        settle();
        flowHost = RecordingFlowHost();
        flowHost.discardAnswer = c.answer;
        // Each round gets its own id, from `qr_d1` to `qr_d3`, so a play trashed or kept earlier
        // cannot decide a later check.
        const QString id = QStringLiteral("qr_d%1").arg(++n);
        openFlows(basicPlay(id), parameters);
        const Task<void> done = flows->confirmDiscardQuickReaction();
        settle();
        const auto kept = stored(id);
        EXPECT_EQ(!kept || kept->deletedAt(), c.trashed) << n;
        EXPECT_EQ(
            flowHost.navigations, c.trashed ? QStringList { QStringLiteral("pop") } : QStringList())
            << n;
    }
}

// ---- saved community preview

TEST_F(FlowsTest, APreviewSavedTwiceIsRemovedAgain)
{
    openLibrary();
    container().notifier(editorNeighboursProvider)->setState(neighbours);
    const Strategy post = basicPlay(QStringLiteral("strategy_author"));
    // Starts from an empty object if the sample has no metadata object, since the post's keys are
    // added by name next.
    Json metadata = post.metadata().json().is_object() ? post.metadata().json() : Json::object();
    metadata["community_post_id"] = "post_1";
    metadata["community_post_title"] = "Overlap drill";
    // The preview is given a checksum, a deletion time and a foreign owner on purpose: the copy
    // must keep the first and drop the other two.
    const Strategy preview = post.copyWith({ .metadata = JsonMap(metadata),
        .checksum = QStringLiteral("abc123"),
        .deletedAt = DateTime::now(),
        .ownerUserId = QStringLiteral("author_9") });
    StrategyEditorParameters parameters;
    parameters.previewStrategy = preview;
    FrameComposer localComposer(container(), composerHost);
    flows = std::make_unique<EditorFlows>(container(), flowHost, localComposer, parameters);
    // Finds copies by the post they came from, because a saved copy gets an id of its own. The
    // library is read again on each call, so the same lambda serves before and after the removal.
    const auto copies = [this] {
        std::vector<StrategyMetadata> out;
        const std::vector<StrategyMetadata> entries = await(plays().getAllStrategiesMetadata());
        for (const StrategyMetadata& entry : entries) {
            if (entry.metadata().json().value("community_post_id", "") == "post_1")
                out.push_back(entry);
        }
        return out;
    };

    // The same menu entry saves and removes. Which one happens depends on whether a copy of this
    // post is already in the library.
    flows->handleMenuAction(QStringLiteral("save_to_playbook"));
    settle();
    EXPECT_EQ(flowHost.lastSnack(), QStringLiteral("Saved to Playbook"));
    ASSERT_EQ(copies().size(), 1u);
    const Strategy copy = *stored(copies()[0].id());
    EXPECT_TRUE(copy.id().startsWith(QStringLiteral("strategy_")));
    EXPECT_NE(copy.id(), preview.id());
    // The name comes from the post's title and not from the play, which is called "Play".
    EXPECT_EQ(copy.name(), QStringLiteral("Overlap drill"));
    EXPECT_EQ(copy.version(), preview.version());
    EXPECT_EQ(copy.checksum(), preview.checksum());
    EXPECT_FALSE(copy.ownerUserId()) << "the copy is the user's own";
    EXPECT_FALSE(copy.deletedAt()) << "the copy is live, not in the trash";
    EXPECT_TRUE(await(flows->isPreviewSaved()));

    flows->handleMenuAction(QStringLiteral("save_to_playbook"));
    settle();
    EXPECT_EQ(flowHost.lastSnack(), QStringLiteral("Removed from Playbook"));
    EXPECT_TRUE(copies().empty()) << "the second run removes the copy instead of a second one";
    EXPECT_FALSE(await(flows->isPreviewSaved()));
    // One notice for saving and one for removing, so the menu can change its entry after both.
    EXPECT_EQ(flowHost.menuChanges, 2);
}

TEST_F(FlowsTest, APreviewWithoutAPostIdDoesNothing)
{
    openLibrary();
    StrategyEditorParameters parameters;
    // This play has no `community_post_id`, so a saved copy could not be found again later. The
    // flow therefore stops without a message and without storing anything.
    parameters.previewStrategy = basicPlay(QStringLiteral("strategy_elsewhere"));
    FrameComposer localComposer(container(), composerHost);
    flows = std::make_unique<EditorFlows>(container(), flowHost, localComposer, parameters);
    // The size is compared with an earlier count instead of 0, so the check does not depend on
    // what the library starts with.
    const auto before = await(plays().getAllStrategiesMetadata()).size();
    const Task<void> done = flows->savePreviewToPlaybook();
    settle();
    EXPECT_TRUE(flowHost.snacks.empty());
    EXPECT_EQ(await(plays().getAllStrategiesMetadata()).size(), before);
}

// ---- membership and availability

TEST_F(FlowsTest, TeamMembershipDecidesTheTeamEntries)
{
    struct Case {
        const char* name;
        QString owner;
        // No value leaves the user out of the member list. The owner case does this too, which
        // shows that ownership alone is enough to share.
        std::optional<TeamRole> role;
        bool canWrite;
        bool player;
        bool share;
    };
    // Sharing takes the owner or a coach in a team that can be written to. The player role is
    // reported separately and does not allow sharing even in a writable team.
    const Case cases[] = {
        { "owner", QStringLiteral("user_1"), std::nullopt, true, false, true },
        { "coach", QStringLiteral("boss"), TeamRole::coach, true, false, true },
        { "player", QStringLiteral("boss"), TeamRole::player, true, true, false },
        { "not a member", QStringLiteral("boss"), std::nullopt, true, false, false },
        { "read-only team", QStringLiteral("boss"), TeamRole::coach, false, false, false },
    };
    openFlows(basicPlay(QStringLiteral("strategy_1234")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamSnapshot snapshot { QStringLiteral("team_1"), c.owner, c.canWrite, {}, {} };
        if (c.role)
            snapshot.members.push_back(
                TeamMember({ .userId = QStringLiteral("user_1"), .role = *c.role }));
        team->team = snapshot;
        EXPECT_EQ(flows->isTeamPlayer(), c.player);
        EXPECT_EQ(flows->canShareToTeam(), c.share);
    }
    // The team knows the play as `1234`, while the local id is `strategy_1234`. The entry that
    // does not match stands first, so simply taking the first one would return `ts_9` and fail.
    team->team->strategies = {
        TeamStrategy({ .id = QStringLiteral("ts_9"), .strategyId = QStringLiteral("other") }),
        TeamStrategy({ .id = QStringLiteral("ts_1"), .strategyId = QStringLiteral("1234") })
    };
    EXPECT_EQ(flows->teamStrategyId(), QStringLiteral("ts_1")) << "matched without the prefix";
    team->team.reset();
    EXPECT_FALSE(flows->canShareToTeam()) << "false while the team is loading";
    account->user.reset();
    EXPECT_FALSE(flows->isTeamPlayer());
}

// A push that sent nothing says so and why; one that sent says it updated the team's copy.
TEST_F(FlowsTest, APushedTeamCopyTellsWhetherItWasSent)
{
    struct Case {
        const char* name;
        // No value lets the push succeed; otherwise the team service refuses it with this code.
        std::optional<QString> code;
        QString snack;
    };
    // Two codes have a reason of their own that the user is told. Any other code falls back to a
    // general text, and the word "refused" from the exception is not shown.
    const Case cases[] = {
        { "sent", std::nullopt, QStringLiteral("\"Corner\" updated for team") },
        { "keys locked", QStringLiteral("NO_GSK"),
            QStringLiteral("Team copy not sent: Team encryption key unavailable.") },
        { "no team", QStringLiteral("NO_TEAM"),
            QStringLiteral("Team copy not sent: No active team found.") },
        { "anything else", QStringLiteral("TEAM_SHARING_FAILED"),
            QStringLiteral("Failed to update team copy") },
    };
    openFlows(playWith(QStringLiteral("strategy_1234"), QStringLiteral("Corner"), 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamSnapshot snapshot { QStringLiteral("team_1"), QStringLiteral("user_1"), true, {}, {} };
        snapshot.strategies = { TeamStrategy(
            { .id = QStringLiteral("ts_1"), .strategyId = QStringLiteral("1234") }) };
        team->team = snapshot;
        // Cleared in each round, because a refusal left from the case before would also fail a
        // push meant to succeed.
        team->refusal.reset();
        if (c.code)
            team->refusal = TeamSharingException(
                QStringLiteral("refused"), { .code = *c.code, .teamId = QStringLiteral("team_1") });
        ASSERT_TRUE(flows->handleMenuAction(QStringLiteral("update_team_share")));
        settle();
        EXPECT_EQ(flowHost.lastSnack(), c.snack);
    }
}

TEST_F(FlowsTest, AFlowWithoutItsServiceIsUnavailableAndAFailingOneIsReported)
{
    openFlows(basicPlay());
    for (const char* id : { "share", "share_to_team", "update_team_share", "publish_community",
             "export_video", "set_viewer_frame" })
        EXPECT_TRUE(flows->isAvailable(QString::fromLatin1(id))) << id;
    // Takes away all the services while the flows stay the same object, so availability has to be
    // looked up at the time of the question and not once at the start.
    container().notifier(editorNeighboursProvider)->setState(EditorNeighbours {});
    for (const char* id :
        { "share", "share_to_team", "update_team_share", "publish_community", "export_video" })
        EXPECT_FALSE(flows->isAvailable(QString::fromLatin1(id))) << id;
    // Setting the viewer frame works on the play alone and needs none of the services.
    EXPECT_TRUE(flows->isAvailable(QStringLiteral("set_viewer_frame")));

    // A failed task given to `launch` ends as a message that starts with "Error: ". For a state
    // error its own text follows.
    flows->launch(Task<void>::failed(StateError(QStringLiteral("tile gone"))));
    settle();
    EXPECT_EQ(flowHost.lastSnack(), QStringLiteral("Error: tile gone"));
    // A refusal of the backend reads as its kind, without its class, fields or words.
    flows->launch(Task<void>::failed(
        BackendQueryError(QStringLiteral("permission denied"), QStringLiteral("42501"))));
    settle();
    EXPECT_EQ(
        flowHost.lastSnack(), QStringLiteral("Error: Unable to save your data. Please try again."));
    // Both failures were reported by `launch`, so neither may also arrive at the handler for
    // uncaught errors.
    EXPECT_EQ(unhandledErrors, 0);
}

} // namespace
} // namespace velmora::testing
