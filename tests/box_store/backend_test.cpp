/*
 * Damages, cuts, copies and deletes box files on disk, then checks that opening them gives back
 * the records that are still whole or fails with a known error. Most tests follow one path: write
 * a file through the engine or byte by byte, open it, compare the entries and the file's length,
 * and write once more to prove the box is still usable. The compaction test works on copies taken
 * through a hook at each step. The lock test starts this same program again as a second process,
 * steered by two environment variables.
 */
#include "box_test_support.h"

#include "box_store/crypto/box_aes_cipher.h"
#include "box_store/internal/box_store_internal.h"
#include "box_store/internal/crc32.h"
#include "box_store/internal/storage_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <random>

namespace velmora::box_store::testing {
namespace {

using BoxRecovery = BoxFixture;

// One text serves both a wrong cipher and a damaged first frame, so the tests for either compare
// with it.
const QString kCouldNotRead
    = QStringLiteral("BoxStoreError: Could not read the box. The encryption "
                     "cipher may be wrong or the box may be corrupted.");

// Writes the frames one after another without a cipher, which gives the bytes of an unencrypted
// box file.
QByteArray plainFrames(std::initializer_list<FramePtr> frames)
{
    // The writer is given a pointer to the registry, so the registry is declared first and
    // outlives it.
    const TypeRegistry registry;
    BinaryWriter writer(&registry);
    for (const FramePtr& f : frames)
        writer.writeFrame(*f, nullptr);
    return toBytes(writer.toBytes());
}

TEST_F(BoxRecovery, DamagedFilesOpenAsFarAsTheirFramesAreGood)
{
    const QByteArray three
        = plainFrames({ Frame::put(1, "a"), Frame::put(2, "b"), Frame::put(3, "c") });
    // A frame starts with its length in four bytes, low byte first: 64000000 is 100. With 56 bytes
    // after it the file ends at 60, so the frame is incomplete; with 96 it is exactly 100 bytes
    // long and only its content is bad.
    QByteArray hundred = hex("64000000");
    hundred += QByteArray(56, 'x');
    QByteArray fullButBad = hex("64000000") + QByteArray(96, 'x');
    struct Case {
        const char* name;
        QByteArray file;
        int64_t entries; // -1: the open fails
        int64_t cutTo; // the file length after the open
        bool recovers;
    };
    // An incomplete first frame is treated as a torn write and cut away, but a complete one that
    // does not check out makes the open fail. After good frames, damage of either kind is cut off:
    // ten bytes of 0x55 claim a length of 0x55555555, far past the end.
    const Case cases[] = {
        { "empty", {}, 0, 0, false },
        { "3 bytes", "abc", 0, 0, true },
        { "first frame runs past the end", hundred, 0, 0, true },
        { "first frame complete but bad", fullButBad, -1, 100, false },
        { "a later frame claims 2 GB", three + hex("ffffff7f 00"), 3, three.size(), true },
        { "good frames then noise", three + QByteArray(10, '\x55'), 3, three.size(), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // The index comes from the address of c, so the loop has to take the cases by reference.
        const QString name = QStringLiteral("case%1").arg(&c - cases);
        writeFile(boxPath(name), c.file);
        LogCapture log;
        if (c.entries < 0) {
            // A refused open must leave nothing behind: no open box, no lock file, and the file's
            // bytes as they were.
            EXPECT_EQ(thrownText([&] { open(name); }), kCouldNotRead);
            EXPECT_FALSE(engine().isBoxOpen(name));
            EXPECT_FALSE(QFile::exists(folder() + "/" + name + ".lock"));
            EXPECT_EQ(readFile(boxPath(name)), c.file);
            continue;
        }
        auto box = open(name);
        EXPECT_EQ(box->length(), c.entries);
        // An empty file has nothing to cut, so it opens without the recovery message.
        EXPECT_EQ(log.count("Recovering corrupted box."), c.recovers ? 1 : 0);
        EXPECT_EQ(readFile(boxPath(name)).size(), c.cutTo);
        box->put("next", 1);
        // The new record must go in behind the kept frames; the bytes up to the cut have to stay
        // those of the original file.
        EXPECT_EQ(readFile(boxPath(name)).left(static_cast<qsizetype>(c.cutTo)),
            c.file.left(static_cast<qsizetype>(c.cutTo)));
    }
}

TEST_F(BoxRecovery, ABoxCannotBeReadWithAnotherCipherOrWithoutOne)
{
    auto key = std::make_shared<BoxAesCipher>(QByteArray(32, '\x11'));
    auto box = open("secret", key);
    box->put("k", "v");
    box->close();
    const QByteArray bytes = readFile(boxPath("secret"));
    EXPECT_EQ(thrownText([&] { open("secret"); }), kCouldNotRead);
    EXPECT_EQ(
        thrownText([&] { open("secret", std::make_shared<BoxAesCipher>(QByteArray(32, '\x12'))); }),
        kCouldNotRead);
    // Neither failed open may shorten or rewrite the file, or the right key could no longer read
    // it.
    EXPECT_EQ(readFile(boxPath("secret")), bytes);
    EXPECT_EQ(open("secret", key)->get("k"), BoxValue("v"));
}

// Every earlier batch survives any cut or single damaged byte in the last one, and the box
// takes new writes afterwards.
TEST_F(BoxRecovery, TornOrDamagedLastBatchKeepsEveryEarlierRecord)
{
    for (bool encrypted : { false, true }) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        auto cipher = encrypted ? std::make_shared<BoxAesCipher>(QByteArray(32, '\x21')) : nullptr;
        restart();
        const QString name = encrypted ? "sealed" : "plain";
        auto box = open(name, cipher);
        std::vector<Box::Entry> earlier;
        for (int batch = 0; batch < 3; ++batch) {
            std::vector<Box::Entry> entries = { { batch, QStringLiteral("value %1").arg(batch) },
                { QStringLiteral("s%1").arg(batch), batch * 1.5 } };
            box->putAll(entries);
        }
        // Puts a delete frame among the earlier records too: six entries were written, five remain
        // to be found after each damage.
        box->deleteKey("s1");
        earlier = box->toMap();
        // Taken before the last batch, so it is the offset of that batch's first byte and the
        // start of the damage below.
        const int64_t lastStart = BoxStoreInternal::backend(*box).writeOffset();
        box->putAll(
            { { 0, "changed" }, { "s9", BoxValue::intList({ 1, 2, 3 }) }, { "new", true } });
        box->close();
        const QByteArray full = readFile(boxPath(name));
        // Makes sure the batch is long enough for the loops below to run over a real range of
        // positions.
        ASSERT_GT(full.size(), lastStart + 30);

        const auto check = [&](const QByteArray& damaged, const char* what, qsizetype at) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(what).arg(at).toStdString());
            restart();
            writeFile(boxPath(name), damaged);
            LogCapture quiet;
            auto reopened = open(name, cipher);
            const auto map = reopened->toMap();
            for (const auto& [key, value] : earlier) {
                const auto it = std::find_if(
                    map.begin(), map.end(), [&](const Box::Entry& e) { return e.first == key; });
                ASSERT_NE(it, map.end()) << key.displayText().toStdString();
                // Key 0 is the one earlier key that the last batch writes again. Depending on
                // where the damage falls it holds "value 0" or "changed", so only its presence is
                // checked.
                if (!(key == BoxKey(0))) {
                    EXPECT_EQ(it->second, value);
                }
            }
            // The damaged tail must be gone from the file as well, or the next write would not
            // directly follow the last good frame.
            EXPECT_EQ(
                BoxStoreInternal::backend(*reopened).writeOffset(), readFile(boxPath(name)).size());
            reopened->put("after", 7);
            restart();
            auto again = open(name, cipher);
            EXPECT_EQ(again->get("after"), BoxValue(7));
            // One more than before: the new record was added and none of those recovered was lost
            // by the second open.
            EXPECT_EQ(again->length(), static_cast<int64_t>(map.size()) + 1);
        };
        // Runs from the whole batch missing to just its last byte missing.
        for (qsizetype cut = lastStart; cut < full.size(); ++cut)
            check(full.left(cut), "cut", cut);
        for (qsizetype at = lastStart; at < full.size(); ++at) {
            QByteArray flipped = full;
            // Inverts all eight bits of one byte, so the stored byte differs at each position,
            // including those of lengths and checksums.
            flipped[at] = static_cast<char>(flipped[at] ^ 0xff);
            check(flipped, "flip", at);
        }
    }
}

// Takes a copy of the box's files at each step of a compaction, as a crash there would leave
// them, and opens every copy.
TEST_F(BoxRecovery, InterruptedCompactionLosesNothing)
{
    // 100 keys, of which 0 to 59 are then overwritten, leave 60 dead frames in the file. The live
    // values are i + 1000 for those keys and i for the rest.
    auto box = open("plays");
    for (int i = 0; i < 100; ++i)
        box->put(i, i);
    for (int i = 0; i < 60; ++i)
        box->put(i, i + 1000);
    std::vector<Box::Entry> live = box->toMap();
    live.back().second = "last"; // key 99, written by the batch that compacts

    std::vector<std::pair<QString, StorageBackend::CompactionStep>> snapshots;
    QTemporaryDir copies;
    // Must be set before the put that starts the compaction; the steps are reported while that put
    // runs.
    BoxStoreInternal::setCompactionHookForTesting(
        BoxStoreInternal::backend(*box), [&](StorageBackend::CompactionStep step) {
            const QString dir
                = copies.path() + QStringLiteral("/step%1").arg(static_cast<int>(step));
            QDir().mkpath(dir);
            // A copy of a file that does not exist simply fails, so a snapshot holds the files
            // that were there at that step.
            for (const char* ext : { ".box", ".boxc" })
                QFile::copy(folder() + "/plays" + ext, dir + "/plays" + ext);
            snapshots.emplace_back(dir, step);
        });
    box->put(99, "last"); // starts the compaction
    // The lines below index the three snapshots, so a different count has to end the test here.
    ASSERT_EQ(snapshots.size(), 3u);
    EXPECT_TRUE(QFile::exists(snapshots[0].first + "/plays.boxc"));
    EXPECT_TRUE(QFile::exists(snapshots[1].first + "/plays.boxc"));
    EXPECT_FALSE(QFile::exists(snapshots[2].first + "/plays.boxc"));

    // Where the rename is not atomic, only the compaction file may be left.
    const QString onlyCompaction = copies.path() + "/only_boxc";
    QDir().mkpath(onlyCompaction);
    // The second step's file is used because, with no .box beside it, it must supply all 100
    // entries by itself.
    QFile::copy(snapshots[1].first + "/plays.boxc", onlyCompaction + "/plays.boxc");

    std::vector<QString> dirs;
    for (const auto& s : snapshots)
        dirs.push_back(s.first);
    dirs.push_back(onlyCompaction);
    for (const QString& dir : dirs) {
        SCOPED_TRACE(dir.toStdString());
        // The box of the same name is still open in the fixture's engine, so each copy is opened
        // by an engine of its own.
        BoxStore fresh;
        LogCapture log;
        auto reopened = fresh.openBox("plays", { .path = dir, .encryptionCipher = nullptr });
        EXPECT_EQ(reopened->toMap(), live);
        EXPECT_FALSE(QFile::exists(dir + "/plays.boxc"));
        // A compaction file beside a .box is dropped without the message; it is restored only
        // where it stands alone.
        EXPECT_EQ(log.count("Restoring compacted file."), dir == onlyCompaction ? 1 : 0);
    }
}

TEST_F(BoxRecovery, DeletingABoxThatIsNotOpenRemovesItsFiles)
{
    for (const char* ext : { ".box", ".boxc", ".lock" })
        writeFile(folder() + "/old" + ext, "x");
    // "OLD" removes the files named "old": the name is lowercased before it becomes a file name.
    engine().deleteBoxFromDisk("OLD", folder());
    for (const char* ext : { ".box", ".boxc", ".lock" })
        EXPECT_FALSE(QFile::exists(folder() + "/old" + ext)) << ext;
    EXPECT_EQ(thrownText([&] { engine().deleteBoxFromDisk("none", folder()); }), "<none>");
    EXPECT_EQ(thrownText([&] { engine().deleteBoxFromDisk("none"); }),
        "Invalid argument(s) (path): Must not be null");
    auto box = open("open");
    box->put(1, 1);
    // Deleting an open box closes it first and takes its lock file along.
    engine().deleteBoxFromDisk("open", folder());
    EXPECT_FALSE(box->isOpen());
    EXPECT_FALSE(QFile::exists(boxPath("open")));
    EXPECT_FALSE(QFile::exists(folder() + "/open.lock"));
}

// Runs this test program again as a second process that tries to open the same box.
int runSecondProcess(const QString& folder, const char* expect, QString* output)
{
    QProcess child;
    // The child gets the whole environment plus two variables: the folder, and which outcome it
    // should expect.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELMORA_BOX_LOCK_DIR", folder);
    env.insert("VELMORA_BOX_LOCK_EXPECT", expect);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=BoxLockSecondProcess.OpensTheBox" });
    // A child that does not start or finish within two minutes gives -1, with the output left
    // untouched. Otherwise 0 means that the child's own expectations held.
    if (!child.waitForFinished(120000))
        return -1;
    *output = QString::fromUtf8(child.readAllStandardOutput());
    return child.exitCode();
}

TEST_F(BoxRecovery, ASecondProcessCannotOpenAnOpenBox)
{
    auto box = open("plays");
    box->put("k", 1);
    QString output;
    ASSERT_EQ(runSecondProcess(folder(), "locked", &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("FileSystemException: lock failed, path = '" + folder()
        + "/plays.lock' (OS Error: Resource temporarily unavailable, "
          "errno = 11)"))
        << output.toStdString();
    // The failed opener left the holder's lock file alone.
    EXPECT_TRUE(QFile::exists(folder() + "/plays.lock"));
    // The holder must still be able to write after the refused attempt; closing then releases the
    // lock, and the same child run succeeds.
    box->put("still", 2);
    box->close();
    ASSERT_EQ(runSecondProcess(folder(), "opens", &output), 0) << output.toStdString();
}

TEST(BoxLockSecondProcess, OpensTheBox)
{
    const QString folder = qEnvironmentVariable("VELMORA_BOX_LOCK_DIR");
    // In an ordinary run of the tests the variable is not set, and this test has nothing to do.
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the second process of the lock test";
    BoxStore engine;
    const QString text = thrownText([&] {
        auto box = engine.openBox("plays", { .path = folder, .encryptionCipher = nullptr });
        // In the "locked" case openBox throws and this line is not reached. A failed check here
        // makes the child's exit code non-zero, which the parent sees.
        EXPECT_EQ(box->get("k"), BoxValue(1));
    });
    // Printed so that the parent can look for the full error text, path and errno included, in the
    // child's output.
    std::printf("second process: %s\n", text.toUtf8().constData());
    if (qEnvironmentVariable("VELMORA_BOX_LOCK_EXPECT") == "locked")
        EXPECT_TRUE(text.startsWith("FileSystemException: lock failed")) << text.toStdString();
    else
        EXPECT_EQ(text, "<none>");
}

} // namespace
} // namespace velmora::box_store::testing

namespace velmora::box_store::testing {
namespace {

// Random bytes, and random bytes framed with good checksums, as box files: each opens (perhaps
// after recovery) or fails with one of the engine's errors.
TEST_F(BoxRecovery, RandomFilesOpenOrFailCleanly)
{
    // The fixed seed gives the same 300 files on each run, so a failing round can be repeated.
    std::mt19937 random(12345);
    int opened = 0;
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        const int frames = static_cast<int>(random() % 4);
        for (int f = 0; f < frames; ++f) {
            QByteArray body(static_cast<qsizetype>(random() % 40), '\0');
            for (auto& b : body)
                b = static_cast<char>(random());
            if (round % 2 == 0 && body.size() > 2) {
                body[0] = static_cast<char>(random() % 3); // mostly valid key tags
                body[1] = static_cast<char>(random() % 4);
            }
            // The length counts itself and the checksum, four bytes each: a body of 10 bytes gives
            // 18.
            const uint32_t length = static_cast<uint32_t>(body.size() + 8);
            QByteArray frame(reinterpret_cast<const char*>(&length), 4);
            frame += body;
            // The checksum covers the length and the body and is correct, so the frame gets past
            // that check and its random content reaches the code that decodes keys and values.
            const uint32_t crc = crc32Compute(reinterpret_cast<const uint8_t*>(frame.constData()),
                static_cast<size_t>(frame.size()));
            frame.append(reinterpret_cast<const char*>(&crc), 4);
            bytes += frame;
        }
        // Cuts off anything from no byte to the whole file. The + 1 allows the full cut and avoids
        // a division by zero when no frame was made.
        if (round % 3 == 0)
            bytes.chop(static_cast<qsizetype>(random() % (bytes.size() + 1)));
        if (round % 5 == 0)
            for (int i = 0; i < 8; ++i)
                bytes.append(static_cast<char>(random()));
        restart();
        const QString name = QStringLiteral("random%1").arg(round);
        writeFile(boxPath(name), bytes);
        LogCapture quiet;
        try {
            auto box = open(name);
            // A box counts as opened only once it has also taken a write. Exceptions other than
            // the two types caught below escape and fail the test.
            box->put("usable", 1);
            ++opened;
        } catch (const BoxStoreError&) {
            ++refused;
        } catch (const PlatformError&) {
            ++refused;
        }
        // A lock file may remain only while its box is open; a refused file must not leave one.
        EXPECT_FALSE(QFile::exists(folder() + "/" + name + ".lock") && !engine().isBoxOpen(name));
    }
    // Both outcomes have to occur, or the generated files would be testing just one of the two
    // paths.
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace velmora::box_store::testing
