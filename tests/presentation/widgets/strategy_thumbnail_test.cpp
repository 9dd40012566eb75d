/*
 * Checks how a play's thumbnail is chosen, painted, stored and framed. The fixture's tests drive
 * real widgets over a container whose thumbnail service writes to a temporary folder: a play is
 * stored, a widget is shown, settle() runs the asynchronous stages to their end, and then the
 * widget's state, its pixels and the files in the folder are compared with what was expected. A
 * picture file is found by play id and version, the version being the modification time, so a play
 * without that time has no file. The framing tests at the end need no window: they call the
 * thumbnail service directly and measure the painted pixels or the camera it picks.
 */
#include "presentation/widgets/common/strategy_thumbnail_widget.h"

#include "data/providers/provider_test_support.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/strategy/strategy_thumbnail_data.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/content/default_content_service.h"
#include "presentation/painting/frame_fit.h"
#include "presentation/painting/study_framing.h"
#include "presentation/painting/thumbnail_service.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_folder_card.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_thumbnails.h"
#include "presentation/widgets/defaults/default_entry_row.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/fixed_default_content.h"

#include "presentation/painters/sample_plays.h"

#include <QMouseEvent>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Shows = StrategyThumbnailWidget::Shows;

// An empty result means that the stored picture is not used for the area. The file is 600 x 400,
// aspect 1.5, and the width to decode is the area's width times the pixel ratio: 300 at ratio 2
// needs 600, which the file just has, while 601 at ratio 1 would already enlarge it. The aspect is
// tested apart from the size: 320 x 180 is 1.78, about 18.5 % off, and is refused although 320
// pixels are available. Infinite, NaN, zero and negative sides are refused as well.
TEST(ThumbnailDecodeWidth, ThePictureIsDecodedOnlyWhereItSuitsTheArea)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double width, height, ratio;
        std::optional<int> decode;
    };
    const Row rows[] = {
        { 300, 200, 1, 300 },
        { 300, 200, 3, std::nullopt }, // scale 1.5 would enlarge the picture
        { 300, 200, 2, 600 },
        { 600, 400, 1, 600 },
        { 601, 400, 1, std::nullopt },
        { 320, 200, 1, 320 }, // aspect 1.6: within 10 %
        { 320, 180, 1, std::nullopt }, // 16:9
        { 250, 200, 1, std::nullopt }, // aspect 1.25: 16.7 % off
        { 100.5, 67, 1, 101 }, // rounds up to whole pixels
        { inf, 200, 1, std::nullopt },
        { 300, std::nan(""), 1, std::nullopt },
        { 0, 200, 1, std::nullopt },
        { 300, -200, 1, std::nullopt },
    };
    for (const Row& row : rows)
        EXPECT_EQ(
            ThumbnailService::cachedThumbDecodeWidth(QSizeF(row.width, row.height), row.ratio),
            row.decode)
            << row.width << " x " << row.height << " at " << row.ratio;
}

// A window over a real library in box files with a thumbnail folder of its own.
class StrategyThumbnailTest : public ProviderTest {
protected:
    // The base class sets up first, the sports are registered if no earlier test in the process
    // did so, and only then does the container start.
    void SetUp() override
    {
        ProviderTest::SetUp();
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
        startUp();
        // Replaced before a test creates a widget, so that the pictures land in this test's own
        // folder and files() can be trusted to count them.
        container()
            .notifier(thumbnailServiceProvider)
            ->setState(makeStrategyThumbnailService(folder.path()));
        host.resize(800, 600);
        host.show();
    }
    void TearDown() override
    {
        // Both are children of `host`, but they were built on the container, so they are deleted
        // here, before the base class tears down, and not left to the host's destructor. Deleting
        // null is harmless for tests that made neither. The drain then runs what their deletion
        // may have queued.
        delete widget;
        delete entry;
        drainMicrotasks();
        ProviderTest::TearDown();
    }
    // Runs loading, painting, writing and decoding to their end. One stage's result starts the
    // next, possibly on another queue, hence several rounds: microtasks, then timers on the
    // virtual clock, then the worker pool, then the Qt events through which workers can report
    // back. The six rounds move the clock by 300 ms, so a test that looks at a moment inside a
    // fade must step the clock itself.
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            drainMicrotasks();
            scheduler().advance(50ms);
            // The files are painted on workers.
            QThreadPool::globalInstance()->waitForDone();
            QApplication::processEvents();
        }
    }
    // Puts a soccer play into the library and waits for the write, so a widget created afterwards
    // finds it. With no `modifiedAt` the play keeps what play() gave it, which the callers count
    // on being no modification time.
    Strategy stored(const QString& id, std::optional<DateTime> modifiedAt)
    {
        Strategy p = play(id, QStringLiteral("Play"), at("2024-03-01T10:00:00Z"))
                         .copyWith({ .activityId = QStringLiteral("soccer") });
        if (modifiedAt)
            p = p.copyWith({ .modifiedAt = CopyArg<DateTime>(*modifiedAt) });
        const auto storage = valueOf(roleAwareStorageRepositoryProvider);
        await(storage->strategies().createStrategy(p));
        return p;
    }
    // Replaces the previous widget, so a pointer returned by an earlier call dangles after the
    // next one. The geometry is set before showing because the choice between file and live
    // painting depends on the area's size.
    StrategyThumbnailWidget* show(StrategyThumbnailWidget::Config config, QSize size)
    {
        delete widget;
        widget = new StrategyThumbnailWidget(container(), std::move(config), &host);
        widget->setGeometry(QRect(QPoint(10, 10), size));
        widget->show();
        settle();
        return widget;
    }
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files); }
    // Only builds the path; the file need not exist. The corrupt-file test uses it to plant a file
    // under the very name the widget will look for.
    QString fileOf(const QString& id, int64_t version) const
    {
        return QDir(folder.path()).filePath(ThumbnailService::fileNameFor(id, version));
    }
    // Goes through the widget's own function so that the file names expected here follow the same
    // rule as the ones it looks up.
    static int64_t versionOf(const Strategy& p)
    {
        return StrategyThumbnailWidget::versionOf(p.modifiedAt());
    }

    // Removes itself with its files when the fixture is destroyed. Declared before `host`, it is
    // destroyed after it.
    QTemporaryDir folder;
    QWidget host;
    // Parented to `host`, yet deleted by hand in show() and TearDown().
    StrategyThumbnailWidget* widget = nullptr;
    DefaultEntryThumbnail* entry = nullptr;
};

TEST_F(StrategyThumbnailTest, TheFirstShowingPaintsLiveWritesTheFileThenShowsIt)
{
    // The .123 makes the version check meaningful: a version cut to whole seconds would differ
    // from the milliseconds since the epoch.
    const Strategy p = stored(QStringLiteral("strategy_a"), at("2024-03-02T08:00:00.123Z"));
    EXPECT_EQ(versionOf(p), p.modifiedAt()->millisecondsSinceEpoch());
    StrategyThumbnailWidget* shown
        = show({ p.id(), p.activityId(), p.modifiedAt() }, QSize(300, 200));
    // Stays true after the file has been written and shown, so together with the state below it
    // proves that this one widget went from live painting to the stored picture.
    EXPECT_TRUE(shown->startedGeneration());
    EXPECT_EQ(shown->shows(), Shows::cached);
    // The expected width equals the area's width, which supposes a device pixel ratio of 1.
    EXPECT_EQ(shown->cachedImage().width(), 300) << "decoded at the area's width";
    EXPECT_TRUE(QFile::exists(fileOf(p.id(), versionOf(p))));
    // The file keeps the full 600 x 400 whatever area asked for it; only the decoding is reduced,
    // here to half. That is why the smaller card below can share it.
    EXPECT_EQ(QImageReader(fileOf(p.id(), versionOf(p))).size(), QSize(600, 400));

    // A second card of the same version finds the file at once and writes nothing.
    const StrategyThumbnailWidget* second
        = show({ p.id(), p.activityId(), p.modifiedAt() }, QSize(150, 100));
    // `shown` has been deleted by now. The 150 x 100 area has the file's aspect of 1.5, so nothing
    // but the existing file decides that no painting is started.
    EXPECT_FALSE(second->startedGeneration());
    EXPECT_EQ(second->shows(), Shows::cached);
    EXPECT_EQ(second->cachedImage().width(), 150);
}

// Three separate reasons to leave the file alone. 320 x 180 has the wrong aspect; 700 x 466 has
// nearly the right one, 1.502, but is wider than the file's 600 pixels; 300 x 200 would suit, but
// without a modification time there is no version to name a file by.
TEST_F(StrategyThumbnailTest, AreasThePictureDoesNotSuitAndUnversionedPlaysArePaintedLive)
{
    const Strategy p = stored(QStringLiteral("strategy_b"), at("2024-03-02T08:00:00Z"));
    const Strategy unversioned = stored(QStringLiteral("strategy_c"), std::nullopt);
    struct Row {
        const char* name;
        Strategy play;
        QSize size;
    };
    const Row rows[]
        = { { "16:9", p, QSize(320, 180) }, { "larger than the file", p, QSize(700, 466) },
              { "no modification time", unversioned, QSize(300, 200) } };
    for (const Row& row : rows) {
        StrategyThumbnailWidget* shown
            = show({ row.play.id(), row.play.activityId(), row.play.modifiedAt() }, row.size);
        EXPECT_EQ(shown->shows(), Shows::live) << row.name;
        EXPECT_FALSE(shown->startedGeneration()) << row.name;
        // An empty decode width goes with starting no generation: a file that could not be shown
        // in this area is not written either.
        EXPECT_FALSE(shown->decodeWidth()) << row.name;
    }
    // Checked after the loop, so it covers the three rows together.
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
}

// The planted file has the right name, so its existence alone makes the widget try it. Failing to
// decode must lead back to live painting and a new file instead of leaving the card empty.
TEST_F(StrategyThumbnailTest, ACorruptFileIsDeletedThePlayPaintedAndANewFileWritten)
{
    const Strategy p = stored(QStringLiteral("strategy_d"), at("2024-03-02T08:00:00Z"));
    QFile corrupt(fileOf(p.id(), versionOf(p)));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("not a picture");
    // Closing flushes the bytes, so the widget reads the damaged content and not an empty file.
    corrupt.close();
    StrategyThumbnailWidget* shown
        = show({ p.id(), p.activityId(), p.modifiedAt() }, QSize(300, 200));
    EXPECT_TRUE(shown->startedGeneration());
    EXPECT_EQ(shown->shows(), Shows::cached);
    // Read from the same path as the planted text: a readable 600 x 400 picture there proves the
    // replacement.
    EXPECT_EQ(QImageReader(fileOf(p.id(), versionOf(p))).size(), QSize(600, 400));
}

// The id was never stored, so loading ends without a play, although the config carries a valid
// version and an area that suits the file.
TEST_F(StrategyThumbnailTest, APlayTheLibraryLacksShowsTheSportsIconOnTheGround)
{
    StrategyThumbnailWidget* shown = show(
        { QStringLiteral("strategy_gone"), QStringLiteral("soccer"), at("2024-03-02T08:00:00Z") },
        QSize(300, 200));
    EXPECT_EQ(shown->shows(), Shows::placeholder);
    const QImage image = shown->grab().toImage();
    const QColor ground = StrategyThumbnailWidget::groundColor();
    EXPECT_EQ(image.pixelColor(5, 5), ground);
    // The icon (white at 15 %) lightens the centre, and only a little.
    int lighter = 0;
    // A 40 x 40 box around the centre of the 300 x 200 picture. White at 15 % over a red of 26, as
    // in the dark background sampled further down, gives about 60, so the limit of 80 admits the
    // faint icon and rejects an opaque one. More than 20 changed pixels are required, so that a
    // few stray ones do not pass for an icon.
    for (int y = 80; y < 120; ++y) {
        for (int x = 130; x < 170; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c != ground) {
                ++lighter;
                EXPECT_LT(c.red(), 80) << x << "," << y;
            }
        }
    }
    EXPECT_GT(lighter, 20);
    // A placeholder must not be stored: a file under this id and version would be taken for the
    // play's picture later.
    EXPECT_TRUE(files().isEmpty());
}

// What the picture shows cross-fades both ways: the play over the placeholder when it loads, and
// the placeholder over the play when the play goes away.
TEST_F(StrategyThumbnailTest, APlayThatGoesAwayFadesIntoThePlaceholder)
{
    // Without a version the play is painted live and has no file, so no stored picture can stand
    // in once the play is deleted.
    const Strategy p = stored(QStringLiteral("strategy_leaving"), std::nullopt);
    StrategyThumbnailWidget* shown = show({ p.id(), p.activityId() }, QSize(300, 200));
    ASSERT_EQ(shown->shows(), Shows::live);
    const QImage live = shown->grab().toImage();
    await(
        valueOf(roleAwareStorageRepositoryProvider)->strategies().permanentDeleteStrategy(p.id()));
    // Makes the provider read the library again, which now has no such play.
    container().invalidate(strategyThumbnailDataProvider(p.id()));
    // The steps of settle() are spelled out because its 300 ms would carry the clock past the
    // fade.
    drainMicrotasks();
    QApplication::processEvents();
    scheduler().advance(100ms);
    // The state changes as soon as the fade begins, while the pixels still blend both pictures. At
    // 100 ms the grab must therefore differ from both ends; after 150 ms more, 250 in total, the
    // fade counts as finished.
    ASSERT_EQ(shown->shows(), Shows::placeholder);
    const QImage halfway = shown->grab().toImage();
    scheduler().advance(150ms);
    const QImage placeholder = shown->grab().toImage();
    EXPECT_NE(placeholder, live);
    EXPECT_NE(halfway, placeholder) << "the play is still fading out";
    EXPECT_NE(halfway, live);
}

TEST_F(StrategyThumbnailTest, RoundedCornersCutOnlyTheCornersTheyAreGiven)
{
    // The corners are judged by what shows through them. The host's filled background gives the
    // cut pixels a colour other than the thumbnail's ground.
    host.setAutoFillBackground(true);
    // A missing play leaves a plain ground with an icon in the middle, so a pixel near the border
    // has the ground colour exactly when it belongs to the picture.
    StrategyThumbnailWidget* shown = show(
        { QStringLiteral("strategy_gone"), QStringLiteral("soccer"), at("2024-03-02T08:00:00Z") },
        QSize(200, 120));
    const QColor ground = StrategyThumbnailWidget::groundColor();
    struct Row {
        double top;
        double bottom;
    };
    // Top corners only, both pairs with the same radius, and none. The grab goes through the host,
    // since a grab of the thumbnail alone would not show what lies behind it.
    for (const Row& row : { Row { 12, 0 }, Row { 8, 8 }, Row { 0, 0 } }) {
        shown->setCornerRadii(row.top, row.bottom);
        const QImage image = host.grab(shown->geometry()).toImage();
        SCOPED_TRACE(row.top);
        // The edges between the corners are the picture's.
        for (const QPoint at : { QPoint(100, 1), QPoint(100, 118), QPoint(1, 60), QPoint(198, 60) })
            EXPECT_EQ(image.pixelColor(at), ground) << at.x() << "," << at.y();
        // The sampled pixel lies outside the arc for both radii used. With radius 8 its centre
        // (1.5, 1.5) is 6.5 from the arc's centre on each axis, about 9.2 in a straight line,
        // which is more than 8; with 12 it is about 14.8. With radius 0 it belongs to the picture.
        EXPECT_EQ(image.pixelColor(1, 1) == ground, row.top == 0);
        EXPECT_EQ(image.pixelColor(198, 1) == ground, row.top == 0);
        EXPECT_EQ(image.pixelColor(1, 118) == ground, row.bottom == 0);
        EXPECT_EQ(image.pixelColor(198, 118) == ground, row.bottom == 0);
    }
}

TEST_F(StrategyThumbnailTest, BuiltInEntriesShowTheirPlayInTheLanguageOrTheGenericIcon)
{
    const Strategy starter
        = play(
            QStringLiteral("manifest_play"), QStringLiteral("Starter"), at("2024-01-01T00:00:00Z"))
              .copyWith({ .modifiedAt = CopyArg<DateTime>(at("2024-01-05T00:00:00Z")),
                  .activityId = QStringLiteral("soccer") });
    // Knows only `starter_1`; asking for `missing` therefore takes the failure path.
    auto service = std::make_shared<FixedDefaultContent>();
    service->add({ .id = QStringLiteral("starter_1"),
                     .activityId = QStringLiteral("soccer"),
                     .asset = QStringLiteral("starter_1.json"),
                     .nameKey = QStringLiteral("defaults.soccer.templates.cornerKickSetup.name") },
        starter, FixedDefaultContent::List::templates);
    // The override belongs to a new container, so the one from SetUp() is dropped first. No
    // thumbnail exists yet that could still refer to it.
    dropContainer();
    overrideWith(defaultContentServiceProvider.overrideWithValue(
        std::shared_ptr<DefaultContentService>(service)));
    startUp();
    // The replacement made in SetUp() went with the old container and has to be repeated, or the
    // pictures would not go to `folder`.
    container()
        .notifier(thumbnailServiceProvider)
        ->setState(makeStrategyThumbnailService(folder.path()));

    for (const char* id : { "starter_1", "missing" }) {
        // Null on the first pass; later it frees the previous entry. The last one is left to
        // TearDown().
        delete entry;
        entry = new DefaultEntryThumbnail(
            container(), QString::fromLatin1(id), QStringLiteral("soccer"), &host);
        // Set before showing, so the play is first loaded for Hebrew and not for the default
        // language.
        entry->setLocale(QLocale(QLocale::Hebrew));
        entry->setGeometry(0, 0, 300, 200);
        entry->show();
        settle();
        if (QLatin1String(id) == QLatin1String("missing")) {
            EXPECT_TRUE(entry->failed());
            EXPECT_EQ(entry->thumbnail(), nullptr);
            continue;
        }
        ASSERT_NE(entry->thumbnail(), nullptr);
        // The id is the entry's id plus the language code, not the play's own `manifest_play`. As
        // files are named by id, pictures in different languages do not overwrite one another.
        EXPECT_EQ(entry->thumbnail()->config().strategyId, QStringLiteral("starter_1_he"));
        // The starter's modification time passes through as the version; without it the picture
        // could only be painted live and the cached state below would not be reached.
        EXPECT_EQ(entry->thumbnail()->config().modifiedAt, starter.modifiedAt());
        EXPECT_EQ(entry->thumbnail()->shows(), Shows::cached);
    }
    EXPECT_EQ(
        DefaultEntryThumbnail::languageCodeOf(QLocale(QLocale::Indonesian)), QStringLiteral("id"));
}

TEST_F(StrategyThumbnailTest, EntryRowsShowThePictureOrThePlaceholderAndOpenOnlyRealEntries)
{
    struct Row {
        bool placeholder;
        const char* activity;
        // An empty string stands for an entry without a description key, as the conversion to an
        // optional below shows.
        const char* description;
        const char* subtitle;
    };
    // In order: a key with a text, a key without one, no key, and a placeholder. An unknown key
    // must give an empty subtitle, not the key itself. The placeholder has a valid description key
    // and still shows "Coming soon", so being a placeholder takes precedence.
    const Row rows[] = {
        { false, "soccer", "defaults.soccer.strategies.rondo.description",
            "Keep-ball in a square: four passers around two defenders" },
        { false, "soccer", "defaults.soccer.strategies.noSuchEntry.description", "" },
        { false, "soccer", "", "" },
        { true, "no_such_sport", "defaults.soccer.strategies.rondo.description", "Coming soon" },
    };
    for (const Row& r : rows) {
        const DefaultEntry entry { .id = QStringLiteral("entry"),
            .activityId = QString::fromLatin1(r.activity),
            .asset = QStringLiteral("entry.json"),
            .nameKey = QStringLiteral("defaults.soccer.strategies.rondo.name"),
            .descriptionKey = *r.description
                ? std::optional<QString>(QString::fromUtf8(r.description))
                : std::nullopt,
            .placeholder = r.placeholder };
        // Declared before the row, whose callback refers to it, and so destroyed after it.
        QStringList opened;
        // Lives on the stack although it has a parent: it is destroyed at the end of the pass and
        // leaves the host's children before the host goes.
        DefaultEntryRow row(
            container(), entry, [&opened](const DefaultEntry& e) { opened.append(e.id); }, &host);
        row.setGeometry(0, 0, 400, DefaultEntryRow::rowHeight);
        row.show();
        settle();
        EXPECT_EQ(row.subtitle(), QString::fromUtf8(r.subtitle)) << r.activity;
        EXPECT_EQ(row.thumbnail() != nullptr, !r.placeholder) << "a placeholder has no picture";
        EXPECT_EQ(row.isEnabled(), !r.placeholder);
        const auto sport = ActivityRegistry::instance().tryGet(entry.activityId);
        // An unregistered sport has no colour of its own, so the row falls back to the theme's
        // tertiary colour.
        EXPECT_EQ(row.color(),
            sport ? QColor::fromRgba(static_cast<QRgb>(sport->primaryColor()))
                  : currentTheme().scheme.tertiary);
        const QPointF centre = QRectF(row.rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, row.mapToGlobal(centre), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, row.mapToGlobal(centre),
            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // Sent straight to the row, without hit testing. A tap needs both press and release, and
        // QWidget ignores mouse events while disabled, which keeps `opened` empty for the
        // placeholder.
        QApplication::sendEvent(&row, &press);
        QApplication::sendEvent(&row, &release);
        EXPECT_EQ(opened.size(), r.placeholder ? 0 : 1) << "a placeholder takes no taps";
    }
}

// The library's cards, rows and folder previews over the installed thumbnail views.
TEST_F(StrategyThumbnailTest, LibraryCardsShowTheirPlaysThroughThePlayThumbnailView)
{
    installBrowserThumbnails(container());
    // Also when an assertion ends the test early: the views must not outlive this container.
    const std::shared_ptr<void> uninstall(nullptr, [](void*) { uninstallBrowserThumbnails(); });
    const Strategy p = stored(QStringLiteral("strategy_card"), at("2024-03-02T08:00:00Z"));
    const StoredThumbnail source { p.id(), p.activityId(), *p.modifiedAt() };
    QStringList opened;
    auto itemOf = [](const QString& id, BrowserThumbnailSource thumbnail) {
        BrowserItem::Fields fields;
        fields.id = id;
        fields.name = QStringLiteral("Play");
        fields.activityId = QStringLiteral("soccer");
        fields.thumbnail = std::move(thumbnail);
        return BrowserItem(std::move(fields));
    };
    auto stateOf = [&](BrowserThumbnailSource thumbnail) {
        BrowserCallbacks callbacks;
        callbacks.onOpen = [&opened](const QString& id) { opened.append(id); };
        return BrowserItemView::State { .item = itemOf(p.id(), std::move(thumbnail)),
            .selection = {},
            .callbacks = callbacks,
            .carried = false };
    };
    for (const auto form : { BrowserItemView::Form::card, BrowserItemView::Form::row }) {
        SCOPED_TRACE(form == BrowserItemView::Form::card ? "card" : "row");
        // Deleted at the end of the pass. If an assertion leaves the test early, the host still
        // owns it.
        auto* view = new BrowserItemView(form, stateOf(source), &host);
        view->setGeometry(0, 0, 220, form == BrowserItemView::Form::card ? 220 : 86);
        view->show();
        settle();
        auto* picture = findWidget<StrategyThumbnailWidget>(view);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->config().strategyId, p.id());
        EXPECT_EQ(picture->config().activityId, QStringLiteral("soccer"));
        EXPECT_EQ(picture->config().modifiedAt, p.modifiedAt());
        // Live or cached are both right here: which one it is depends on the area that the card or
        // row gives the picture.
        EXPECT_NE(picture->shows(), Shows::placeholder);

        // The picture lets taps through to the card.
        const QPoint centre = picture->geometry().center();
        // childAt() skips widgets that are transparent for mouse events, so null means that a real
        // click at this point would reach the body itself.
        EXPECT_EQ(view->body()->childAt(centre), nullptr);
        const QPointF point(centre);
        QMouseEvent press(QEvent::MouseButtonPress, point, view->body()->mapToGlobal(point),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, point, view->body()->mapToGlobal(point),
            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->body(), &press);
        QApplication::sendEvent(view->body(), &release);
        EXPECT_EQ(opened, QStringList({ p.id() }));
        // The list is shared by both forms, so the row's pass must start from an empty one.
        opened.clear();

        // A rebuild of the same version keeps the picture; a new version replaces it.
        view->setState(stateOf(source));
        // Compares widget pointers: the same version must keep the very same widget, so nothing is
        // loaded again or fades in anew.
        EXPECT_EQ(findWidget<StrategyThumbnailWidget>(view), picture);
        StoredThumbnail newer = source;
        newer.modifiedAt = at("2024-03-03T08:00:00Z");
        view->setState(stateOf(newer));
        // After the drain a single picture may be left, the new one. `picture` may be gone from
        // here on and is not used again.
        drainMicrotasks();
        const auto pictures = findWidgets<StrategyThumbnailWidget>(view);
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_EQ(pictures.front()->config().modifiedAt, std::optional(newer.modifiedAt));

        // A play still being prepared and an item without thumbnail show no play picture.
        for (const BrowserThumbnailSource& none :
            { BrowserThumbnailSource(PendingThumbnail {}), BrowserThumbnailSource() }) {
            // A picture is still showing on the first pass, so that pass proves its removal; the
            // second proves that none comes back for an item without a source.
            view->setState(stateOf(none));
            drainMicrotasks();
            EXPECT_TRUE(findWidgets<StrategyThumbnailWidget>(view).isEmpty());
        }
        delete view;
    }

    // A folder card previews its first four plays.
    for (const int count : { 3, 6 }) {
        // Three plays stay under the limit and six exceed it, giving 3 and 4 previews. Only the
        // number of picture widgets counts, so the ids need not be in the library.
        BrowserFolderView::State state;
        state.folder.id = QStringLiteral("folder_1");
        state.folder.name = QStringLiteral("Set pieces");
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("p%1").arg(i);
            state.items.push_back(itemOf(
                id, StoredThumbnail { id, QStringLiteral("soccer"), at("2024-03-02T08:00:00Z") }));
        }
        state.itemCount = count;
        BrowserFolderCard folder(state, &host);
        folder.setGeometry(0, 0, 220, 220);
        folder.show();
        settle();
        EXPECT_EQ(findWidgets<StrategyThumbnailWidget>(&folder).size(), std::min(count, 4))
            << count;
    }
}

// One keyframe and `players` players, nothing else.
test::SamplePlayCounts playersOnly(int players)
{
    // With 0 players there is still one keyframe but nothing to frame, which is what the framing
    // tests use as an empty play.
    return { .players = players,
        .balls = 0,
        .airborneBalls = 0,
        .equipment = 0,
        .zones = 0,
        .drawings = 0,
        .annotations = 0,
        .linesAndMeasures = 0,
        .keyframes = 1 };
}

// The share of the picture's pixels that are the dark thumbnail background.
double darkShare(const Strategy& play)
{
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        ThumbnailService::renderStrategyToCanvas(painter, QSizeF(600, 400), play);
    }
    int dark = 0;
    int samples = 0;
    for (int y = 5; y < 400; y += 10) {
        // Takes the middle of every 10 x 10 cell, 60 across and 40 down, 2400 samples. Only an
        // exact, opaque match counts as dark, so blended edge pixels do not.
        for (int x = 5; x < 600; x += 10, ++samples)
            dark += image.pixel(x, y) == qRgb(0x1A, 0x1A, 0x2E) ? 1 : 0;
    }
    return double(dark) / samples;
}

TEST(ThumbnailFraming, APlayNeverFramedShowsItsWholeFieldFillingThePicture)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    const test::SamplePlayCounts none = playersOnly(0);
    for (const char* sport : { "tableTennis", "badminton", "basketball", "soccer" }) {
        SCOPED_TRACE(sport);
        const auto activity = ActivityRegistry::instance().tryGet(QString::fromLatin1(sport));
        ASSERT_TRUE(activity);
        // An empty play, so the camera has only the field to go by and the share of dark pixels
        // measures how well the field fills 600 x 400.
        const Strategy play = test::samplePlay(
            QString::fromLatin1(sport), activity->createDefaultFieldConfiguration(), none);
        EXPECT_LT(darkShare(play), 0.35) << "the field is the picture, not a speck in the dark";
        // An author's saved view is kept as it is.
        const Strategy framed
            = play.copyWith({ .metadata = JsonMap(Json { { "viewport_zoom", 0.05 } }) });
        // A zoom of 0.05 shrinks the field to a speck, so more than 2160 of the 2400 samples must
        // be background. A camera that ignored the saved view would stay below the 0.35 above.
        EXPECT_GT(darkShare(framed), 0.9);
    }
}

TEST(ThumbnailFraming, APlaysContentIsFramedAsForStudyWhenTheAuthorGaveNoFrame)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    const auto activity = ActivityRegistry::instance().tryGet(QStringLiteral("soccer"));
    ASSERT_TRUE(activity);
    const FieldConfiguration field = activity->createDefaultFieldConfiguration();
    const QSizeF picture(600, 400);
    const QSizeF canvas = FrameFits::canvasOf(field);
    const Strategy play = test::samplePlay(QStringLiteral("soccer"), field, playersOnly(1));
    const std::optional<QRectF> content
        = StudyFraming::contentBounds(play.frames(), play.objects(), canvas);
    ASSERT_TRUE(content);
    // The yardstick for the limits below: the camera that fits the entire field into the picture,
    // with no metadata to influence it.
    const PlaybackViewBox whole
        = PlaybackViewBox::resolve(picture, PlayerFraming::fitField, {}, canvas);

    // One player: the picture closes in on it, at most three times the whole field's scale.
    const PlaybackViewBox camera = ThumbnailService::pictureCamera(play, picture);
    // The lower limit proves that the camera closed in at all, the upper one that a single player
    // does not fill the picture. The factor 1.001 allows for rounding.
    EXPECT_GT(camera.scale, 1.5 * whole.scale);
    EXPECT_LE(camera.scale, 3 * whole.scale * 1.001);
    // Turns the content's centre into a point of the picture, which may lie up to 60 pixels
    // sideways and 40 up or down from the middle.
    const QPointF shown = camera.toCanvas(content->center(), picture);
    EXPECT_NEAR(shown.x(), picture.width() / 2, picture.width() * 0.1);
    EXPECT_NEAR(shown.y(), picture.height() / 2, picture.height() * 0.1);

    // The same with a saved view: study framing takes the view in too, never the view alone.
    const Strategy viewed
        = play.copyWith({ .metadata = JsonMap(Json { { "viewport_zoom", 0.05 } }) });
    EXPECT_NE(ThumbnailService::pictureCamera(viewed, picture),
        PlaybackViewBox::resolve(
            picture, PlayerFraming::authorViewport, viewed.metadata(), canvas));

    // No content and no view: the whole field; a view alone: the view.
    const Strategy empty = test::samplePlay(QStringLiteral("soccer"), field, playersOnly(0));
    EXPECT_EQ(ThumbnailService::pictureCamera(empty, picture), whole);
    const Strategy emptyViewed
        = empty.copyWith({ .metadata = JsonMap(Json { { "viewport_zoom", 0.05 } }) });
    // The same metadata as `viewed`, but with no player in the play the saved view alone sets the
    // camera.
    EXPECT_EQ(ThumbnailService::pictureCamera(emptyViewed, picture),
        PlaybackViewBox::resolve(
            picture, PlayerFraming::authorViewport, emptyViewed.metadata(), canvas));
}

} // namespace
} // namespace velmora::testing
