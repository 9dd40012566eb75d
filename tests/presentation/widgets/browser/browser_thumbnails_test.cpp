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
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora {
namespace {

using namespace std::chrono_literals;

enum class Library { holdsPlay, lacksPlay, fails };

// The library the pictures are painted from: counts its loads.
struct FakeLibrary {
    Library mode = Library::holdsPlay;
    Strategy play;
    int loads = 0;
    Task<std::optional<Strategy>> load(const QString&)
    {
        ++loads;
        if (mode == Library::fails)
            return Task<std::optional<Strategy>>::failed(
                std::make_exception_ptr(std::runtime_error("storage closed")));
        return Task<std::optional<Strategy>>::ready(
            mode == Library::holdsPlay ? std::optional<Strategy>(play) : std::nullopt);
    }
};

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
        for (int i = 0; i < 10; ++i) {
            scheduler.advance(1ms);
            drainMicrotasks();
        }
    }
    VirtualScheduler scheduler;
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

    BrowserThumbnails thumbnails(
        makeStrategyThumbnailService(folder), [&library](QString id) { return library.load(id); });
    PaintCounter card;
    card.resize(40, 40);
    card.show();
    QCoreApplication::processEvents();
    const int paintsBefore = card.paints;
    const StoredThumbnail source { library.play.id(), QStringLiteral("soccer"),
        c.modified ? at : DateTime {} };

    EXPECT_FALSE(thumbnails.image(source, &card)) << "nothing is prepared on the paint itself";
    run();
    QCoreApplication::processEvents();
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
    if (c.file == File::older) {
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(
            ThumbnailService::fileNameFor(library.play.id(), version - 1000))));
    }
    EXPECT_EQ(thumbnails.pendingCount(), 0u);
}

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

} // namespace
} // namespace velmora
