// The session sheet scenes of the "export" group: the progress dialog, the links dialog, and
// the first two pages of a printed sheet (written by the real writer, painted by poppler's
// pdftoppm); then the still pictures: a play's thumbnail on the dark ground, a community post's
// share image and a frame of its share clip.
#include "shot_settle.h"

#include "presentation/dialogs/export/session_sheet_dialogs.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/painting/thumbnail_service.h"
#include "presentation/routing/navigator.h"
#include "presentation/services/export/export_frame_painter.h"
#include "presentation/services/export/export_stamp.h"
#include "presentation/services/export/session_sheet_exporter.h"
#include "presentation/theme/theme_host.h"

#include "activities/core/new_plays.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <QFile>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace velmora::shots {
namespace {

// Builds a rugby play in which just the player count varies from call to call. Counts that are not
// assigned here keep the defaults of SamplePlayCounts.
Strategy sheetPlay(int players)
{
    test::SamplePlayCounts counts;
    counts.players = players;
    counts.balls = 1;
    // The chain assigns from right to left, so all four counts end at zero and the drawing holds
    // players, one ball, equipment and a single drawing.
    counts.airborneBalls = counts.zones = counts.annotations = counts.linesAndMeasures = 0;
    counts.equipment = 4;
    counts.drawings = 1;
    counts.keyframes = 1;
    return test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts);
}

// Makes one numbered step. The texts arrive as plain char pointers and are read as UTF-8; a step
// without notes gets an empty string.
SessionSheetItem sheetStep(
    int64_t number, const char* title, int64_t minutes, int64_t difficulty, const char* notes = "")
{
    SessionSheetItem item;
    item.number = number;
    item.title = QString::fromUtf8(title);
    item.minutes = minutes;
    item.difficulty = difficulty;
    item.notes = QString::fromUtf8(notes);
    // Maps the step number to one of three plays: step 4 gives "play_1", and steps 1, 4 and 7
    // share a play. The loader in pages() reads this last digit back as an array index, so the two
    // must change together.
    item.localStrategyId = QStringLiteral("play_%1").arg(number % 3);
    return item;
}

// Each block shows another case of the layout: a noted warm-up with a link, simultaneous games
// with sides, an untitled break, and a long run of steps that adds length. Numbers run from 1 to
// 13 across the blocks, so a step added in one block shifts those after it.
SessionSheet sampleSheet()
{
    SessionSheet sheet;
    sheet.title = QStringLiteral("U12 – Week 3");
    sheet.dateLine = QStringLiteral("Tue, Jan 13, 2026 · 5:30 PM");
    sheet.planTypeLabel = QStringLiteral("Training Plan");
    sheet.objectives = { QStringLiteral("Keep the width in attack"),
        QStringLiteral("Quick ball at the ruck"), QStringLiteral("Talk in defence") };
    SessionSheetBlock warm;
    warm.title = QStringLiteral("Warm-up");
    warm.note = QStringLiteral("Cones 10 m apart; balls ready at both ends.");
    warm.items = { sheetStep(1, "Passing lanes", 10, 1), sheetStep(2, "Rondo 4 v 2", 10, 2) };
    // The items have to be filled before this line, as it indexes the second one. The first step
    // stays without a link, which puts both cases side by side.
    warm.items[1].link
        = SessionSheetLink { QStringLiteral("https://velmora.app/s/3f2a9c"), std::nullopt };
    SessionSheetBlock games;
    games.title = QStringLiteral("Small-sided games");
    games.simultaneous = true;
    // The last side has an empty member list, so the sheet also shows a side with nobody assigned.
    games.sides = { { QStringLiteral("Orange"), 0xFFFF9800,
                        { QStringLiteral("Ana"), QStringLiteral("Ben"), QStringLiteral("Chloé") } },
        { QStringLiteral("Yellow"), 0xFFFFEB3B, { QStringLiteral("Dev"), QStringLiteral("Eli") } },
        { QStringLiteral("Blue"), 0xFF2196F3, {} } };
    // The line break inside the note makes the step's text run over two lines, next to a step with
    // no note.
    games.items = { sheetStep(3, "Overload 3 v 2", 15, 3,
                        "Attack the space on the short side.\nSwap roles after every try."),
        sheetStep(4, "Defensive line speed", 12, 4) };
    games.items[0].viewName = QStringLiteral("Coach view");
    // Filled by hand instead of through sheetStep, which would give it a play id. A free step
    // names no play to draw.
    SessionSheetItem water;
    water.number = 5;
    water.title = QStringLiteral("Water break");
    water.minutes = 5;
    water.isFreeStep = true;
    SessionSheetBlock rest;
    rest.items = { water };
    SessionSheetBlock match;
    match.title = QStringLiteral("Conditioned match");
    // Adds eight steps, 6 to 13, with the same title; the line after the loop renames the last
    // one, number 13.
    for (int i = 6; i < 14; ++i)
        match.items.push_back(sheetStep(i, "Phase play", 6, 3));
    match.items.back().title = QStringLiteral("Cool-down and review");
    // The braces copy the blocks, so a change to the local variables after this point would not
    // reach the sheet.
    sheet.blocks = { warm, games, rest, match };
    return sheet;
}

// A window with a navigator and a page, as the app's window shows dialogs.
struct NavigatorWindow {
    QMainWindow window;
    // The constructor hands this raw pointer to setCentralWidget, which makes the window its
    // owner; nothing here deletes it.
    routing::Navigator* navigator = new routing::Navigator;
    QWidget* page = new QWidget;

    NavigatorWindow()
    {
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        window.setCentralWidget(navigator);
        // A plain child QWidget does not paint its own background unless asked to.
        page->setAutoFillBackground(true);
        navigator->go(QStringLiteral("/planner/plan_1"), QStringLiteral("planner-detail"), page);
        window.show();
    }
};

// Exports the sheet to PDF bytes, stores them in a temporary folder, has pdftoppm paint them and
// copies pages 1 and 2 to the output folder. It stops at the first failure; a page already copied
// stays there.
bool pages(const QString& out, VirtualScheduler& scheduler)
{
    const Strategy plays[] = { sheetPlay(6), sheetPlay(11), sheetPlay(4) };
    const SessionSheetExporter exporter(&SessionSheetExporter::readApplicationAsset);
    // The lambda is a coroutine that captures the plays by reference, so both the array and the
    // loader must live until the export has ended. As locals of this function they do.
    const SessionSheetExporter::PlayLoader loader
        = [&plays](QString id) -> Task<std::optional<Strategy>> {
        // Takes the play from the last character of the id: "play_2" gives index 2, the play with
        // 4 players. The id must therefore end in a digit, as sheetStep makes it.
        co_return plays[id.back().digitValue() % 3];
    };
    const Task<QByteArray> done = exporter.exportSheet(sampleSheet(), loader);
    // Runs the scheduler so that the export can proceed; the task is then expected to be finished,
    // and one still pending counts as a failure.
    settleFrames(scheduler);
    if (!done.isReady() || done.hasError()) {
        std::fprintf(stderr, "the sheet was not written\n");
        return false;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    QFile file(pdf);
    if (!file.open(QIODevice::WriteOnly) || file.write(done.result()) < 0)
        return false;
    // Closing flushes the buffered bytes to disk before another process reads the file.
    file.close();
    QProcess raster;
    // The last argument is a prefix: pdftoppm appends the page number and the extension itself. It
    // pads the number to the width of the page count, so the name "page-1.png" used below holds
    // for sheets of up to nine pages.
    raster.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-png"), pdf,
            dir.filePath(QStringLiteral("page")) });
    // The wait also fails when the program could not be started, so a missing pdftoppm ends here
    // too, as does a run of over 60 seconds.
    if (!raster.waitForFinished(60000) || raster.exitCode() != 0) {
        std::fprintf(stderr, "pdftoppm (poppler-utils) could not paint the sheet\n");
        return false;
    }
    for (int page = 1; page <= 2; ++page) {
        const QString target = out + QStringLiteral("/sheet-page-%1.png").arg(page);
        // QFile::copy does not overwrite, so the picture of an earlier run has to go first.
        QFile::remove(target);
        if (!QFile::copy(dir.filePath(QStringLiteral("page-%1.png").arg(page)), target)) {
            std::fprintf(stderr, "the sheet has no page %d\n", page);
            return false;
        }
        std::printf("%s\n", qPrintable(target));
    }
    return true;
}

bool copyShot(const QString& from, const QString& out, const QString& scene)
{
    const QString target = out + QLatin1Char('/') + scene + QStringLiteral(".png");
    QFile::remove(target);
    // An empty path means that the caller got no picture; it is tested before the copy and
    // reported in the same way as a failed one.
    if (from.isEmpty() || !QFile::copy(from, target)) {
        std::fprintf(stderr, "no picture for %s\n", qPrintable(scene));
        return false;
    }
    std::printf("%s\n", qPrintable(target));
    return true;
}

bool pictures(const QString& out)
{
    QTemporaryDir dir;
    // The service writes into the temporary folder, which is deleted on return, so each picture is
    // copied out before that.
    ThumbnailService service(dir.path());
    const Strategy play
        = sheetPlay(11).copyWith(Strategy::Changes { .id = QStringLiteral("strategy_sweep") });
    const std::optional<QString> thumbnail = service.generateStrategyThumbnail(1, play);
    if (!copyShot(thumbnail.value_or(QString()), out, QStringLiteral("thumbnail-dark")))
        return false;
    if (!copyShot(service.generateCommunityThumbnail(QStringLiteral("post-1"), play), out,
            QStringLiteral("community-image")))
        return false;
    // One frame of the share clip, at the MP4 clip's size, with the author's pill.
    const QSizeF size(480, 848);
    const ExportFramePainter::Overlay pill = [](QPainter& canvas, QSizeF at) {
        paintTitlePill(
            canvas, at, QStringLiteral("Coach Ana · Velmora"), QStringLiteral("Sweep left"));
    };
    const auto painter = ExportFramePainter::community(size, { pill }, play);
    QImage frame(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the ground is filled before anything is painted on
    // it.
    frame.fill(QColor::fromRgba(ThumbnailService::background));
    {
        // The inner braces end the painter before the image is saved.
        QPainter canvas(&frame);
        canvas.setRenderHint(QPainter::Antialiasing);
        const std::vector<TimelineFrame>& frames = play.frames();
        // A play without frames is painted with an empty state map, since front() on an empty
        // vector is undefined.
        painter->paint(
            canvas, size, frames.empty() ? ObjectStateMap {} : frames.front().objectStates());
    }
    const QString path = out + QStringLiteral("/share-preview-frame.png");
    if (!frame.save(path))
        return false;
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

// Shoots the dialogs first, each with a scheduler and window of its own, then the pages and
// pictures under one last scheduler. Returns 0 when all were written and 1 at the first failure.
int runSessionSheetScenes(const QString& out)
{
    {
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        NavigatorWindow shown;
        // A task that waits for ever holds the dialog on screen.
        auto hold = std::make_shared<Completer<void>>();
        std::function<Task<void>()> task = [hold]() -> Task<void> { co_await hold->task(); };
        const Task<void> running = ExportProgressDialog::runVoid(
            shown.page, QStringLiteral("Preparing the session sheet…"), std::move(task));
        settleFrames(scheduler);
        settleScene(scheduler, 40);
        if (!writeShot(shown.window, out, QStringLiteral("sheet-progress")))
            return 1;
    }
    for (const bool dark : { false, true }) {
        // The theme is set before the window is built, so its widgets are created under it.
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme(), false);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        NavigatorWindow shown;
        SheetLinks links;
        links.links.insert(QStringLiteral("a"),
            SessionSheetLink { QStringLiteral("https://velmora.app/s/a"), {} });
        links.links.insert(QStringLiteral("b"),
            SessionSheetLink { QStringLiteral("https://velmora.app/s/b"), {} });
        links.withheld = 1;
        // Nobody answers the dialog, so the task stays open while the shot is taken.
        const Task<std::optional<bool>> answer = SessionSheetLinksDialog::show(shown.page, links);
        settleFrames(scheduler);
        settleScene(scheduler, 40);
        if (!writeShot(shown.window, out,
                dark ? QStringLiteral("sheet-links-dark") : QStringLiteral("sheet-links")))
            return 1;
    }
    // The loop ends with the dark theme, and the theme host is shared by the whole process, so
    // light is set again.
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    return pages(out, scheduler) && pictures(out) ? 0 : 1;
}

} // namespace velmora::shots
