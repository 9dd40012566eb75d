/*
 * Checks how app messages behave as cards, notices, polls and call-to-action targets, by driving
 * real widgets and reading back their labels, sizes, recorded events and stored marks. Most tests
 * share a fixture that gives them a shown parent window under the light theme, while the target
 * test needs no widgets. Child widgets are looked up by object name, so those names are part of
 * what is tested. Asynchronous results are not waited for: a test runs a scheduler frame where one
 * is needed and drains the microtasks before it looks at the outcome.
 */
#include "app_messages_test_support.h"

#include "core/analytics/analytics_service.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/home/messages/app_message_banner.h"
#include "presentation/widgets/home/messages/app_message_card.h"
#include "presentation/widgets/home/messages/app_message_cta.h"
#include "presentation/widgets/home/messages/app_message_poll.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace velmora::testing {
namespace {

// The events recorded while it lives, as "name {props}".
struct RecordedEvents {
    // The sink captures this, so the recorder must stay where it was built. An event named "x"
    // with one prop is kept as 'x {"k":"v"}', which lets a test compare name and props in one
    // string.
    RecordedEvents()
    {
        previous = setAnalyticsSink([this](const AnalyticsEvent& event) {
            seen << event.name + u' ' + QString::fromStdString(event.props().dump());
        });
    }
    // Puts back the sink that was replaced, so nested recorders unwind correctly when they are
    // destroyed in reverse order.
    ~RecordedEvents() { setAnalyticsSink(previous); }
    AnalyticsSink previous;
    QStringList seen;
};

// Collects the text of each label below root with that object name. The poll tests compare the
// whole list, so an extra or missing label fails as well as a wrong text.
QStringList texts(QWidget* root, const char* name)
{
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>(QString::fromLatin1(name)))
        out << label->text();
    return out;
}

class AppMessageWidgetsTest : public AppMessagesTest {
protected:
    // Parent for the widgets under test. Those built on the stack die at the end of the test body,
    // before this member, and so detach themselves before the window would delete its children.
    QWidget window;
    void SetUp() override
    {
        AppMessagesTest::SetUp();
        // The buttons measured as the application styles them.
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
        // The window has to be shown, because a child widget counts as visible only when its
        // ancestors are.
        window.resize(640, 600);
        window.show();
    }
};

TEST(AppMessageCta, TargetsMustBeKnownPathsOrHttpsAddresses)
{
    // A query does not stop a path from being known, and the bare root counts as one too.
    for (const char* known : { "/team/manage?tab=members", "/coach", "/", "/help?tab=tutorial" })
        EXPECT_TRUE(isKnownAppPath(QString::fromLatin1(known))) << known;
    for (const char* unknown :
        { "/nowhere", "team", "https://velmora.app/coach", "//evil.example/x" })
        EXPECT_FALSE(isKnownAppPath(QString::fromLatin1(unknown))) << unknown;
    EXPECT_TRUE(httpsUriOf(QStringLiteral("https://velmora.app/news")));
    for (const char* bad :
        { "http://velmora.app/news", "https:///path", "javascript:alert(1)", "velmora://open" })
        EXPECT_FALSE(httpsUriOf(QString::fromLatin1(bad))) << bad;

    RecordedEvents events;
    QList<QUrl> opened;
    // The first target is null here, so the opener is the only way out that the test can observe.
    const AppMessageCtaTargets targets { nullptr, [&](const QUrl& url) {
                                            opened << url;
                                            return true;
                                        } };
    AppMessage message = AppMessage::fromJson(messageJson("a"));
    // Of these four, only the first reaches the opener, with its surrounding spaces trimmed off.
    // The http address and the two paths open nothing there, yet each still adds an event.
    for (const char* target : { " https://velmora.app/news ", "http://velmora.app/news", "/nowhere",
             "/team/manage?x=1" }) {
        message.ctaUrl = QString::fromLatin1(target);
        openAppMessageCta(message, targets);
    }
    EXPECT_EQ(opened, (QList<QUrl> { QUrl(QStringLiteral("https://velmora.app/news")) }));
    EXPECT_EQ(events.seen.size(), 4) << "every call to action is recorded";
    // Spaces alone count as empty after trimming, so the event count stays at 4.
    message.ctaUrl = QStringLiteral("   ");
    openAppMessageCta(message, targets);
    EXPECT_EQ(events.seen.size(), 4) << "an empty target does nothing at all";
}

TEST_F(AppMessageWidgetsTest, PollResultsAndCaptions)
{
    const QStringList options { QStringLiteral("Left"), QStringLiteral("Right") };
    // With votes of 1 and 3 out of a total of 4, the shares are 1/4 = 25 % and 3/4 = 75 %.
    AppMessagePoll counted(
        options, 1, AppMessageTally { std::vector<int64_t> { 1, 3 }, false, 4 }, {}, &window);
    EXPECT_EQ(texts(&counted, "app-message-poll-percent"), (QStringList { "25 %", "75 %" }));
    EXPECT_EQ(texts(&counted, "app-message-poll-votes"), (QStringList { "4 votes" }));
    EXPECT_EQ(texts(&counted, "app-message-poll-caption"),
        (QStringList { "Thanks! Here is what everyone picked" }));

    // A tally that is held back carries neither counts nor a total, so the poll can only mark the
    // chosen option, here index 0, "Left".
    AppMessagePoll held(
        options, 0, AppMessageTally { std::nullopt, true, std::nullopt }, {}, &window);
    EXPECT_EQ(texts(&held, "app-message-poll-caption"),
        (QStringList { "Results appear once a few more people have answered" }));
    EXPECT_EQ(texts(&held, "app-message-poll-chosen"), (QStringList { "Left" }));

    // An answer with no tally at all is a separate case from a held one: the choice is still
    // marked, but the caption promises no results.
    AppMessagePoll restarted(options, 1, std::nullopt, {}, &window);
    EXPECT_EQ(texts(&restarted, "app-message-poll-caption"), (QStringList { "Your answer is in" }));
    EXPECT_EQ(texts(&restarted, "app-message-poll-chosen"), (QStringList { "Right" }));
}

TEST_F(AppMessageWidgetsTest, ALongOptionTakesOneLineEndingInAnEllipsisAndWidensNothing)
{
    const QString longOption = QStringLiteral("Mostly the drills, and the way the sessions build "
                                              "on each other from one week to the next, twice");
    AppMessagePoll poll(
        { QStringLiteral("Left"), longOption }, std::nullopt, std::nullopt,
        [](int64_t) { return Task<AnswerResult>::ready(AnswerRecorded {}); }, &window);
    // The width is fixed before showing, and the events are processed so that the layout has run
    // by the time the row and its text are measured.
    poll.setFixedWidth(320);
    poll.show();
    QApplication::processEvents();
    EXPECT_LT(poll.minimumSizeHint().width(), 320) << "the option asks for no width of its own";
    auto* row = poll.findChild<QPushButton*>(QStringLiteral("app-message-poll-option-1"));
    ASSERT_NE(row, nullptr);
    EXPECT_LE(row->width(), 320);
    EXPECT_EQ(row->accessibleName(), longOption);
    // The label keeps the whole option in fullText() while text() holds the shortened form on
    // screen, so the two are checked separately.
    const auto* text = row->findChild<OneLineLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->fullText(), longOption);
    EXPECT_TRUE(text->text().endsWith(QChar(0x2026))) << text->text().toStdString();
    // The shortened text, ellipsis included, must fit the label's real width; ending in an
    // ellipsis would not prove that.
    EXPECT_LE(text->fontMetrics().horizontalAdvance(text->text()), text->width());
    EXPECT_FALSE(text->text().contains(u'\n'));
}

TEST_F(AppMessageWidgetsTest, AFailedVoteKeepsTheChoiceAndSaysSo)
{
    // Declared before the poll because the vote callback holds a reference to it.
    int votes = 0;
    AppMessagePoll poll(
        { QStringLiteral("Left"), QStringLiteral("Right") }, std::nullopt, std::nullopt,
        [&](int64_t) {
            ++votes;
            return Task<AnswerResult>::ready(AnswerRateLimited {});
        },
        &window);
    poll.show();
    auto* vote = poll.findChild<QPushButton*>(QStringLiteral("app-message-poll-vote"));
    ASSERT_NE(vote, nullptr);
    EXPECT_FALSE(vote->isEnabled());
    // Voting is possible only while an option is chosen: the first click enables the button, and
    // the second click on the same option clears the choice and disables it again.
    poll.findChild<QPushButton*>(QStringLiteral("app-message-poll-option-1"))->click();
    EXPECT_TRUE(vote->isEnabled());
    poll.findChild<QPushButton*>(QStringLiteral("app-message-poll-option-1"))->click();
    EXPECT_FALSE(poll.selected()) << "a second tap clears the choice";
    EXPECT_FALSE(vote->isEnabled());
    poll.toggle(0);
    vote->click();
    // The callback's task is already complete, but the poll handles its result in a microtask, so
    // the error text is read only after draining.
    drainMicrotasks();
    EXPECT_EQ(votes, 1);
    EXPECT_EQ(poll.errorText(), QStringLiteral("That did not go through. Try again in a minute."));
    EXPECT_EQ(poll.selected(), 0);
    EXPECT_TRUE(vote->isEnabled()) << "the user can vote again";
}

TEST_F(AppMessageWidgetsTest, AVoteUnderWayShowsTheRingInTheButtonAtItsWidth)
{
    // Keeps the vote pending until the test completes it, which makes the state in between
    // observable.
    Completer<AnswerResult> answer;
    AppMessagePoll poll(
        { QStringLiteral("Left"), QStringLiteral("Right") }, std::nullopt, std::nullopt,
        [&](int64_t) { return answer.task(); }, &window);
    poll.show();
    auto* vote = poll.findChild<QPushButton*>(QStringLiteral("app-message-poll-vote"));
    ASSERT_NE(vote, nullptr);
    poll.toggle(0);
    // Taken before the click, while the button still shows its label, as the width to hold once
    // the ring replaces the text.
    const int width = vote->width();
    vote->click();
    drainMicrotasks();
    auto* ring = findWidget<BusyRing>(vote);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(vote->text().isEmpty());
    EXPECT_FALSE(vote->isEnabled());
    // Gives any pending layout the chance to resize the now textless button before its width is
    // compared.
    QApplication::processEvents();
    EXPECT_EQ(vote->width(), width);
    // A failed answer ends the wait as well: the ring is gone and the label returns.
    answer.complete(AnswerRateLimited {});
    drainMicrotasks();
    EXPECT_EQ(findWidget<BusyRing>(vote), nullptr);
    EXPECT_EQ(vote->text(), "Vote");
}

TEST_F(AppMessageWidgetsTest, CardDismissalTextsAndUndo)
{
    // The feed is queued before the fetch that consumes it, so the controller's state is loaded
    // before the card is built.
    api->feeds.push_back(loaded(Json::array({ messageJson("a") })));
    run(controller()->fetchSilently());
    AppMessage message = AppMessage::fromJson(messageJson("a"));
    message.snoozeDays = 2;
    auto* card = new AppMessageCard(container(), message, {}, {}, &window);
    card->show();
    EXPECT_EQ(card->dismissalText(), QStringLiteral("Hidden for now. It will come back later."));
    // The text depends on the snoozes already used: with snoozeDays at 2, a message without a mark
    // will come back, while one snoozed twice is hidden for good.
    AppMessageMark twice;
    twice.snoozeCount = 2;
    run(controller()->restore(message, twice));
    EXPECT_EQ(card->dismissalText(), QStringLiteral("Hidden."));
    EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("app-message-card-cta"))->text(),
        QStringLiteral("Got it"));

    // The card's first frame runs before recording starts, so that only the dismissal can appear
    // among the events counted below.
    scheduler().runFrame();
    drainMicrotasks();
    RecordedEvents events;
    Task<void> dismissal = card->dismiss();
    drainMicrotasks();
    SnackBar* bar = AppSnack::current(&window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Hidden."));
    EXPECT_TRUE(messagesState().marks.value(QStringLiteral("a"))->dismissedAtMs);
    // Pressing the action undoes the dismissal: the earlier mark returns with its snoozeCount of 2
    // and no dismissal time, and the undo records no event of its own.
    bar->pressAction();
    drainMicrotasks();
    EXPECT_TRUE(dismissal.isReady());
    EXPECT_EQ(messagesState().marks.value(QStringLiteral("a"))->snoozeCount, 2)
        << "the mark from before the dismissal is back";
    EXPECT_FALSE(messagesState().marks.value(QStringLiteral("a"))->dismissedAtMs);
    ASSERT_EQ(events.seen.size(), 1);
    EXPECT_TRUE(events.seen[0].startsWith(QStringLiteral("app_message_dismissed")));
    delete card;
}

TEST_F(AppMessageWidgetsTest, NoticesShowPlainTextAndTheirControls)
{
    Json always = messageJson("n", "notice");
    always["show_policy"] = "always";
    // The markup must reach the label unchanged and be shown literally, hence the check of the
    // text format as well as the text.
    always["body"] = { { "en", "<b>Bold</b> claim" } };
    always["cta_url"] = "https://velmora.app/news";
    QList<QUrl> opened;
    AppMessageCtaTargets targets { nullptr, [&](const QUrl& url) {
                                      opened << url;
                                      return true;
                                  } };
    AppMessageNotice notice(container(), AppMessage::fromJson(always), {}, targets, {}, nullptr);
    notice.resize(500, 60);
    notice.show();
    EXPECT_EQ(notice.closeButton(), nullptr) << "an 'always' notice cannot be closed";
    EXPECT_EQ(notice.ctaButton(), nullptr) << "no label, no button";
    auto* body = notice.findChild<QLabel*>(QStringLiteral("app-message-banner-body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->textFormat(), Qt::PlainText);
    EXPECT_EQ(body->text(), QStringLiteral("<b>Bold</b> claim"));
    // A point inside the 500 by 60 notice. Press and release are sent to the notice itself, so the
    // tap is handled by the row and not by a child.
    const QPointF at(20, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, notice.mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, notice.mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&notice, &press);
    QApplication::sendEvent(&notice, &release);
    EXPECT_EQ(opened.size(), 1) << "a tap on the row opens the address";

    // After its first frame it reports and marks the notice shown.
    scheduler().runFrame();
    drainMicrotasks();
    // Recording starts after the first notice has had its frame, so the list compared below holds
    // the second notice's event alone.
    RecordedEvents events;
    AppMessageNotice second(container(), AppMessage::fromJson(messageJson("m", "notice")), {}, {});
    second.show();
    scheduler().runFrame();
    drainMicrotasks();
    EXPECT_EQ(events.seen,
        (QStringList {
            R"(app_message_shown {"slug":"slug-m","kind":"notice","surface":"banner"})" }));
    EXPECT_EQ(messagesState().marks.value(QStringLiteral("m"))->shown, 1);
    ASSERT_NE(second.closeButton(), nullptr);
    EXPECT_EQ(second.closeButton()->toolTip(), QStringLiteral("Dismiss"));
}

// The small close buttons keep their size at the end of their rows, their X in the middle.
TEST_F(AppMessageWidgetsTest, TheCloseButtonsKeepTheirSizeAtTheEndOfTheirRows)
{
    auto* card
        = new AppMessageCard(container(), AppMessage::fromJson(messageJson("c")), {}, {}, &window);
    card->resize(560, 200);
    card->show();
    AppMessageNotice notice(
        container(), AppMessage::fromJson(messageJson("b", "notice")), {}, {}, {}, &window);
    notice.resize(560, 60);
    notice.show();
    scheduler().runFrame();
    drainMicrotasks();
    QApplication::processEvents();
    // The expected side differs by surface: 30 pixels on the card, 28 on the notice.
    const struct {
        QWidget* surface;
        QAbstractButton* close;
        int side;
    } cases[] = {
        { card, card->findChild<QPushButton*>(QStringLiteral("app-message-card-not-now")), 30 },
        { &notice, notice.closeButton(), 28 },
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.close, nullptr);
        SCOPED_TRACE(c.close->objectName().toStdString());
        EXPECT_EQ(c.close->size(), QSize(c.side, c.side));
        // Translates the button's corner into the surface's coordinates, since the button may sit
        // inside nested containers.
        const QRect at(c.close->mapTo(c.surface, QPoint()), c.close->size());
        // QRect::right() is left + width - 1. On a surface 560 wide the limit is 536, so a button
        // of side 30 must start at 507 or further right.
        EXPECT_GE(at.right(), c.surface->width() - 24) << "at the row's end";
        // value(0) gives null for an empty list, so a button without a child fails the assertion
        // instead of reading out of range.
        const QWidget* x = c.close->findChildren<QWidget*>().value(0);
        ASSERT_NE(x, nullptr);
        // Both centers are in the button's coordinates and round the same way: a side of 30 gives
        // 14, a side of 28 gives 13.
        EXPECT_EQ(x->geometry().center(), c.close->rect().center());
    }
    // The card belongs to the window, which lives until the fixture is destroyed; deleting it here
    // ends it with the test body and also detaches it from its parent.
    delete card;
}

} // namespace
} // namespace velmora::testing
