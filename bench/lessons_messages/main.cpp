// In-app messages and lesson cards, one run:
//   (a) a stored feed of 200 messages (five languages, version windows, polls of four options)
//       and 100 marks in the application's metadata box, the voter id stored: from the first
//       read of the messages controller until the card holder holds its card, against the two
//       metadata reads of the same texts from the same box, parsing both and one secure-storage
//       read (alternating, median of the rounds):
//         ratio messages_restore_vs_read_parse <x>
//   (b) 60 lesson cards in a scrolling column at 1920 x 1080 with a tour stop on the 30th: one
//       frame scrolls 40 px (back and forth, the stop staying in view), lets the tour measure
//       the stop again and renders the window into an image, against the same column at the
//       same offsets without a tour (alternating, median of the frames):
//         ratio tour_frame_vs_page <x>
#include "../support/median_time.h"
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/state.h"
#include "data/models/messages/app_message_stored_forms.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/messages/app_messages_providers.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/init/data_initialization_service.h"
#include "data/services/messages/app_messages_api.h"
#include "data/services/safe/device_safe.h"
#include "presentation/providers/messages/app_messages_controller.h"
#include "presentation/widgets/tutorial/showcase_with_dismiss.h"
#include "presentation/widgets/tutorial/themed_showcase.h"
#include "presentation/widgets/tutorial/tutorial_lesson_card.h"
#include "presentation/widgets/tutorial/tutorial_sequences.h"

#include "core/env_config.h"
#include "data/memory_secure_storage.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmora;
using namespace std::chrono_literals;
using velmora::bench::median;

namespace {

// Runs microtasks and Qt events by turns until the task is ready. There is no timeout, so a task
// that never completes keeps the loop going for good; the 5 ms only caps one pass over pending
// events.
template<typename T> decltype(auto) wait(const Task<T>& task)
{
    while (!task.isReady()) {
        drainMicrotasks();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return task.result();
}

const char* const kLanguages[] = { "en", "de", "es", "fr", "it" };

// The language code is appended so that the five texts differ: "Title message-3" becomes "Title
// message-3 (en)", "Title message-3 (de)" and so on.
Json texts(const std::string& stem)
{
    Json out = Json::object();
    for (const char* language : kLanguages)
        out[language] = stem + " (" + language + ")";
    return out;
}

// 200 messages: notices, announcements and four-option polls, each in five languages; most sit
// in version windows that leave this version out, so the selection has to look at them all.
Json feedReply()
{
    Json messages = Json::array();
    for (int i = 0; i < 200; ++i) {
        const std::string id = "message-" + std::to_string(i);
        // The kinds cycle by threes, which makes 67 notices, 67 announcements and 66 polls out of
        // 200.
        const char* kind = i % 3 == 0 ? "notice" : (i % 3 == 1 ? "announcement" : "poll");
        Json m { { "id", id }, { "slug", "slug-" + id }, { "kind", kind },
            { "title", texts("Title " + id) }, { "body", texts("Body of " + id) },
            { "priority", i % 7 }, { "created_at", "2026-01-01T10:00:00.000Z" } };
        if (std::string(kind) == "poll") {
            Json options = Json::array();
            for (int o = 0; o < 4; ++o)
                options.push_back(texts("Option " + std::to_string(o)));
            m["options"] = options;
        }
        // Numbers divisible by four stay free of a version window, 50 of the 200. The other 150
        // ask for a version from 90.0.0 to 99.0.0.
        if (i % 4 != 0) {
            m["min_version"] = "90.0.0";
            m["max_version"] = "99.0.0";
        }
        messages.push_back(m);
    }
    return Json { { "schema", 1 }, { "server_time", "2026-06-01T10:00:00.000Z" },
        { "messages", messages } };
}

// Answers both calls with tasks that are ready at once, so no network time enters the measurement.
// A fetch brings no messages, which leaves the stored feed as the source of the card.
class NoBackend final : public AppMessagesApi {
public:
    Task<FeedResult> fetch() override
    {
        return Task<FeedResult>::ready(FeedUnavailable { QStringLiteral("bench"), nullptr });
    }
    Task<AnswerResult> answer(QString, int64_t, QString, QString) override
    {
        return Task<AnswerResult>::ready(AnswerRefused {});
    }
};

// One run of the application's storage over the prepared folder: a new engine and container,
// initialisation finished.
struct Run {
    // The overrides must be complete before the container is made, since they are moved into it.
    // Initialisation is awaited before the repository is read, so a constructed Run is ready for
    // timing.
    Run(const QString& documents, const std::shared_ptr<testing::EntryStorage>& storage)
    {
        DeviceSafe::unsealForTesting();
        service = std::make_shared<DataInitializationService>(
            DataInitializationService::Config { &engine, documents, storage });
        std::vector<state::Override> overrides;
        overrides.push_back(dataInitializationServiceProvider.overrideWithValue(
            std::shared_ptr<DataInitializationService>(service)));
        overrides.push_back(appMessagesApiProvider.overrideWithValue(
            std::shared_ptr<AppMessagesApi>(std::make_shared<NoBackend>())));
        overrides.push_back(appMessageVoterIdProvider.overrideWithValue(
            std::make_shared<AppMessageVoterId>(storage)));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        wait(container->readFuture(appInitializationSequenceProvider));
        repository = wait(container->readFuture(storageRepositoryProvider));
    }
    // The container goes first, the microtasks still queued are run, and only then is the
    // repository closed. Run's own shared pointer keeps the repository alive past the container,
    // so that it can still be closed here.
    ~Run()
    {
        container.reset();
        drainMicrotasks();
        wait(repository->close());
    }
    // Not copyable: the service is configured with the address of this object's engine.
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Declared first so that it is destroyed last, after the service that was given its address.
    box_store::BoxStore engine;
    std::shared_ptr<DataInitializationService> service;
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<StorageRepository> repository;
};

// Fills the folder and the secure storage once for all rounds. It uses a Run of its own, whose
// destructor closes the repository on return, so the measured runs reopen what was written here.
void prepareMessages(
    const QString& documents, const std::shared_ptr<testing::EntryStorage>& storage)
{
    Run run(documents, storage);
    const Json reply = feedReply();
    Json stored = Json::object();
    stored["source"] = toJson(QStringLiteral("project:") + EnvConfig::supabaseUrl());
    stored["fetched_at_ms"] = DateTime::now().millisecondsSinceEpoch();
    stored["skew_ms"] = 0;
    stored["body"] = reply;
    AppMessageMarks marks;
    const int64_t now = DateTime::now().millisecondsSinceEpoch();
    // Marks go to odd numbers, message-1, message-3 up to message-199. Messages without a version
    // window have numbers divisible by four, so no mark falls on one of them. Every fifth mark, 20
    // in all, is dismissed one second before `now`.
    for (int i = 0; i < 100; ++i) {
        AppMessageMark mark;
        mark.shown = 1 + i % 3;
        mark.touchedMs = now - i;
        if (i % 5 == 0)
            mark.dismissedAtMs = now - 1000;
        marks.set(QStringLiteral("message-%1").arg(i * 2 + 1), mark);
    }
    BoxMetadataRepository& metadata = run.repository->metadata();
    wait(metadata.setValue(
        QStringLiteral("app_messages_feed"), QString::fromStdString(dumpJson(stored))));
    wait(metadata.setValue(QStringLiteral("app_messages_marks"), encodeStoredMarks(marks)));
    wait(metadata.setValue(QStringLiteral("app_messages_last_fetch_ms"), now));
    // The returned id is not used; the call is made so that an id is in storage when readParseMs
    // looks under kStorageKey.
    wait(std::make_shared<AppMessageVoterId>(storage)->get());
    wait(run.repository->flush());
}

// Times the whole way to a card: getting the controller, waiting for its restore and picking the
// card. main calls it once per Run, so no earlier call has already done the work. A missing card
// gives a warning, but the time still counts.
double restoreMs(Run& run)
{
    const auto start = std::chrono::steady_clock::now();
    const std::shared_ptr<AppMessagesController> controller
        = run.container->notifier(appMessagesControllerProvider);
    wait(controller->restored());
    const std::optional<AppMessage> card = run.container->read(appMessageCardProvider(false));
    const double ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
    if (!card)
        std::fprintf(stderr, "warning: no card to show\n");
    return ms;
}

// The floor for a restore: it fetches the two texts and the voter id and parses the texts into
// bare JSON trees, without building messages or marks from them. The results are checked after the
// clock has been read.
double readParseMs(Run& run, testing::EntryStorage& storage)
{
    const auto start = std::chrono::steady_clock::now();
    BoxMetadataRepository& metadata = run.repository->metadata();
    const std::optional<QString> feed
        = wait(metadata.getValue<QString>(QStringLiteral("app_messages_feed")));
    const std::optional<QString> marks
        = wait(metadata.getValue<QString>(QStringLiteral("app_messages_marks")));
    const nlohmann::json a = nlohmann::json::parse(feed.value_or(QString()).toStdString());
    const nlohmann::json b = nlohmann::json::parse(marks.value_or(QString()).toStdString());
    const std::optional<QString> voter
        = wait(storage.read(QString::fromLatin1(AppMessageVoterId::kStorageKey)));
    const double ms
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
    if (a.empty() || b.empty() || !voter)
        std::fprintf(stderr, "warning: the stored texts are missing\n");
    return ms;
}

// A window of 1920 x 1080 whose page is a column of 60 lesson cards.
struct LessonPage {
    // Ownership follows Qt's parents: the scroll area belongs to `screen`, the column to the
    // scroll area after setWidget, and the cards to the column. The pointers in `cards` are for
    // access and must not be deleted.
    LessonPage()
    {
        screen.resize(1920, 1080);
        scroll = new QScrollArea(&screen);
        scroll->setGeometry(0, 0, 1920, 1080);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        const QStringList& ids = TutorialSequences::tutorialIds();
        for (int i = 0; i < 60; ++i) {
            // Ids repeat once the list runs out. It must not be empty, since the remainder is
            // taken by its size.
            auto* card = new TutorialLessonCard(
                ids[i % ids.size()], i % 4 == 0, [] {}, column);
            layout->addWidget(card);
            cards.push_back(card);
        }
        scroll->setWidget(column);
        screen.show();
    }
    QScrollBar* bar() const { return scroll->verticalScrollBar(); }

    QWidget screen;
    QScrollArea* scroll = nullptr;
    std::vector<QWidget*> cards;
};

// Moves things on without real waiting: queued work and Qt events come first, so that pending
// layout is done, then virtual time advances, one frame runs, and the microtasks it queued are
// finished.
void settle(VirtualScheduler& scheduler, std::chrono::milliseconds by = 20ms)
{
    drainMicrotasks();
    QCoreApplication::processEvents();
    scheduler.advance(by);
    scheduler.runFrame();
    drainMicrotasks();
}

// One frame: the page moves 40 px, the frame's callbacks run (the tour measures its stop) and
// the window is rendered.
double frameMs(LessonPage& page, VirtualScheduler& scheduler, int offset, QImage& image)
{
    const auto start = std::chrono::steady_clock::now();
    page.bar()->setValue(offset);
    // Microtasks queued by the scroll are finished before the frame's callbacks run, and those
    // queued by the callbacks before the window is drawn.
    drainMicrotasks();
    scheduler.runFrame();
    drainMicrotasks();
    page.screen.render(&image);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

// Figures go to stdout and warnings to stderr. A warning does not change the exit code, so stderr
// has to be read to know whether the ratios mean anything.
int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    // (a)
    QTemporaryDir home;
    const QString documents = home.path() + QStringLiteral("/Documents");
    QDir().mkpath(documents);
    const auto storage = std::make_shared<testing::EntryStorage>();
    prepareMessages(documents, storage);
    std::vector<double> restore;
    std::vector<double> floor;
    for (int round = 0; round < 15; ++round) {
        // A new Run each round, built outside the timed spans, gives the controller a first read
        // every time. It is destroyed at the end of the round, so its repository is closed before
        // the next round opens the same folder.
        Run run(documents, storage);
        // Whichever goes second may profit from what the first has loaded, so the order changes
        // from round to round: even rounds time the floor first, odd rounds the restore.
        if (round % 2 == 0) {
            floor.push_back(readParseMs(run, *storage));
            restore.push_back(restoreMs(run));
        } else {
            restore.push_back(restoreMs(run));
            floor.push_back(readParseMs(run, *storage));
        }
    }
    std::printf("ms messages_restore %.3f\n", median(restore));
    std::printf("ms messages_read_parse %.3f\n", median(floor));
    std::printf("ratio messages_restore_vs_read_parse %.3f\n", median(restore) / median(floor));

    // (b)
    VirtualScheduler scheduler;
    // In force before the pages and the tour are made and until the pages are gone, because locals
    // are destroyed in reverse order.
    ScopedCurrentScheduler scope(scheduler);
    LessonPage toured;
    LessonPage plain;
    ThemedShowcase::Settings stop;
    // The same key has to appear in four places: this stop, the tour's key list, the call to start
    // and the visibility check at the end.
    stop.showcaseKey = QStringLiteral("lesson");
    stop.title = QStringLiteral("Your next lesson");
    stop.description = QStringLiteral("Pick up where you left off.");
    new ThemedShowcase(toured.cards[29], stop);
    ShowcaseWithDismiss::Config tourConfig;
    tourConfig.keys = QStringList { QStringLiteral("lesson") };
    auto* host = new ShowcaseWithDismiss(&toured.screen, std::move(tourConfig));
    settle(scheduler);
    host->start({ QStringLiteral("lesson") });
    // 40 steps of 20 ms give the tour 800 ms of virtual time to open and bring its stop into view.
    // The offset is read only afterwards, as the base for both pages.
    for (int i = 0; i < 40; ++i)
        settle(scheduler);
    const int base = toured.bar()->value();
    if (!host->isRunning())
        std::fprintf(stderr, "warning: the tour is not showing\n");
    plain.bar()->setValue(base);
    settle(scheduler);

    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> tour;
    std::vector<double> page;
    // Even frames go to base + 40 and odd ones back to base: a base of 1500 gives 1540, 1500,
    // 1540. Each frame is thus a real scroll, not a repeat of the last offset.
    for (int frame = 0; frame < 400; ++frame) {
        const int offset = base + (frame % 2 == 0 ? 40 : 0);
        if (frame % 2 == 0) {
            tour.push_back(frameMs(toured, scheduler, offset, image));
            page.push_back(frameMs(plain, scheduler, offset, image));
        } else {
            page.push_back(frameMs(plain, scheduler, offset, image));
            tour.push_back(frameMs(toured, scheduler, offset, image));
        }
    }
    // Without a running tour and a visible stop, the tour frames would cost little more than plain
    // ones and the ratio would look better than it is.
    if (!host->isRunning() || host->visibleFraction(QStringLiteral("lesson")) < 0.4)
        std::fprintf(stderr, "warning: the stop left the view\n");
    std::printf("ms tour_frame %.3f\n", median(tour));
    std::printf("ms page_frame %.3f\n", median(page));
    std::printf("ratio tour_frame_vs_page %.3f\n", median(tour) / median(page));
    return 0;
}
