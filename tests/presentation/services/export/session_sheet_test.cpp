/*
 * Checks the session sheet from its text rules up to the finished export. The first tests cover
 * note chunks, file stems and labels; the next write real PDFs and read them back with the poppler
 * tools; then come the exporter with its play loader, the dialogs and the export action, and last
 * the source of the user's links. Asynchronous work is run to its end with waitFor before its
 * result is read. The dialog and action tests share a fixture that points HOME at a temporary
 * directory, so exports land there.
 */
#include "data/providers/auth_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "data/services/sharing/cloud_share_service.h"
#include "presentation/dialogs/export/session_sheet_dialogs.h"
#include "presentation/routing/navigator.h"
#include "presentation/services/export/export_test_support.h"
#include "presentation/services/export/session_sheet_exporter.h"
#include "presentation/services/export/session_sheet_pdf.h"
#include "presentation/services/planner/session_sheet_action.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include "support/wait_for_task.h"

#include "core/async/microtask_queue.h"
#include "core/platform_errors.h"
#include "core/state/provider_container.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::waitFor;

// Reads the three weights through the same asset reader the exporter tests use, so the PDF tests
// measure and embed the real fonts.
SessionSheetFonts realFonts()
{
    return { SessionSheetExporter::readApplicationAsset("assets/fonts/Inter-Regular.ttf"),
        SessionSheetExporter::readApplicationAsset("assets/fonts/Inter-SemiBold.ttf"),
        SessionSheetExporter::readApplicationAsset("assets/fonts/Inter-Bold.ttf") };
}

// Each number gives its own play id, so steps count as different plays unless a test overwrites
// localStrategyId. Difficulty 3 is what the print test expects to read as "Medium".
SessionSheetItem sheetStep(int64_t number, QString title, int64_t minutes, QString notes = {})
{
    SessionSheetItem item;
    item.number = number;
    item.title = std::move(title);
    item.minutes = minutes;
    item.difficulty = 3;
    item.notes = std::move(notes);
    item.localStrategyId = QStringLiteral("play_%1").arg(number);
    return item;
}

// Runs a poppler tool over `pdf` (its arguments, then the file, then `after`); its output.
QString poppler(const QString& tool, const QByteArray& pdf, QStringList arguments = {},
    const QStringList& after = {})
{
    // The directory and the PDF in it are removed on return, so the tool has to finish and its
    // output be read before that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(pdf);
    file.close();
    QProcess process;
    process.start(tool, arguments << path << after);
    // Waits at most 30 seconds. A tool that is not installed yields empty output rather than an
    // error, which is why callers check for empty text first.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QByteArray& pdf)
{
    // With -layout the text keeps its place on the page, so columns come out row by row; the final
    // "-" sends it to standard output instead of a file.
    return poppler(
        QStringLiteral("pdftotext"), pdf, { QStringLiteral("-layout") }, { QStringLiteral("-") });
}

TEST(SessionSheetNotes, ChunksLongLinesAtALateSpaceOrAtTheLimit)
{
    // The space at index 550 is late enough to break at and stays with the first chunk: 551
    // characters, then 449. The one at 400 below is too early, so that line is cut at the limit of
    // 600.
    QString late(1000, QLatin1Char('a'));
    late[550] = QLatin1Char(' ');
    QString early(1000, QLatin1Char('b'));
    early[400] = QLatin1Char(' ');
    QString exact(1200, QLatin1Char('c'));
    // The break falls after index 481, giving 482. The next chunk starts at 482, and the space at
    // 1081 is its 600th character, so it just fits; 1200 - 482 - 600 leaves 118.
    exact[481] = QLatin1Char(' ');
    exact[1081] = QLatin1Char(' ');
    const struct {
        QString line;
        std::vector<qsizetype> sizes;
    } cases[] = {
        { QString(600, QLatin1Char('x')), { 600 } },
        { QString(), { 0 } },
        { late, { 551, 449 } },
        { QString(1000, QLatin1Char('n')), { 600, 400 } },
        { early, { 600, 400 } },
        { exact, { 482, 600, 118 } },
    };
    for (const auto& c : cases) {
        // An empty line still gives one empty chunk, so a blank line in the notes is not lost.
        const QStringList chunks = sessionSheetNoteChunks(c.line);
        std::vector<qsizetype> sizes;
        for (const QString& chunk : chunks)
            sizes.push_back(chunk.size());
        EXPECT_EQ(sizes, c.sizes) << c.line.size();
        EXPECT_EQ(chunks.join(QString()), c.line) << "nothing lost or trimmed";
    }
    // The space broken at ends its chunk instead of being dropped; the joined chunks could not
    // equal the line otherwise.
    EXPECT_TRUE(sessionSheetNoteChunks(late).front().endsWith(QLatin1Char(' ')));
}

TEST(SessionSheetStem, KeepsLettersDigitsAndHyphens)
{
    // Blanks become single underscores and other signs vanish, so " – " leaves one underscore, not
    // two. A title with nothing left falls back to "session_sheet", and "a/../b" loses its slashes
    // and dots, so a title cannot steer the path. Accented letters stay.
    const struct {
        const char16_t* title;
        const char* stem;
    } cases[] = {
        { u"U12 – Warm-up & Drills!", "session_U12_Warm-up_Drills" },
        { u"Entraînement du mardi", "session_Entraînement_du_mardi" },
        { u"U12 – Week #3!", "session_U12_Week_3" },
        { u"!!!", "session_sheet" },
        { u"   ", "session_sheet" },
        { u"Training Plan", "session_Training_Plan" },
        { u"a/../b", "session_ab" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(sessionSheetStem(QString::fromUtf16(c.title)), QString::fromUtf8(c.stem))
            << QString::fromUtf16(c.title).toStdString();
}

TEST(SessionSheetLabelsTest, ReadTheCurrentLanguage)
{
    const SessionSheetLabels labels = SessionSheetExporter::labels();
    EXPECT_EQ(labels.objectives, QStringLiteral("Objectives"));
    EXPECT_EQ(labels.programme, QStringLiteral("Programme"));
    EXPECT_EQ(labels.minutes(20), QStringLiteral("20 min"));
    EXPECT_EQ(labels.page(2, 3), QStringLiteral("Page 2 of 3"));
    EXPECT_EQ(labels.linkCaption(std::nullopt), QStringLiteral("Scan to watch"));
    // The instant is midnight UTC on 1 January 2026, which is still 2025 in some time zones. Only
    // the text before the date is compared, so the result does not hang on the machine's zone.
    EXPECT_TRUE(labels.linkCaption(DateTime::fromMillisecondsSinceEpoch(1767225600000))
                    .startsWith(QStringLiteral("Scan to watch · until ")));
    // A difficulty above the scale reads like the highest one, 5, instead of failing.
    EXPECT_EQ(labels.difficulty(9), labels.difficulty(5));
    EXPECT_TRUE(labels.madeWith.startsWith(QStringLiteral("Made with Velmora · ")));
    // A brace left in the text would mean that a placeholder was not filled in.
    EXPECT_FALSE(labels.madeWith.contains(QLatin1Char('{')));
}

// googletest builds a new fixture for each test, so the labels and fonts start fresh and a test
// may alter its own copy.
class SessionSheetPdfTest : public ::testing::Test {
protected:
    SessionSheetLabels labels = SessionSheetExporter::labels();
    SessionSheetFonts fonts = realFonts();

    // The three blocks cover the cases of the layout: a simultaneous one with sides, an untitled
    // one with notes and a free step, and a long one. The total is 35 minutes: the first block
    // counts its longest step, 20, the second 10 + 5, the third 0.
    static SessionSheet sheet()
    {
        SessionSheet sheet;
        sheet.title = QStringLiteral("U12 Week 3");
        sheet.dateLine = QStringLiteral("No date set");
        sheet.planTypeLabel = QStringLiteral("Training Plan");
        sheet.objectives = { QStringLiteral("Width in attack"), QStringLiteral("Quick rucks") };
        SessionSheetBlock warm;
        warm.title = QStringLiteral("Warm-up");
        warm.simultaneous = true;
        // The second side has no players, so its title has to print with no names under it.
        warm.sides = { { QStringLiteral("Orange"), 0xFFFF9800,
                           { QStringLiteral("Ana"), QStringLiteral("Ben") } },
            { QStringLiteral("Yellow"), 0xFFFFEB3B, {} } };
        warm.items = { sheetStep(1, QStringLiteral("Rondo"), 10),
            sheetStep(2, QStringLiteral("Tag"), 20), sheetStep(3, QStringLiteral("Sprint"), 15) };
        // The only link on the sheet. It carries no end date, so its caption is the plain "Scan to
        // watch".
        warm.items[1].link = SessionSheetLink { QStringLiteral("https://velmora.test/s/abc"), {} };
        SessionSheetBlock loose;
        loose.items
            = { sheetStep(4, QStringLiteral("Overload"), 10, QStringLiteral("Keep it wide")) };
        SessionSheetItem free;
        free.number = 5;
        free.title = QStringLiteral("Water break");
        free.minutes = 5;
        free.isFreeStep = true;
        loose.items.push_back(free);
        SessionSheetBlock later;
        later.title = QStringLiteral("Match");
        // 24 more steps push the sheet onto a second page, which the footer checks need. They have
        // zero minutes and so leave the total alone.
        for (int i = 6; i < 30; ++i)
            later.items.push_back(sheetStep(i, QStringLiteral("Game %1").arg(i), 0));
        sheet.blocks = { warm, loose, later };
        return sheet;
    }

    QByteArray write(const SessionSheet& value, QHash<QString, QByteArray> thumbs = {})
    {
        const Task<QByteArray> done
            = writeSessionSheetPdf(value, fonts, labels, QByteArray(), thumbs);
        // The writer's task has to be done before its result is read; if it failed, result()
        // throws here and the test fails.
        waitFor(done);
        return done.result();
    }
};

TEST_F(SessionSheetPdfTest, PrintsTheSheetInOrderWithFootersOnEveryPage)
{
    const QByteArray pdf = write(sheet());
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The text extractor gives runs of blanks as one.
    const QString text
        = pdfText(pdf).replace(QRegularExpression(QStringLiteral("[ ]+")), QStringLiteral(" "));
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) is needed";
    // The order is the extractor's, row by row: the sides stand next to each other, so both titles
    // come before "Ana, Ben". The first "20 min" is the heading's, the longest of 10, 20 and 15,
    // since these steps run at the same time.
    const QStringList order
        = { "TRAINING PLAN", "U12 Week 3", "No date set", "OBJECTIVES", "1. Width in attack",
              "2. Quick rucks", "PROGRAMME", "Warm-up", "At the same time", "20 min", "Orange",
              "Yellow", "Ana, Ben", "Rondo", "10 min · Medium", "Tag", "Scan to watch", "Overload",
              "Keep it wide", "Water break", "Match", "Game 29", "Total", "35 min" };
    qsizetype at = 0;
    for (const QString& piece : order) {
        // Each search starts behind the previous find, so a piece that is printed only earlier on
        // the sheet counts as missing. indexOf gives -1 then.
        const qsizetype found = text.indexOf(piece, at);
        ASSERT_GE(found, 0) << piece.toStdString() << " after " << at << "\n" << text.toStdString();
        at = found + piece.size();
    }
    const QString info = poppler(QStringLiteral("pdfinfo"), pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+U12 Week 3"))))
        << info.toStdString();
    const int pages
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    // With a single page the loop below would prove little about numbering, so the sheet must
    // really have broken.
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << page;
    // pdffonts lists the fonts the document uses, so this fails if the fonts handed in never
    // reached it.
    EXPECT_TRUE(poppler(QStringLiteral("pdffonts"), pdf).contains(QStringLiteral("Inter")));
    // The linked play: its title and its code open the link; nothing else links.
    EXPECT_EQ(pdf.count("/S /URI"), 2);
    // Looked for in the raw bytes, because a link's target is not part of the page text that
    // pdftotext returns.
    EXPECT_TRUE(pdf.contains("https://velmora.test/s/abc"));
}

TEST_F(SessionSheetPdfTest, TheTextACopyGivesIsTheTextPrinted)
{
    SessionSheet value = sheet();
    value.dateLine = QStringLiteral("Tuesday, 5 May 2026 · 10:40 AM");
    // Keeps only the first block, so the later ones play no part in this test.
    value.blocks.resize(1);
    // Here runs of blanks are not folded into one, unlike in the order test: a gap widened inside
    // the date or the time makes the searches below fail.
    const QString text = pdfText(write(value));
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) is needed";
    EXPECT_TRUE(text.contains(QStringLiteral("10:40 AM"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tuesday, 5 May 2026"))) << text.toStdString();
}

TEST_F(SessionSheetPdfTest, HeadingsAndMinutesFollowTheBlock)
{
    SessionSheet value = sheet();
    value.objectives.clear();
    value.blocks.resize(1);
    // Now the steps run one after another, so the block's minutes are 10 + 20 + 15 = 45 instead of
    // the longest, 20.
    value.blocks[0].simultaneous = false;
    value.blocks[0].sides.clear();
    // This was the sheet's only link, so the caption under the code has to go as well.
    value.blocks[0].items[1].link.reset();
    QString text = pdfText(write(value));
    EXPECT_FALSE(text.contains(QStringLiteral("OBJECTIVES")));
    EXPECT_FALSE(text.contains(QStringLiteral("At the same time")));
    EXPECT_TRUE(text.contains(QStringLiteral("45 min"))) << "the sum when not simultaneous";
    EXPECT_FALSE(text.contains(QStringLiteral("Scan to watch")));

    // With no steps left, "0 min" can come only from the total. Steps would spoil the count below,
    // since "10 min" and "20 min" contain "0 min" too.
    value.blocks[0].items.clear();
    text = pdfText(write(value));
    EXPECT_TRUE(text.contains(QStringLiteral("Warm-up"))) << "a heading alone";
    EXPECT_TRUE(text.contains(QStringLiteral("0 min"))) << "the total of nothing";
    EXPECT_EQ(text.count(QStringLiteral("0 min")), 1) << "no minutes on an empty heading";
}

TEST_F(SessionSheetPdfTest, FailsForABadFontOrAnElementTallerThanAPage)
{
    SessionSheetFonts broken = fonts;
    // Bytes that are no font and, below, no bytes at all must both end in a FormatError, not in a
    // sheet set in some other font.
    broken.bold = QByteArray("not a font");
    EXPECT_THROW(renderSessionSheetPdf(sheet(), broken, labels, {}, {}), FormatError);
    broken.bold.clear();
    EXPECT_THROW(renderSessionSheetPdf(sheet(), broken, labels, {}, {}), FormatError);

    SessionSheet tall = sheet();
    // 6000 four-letter words with spaces make a title of 29,999 characters. It wraps to more than
    // a page's height, and an element that fits on no page is refused rather than cut.
    QStringList words;
    for (int i = 0; i < 6000; ++i)
        words << QStringLiteral("word");
    tall.blocks[0].items[0].title = words.join(QLatin1Char(' '));
    EXPECT_THROW(renderSessionSheetPdf(tall, fonts, labels, {}, {}), StateError);
}

// ---- exporter

TEST(SessionSheetExporterTest, DrawsEachPlayOnceAndIgnoresWhatCannotBeLoaded)
{
    testing::registerSports();
    const Strategy play = testing::exportPlay(1);
    SessionSheet value;
    value.title = QStringLiteral("Loads");
    SessionSheetBlock block;
    // All three steps name one play, so the loader should be asked for it just once.
    for (int i = 1; i <= 3; ++i) {
        SessionSheetItem item = sheetStep(i, QStringLiteral("Same"), 5);
        item.localStrategyId = QStringLiteral("same");
        block.items.push_back(item);
    }
    for (const char* id : { "missing", "missing", "broken" }) {
        SessionSheetItem item = sheetStep(9, QStringLiteral("Other"), 5);
        item.localStrategyId = QString::fromLatin1(id);
        block.items.push_back(item);
    }
    value.blocks = { block };
    QStringList asked;
    // The coroutine reads its captures through the lambda object and by reference, so the export
    // has to end before this test's locals go; waitFor sees to that.
    const SessionSheetExporter::PlayLoader loader
        = [&](QString id) -> Task<std::optional<Strategy>> {
        // Noted before the outcome is known, so ids that fail or give nothing are in the list too.
        asked << id;
        if (id == QStringLiteral("broken"))
            throw StateError(QStringLiteral("store failed"));
        if (id == QStringLiteral("same"))
            co_return play;
        co_return std::nullopt;
    };
    const SessionSheetExporter exporter(&SessionSheetExporter::readApplicationAsset);
    const Task<QByteArray> done = exporter.exportSheet(value, loader);
    waitFor(done);
    // Neither the loader's exception nor the plays it does not have may fail the export; the sheet
    // is made without those pictures.
    ASSERT_TRUE(done.hasValue());
    EXPECT_TRUE(done.result().startsWith("%PDF"));
    EXPECT_EQ(asked, QStringList({ "same", "missing", "missing", "broken" }))
        << "a play given once is drawn once; one not given is asked again";

    // A free step has no play behind it, so the loader must not be called at all. The list is
    // cleared below so that it holds only what this second export asks.
    SessionSheet free;
    SessionSheetBlock only;
    SessionSheetItem rest;
    rest.isFreeStep = true;
    rest.title = QStringLiteral("Rest");
    only.items = { rest };
    free.blocks = { only };
    asked.clear();
    const Task<QByteArray> freeDone = exporter.exportSheet(free, loader);
    waitFor(freeDone);
    EXPECT_TRUE(freeDone.hasValue());
    EXPECT_TRUE(asked.isEmpty());
}

TEST(SessionSheetExporterTest, AMissingFontFailsTheExport)
{
    // Only the semi-bold file fails; the other two are read as usual. One missing weight is
    // therefore enough to stop the export.
    const SessionSheetExporter exporter([](const QString& path) -> QByteArray {
        if (path.endsWith(QStringLiteral("SemiBold.ttf")))
            throw StateError(QStringLiteral("Could not read ") + path);
        return SessionSheetExporter::readApplicationAsset(path);
    });
    // The sheet has no blocks, so the empty loader is never called and the error can only come
    // from the font.
    const Task<QByteArray> done = exporter.exportSheet(SessionSheet {}, {});
    waitFor(done);
    ASSERT_TRUE(done.hasError());
    // result() throws the error the task kept, so its type is checked as well as its presence.
    EXPECT_THROW((void)done.result(), StateError);
}

TEST(SessionSheetExporterTest, StepPicturesAndTheMarkArePngsOfTheirSize)
{
    // The inner scope ends the painter, and with it the recording, before the picture is drawn
    // into an image.
    QPicture picture;
    {
        QPainter painter(&picture);
        painter.fillRect(QRectF(0, 0, 10, 10), Qt::red);
    }
    // Fractions are cut, not rounded: 90.65 gives 90 rows, where rounding would give 91.
    const QByteArray png = SessionSheetExporter::encodePicture(picture, QSizeF(120, 90.65));
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    EXPECT_EQ(image.size(), QSize(120, 90));
    QPicture empty;
    // A width of 0.5 is cut to 0 in the same way, which leaves no image to encode, so it has to
    // throw.
    EXPECT_THROW(SessionSheetExporter::encodePicture(empty, QSizeF(0.5, 10)), StateError);
}

// ---- dialogs and the action

// One shared play on this device and no share list: every search is unchecked.
class OfflineLinks final : public SheetLinkSource {
public:
    // The share is of "strategy_1", the source that the export test gives its step. The step could
    // thus have a link, and the notice about unchecked links has a reason to appear.
    Task<std::vector<OwnedShare>> owned() override
    {
        OwnedShare::Fields fields;
        fields.id = QStringLiteral("ownedshare_1");
        fields.shareId = QStringLiteral("share_1");
        fields.strategyId = QStringLiteral("strategy_1");
        fields.encryptedShareKey = QStringLiteral("k");
        fields.shareKeyNonce = QStringLiteral("n");
        co_return std::vector<OwnedShare> { OwnedShare(fields) };
    }
    Task<std::optional<std::vector<ShareInfo>>> listed() override { co_return std::nullopt; }
    Task<DateTime> now() override { co_return DateTime::now(); }
    Task<std::optional<QString>> urlOf(OwnedShare) override { co_return std::nullopt; }
};

// Holds a visible navigator with one page for dialogs and messages to open over. The link source
// is replaced before anything reads it, so no test here reaches a real share list.
class SessionSheetFlowTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    // Read while the fixture is built, before SetUp changes HOME, so that TearDown can put the old
    // value back for the tests that follow.
    QByteArray previousHome = qgetenv("HOME");
    routing::Navigator navigator;
    QWidget* page = new QWidget;
    state::ProviderContainer container { { sheetLinkSourceProvider.overrideWithValue(
        std::shared_ptr<SheetLinkSource>(std::make_shared<OfflineLinks>())) } };

    void SetUp() override
    {
        // Downloads is resolved below HOME, so this has to be set before an export starts;
        // otherwise files would land in the real user's folder.
        qputenv("HOME", home.path().toUtf8());
        navigator.resize(1280, 800);
        navigator.go(QStringLiteral("/plan"), QStringLiteral("plan"), page);
        navigator.show();
    }
    void TearDown() override { qputenv("HOME", previousHome); }

    template<typename T> QWidget* shown(const char* name)
    {
        // A closed dialog may stay a child of the navigator until it is deleted, so hidden widgets
        // are passed over. Null means that none is on screen.
        for (T* widget : navigator.findChildren<T*>())
            if (widget->isVisible() && widget->objectName() == QLatin1String(name))
                return widget;
        return nullptr;
    }
    QPushButton* button(const QString& text)
    {
        for (QPushButton* b : navigator.findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == text)
                return b;
        return nullptr;
    }
    void settle()
    {
        // 40 rounds of 10 ms give timers and animations at least 0.4 seconds. Events and
        // microtasks take turns because each can queue more of the other.
        for (int i = 0; i < 40; ++i) {
            QApplication::processEvents();
            drainMicrotasks();
            QThread::msleep(10);
        }
    }
};

TEST_F(SessionSheetFlowTest, AFailingTaskLeavesNoDialogBehind)
{
    bool dialogWhileRunning = false;
    std::function<Task<int>()> task = [&]() -> Task<int> {
        dialogWhileRunning = shown<ExportProgressDialog>("export_progress_dialog") != nullptr;
        throw StateError(QStringLiteral("writer failed"));
        // Never reached, but the co_return makes the lambda a coroutine, so the exception is kept
        // in its task instead of being thrown at the caller.
        co_return 0;
    };
    const Task<int> done
        = ExportProgressDialog::run(page, QStringLiteral("Preparing…"), std::move(task));
    // Starts as true, so the test also fails if the callback never runs.
    bool dialogAtFailure = true;
    // Looks at the moment the task settles. A check after waitFor could miss a dialog that was
    // still up when callers learned of the failure.
    done.then([&](const Task<int>&) {
        dialogAtFailure = shown<ExportProgressDialog>("export_progress_dialog") != nullptr;
    });
    waitFor(done);
    EXPECT_TRUE(dialogWhileRunning);
    ASSERT_TRUE(done.hasError());
    EXPECT_FALSE(dialogAtFailure);
}

TEST_F(SessionSheetFlowTest, TheLinksDialogAnswersWithTheSwitch)
{
    SheetLinks links;
    links.links.insert(QStringLiteral("a"), SessionSheetLink { QStringLiteral("https://x/a"), {} });
    // The answer is the state of the switch, which starts off: false untouched, true after one
    // click. Cancel gives no answer even with the switch on. The counts 1 and 2 cover the singular
    // and plural sentences.
    const struct {
        int64_t withheld;
        const char* sentence; // none: no withheld sentence
        bool toggle;
        const char* press;
        std::optional<bool> answer;
    } cases[] = {
        { 0, nullptr, false, "Export PDF", false },
        { 1,
            "1 more play has a link that cannot go on paper: limited in views, paused, or not "
            "available on this device.",
            true, "Export PDF", true },
        { 2,
            "2 more plays have a link that cannot go on paper: limited in views, paused, or not "
            "available on this device.",
            true, "Cancel", std::nullopt },
    };
    for (const auto& c : cases) {
        links.withheld = c.withheld;
        const Task<std::optional<bool>> done = SessionSheetLinksDialog::show(page, links);
        // Lets the dialog open and lay itself out, since the positions measured below mean nothing
        // before that.
        settle();
        SessionSheetLinksDialog* dialog = nullptr;
        for (QWidget* widget : navigator.findChildren<QWidget*>())
            if (widget->objectName() == QStringLiteral("sheet_links_dialog") && widget->isVisible())
                dialog = dynamic_cast<SessionSheetLinksDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("1 play in this session has a live link.")));
        bool withheldShown = false;
        for (const QString& t : texts)
            withheldShown = withheldShown || t.contains(QStringLiteral("cannot go on paper"));
        EXPECT_EQ(withheldShown, c.sentence != nullptr) << c.withheld;
        if (c.sentence) {
            EXPECT_TRUE(texts.contains(QString::fromUtf8(c.sentence)));
        }
        // The dialog takes only the height it needs: 24 from its last text to its buttons.
        int lastText = 0;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible())
                lastText = std::max(lastText, label->mapTo(dialog, QPoint(0, label->height())).y());
        ASSERT_NE(button(QStringLiteral("Cancel")), nullptr);
        // Bottom of the last text and top of the buttons are both taken in the dialog's own
        // coordinates, so their difference is the gap. Up to 32 is accepted, 8 more than the 24
        // wanted.
        const int buttons = button(QStringLiteral("Cancel"))->mapTo(dialog, QPoint()).y();
        EXPECT_GE(buttons - lastText, 24) << c.withheld;
        EXPECT_LE(buttons - lastText, 32) << c.withheld;
        if (c.toggle)
            dialog->codesSwitch()->click();
        ASSERT_NE(button(QString::fromUtf8(c.press)), nullptr);
        button(QString::fromUtf8(c.press))->click();
        waitFor(done);
        EXPECT_EQ(done.result(), c.answer) << c.withheld;
        // Lets the answered dialog go before the next case searches for a visible one by the same
        // name.
        settle();
    }
}

TEST_F(SessionSheetFlowTest, ExportsIntoDownloadsTwiceAndSaysTheLinksWentUnchecked)
{
    SessionSheet value;
    value.title = QStringLiteral("U12 – Warm-up & Drills!");
    SessionSheetBlock block;
    block.items = { sheetStep(1, QStringLiteral("Rondo"), 10) };
    // Matches the share that OfflineLinks owns. Without it the step would have no link that could
    // go unchecked.
    block.items[0].sourceStrategyId = QStringLiteral("strategy_1");
    value.blocks = { block };
    const SessionSheetReader reader
        = [value]() -> Task<std::optional<SessionSheet>> { co_return value; };
    const SessionSheetExporter::PlayLoader loader
        = [](QString) -> Task<std::optional<Strategy>> { co_return std::nullopt; };
    // Both rounds export the same title. The second finds the first file in place and has to take
    // " (2)" rather than overwrite it.
    for (const char* expected :
        { "session_U12_Warm-up_Drills.pdf", "session_U12_Warm-up_Drills (2).pdf" }) {
        const Task<bool> done = exportSessionSheet(page, container, loader, reader);
        waitFor(done);
        ASSERT_TRUE(done.result());
        EXPECT_TRUE(QFile::exists(
            home.filePath(QStringLiteral("Downloads/") + QString::fromUtf8(expected))))
            << expected;
        EXPECT_EQ(shown<ExportProgressDialog>("export_progress_dialog"), nullptr);
        // The delivery's message stays with its folder button; the unchecked links are told
        // once it has gone, not over it.
        SnackBar* saved = AppSnack::current(navigator.window());
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(
            saved->text(), QStringLiteral("Saved to Downloads as ") + QString::fromUtf8(expected));
        EXPECT_EQ(saved->paintedPartName(0), QStringLiteral("Open Folder"));
        // Closes the message as if its time had run out. The notice must be the current message
        // right after, with no settling in between.
        saved->close(SnackBar::Closed::timeout);
        SnackBar* told = AppSnack::current(navigator.window());
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->text(),
            QStringLiteral("Your links could not be checked without a connection: the sheet has "
                           "no QR codes."));
        told->close(SnackBar::Closed::timeout);
    }

    // A message that replaced the delivery's is let finish; the notice follows it.
    const QString notice = QStringLiteral(
        "Your links could not be checked without a connection: the sheet has no QR codes.");
    // Processing events in a loop like settle's, outside a running event loop, leaves deleteLater
    // objects alive, so the deferred deletes are sent by hand. Then the closed message is really
    // gone and what follows it can show.
    const auto gone = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    };
    const Task<bool> again = exportSessionSheet(page, container, loader, reader);
    waitFor(again);
    ASSERT_TRUE(again.result());
    // Takes the place of the delivery's message while the notice is still waiting for that one to
    // go.
    AppSnack::of(page).show(AppSnackKind::info, QStringLiteral("Something else"));
    gone();
    SnackBar* other = AppSnack::current(navigator.window());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(), QStringLiteral("Something else")) << "not cut short";
    other->close(SnackBar::Closed::timeout);
    gone();
    SnackBar* after = AppSnack::current(navigator.window());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->text(), notice);
    after->close(SnackBar::Closed::timeout);

    // A delivery message taken away is followed by the notice as well.
    const Task<bool> removed = exportSessionSheet(page, container, loader, reader);
    waitFor(removed);
    ASSERT_TRUE(removed.result());
    // Destroys the message without closing it, so a notice that waited only for a close would
    // never come.
    delete AppSnack::current(navigator.window());
    gone();
    SnackBar* told = AppSnack::current(navigator.window());
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->text(), notice);
    told->close(SnackBar::Closed::timeout);
    gone();

    // No plan: nothing written, nothing said.
    const SessionSheetReader none
        = []() -> Task<std::optional<SessionSheet>> { co_return std::nullopt; };
    const Task<bool> nothing = exportSessionSheet(page, container, loader, none);
    waitFor(nothing);
    EXPECT_FALSE(nothing.result());
    // Two files from the loop, one from the replaced message and one from the deleted message make
    // 4; the export without a plan adds none.
    EXPECT_EQ(QDir(home.filePath(QStringLiteral("Downloads"))).entryList(QDir::Files).size(), 4);
}

TEST_F(SessionSheetFlowTest, AFailureIsToldWithItsText)
{
    const SessionSheetReader failing = []() -> Task<std::optional<SessionSheet>> {
        // The reader fails before any play is needed, so the empty loader passed below is not
        // called.
        throw StateError(QStringLiteral("Could not access Downloads"));
        co_return std::nullopt;
    };
    const Task<bool> done = exportSessionSheet(page, container, {}, failing);
    waitFor(done);
    // The failure is not passed on as a task error: the action answers false and tells the user
    // itself, with the error's own text after a fixed opening.
    EXPECT_FALSE(done.result());
    SnackBar* snack = AppSnack::current(navigator.window());
    ASSERT_NE(snack, nullptr);
    EXPECT_TRUE(snack->text().startsWith(QStringLiteral("The session sheet could not be made: ")));
    EXPECT_TRUE(snack->text().endsWith(QStringLiteral("Could not access Downloads")))
        << snack->text().toStdString();
    EXPECT_EQ(shown<ExportProgressDialog>("export_progress_dialog"), nullptr);
}

// The owner's links as the backend lists them; the list can be made to fail.
class ListedShares final : public CloudShareService {
public:
    Task<std::vector<ShareInfo>> listMyShares() override
    {
        // Checked on each call, so a test can switch the failure on and off under a container that
        // already holds this service.
        if (fails)
            throw std::runtime_error("offline");
        co_return shares;
    }
    std::vector<ShareInfo> shares;
    bool fails = false;
};

// A fixed sign-in state.
class FixedAuth final : public Auth {
public:
    explicit FixedAuth(AuthStatus status)
        : m_status(status)
    {
    }
    // Ready at once, so the sign-in state is known on the first read and no loading phase comes
    // between.
    Task<AuthState> build() override
    {
        AuthState state;
        state.status = m_status;
        return Task<AuthState>::ready(state);
    }

private:
    AuthStatus m_status;
};

std::vector<state::Override> linkSourceOverrides(
    AuthStatus status, std::shared_ptr<CloudShareService> backend)
{
    // The sign-in object is made by the provider, but the backend is shared with the test, which
    // can go on changing it. A null backend stands for having no share service.
    return { authProvider.overrideWith([status] { return std::make_shared<FixedAuth>(status); }),
        cloudShareServiceProvider.overrideWithValue(std::move(backend)) };
}

TEST(LibrarySheetLinks, TheUsersListOfLinksNoneWhenItCannotBeReadAndEmptyWhenSignedOut)
{
    // Runs one listing to its end. An absent list means unchecked; a list that is there but empty
    // means there are no links.
    const auto listedOf = [](state::ProviderContainer& container) {
        const Task<std::optional<std::vector<ShareInfo>>> listing
            = container.read(sheetLinkSourceProvider)->listed();
        waitFor(listing);
        return listing.result();
    };
    state::ProviderContainer without { linkSourceOverrides(AuthStatus::authenticated, nullptr) };
    EXPECT_EQ(listedOf(without), std::nullopt) << "no share service: unchecked";

    auto backend = std::make_shared<ListedShares>();
    ShareInfo info;
    info.id = QStringLiteral("row-1");
    info.shareId = QStringLiteral("share_1");
    info.strategyId = QStringLiteral("strategy_1");
    backend->shares = { info };
    state::ProviderContainer with { linkSourceOverrides(AuthStatus::authenticated, backend) };
    const std::optional<std::vector<ShareInfo>> listed = listedOf(with);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].shareId, QStringLiteral("share_1"));
    // The same container is asked again and now gives nothing, so the earlier list is not served
    // from a cache.
    backend->fails = true;
    EXPECT_EQ(listedOf(with), std::nullopt) << "a failed read: unchecked, not an empty list";

    // Signed out, with share records on the device: no links to find, and nothing unchecked.
    for (const AuthStatus status : { AuthStatus::unauthenticated, AuthStatus::anonymous }) {
        // The backend is still set to fail here, so an empty list shows that being signed out is
        // decided without reading it.
        state::ProviderContainer signedOut { linkSourceOverrides(status, backend) };
        const std::optional<std::vector<ShareInfo>> none = listedOf(signedOut);
        ASSERT_TRUE(none) << int(status);
        EXPECT_TRUE(none->empty());
    }
    backend->fails = false;

    // The source is made once and kept for the run, watched or not.
    EXPECT_EQ(with.read(sheetLinkSourceProvider), with.read(sheetLinkSourceProvider));

    // Offline the backend's clock is the device's.
    const Task<DateTime> now = with.read(sheetLinkSourceProvider)->now();
    waitFor(now);
    // The values are in microseconds, so the two clocks may lie less than 5 seconds apart, enough
    // for a slow machine between the two readings.
    EXPECT_LT(
        std::abs(now.result().microsecondsSinceEpoch - DateTime::now().microsecondsSinceEpoch),
        5'000'000);
}

} // namespace
} // namespace velmora
