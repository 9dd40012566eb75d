/*
 * Runs the thumbnail cache against a temporary folder and a fake library, then measures how much
 * background the painter leaves around a bare field. In the table-driven test each case sets up
 * the folder and the library, requests the same picture twice with the scheduler run after each
 * request, and compares the picture, the number of loads and the files left behind. The second
 * test paints straight onto an image and samples its pixels.
 */
#include "presentation/widgets/browser/parts/browser_thumbnails.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "data/providers/strategy/document_services.h"
#include "presentation/painting/thumbnail_service.h"

#include "presentation/painters/sample_plays.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// The last two both leave the card without a picture but differ afterwards: an empty answer is
// remembered, a failure is asked for again.
enum class Library { holdsPlay, lacksPlay, fails };

// The library the pictures are painted from: counts its loads.
struct FakeLibrary {
    Library mode = Library::holdsPlay;
    Strategy play;
    int loads = 0;
    Task<std::optional<Strategy>> load(const QString&)
    {
        // Counted before the outcome is chosen, so failed loads count too; the failing case needs
        // that to reach 2.
        ++loads;
        if (mode == Library::fails)
            return Task<std::optional<Strategy>>::failed(
                std::make_exception_ptr(std::runtime_error("storage closed")));
        return Task<std::optional<Strategy>>::ready(
            mode == Library::holdsPlay ? std::optional<Strategy>(play) : std::nullopt);
    }
};

// Stands for a card: it draws nothing, so a higher count shows that the widget handed to image()
// was repainted.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

enum class File { none, ofTheVersion, older, unreadable };

struct Case {
    const char* name;
    File file;
    bool modified;
    Library library;
    bool pictured;
    int loads; // after two requests
    // Means a file that exists and decodes as an image; leftover garbage under the right name
    // counts as false.
    bool fileOfTheVersionAfter;
};

class BrowserThumbnailsTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
    }
    void run()
    {
        // Several short rounds, because a finished step may queue the next one, which then needs
        // another turn of the clock and the microtasks.
        for (int i = 0; i < 10; ++i) {
            scheduler.advance(1ms);
            drainMicrotasks();
        }
    }
    VirtualScheduler scheduler;
    // Declared after the scheduler it refers to, so it is destroyed first.
    ScopedCurrentScheduler scope { scheduler };
};

TEST_P(BrowserThumbnailsTest, PicturesComeFromTheFileOfTheVersionOrArePainted)
{
    const Case& c = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/thumbnails");
    const DateTime at = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000);
    const auto soccer = ActivityRegistry::instance().tryGet(u"soccer");
    ASSERT_TRUE(soccer);
    test::SamplePlayCounts counts;
    counts.players = 4;
    counts.keyframes = 1;
    FakeLibrary library { c.library,
        test::samplePlay(
            QStringLiteral("soccer"), soccer->createDefaultFieldConfiguration(), counts)
            .copyWith({ .id = QStringLiteral("strategy_a"),
                .modifiedAt = c.modified ? CopyArg<DateTime>(at) : CopyArg<DateTime>::clear() }) };
    const int64_t version = at.millisecondsSinceEpoch();
    ThumbnailService files(folder);
    // The real service writes the starting file, so its name and format are the ones looked up
    // later. The older one is stamped 1'699'999'999'000 against a version of 1'700'000'000'000.
    if (c.file == File::ofTheVersion || c.file == File::older) {
        ASSERT_TRUE(files
                        .generateStrategyThumbnail(
                            c.file == File::older ? version - 1000 : version, library.play)
                        .has_value());
    }
    if (c.file == File::unreadable) {
        QDir().mkpath(folder);
        QFile garbage(
            QDir(folder).filePath(ThumbnailService::fileNameFor(library.play.id(), version)));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a picture");
    }

    // The loader holds a reference to the library, which is declared earlier and so outlives the
    // thumbnails.
    BrowserThumbnails thumbnails(
        makeStrategyThumbnailService(folder), [&library](QString id) { return library.load(id); });
    PaintCounter card;
    card.resize(40, 40);
    card.show();
    // Handles the paints caused by showing the card, so they are not taken for the later repaint.
    QCoreApplication::processEvents();
    const int paintsBefore = card.paints;
    const StoredThumbnail source { library.play.id(), QStringLiteral("soccer"),
        c.modified ? at : DateTime {} };

    EXPECT_FALSE(thumbnails.image(source, &card)) << "nothing is prepared on the paint itself";
    run();
    QCoreApplication::processEvents();
    // Reads the outcome of the first request. After a failure it also starts another load, so the
    // scheduler runs once more before the loads are compared.
    const std::optional<QImage> image = thumbnails.image(source, &card);
    run();

    EXPECT_EQ(image.has_value(), c.pictured);
    if (image) {
        EXPECT_EQ(image->width(), BrowserThumbnails::keptWidth);
        EXPECT_GT(card.paints, paintsBefore) << "the card is repainted once its picture is ready";
    }
    EXPECT_EQ(library.loads, c.loads);
    const QString ofTheVersion
        = QDir(folder).filePath(ThumbnailService::fileNameFor(library.play.id(), version));
    EXPECT_EQ(
        QFile::exists(ofTheVersion) && !QImage(ofTheVersion).isNull(), c.fileOfTheVersionAfter);
    // Storing the current picture must also remove the play's earlier one.
    if (c.file == File::older) {
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(
            ThumbnailService::fileNameFor(library.play.id(), version - 1000))));
    }
    EXPECT_EQ(thumbnails.pendingCount(), 0u);
}

// The names become part of the test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, BrowserThumbnailsTest,
    ::testing::Values(
        Case { "FileOfTheVersion", File::ofTheVersion, true, Library::holdsPlay, true, 0, true },
        Case { "NoFileYet", File::none, true, Library::holdsPlay, true, 1, true },
        Case { "OlderVersionsFile", File::older, true, Library::holdsPlay, true, 1, true },
        Case { "UnreadableFile", File::unreadable, true, Library::holdsPlay, true, 1, true },
        Case { "NeverModifiedGetsNoFile", File::none, false, Library::holdsPlay, true, 1, false },
        Case { "NotInTheLibraryIsNotAskedAgain", File::none, true, Library::lacksPlay, false, 1,
            false },
        Case { "AFailedLoadIsTriedAgain", File::none, true, Library::fails, false, 2, false }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The share of the picture's pixels that are the dark thumbnail background.
double darkShare(const Strategy& play)
{
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    // Pixels that stay unpainted are transparent and so do not count as dark.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        ThumbnailService::renderStrategyToCanvas(painter, QSizeF(600, 400), play);
    }
    int dark = 0;
    int samples = 0;
    // Takes one sample per 10 x 10 block: 40 rows of 60, so 2400 in all.
    for (int y = 5; y < 400; y += 10) {
        for (int x = 5; x < 600; x += 10, ++samples)
            dark += image.pixel(x, y) == qRgb(0x1A, 0x1A, 0x2E) ? 1 : 0;
    }
    return double(dark) / samples;
}

TEST(ThumbnailFraming, APlayNeverFramedShowsItsWholeFieldFillingThePicture)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // Nothing is placed on the field, so the samples show the field and what surrounds it.
    const test::SamplePlayCounts none { .players = 0,
        .balls = 0,
        .airborneBalls = 0,
        .equipment = 0,
        .zones = 0,
        .drawings = 0,
        .annotations = 0,
        .linesAndMeasures = 0,
        .keyframes = 1 };
    for (const char* sport : { "tableTennis", "badminton", "basketball", "soccer" }) {
        SCOPED_TRACE(sport);
        const auto activity = ActivityRegistry::instance().tryGet(QString::fromLatin1(sport));
        ASSERT_TRUE(activity);
        const Strategy play = test::samplePlay(
            QString::fromLatin1(sport), activity->createDefaultFieldConfiguration(), none);
        // Of 2400 samples, fewer than 840 may be background.
        EXPECT_LT(darkShare(play), 0.35) << "the field is the picture, not a speck in the dark";
        // An author's saved view is kept as it is.
        const Strategy framed
            = play.copyWith({ .metadata = JsonMap(Json { { "viewport_zoom", 0.05 } }) });
        // At a zoom of 0.05 the field shrinks to a spot, so more than 2160 samples must be
        // background; a view fitted anew would fail here.
        EXPECT_GT(darkShare(framed), 0.9);
    }
}

} // namespace
} // namespace velmora
