/*
 * Checks a single card of the study feed, from loading its play to notes, questions, the editor
 * and the coach's help sheet. Each test overrides the providers it needs, starts the world with
 * useWorld, mostly through useItem, and then builds the card with make. Nothing runs on real time:
 * pump moves microtasks, frames, timers and Qt events forward, and is needed after each step whose
 * effect is asynchronous. Callbacks and counters are held by shared pointers, so the test and the
 * provider or card see the same state.
 */
#include "presentation/widgets/plans/plan_notes_field.h"
#include "presentation/widgets/team/study/study_feed_card.h"
#include "support/symbol_texts.h"

#include "presentation/providers/team/study/study_swipe_hint_seen.h"
#include "presentation/providers/team/study_world.h"
#include "presentation/routing/navigator.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/player/strategy_player.h"
#include "presentation/widgets/widget_lookup.h"

#include "data/providers/team/team_threads.h"

#include "core/async/scheduler.h"
#include "core/platform_errors.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QToolButton>

namespace velmora::testing {
namespace {

class StudyFeedCardTest : public StudyWorldTest {
protected:
    // The card is destroyed and its leftover work pumped through while the container is still
    // there. The base class takes the container down afterwards.
    void TearDown() override
    {
        card.reset();
        pump();
        StudyWorldTest::TearDown();
    }
    // Serves one play with the given notes and highlight. Every load returns a copy of the same
    // item, so a reload does not look like an edited play.
    void useItem(QString notes, PositionMatch highlight = {})
    {
        const TrainingPlanItem item(TrainingPlanItem::Fields {
            .teamStrategyId = QStringLiteral("s1"), .notes = notes, .uid = QStringLiteral("u1") });
        // A local copy of the pointer lets the lambda count loads without capturing the fixture.
        auto loads = this->loads;
        const StudyItem shown { QStringLiteral("main"), std::move(highlight), item,
            movingPlay().play(), sharedPlay("s1") };
        overrideWith(studyItemProvider.overrideWith(
            [loads, shown](state::Ref&, const std::pair<QString, int64_t>&) -> Task<StudyItem> {
                ++*loads;
                co_return shown;
            }));
        useWorld(teamPlan({ planItem("s1", 0, "u1") }), { sharedPlay("s1") });
    }
    // Can be called again in one test: the new card is built first and the old one is destroyed
    // when the pointer is assigned. Set firstStep, opener and questions beforehand, since they are
    // copied into the inputs here.
    void make(QSize size, std::optional<PlanBlock> block = {}, bool current = true,
        bool neighbour = false, QWidget* parent = nullptr)
    {
        StudyFeedCard::Inputs inputs;
        inputs.planId = planId;
        inputs.entryIndex = 0;
        inputs.stepLabel = QStringLiteral("Step 1 / 1");
        inputs.block = std::move(block);
        inputs.isFirstStep = firstStep;
        inputs.isCurrent = current;
        inputs.isNeighbour = neighbour;
        inputs.openEditor = opener;
        inputs.openQuestions = questions;
        // The unique pointer owns the card even when a parent is given, so the card has to be
        // reset before that parent is destroyed.
        card = std::make_unique<StudyFeedCard>(container(), inputs, parent);
        card->resize(size);
        card->show();
        pump();
    }
    // Each call moves the scheduler on by 6 times 20 ms, 120 ms in all. Several rounds are run
    // because a finished task may rebuild the card, which in turn can start new tasks or release
    // widgets.
    void pump()
    {
        for (int i = 0; i < 6; ++i) {
            drainMicrotasks();
            scheduler().runFrame();
            scheduler().advance(std::chrono::milliseconds(20));
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Picks up the tasks that the events and deletions of the last round have started.
        drainMicrotasks();
    }

    std::shared_ptr<int> loads = std::make_shared<int>(0);
    bool firstStep = false;
    std::function<Task<void>(TeamStrategy, QString, std::optional<QString>)> opener;
    std::function<Task<void>(QString, int64_t)> questions;
    std::unique_ptr<StudyFeedCard> card;
};

// The team's threads as listed, without a backend.
class ListedThreads final : public TeamThreads {
public:
    explicit ListedThreads(std::vector<CommentThread> threads)
        : m_threads(std::move(threads))
    {
    }
    Task<TeamThreadsState> build() override
    {
        return Task<TeamThreadsState>::ready(TeamThreadsState { {}, m_threads });
    }

private:
    std::vector<CommentThread> m_threads;
};

// The swipe hint's stored marker, as given.
class HintSeen final : public StudySwipeHintSeen {
public:
    explicit HintSeen(bool seen)
        : m_seen(seen)
    {
    }
    Task<bool> build() override { return Task<bool>::ready(m_seen); }

private:
    bool m_seen;
};

// The play id is the part that matters for the count on the card. The other values just fill a
// thread anchored to a strategy.
CommentThread threadOn(const QString& play, const QString& id)
{
    return CommentThread(CommentThread::Fields { .id = id,
        .teamId = QStringLiteral("team-1"),
        .anchorType = QStringLiteral("strategy"),
        .strategyId = play,
        .frameNumber = 2,
        .messageCount = 1 });
}

TEST_F(StudyFeedCardTest, ACardAwayFromTheCurrentPageBuildsNothing)
{
    useItem(QStringLiteral("Go"));
    // Neither current nor neighbour, so the card stays a placeholder.
    make({ 1280, 800 }, {}, false, false);
    EXPECT_EQ(card->content(), StudyFeedCard::Content::placeholder);
    EXPECT_EQ(card->player(), nullptr);
    EXPECT_EQ(*loads, 0) << "no study item is loaded";
    // Becoming a neighbour is enough to start the load. The card builds its board and player but
    // leaves playback stopped.
    card->setPlace(false, true);
    pump();
    EXPECT_EQ(card->content(), StudyFeedCard::Content::board);
    ASSERT_NE(card->player(), nullptr);
    EXPECT_FALSE(card->player()->isRunning()) << "a neighbour is prepared, not played";
}

// While its play loads, the card turns a small ring in its middle.
TEST_F(StudyFeedCardTest, APlayStillLoadingShowsTheRingInTheMiddle)
{
    overrideWith(studyItemProvider.overrideWith(
        [](state::Ref&, const std::pair<QString, int64_t>&) -> Task<StudyItem> {
            // make pumps just 120 ms of scheduler time, so an hour's delay keeps the card in its
            // loading state for the whole test.
            co_await Scheduler::current().delay(std::chrono::hours(1));
            throw StateError(QStringLiteral("never in time"));
        }));
    useWorld(teamPlan({ planItem("s1", 0, "u1") }), { sharedPlay("s1") });
    make({ 600, 800 });
    EXPECT_EQ(card->content(), StudyFeedCard::Content::loading);
    auto* ring = findWidget<BusyRing>(card.get());
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->isTurning());
    // The ring's centre is mapped into the card's coordinates. For a card of 600 by 800 the middle
    // is 300, 400, and 2 pixels are allowed for rounding.
    const QPoint middle = ring->mapTo(card.get(), ring->rect().center());
    EXPECT_NEAR(middle.x(), 300, 2);
    EXPECT_NEAR(middle.y(), 400, 2);
}

// A play that fails to open says so and offers a tonal Retry that loads it again.
TEST_F(StudyFeedCardTest, APlayThatFailsToOpenOffersATonalRetryThatLoadsAgain)
{
    auto loads = this->loads;
    overrideWith(studyItemProvider.overrideWith(
        [loads](state::Ref&, const std::pair<QString, int64_t>&) -> Task<StudyItem> {
            // Counted before the throw, so failed attempts are included.
            ++*loads;
            throw StateError(QStringLiteral("no key"));
            // Never reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the call itself instead of being stored in the task.
            co_return StudyItem {};
        }));
    useWorld(teamPlan({ planItem("s1", 0, "u1") }), { sharedPlay("s1") });
    make({ 600, 800 });
    EXPECT_EQ(card->content(), StudyFeedCard::Content::failed);
    QPushButton* retry = nullptr;
    for (auto* button : card->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Retry"))
            retry = button;
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->property("buttonKind").toString(), QStringLiteral("tonal"));
    // Compared with the count just before the click, so the test does not depend on how many loads
    // the first attempt took.
    const int before = *loads;
    retry->click();
    pump();
    EXPECT_GT(*loads, before) << "the play is loaded again";
}

TEST_F(StudyFeedCardTest, CompactBelow500AndLetterboxedTo16By9)
{
    useItem(QStringLiteral("Run hard"));
    // The limit itself is not compact: 499 is, 500 is not. Compact cards show one line of notes,
    // the others two.
    const std::pair<int, bool> cases[] = { { 499, true }, { 500, false } };
    for (const auto& [height, compact] : cases) {
        make({ 1600, height });
        EXPECT_EQ(card->compact(), compact) << height;
        EXPECT_EQ(card->notesLabel()->property("visibleLines").toInt(), compact ? 1 : 2);
    }
    make({ 1600, 500 });
    // 500 high at 16 by 9 would be 888.9 wide, which is cut to 888. The rest is split into two
    // bars of 356 on the left and right.
    const QRect board = card->boardRect();
    EXPECT_EQ(board.height(), 500);
    EXPECT_EQ(board.width(), 888);
    EXPECT_EQ(board.left(), (1600 - 888) / 2);
    const QImage image = card->grab().toImage();
    // Both sampled points lie 10 pixels from an outer edge, well inside the bars.
    EXPECT_EQ(image.pixelColor(10, 250), QColor::fromRgba(0xFF1A1A2E)) << "the letterbox";
    EXPECT_EQ(image.pixelColor(1590, 250), QColor::fromRgba(0xFF1A1A2E));
}

TEST_F(StudyFeedCardTest, BlankNotesWithoutLegendShowNoBottomOverlay)
{
    // Spaces alone count as no notes, so there is neither a label nor an empty overlay.
    useItem(QStringLiteral("   "));
    make({ 1280, 800 });
    EXPECT_EQ(card->bottomOverlay(), nullptr);
    EXPECT_EQ(card->notesLabel(), nullptr);
}

TEST_F(StudyFeedCardTest, NotesShowAsWrittenAndATapExpandsThem)
{
    useItem(QStringLiteral("  Hold <b>the</b> line  "));
    make({ 1280, 800 });
    ASSERT_NE(card->notesLabel(), nullptr);
    // Outer spaces and tags are kept. The plain text format stops Qt from reading the tags as rich
    // text.
    EXPECT_EQ(card->notesLabel()->text(), QStringLiteral("  Hold <b>the</b> line  "));
    EXPECT_EQ(card->notesLabel()->textFormat(), Qt::PlainText);
    card->toggleNotes();
    // Expanding raises the limit from 2 lines to 12. It is a limit, since this short note does not
    // fill it.
    EXPECT_EQ(card->notesLabel()->property("visibleLines").toInt(), 12);
}

// Long notes are cut at their last shown line with an ellipsis, never through a line.
TEST_F(StudyFeedCardTest, LongNotesEndTheirLastShownLineWithAnEllipsis)
{
    // 120 words are too long for two lines at this width, so both cases have something to cut.
    QStringList words;
    for (int i = 0; i < 120; ++i)
        words << QStringLiteral("overlap");
    const QString notes = words.join(u' ');
    useItem(notes);
    const std::pair<int, int> cases[] = { { 499, 1 }, { 800, 2 } };
    for (const auto& [height, lines] : cases) {
        make({ 1280, height });
        LinesLabel* label = card->notesLabel();
        ASSERT_NE(label, nullptr);
        const QStringList shown = label->shownLines();
        ASSERT_EQ(shown.size(), lines) << height;
        EXPECT_TRUE(shown.last().endsWith(QChar(0x2026))) << height;
        EXPECT_EQ(label->text(), notes) << "the whole text is still read";
        // The label must be at least as tall as its shown lines need, or the last one would be
        // clipped.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "no line is cut";
    }
    // Works on the card of the last case, 800 high, which showed 2 lines before.
    card->toggleNotes();
    pump();
    EXPECT_GT(card->notesLabel()->shownLines().size(), 2);
}

TEST_F(StudyFeedCardTest, ThePlaceLineNeedsATitleOrTheUsersSide)
{
    useItem({});
    // A block with an id but neither title nor sides gives nothing to say.
    make({ 1280, 800 }, PlanBlock({ .id = "b" }));
    EXPECT_TRUE(card->placeLine().isEmpty());
    // The line names this side because its members include the signed-in user. The title is
    // trimmed before the two parts are joined.
    const PlanSide reds({ .id = "r", .bib = "red", .name = "Reds", .memberIds = { "user-1" } });
    make({ 1280, 800 }, PlanBlock({ .id = "b", .title = " Attack ", .sides = { reds } }));
    EXPECT_EQ(card->placeLine(), QStringLiteral("Attack  ·  Your side: Reds"));
    // A side without the user adds nothing, and there is no title to show in its place.
    const PlanSide blues({ .id = "u", .bib = "blue", .memberIds = { "user-2" } });
    make({ 1280, 800 }, PlanBlock({ .id = "b", .sides = { blues } }));
    EXPECT_TRUE(card->placeLine().isEmpty()) << "a side of others";
}

TEST_F(StudyFeedCardTest, QuestionsWithoutThreadsHaveNoCount)
{
    // The name has no number at all, rather than "Questions, 0".
    useItem({});
    make({ 1280, 800 });
    ASSERT_NE(card->questionsButton(), nullptr);
    EXPECT_EQ(card->questionsButton()->accessibleName(), QStringLiteral("Questions"));
}

TEST_F(StudyFeedCardTest, TheQuestionsOfThePlayAreCountedWithABadge)
{
    // Three of the four threads are on s1. The one on s2 must not be counted.
    const std::vector<CommentThread> threads { threadOn(QStringLiteral("s1"), QStringLiteral("t1")),
        threadOn(QStringLiteral("s2"), QStringLiteral("t2")),
        threadOn(QStringLiteral("s1"), QStringLiteral("t3")),
        threadOn(QStringLiteral("s1"), QStringLiteral("t4")) };
    // Has to come before useItem, which starts the world.
    overrideWith(teamThreadsProvider.overrideWith(
        [threads] { return std::make_shared<ListedThreads>(threads); }));
    useItem({});
    make({ 1280, 800 });
    pump();
    ASSERT_NE(card->questionsButton(), nullptr);
    EXPECT_EQ(card->questionCount(), 3) << "only this play's threads";
    EXPECT_EQ(card->questionsButton()->accessibleName(), QStringLiteral("Questions, 3"));
    EXPECT_EQ(card->questionsButton()->toolTip(), QStringLiteral("Questions, 3"));
    auto* badge = card->questionsButton()->findChild<QLabel*>(QStringLiteral("questions-badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("3"));
}

TEST_F(StudyFeedCardTest, TwoQuickOpensOpenTheEditorOnceAndPlaybackWaitsForIt)
{
    auto calls = std::make_shared<std::vector<QString>>();
    // The copy held by the lambda and this one share their state, so completing it here ends the
    // task the card is waiting for.
    Completer<void> editorLeft;
    opener = [calls, editorLeft](TeamStrategy play, QString back, std::optional<QString>) {
        calls->push_back(play.id() + QStringLiteral(" ") + back);
        return editorLeft.task();
    };
    useItem({});
    make({ 1280, 800 });
    ASSERT_NE(card->editorButton(), nullptr);
    ASSERT_NE(card->player(), nullptr);
    EXPECT_TRUE(card->editorButton()->isEnabled());
    // There is no pump between the clicks, so the second one has to be refused before any queued
    // work has run.
    card->editorButton()->click();
    card->editorButton()->click();
    pump();
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ(calls->front(), QStringLiteral("s1 /study/plan-1"));
    EXPECT_TRUE(card->editorOpen());
    EXPECT_FALSE(card->player()->isRunning()) << "held while the editor is open";
    // Stands for the user leaving the editor, which lifts the hold and allows the next open.
    editorLeft.complete();
    pump();
    EXPECT_FALSE(card->editorOpen());
    card->editorButton()->click();
    pump();
    EXPECT_EQ(calls->size(), 2u) << "open again once the editor was left";
}

// The questions open on the shared play at the keyframe reached; a second press while the sheet
// is up opens no second one.
TEST_F(StudyFeedCardTest, QuestionsOpenOnThePlayAtTheKeyframeReachedOnce)
{
    auto calls = std::make_shared<std::vector<QString>>();
    Completer<void> closed;
    questions = [calls, closed](QString play, int64_t keyframe) {
        calls->push_back(play + QStringLiteral(" @ ") + QString::number(keyframe));
        return closed.task();
    };
    useItem({});
    make({ 1280, 800 });
    ASSERT_NE(card->questionsButton(), nullptr);
    // As with the editor, both presses arrive before anything is pumped.
    card->questionsButton()->click();
    card->questionsButton()->click();
    pump();
    ASSERT_EQ(calls->size(), 1u);
    // Only the play id is fixed. The keyframe depends on how far playback has come, so its number
    // is left open.
    EXPECT_TRUE(calls->front().startsWith(QStringLiteral("s1 @ "))) << calls->front().toStdString();
    closed.complete();
    pump();
    card->questionsButton()->click();
    pump();
    EXPECT_EQ(calls->size(), 2u) << "open again once the sheet closed";
}

// "Ask your coach" on a play in view: "Send" marks the view with the field's text trimmed, or
// with no note at all when nothing but spaces was written; "Cancel" sends nothing.
TEST_F(StudyFeedCardTest, AskingTheCoachSendsTheTrimmedNoteOrNone)
{
    useItem({});
    QMainWindow window;
    window.resize(1280, 800);
    // The card sits on a routed page in a real window here. The sheet is not looked up under the
    // card, so the searches below start at the window.
    auto* navigator = new routing::Navigator;
    window.setCentralWidget(navigator);
    auto* page = new QWidget;
    navigator->go(QStringLiteral("/study/plan-1"), QStringLiteral("study"), page);
    window.show();
    // The first step is reported visible before the card is built, and the check below makes sure
    // the call has finished.
    const Task<void> visible = openStudy()->onPageVisible(0);
    settle();
    ASSERT_TRUE(visible.isReady());
    make({ 1280, 800 }, {}, true, false, page);
    QToolButton* ask = nullptr;
    for (QToolButton* b : card->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Ask your coach"))
            ask = b;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->text(), QString(QChar(0xE887))) << "the help icon";
    EXPECT_EQ(test::symbolTextsUnder(*card), QStringList()) << "the rail and the chips";
    struct Case {
        const char* written;
        const char* pressed;
        std::optional<QString> note;
        bool sent;
    };
    const Case cases[] = {
        { "", "Send", std::nullopt, true },
        { "   \n ", "Send", std::nullopt, true },
        { "  Why the loop?  ", "Send", QStringLiteral("Why the loop?"), true },
        { "Not sure", "Cancel", std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // The notes pile up over the cases, so each one compares with the size it started from.
        // After "Cancel" the size must be unchanged.
        const std::size_t before = views->notes.size();
        ask->click();
        pump();
        auto* field = window.findChild<PlanNotesField*>(QStringLiteral("ask-coach-field"));
        ASSERT_NE(field, nullptr);
        // Up to three lines: one while empty.
        EXPECT_EQ(field->shownLines(), 1);
        field->setPlainText(QString::fromUtf8(c.written));
        QPushButton* pressed = nullptr;
        // Hidden buttons with the same text are passed over, so that the click lands on the open
        // sheet.
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == QString::fromLatin1(c.pressed) && b->isVisible())
                pressed = b;
        ASSERT_NE(pressed, nullptr);
        // "Cancel" is a text button, "Send" the filled one.
        EXPECT_EQ(pressed->property("buttonKind").toString(),
            c.sent ? QStringLiteral("filled") : QStringLiteral("text"));
        pressed->click();
        pump();
        ASSERT_EQ(views->notes.size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            // An empty optional and an empty text are different here: written spaces must arrive
            // as no note.
            EXPECT_EQ(views->notes.back(), c.note);
        }
        // The sheet is gone either way; the next case opens its own.
        for (int i = 0;
             i < 20 && window.findChild<PlanNotesField*>(QStringLiteral("ask-coach-field")); ++i)
            pump();
        // The wait above stops after 20 pumps, so a sheet that never closes fails here instead of
        // hanging the test.
        EXPECT_EQ(window.findChild<PlanNotesField*>(QStringLiteral("ask-coach-field")), nullptr);
    }
    // The page is the card's parent and dies with the window at the end of this test, before
    // TearDown. Left in place, the card would be deleted by both the page and the unique pointer.
    card.reset();
}

TEST_F(StudyFeedCardTest, ThePlayersOwnPositionsGiveTheLegend)
{
    // Notes are empty, so the overlay exists for the legend alone. The "9" of the match is what
    // the legend prints.
    useItem({}, PositionMatch { { QStringLiteral("a") }, { QStringLiteral("9") } });
    make({ 1280, 800 });
    ASSERT_NE(card->bottomOverlay(), nullptr);
    bool legend = false;
    for (auto* label : card->bottomOverlay()->findChildren<QLabel*>())
        legend |= label->text().startsWith(QStringLiteral("You: 9"));
    EXPECT_TRUE(legend);
}

TEST_F(StudyFeedCardTest, TheSwipeHintShowsOnTheFirstStepOnlyWhileItsMarkerIsFalse)
{
    struct Case {
        bool first;
        bool seen;
        bool shown;
    };
    for (const Case c :
        { Case { true, false, true }, Case { true, true, false }, Case { false, false, false } }) {
        // The loop reuses the fixture: the card goes first, then the container, so that the next
        // case can set its own marker and start afresh.
        card.reset();
        pump();
        dropContainer();
        overrideWith(studySwipeHintSeenProvider.overrideWith(
            [seen = c.seen] { return std::make_shared<HintSeen>(seen); }));
        useItem(QStringLiteral("Go"));
        // Set before make, which copies it into the card's inputs.
        firstStep = c.first;
        make({ 1280, 800 });
        EXPECT_EQ(card->swipeHint() != nullptr, c.shown) << c.first << c.seen;
    }
}

TEST_F(StudyFeedCardTest, ABranchChoiceHoldsForThePlayAndIsResetByANewPlayObject)
{
    const TrainingPlanItem item(TrainingPlanItem::Fields {
        .teamStrategyId = QStringLiteral("s1"), .uid = QStringLiteral("u1") });
    // Each load gives the same play object until `fresh` asks for a new one (the coach's edit).
    const auto decoded = [](const QString& name) {
        const exercises::testing::PlayBuilder b = movingPlay();
        std::vector<TimelineFrame> frames;
        // The frames are built anew on each call, so two results share no frames even when their
        // content is equal.
        for (const FrameData& frame : b.frames())
            frames.push_back(frame.toTimelineFrame());
        return b.play().copyWith({ .name = name, .frames = std::move(frames) });
    };
    auto fresh = std::make_shared<bool>(false);
    // Kept outside the provider so that it survives a reload. As long as fresh is false, each load
    // hands out this one play.
    auto kept = std::make_shared<Strategy>(decoded(QStringLiteral("Loop")));
    overrideWith(
        studyItemProvider.overrideWith([item, fresh, kept, decoded](state::Ref&,
                                           const std::pair<QString, int64_t>&) -> Task<StudyItem> {
            if (*fresh)
                *kept = decoded(QStringLiteral("Loop, edited"));
            co_return StudyItem { QStringLiteral("main"), {}, item, *kept, sharedPlay("s1") };
        }));
    useWorld(teamPlan({ planItem("s1", 0, "u1") }), { sharedPlay("s1") });
    make({ 1280, 800 });
    card->chooseBranch(QStringLiteral("b_1"));
    pump();
    EXPECT_EQ(card->shownBranch(), QStringLiteral("b_1"));
    // Forces a second load with the same play. If the choice were dropped on each load and not on
    // each new play, the next check would fail.
    container().invalidate(studyItemProvider({ planId, 0 }));
    pump();
    EXPECT_EQ(card->shownBranch(), QStringLiteral("b_1")) << "the same play object";
    *fresh = true;
    container().invalidate(studyItemProvider({ planId, 0 }));
    pump();
    // The choice made for the old play is gone and the card is back on the branch named by the
    // study item.
    EXPECT_EQ(card->shownBranch(), QStringLiteral("main")) << "a new play object";
}

} // namespace
} // namespace velmora::testing
