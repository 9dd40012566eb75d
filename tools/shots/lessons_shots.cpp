// Shot group "lessons": the coach's and the player's lesson cards, the coach's lesson card,
// progress rings, the hidden tutorials' undo, the gesture cues and the in-app message surfaces,
// under a virtual clock.
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/state.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/messages/app_messages_providers.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/messages/app_messages_api.h"
#include "presentation/providers/messages/app_messages_controller.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/home/messages/app_message_banner.h"
#include "presentation/widgets/home/messages/app_message_card.h"
#include "presentation/widgets/home/messages/app_message_poll.h"
#include "presentation/widgets/tutorial/coach_tutorial_card.h"
#include "presentation/widgets/tutorial/gesture_indicator.h"
#include "presentation/widgets/tutorial/progress_ring.h"
#include "presentation/widgets/tutorial/showcase_with_dismiss.h"
#include "presentation/widgets/tutorial/themed_showcase.h"
#include "presentation/widgets/tutorial/tutorial_display_info.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_lesson_card.h"

#include "data/memory_secure_storage.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <map>

namespace velmora {

namespace {

// A feed that answers from memory.
class ShotMessagesApi final : public AppMessagesApi {
public:
    // The feed document that fetch() parses. The scene loop fills it before the controller's first
    // fetch, and it can be replaced between fetches, since it is read anew at each call.
    Json reply;
    // Returns a task that is already complete, so a scene needs no network and no waiting for the
    // reply. The feed goes out twice, parsed and as a shared copy of the raw JSON, both taken from
    // the same reply.
    Task<FeedResult> fetch() override
    {
        FeedLoaded loaded;
        loaded.feed = parseAppMessageFeed(reply);
        loaded.raw = std::make_shared<const Json>(reply);
        return Task<FeedResult>::ready(FeedResult(std::move(loaded)));
    }
    // Echoes the chosen option back with fixed results, whatever the message or voter. The counts
    // 10, 22 and 8 add up to the 40 beside them, one count for each of the three options of the
    // poll in messages(); a poll with another number of options would need its own list.
    Task<AnswerResult> answer(QString, int64_t option, QString, QString) override
    {
        return Task<AnswerResult>::ready(
            AnswerResult(AnswerRecorded { option, 40, std::vector<int64_t> { 10, 22, 8 }, false }));
    }
};

// The feed shared by the scenes: a notice at index 0 and a poll at index 1. messagePoll() and the
// snoozed scene pick the poll by that index, so a new message belongs at the end.
Json messages()
{
    return Json { { "schema", 1 },
        { "messages",
            Json::array({
                Json { { "id", "notice-1" }, { "slug", "spring-update" }, { "kind", "notice" },
                    { "body",
                        { { "en",
                            "Version 1.5 is rolling out this week with faster sync and new "
                            "drills." } } },
                    { "cta_label", { { "en", "What's new" } } },
                    { "cta_url", "https://velmora.app/news" } },
                Json { { "id", "poll-1" }, { "slug", "formation-poll" }, { "kind", "poll" },
                    { "title", { { "en", "Which formation do you draw most?" } } },
                    { "body", { { "en", "Help us choose the next built-in templates." } } },
                    { "options",
                        Json::array({ Json { { "en", "4-4-2" } }, Json { { "en", "4-3-3" } },
                            Json { { "en", "3-5-2" } } }) } },
            }) } };
}

// A page in the window: a centred column of `width` on the scaffold colour.
QVBoxLayout* column(QMainWindow& window, int width = 560)
{
    // Builds from the outside in: scroll area, page, fixed-width column. The theme is read here,
    // once, so a scene that wants another theme must set it before calling this.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page grow to the viewport. Without it the page would stay at its size hint and the
    // stretches on both sides would have no spare width to centre the column in.
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    // A plain child widget does not paint its own background by default; this makes it fill itself
    // with the Window colour set below.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, currentTheme().scaffoldBackground);
    page->setPalette(palette);
    auto* outer = new QHBoxLayout(page);
    // This stretch and the equal one after the column share the spare width. In a 1280 pixel
    // window a 560 pixel column leaves about 360 on each side.
    outer->addStretch(1);
    auto* inner = new QWidget;
    inner->setFixedWidth(width);
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 32, 0, 32);
    layout->setSpacing(12);
    outer->addWidget(inner);
    outer->addStretch(1);
    scroll->setWidget(page);
    // The window takes ownership of the scroll area and, through it, of the whole page. The
    // returned layout stays valid until that central widget is deleted or replaced.
    window.setCentralWidget(scroll);
    return layout;
}

// The label has no parent yet; adding it to a layout installed on a widget hands it over to that
// widget.
QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    // Keeps Qt from guessing that a text with markup-like characters is rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    // A size in pixels rather than points, so the heading's height does not depend on the screen's
    // DPI.
    font.setPixelSize(20);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// What a scene may use besides its window. The references point at locals of one turn of the loop
// in runLessonsGroup(), so a callback that outlives that turn must not keep them.
struct Run {
    VirtualScheduler& scheduler;
    state::ProviderContainer& container;
    std::shared_ptr<ShotMessagesApi> api;
};

using LessonScene = std::function<void(QMainWindow&, Run&)>;

// The coach's lessons, the first two done (the second one's outcomes open with `expand`), or
// the player's: watching animations, with its outlined play circle, after the explored play.
void lessonCards(QMainWindow& window, Run&, bool expand, bool player = false)
{
    QVBoxLayout* layout = column(window, 620);
    layout->addWidget(heading(QStringLiteral("Tutorials")));
    const QStringList ids = tutorialIdsForRole(player);
    for (int i = 0; i < ids.size(); ++i) {
        // The second argument marks the card as done: indexes 0 and 1 for the coach, index 0 alone
        // for the player.
        auto* card = new TutorialLessonCard(ids[i], i < (player ? 1 : 2), {});
        // Index 1 is the coach's second, finished lesson. In the player's list the same index
        // would be a lesson not yet done.
        if (expand && i == 1)
            card->toggleExpanded();
        layout->addWidget(card);
    }
    layout->addStretch(1);
}

// The poll card; with `answer`, as it looks once that answer is recorded with its results.
void messagePoll(QMainWindow& window, Run& run, std::optional<int64_t> answer)
{
    QVBoxLayout* layout = column(window);
    layout->addWidget(heading(QStringLiteral("Home")));
    const AppMessage poll = AppMessage::fromJson(messages()["messages"][1]);
    // The card goes in before the answer is given, so the results reach a card that already
    // exists, by way of the container both share.
    layout->addWidget(new AppMessageCard(run.container, poll, {}));
    // Tests whether an answer was passed, not its value, so option 0 counts as an answer too. The
    // vote goes through the controller, which ends in ShotMessagesApi::answer().
    if (answer)
        run.container.notifier(appMessagesControllerProvider)
            ->answer(poll, *answer)
            .then([](const Task<AnswerResult>& done) { (void)done.error(); });
    layout->addStretch(1);
}

// The guided tour over a page of three lessons: its first stop, or its last after two Nexts.
void tourStops(QMainWindow& window, int nexts)
{
    QVBoxLayout* layout = column(window);
    layout->addWidget(heading(QStringLiteral("Learn the editor")));
    // These keys tie the stops to the tour: each showcase below gets one, and the host receives
    // the same list in the same order. Keys, lesson names and the loop's bound of three must
    // change together.
    const QStringList keys { QStringLiteral("lesson-a"), QStringLiteral("lesson-b"),
        QStringLiteral("lesson-c") };
    const char* lessons[] = { "create_first", "editor_workspace", "share_publish" };
    for (int i = 0; i < 3; ++i) {
        const TutorialDisplayInfo info = tutorialInfoFor(QString::fromLatin1(lessons[i]));
        // The card is numbered out of 7 although the page shows three of the lessons.
        auto* card = new CoachTutorialCard(info.title, info.icon, i, 7, {}, {});
        layout->addWidget(card);
        ThemedShowcase::Settings stop;
        stop.showcaseKey = keys[i];
        stop.title = info.title;
        stop.description = info.description;
        // The first stop has nothing before it, so it offers no way back.
        stop.showPrevious = i > 0;
        new ThemedShowcase(card, stop);
    }
    layout->addStretch(1);
    ShowcaseWithDismiss::Config config;
    config.keys = keys;
    // Needs the central widget that column() installed, so the page has to be built first.
    auto* host = new ShowcaseWithDismiss(window.centralWidget(), std::move(config));
    // Once the page is laid out in the shown window.
    Scheduler::current().singleShot(std::chrono::milliseconds(50), [host, keys, nexts] {
        // The delays of the Nexts count from this moment. With two of them the tour starts at 50
        // ms and moves on at 150 and 250 ms, landing on the third and last stop well within the
        // 500 ms the scene loop advances before the shot.
        host->start(keys);
        for (int i = 0; i < nexts; ++i)
            Scheduler::current().singleShot(
                std::chrono::milliseconds(100 * (i + 1)), [host] { host->next(); });
    });
}

} // namespace

} // namespace velmora

namespace velmora::shots {

// Takes one shot per scene and returns 0 when every one was written, otherwise 1. A failed write
// does not stop the remaining scenes.
int runLessonsGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // The map sorts by name, so scenes run alphabetically and not in the order written here.
    // "tour-dark", for example, runs just before "tour-first-stop", which counts on the theme
    // being put back.
    const std::map<QString, LessonScene> scenes = {
        { QStringLiteral("tour-first-stop"), [](QMainWindow& w, Run&) { tourStops(w, 0); } },
        { QStringLiteral("tour-last-stop"), [](QMainWindow& w, Run&) { tourStops(w, 2); } },
        { QStringLiteral("tour-dark"),
            [](QMainWindow& w, Run&) {
                // Must come before tourStops(), because column() copies the scaffold colour into
                // the page's palette as it builds.
                ThemeHost::instance().setTheme(AppTheme::getDarkTheme(), false);
                // One Next, so the dark shot shows the middle stop of the three.
                tourStops(w, 1);
            } },
        { QStringLiteral("lesson-cards"),
            [](QMainWindow& w, Run& r) { lessonCards(w, r, false); } },
        { QStringLiteral("lesson-outcomes"),
            [](QMainWindow& w, Run& r) { lessonCards(w, r, true); } },
        { QStringLiteral("player-lesson-cards"),
            [](QMainWindow& w, Run& r) { lessonCards(w, r, false, true); } },
        { QStringLiteral("coach-tutorial-card"),
            [](QMainWindow& w, Run&) {
                QVBoxLayout* layout = column(w);
                layout->addWidget(heading(QStringLiteral("Good morning, Coach")));
                const TutorialDisplayInfo first = tutorialInfoFor(QStringLiteral("create_first"));
                layout->addWidget(new CoachTutorialCard(first.title, first.icon, 0, 7, {}, {}));
                const TutorialDisplayInfo next
                    = tutorialInfoFor(QStringLiteral("editor_workspace"));
                layout->addWidget(new CoachTutorialCard(next.title, next.icon, 1, 7, {}, {}));
                // The alignment keeps the link at its own width on the right edge; without it the
                // layout would stretch it across the column.
                layout->addWidget(new IKnowThisLink({}, 1), 0, Qt::AlignRight);
                layout->addStretch(1);
            } },
        { QStringLiteral("progress-rings"),
            [](QMainWindow& w, Run&) {
                QVBoxLayout* layout = column(w);
                layout->addWidget(heading(QStringLiteral("Progress")));
                auto* row = new QHBoxLayout;
                // Covers the edges as well as the usual cases: a total of zero, nothing done,
                // partly done, complete, and 9 done out of 7, more than the total.
                for (const auto& [done, total] :
                    { std::pair { 0, 0 }, std::pair { 0, 7 }, std::pair { 1, 7 },
                        std::pair { 5, 7 }, std::pair { 7, 7 }, std::pair { 9, 7 } })
                    row->addWidget(new ProgressRing(done, total, QStringLiteral("Lessons")));
                row->addStretch(1);
                layout->addLayout(row);
                layout->addStretch(1);
            } },
        { QStringLiteral("hidden-undo"),
            [](QMainWindow& w, Run&) {
                QVBoxLayout* layout = column(w);
                layout->addWidget(heading(QStringLiteral("Home")));
                layout->addStretch(1);
                // Both callbacks return finished tasks and change nothing, so the scene shows the
                // message without hiding or restoring any tutorial.
                dismissTutorialsWithUndo(
                    &w, [] { return Task<void>::ready(); }, [] { return Task<void>::ready(); })
                    .then([](const Task<void>& done) { (void)done.error(); });
            } },
        { QStringLiteral("gesture-cues"),
            [](QMainWindow& w, Run& r) {
                QVBoxLayout* layout = column(w, 900);
                layout->addWidget(heading(QStringLiteral("Gesture cues")));
                auto* row = new QHBoxLayout;
                // Walks the list of gesture types itself, so a type added there appears here
                // without a change, though the row then needs more of the 900 pixels.
                for (const tutorial::GestureType gesture : tutorial::kGestureTypes) {
                    auto* cell = new QVBoxLayout;
                    cell->addWidget(new GestureIndicator(gesture, 120), 0, Qt::AlignHCenter);
                    auto* name = new QLabel(tutorial::gestureTypeName(gesture));
                    name->setAlignment(Qt::AlignHCenter);
                    cell->addWidget(name);
                    row->addLayout(cell);
                }
                layout->addLayout(row);
                auto* flipped = new QHBoxLayout;
                // The last argument mirrors the cue; the row above shows the same swipe unmirrored
                // for comparison.
                flipped->addWidget(new GestureIndicator(tutorial::GestureType::swipe, 120, true));
                flipped->addWidget(new QLabel(QStringLiteral("swipe, mirrored")));
                flipped->addStretch(1);
                layout->addLayout(flipped);
                layout->addStretch(1);
                (void)r;
            } },
        { QStringLiteral("message-banner"),
            [](QMainWindow& w, Run& r) {
                QVBoxLayout* layout = column(w);
                layout->addWidget(heading(QStringLiteral("Home")));
                // The banner is handed the container and no message, so what it shows has to come
                // from the feed the loop fetched before building the scene.
                layout->addWidget(
                    new AppMessageBanner(r.container, false, QMargins(0, 0, 0, 0), {}));
                layout->addStretch(1);
            } },
        { QStringLiteral("message-card"),
            [](QMainWindow& w, Run& r) {
                QVBoxLayout* layout = column(w);
                layout->addWidget(heading(QStringLiteral("Home")));
                Json announcement { { "id", "news-1" }, { "slug", "drills" },
                    { "kind", "announcement" }, { "title", { { "en", "New drill library" } } },
                    { "body",
                        { { "en",
                            "Forty new drills for warm-ups and small-sided games are "
                            "waiting under Discover." } } },
                    { "cta_label", { { "en", "Open drills" } } },
                    { "cta_url", "/help?tab=library" } };
                layout->addWidget(
                    new AppMessageCard(r.container, AppMessage::fromJson(announcement), {}));
                // A copy, so the card above keeps its link. It gets its own id because both cards
                // work on the same container.
                Json plain = announcement;
                plain["id"] = "news-2";
                // Removes the link target but leaves the button's label, so this card shows a
                // message that has a label and no address.
                plain.erase("cta_url");
                plain["title"] = { { "en", "Thanks for coaching with us" } };
                plain["body"] = { { "en", "Tell your players about the study mode." } };
                layout->addWidget(new AppMessageCard(r.container, AppMessage::fromJson(plain), {}));
                layout->addStretch(1);
            } },
        { QStringLiteral("message-poll"),
            [](QMainWindow& w, Run& r) { messagePoll(w, r, std::nullopt); } },
        { QStringLiteral("message-poll-results"),
            [](QMainWindow& w, Run& r) { messagePoll(w, r, 1); } },
        { QStringLiteral("message-poll-voting"),
            [](QMainWindow& w, Run& r) {
                QVBoxLayout* layout = column(w);
                layout->addWidget(heading(QStringLiteral("Home")));
                // A vote that has not answered yet.
                auto answer = std::make_shared<Completer<AnswerResult>>();
                // The callback holds the completer and nobody completes it, so the vote stays
                // pending for as long as the shot needs.
                auto* poll = new AppMessagePoll(
                    { QStringLiteral("4-4-2"), QStringLiteral("4-3-3"), QStringLiteral("3-5-2") },
                    std::nullopt, std::nullopt, [answer](int64_t) { return answer->task(); });
                layout->addWidget(poll);
                layout->addStretch(1);
                // An option is picked first, so that the click below has a choice to send.
                poll->toggle(1);
                // Looks the button up by object name. If that name changes, the lookup gives null,
                // the click is skipped and the shot is still taken, showing the poll before the
                // vote.
                if (auto* vote
                    = poll->findChild<QPushButton*>(QStringLiteral("app-message-poll-vote")))
                    vote->click();
                (void)r;
            } },
        { QStringLiteral("message-poll-suppressed"),
            [](QMainWindow& w, Run& r) {
                QVBoxLayout* layout = column(w);
                layout->addWidget(heading(QStringLiteral("Home")));
                // A poll answered with option 2 whose tally carries no figures, just the flag set
                // to true, in contrast to the counts in the results scene.
                layout->addWidget(new AppMessagePoll(
                    { QStringLiteral("4-4-2"), QStringLiteral("4-3-3"), QStringLiteral("3-5-2") },
                    2, AppMessageTally { std::nullopt, true, std::nullopt }, {}));
                layout->addStretch(1);
                (void)r;
            } },
        { QStringLiteral("message-snoozed"),
            [](QMainWindow& w, Run& r) {
                QVBoxLayout* layout = column(w);
                layout->addWidget(heading(QStringLiteral("Home")));
                AppMessage message = AppMessage::fromJson(messages()["messages"][1]);
                // A poll of its own: the group's scenes share one box engine.
                message.id = QStringLiteral("poll-2");
                message.snoozeDays = 3;
                auto* card = new AppMessageCard(r.container, message, {});
                layout->addWidget(card);
                layout->addStretch(1);
                card->dismiss().then([](const Task<void>& done) { (void)done.error(); });
            } },
    };
    int failures = 0;
    // Gives each scene a box folder of its own, "lessons-0", "lessons-1" and so on, in the map's
    // order. Adding a scene therefore renumbers those that sort after it.
    int index = 0;
    for (const auto& [name, build] : scenes) {
        // Every scene starts with its own clock. The scheduler is declared first so that it is
        // destroyed last, after the scope, the container and the window that rely on it.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        auto api = std::make_shared<ShotMessagesApi>();
        api->reply = messages();
        std::vector<state::Override> overrides;
        overrides.push_back(appMessagesApiProvider.overrideWithValue(api));
        // A fresh in-memory storage for each scene, so no voter id carries over from the one
        // before.
        overrides.push_back(appMessageVoterIdProvider.overrideWithValue(
            std::make_shared<AppMessageVoterId>(std::make_shared<testing::EntryStorage>())));
        state::ProviderContainer container(std::move(overrides));
        // Completes the startup signal with an opener for this scene's folder. This comes before
        // the controller is asked for, and the drain below lets whatever waited on the signal run
        // first.
        container.read(appStartupSignalProvider)
            ->complete(BoxOpener(
                engine, folder + QStringLiteral("/lessons-") + QString::number(index++), nullptr));
        drainMicrotasks();
        auto controller = container.notifier(appMessagesControllerProvider);
        // Loads the feed before any widget is built, so the message scenes start with it in place.
        controller->fetchSilently().then([](const Task<void>& done) { (void)done.error(); });
        settleScene(scheduler, 6);
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        Run run { scheduler, container, api };
        // Builds before the window is shown; work that needs a finished layout has to be put off,
        // as tourStops() does with its 50 ms timer.
        build(window, run);
        window.show();
        settleScene(scheduler, 12);
        // Let the unfold, the cues and the snack bars reach a telling moment.
        scheduler.advance(std::chrono::milliseconds(500));
        // Handles what the 500 ms jump set off, such as repaints, before the window is captured.
        settleScene(scheduler, 4);
        if (!writeShot(window, out, name))
            ++failures;
        // Taking the widget out hands its ownership to this code, hence the delete. The page goes
        // while the scheduler and the container are still alive, and the settling after it runs
        // whatever its removal left queued.
        delete window.takeCentralWidget();
        settleScene(scheduler, 4);
        // A scene in the dark theme leaves the next one in the light one.
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace velmora::shots

// Stands outside the namespaces, so the function is named in full.
VELMORA_SHOT_GROUP("lessons", velmora::shots::runLessonsGroup);
