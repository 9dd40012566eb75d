/*
 * Exercises the engine around the boxes: how names map to open boxes and files, how lock files are
 * handled, what a failed open leaves behind, and the wording of errors. Boxes are mostly opened
 * through the fixture, which passes the temporary folder as the path; calling openBox() without a
 * path instead depends on an earlier init(). An open box stays registered under its lower-cased
 * name until it is closed, and opening that name again returns the same object.
 */
#include "box_test_support.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "box_store/internal/storage_backend.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace velmora::box_store::testing {
namespace {

using BoxEngine = BoxFixture;

TEST_F(BoxEngine, NamesAreOneBoxWhateverTheirCase)
{
    auto upper = open("MyBox");
    auto lower = open("mybox");
    EXPECT_EQ(upper.get(), lower.get());
    EXPECT_EQ(upper->name(), "mybox");
    EXPECT_TRUE(QFile::exists(boxPath("mybox")));
    EXPECT_TRUE(QFile::exists(folder() + "/mybox.lock"));
    EXPECT_EQ(engine().box("MYBOX").get(), upper.get());
}

TEST_F(BoxEngine, ClosingForgetsTheBoxAndReopeningLoadsAgain)
{
    auto first = open("plays");
    first->put(1, "a");
    first->close();
    EXPECT_FALSE(engine().isBoxOpen("plays"));
    // The closed box is still held in first, so differing addresses show that a new box was built
    // and its value read from the file.
    auto second = open("plays");
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->get(1), BoxValue("a"));
}

TEST_F(BoxEngine, AFailedOpenLeavesNothingBehindAndCanBeRetried)
{
    // The file is 100 bytes, 4 from the hex text and 96 of filler, and does not parse as a frame.
    writeFile(boxPath("bad"), hex("64000000") + QByteArray(96, 'x'));
    EXPECT_THROW(open("bad"), BoxStoreError);
    EXPECT_FALSE(engine().isBoxOpen("bad"));
    EXPECT_FALSE(QFile::exists(folder() + "/bad.lock"));
    // The same engine opens the same name again. This works only if the failed attempt left
    // neither a registered box nor a lock file in the way.
    writeFile(boxPath("bad"), {});
    EXPECT_EQ(open("bad")->length(), 0);
}

TEST_F(BoxEngine, OpensInTheHomeFolderOnceInitialised)
{
    EXPECT_THROW(engine().openBox("nowhere"), BoxStoreError);
    // The folder does not exist yet and the path ends in a slash; both have to be coped with.
    engine().init(folder() + "/home/");
    auto box = engine().openBox("meta");
    EXPECT_TRUE(QFile::exists(folder() + "/home/meta.box"));
    box->put("k", 1);
    // The box is still open and referenced here when its file is deleted.
    engine().deleteBoxFromDisk("meta");
    EXPECT_FALSE(QFile::exists(folder() + "/home/meta.box"));
}

TEST_F(BoxEngine, ALeftoverLockFileIsRewrittenAndAnIsolatedOneWarns)
{
    writeFile(folder() + "/plays.lock", R"({"isolated":true})");
    // Capturing must begin before the open, since that is when the leftover lock file is read and
    // the warning logged.
    LogCapture log;
    auto box = open("plays");
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("WARNING: The box")) << log.lines[0].toStdString();
    EXPECT_EQ(readFile(folder() + "/plays.lock"), R"({"isolated":false})");
    // Without this close the loop below would get the already open box back and never look at the
    // lock file.
    box->close();
    // Text that is not JSON, an empty file and a null flag all count as not isolated, so they give
    // no warning and do not stop the open.
    for (const char* leftover : { "not json", "", R"({"isolated":null})" }) {
        writeFile(folder() + "/plays.lock", leftover);
        LogCapture quiet;
        open("plays")->close();
        EXPECT_TRUE(quiet.lines.isEmpty()) << leftover;
    }
}

TEST_F(BoxEngine, BoxesOfACipherReadBackThroughTheEngine)
{
    auto cipher = std::make_shared<BoxAesCipher>(QByteArray(32, '\x33'));
    auto box = open("sealed", cipher);
    box->putAll({ { "text", "hello" }, { 1, BoxValue::bytes(QByteArray(100, '\x01')) } });
    // Makes sure the cipher was really applied: a box that ignored it would pass the read-back
    // checks below.
    EXPECT_FALSE(readFile(boxPath("sealed")).contains("hello"));
    restart();
    auto again = open("sealed", cipher);
    EXPECT_EQ(again->get("text"), BoxValue("hello"));
    EXPECT_EQ(again->get(1).toBytes().size(), 100);
}

TEST_F(BoxEngine, StoredEntryListsNeedTheirBoxOpen)
{
    const BoxListRef list { "Others", { BoxKey(1) } };
    // The list was made with "Others", but the message shows the lower-cased name under which
    // boxes are registered.
    EXPECT_EQ(thrownText([&] { resolveBoxList(list, engine()); }),
        "BoxStoreError: To use this list, you have to open the box \"others\" first.");
    auto others = open("others");
    // Key 1 is not in the box yet. A listed key without an entry is left out of the result instead
    // of raising an error.
    EXPECT_TRUE(resolveBoxList(list, engine()).empty());
    others->put(1, "x");
    // Once the key exists its value is looked at, and a plain string is refused. Only the fact
    // that it throws is checked, not the text.
    EXPECT_NE(thrownText([&] { resolveBoxList(list, engine()); }), "<none>");
}

TEST(BoxStoreSetup, HomeIsTheDocumentsFolderAndToolkitAdaptersAreRegistered)
{
    BoxStore engine;
    BoxStoreSetup::initForApp(engine);
    EXPECT_EQ(engine.homePath(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QDir::separator()
            + "velmora_data");
    EXPECT_TRUE(engine.isAdapterRegistered(200));
    EXPECT_TRUE(engine.isAdapterRegistered(201));
    // Registering the same type id twice normally throws, so setup has to notice that its adapters
    // are already there.
    EXPECT_NO_THROW(BoxStoreSetup::initForApp(engine)); // a second start registers nothing
    LogCapture log;
    engine.init(engine.homePath()); // from the main thread: no warning
    EXPECT_TRUE(log.lines.isEmpty());
}

// Every message the engine itself raises, worded exactly.
TEST_F(BoxEngine, ErrorMessages)
{
    TypeRegistry registry;
    auto closed = open("closed");
    closed->close();
    // Opened with a value type, so that the later lookup without one fails on the type and not on
    // a missing box.
    auto typed = engine().openBox(
        "typed", { .path = folder(), .encryptionCipher = nullptr, .valueType = "Strategy" });
    writeFile(boxPath("corrupt"), hex("64000000") + QByteArray(96, 'x'));
    // Opened ahead of the table because its action needs a live box whose file can be changed
    // underneath it.
    auto compacting = open("compacting");
    struct Case {
        const char* message;
        std::function<void()> action;
    };
    const Case cases[] = {
        { "RangeError: Not enough bytes available.",
            [&] { decode(hex("04 05000000 61"), nullptr); } },
        { "BoxStoreError: Unsupported key type. Frame might be corrupted.",
            [&] { decode(hex("0c 01000000 01 61 07 00"), nullptr); } },
        { "BoxStoreError: Cannot write, unknown type: "
          "velmora::box_store::testing::UnregisteredRecord. Did you forget to register an adapter?",
            [&] { encode(BoxValue::object(UnregisteredRecord {}), &registry); } },
        { "BoxStoreError: TypeId 65440 not allowed. Type ids must be in the range 0 <= typeId <= "
          "65439.",
            [&] { TypeRegistry::calculateTypeId(65440, false); } },
        { "BoxStoreError: There is already a TypeAdapter for typeId 200.",
            [&] {
                // The first registration succeeds and the second raises the error, so this action
                // depends on the registry not having the adapter beforehand.
                registry.registerAdapter(std::make_shared<ColorAdapter>());
                registry.registerAdapter(std::make_shared<ColorAdapter>());
            } },
        { "Invalid argument(s): The encryption key has to be a 32 byte (256 bit) array.",
            [&] { BoxAesCipher cipher(QByteArray(16, 'k')); } },
        { "Invalid argument(s): Invalid or corrupted pad block",
            [&] {
                // The 32 bytes are long enough for a vector and one block, so the size is accepted
                // and it is the decrypted padding that fails.
                BoxAesCipher cipher(QByteArray(32, 'k'));
                uint8_t out[32];
                cipher.decrypt(
                    reinterpret_cast<const uint8_t*>(QByteArray(32, 'z').constData()), 32, out);
            } },
        { "BoxStoreError: Box not found. Did you forget to call BoxStore.openBox()?",
            [&] { engine().box("nothing"); } },
        { "BoxStoreError: The box \"typed\" is already open and of type Box<Strategy>.",
            [&] { engine().box("typed"); } },
        { "BoxStoreError: You need to initialize BoxStore or provide a path to store the box.",
            [&] { engine().openBox("nowhere"); } },
        { "BoxStoreError: Box has already been closed.", [&] { closed->put(1, 1); } },
        { "BoxStoreError: Could not read the box. The encryption cipher may be wrong or the box "
          "may "
          "be corrupted.",
            [&] { open("corrupt"); } },
        { "BoxStoreError: Could not compact box: Unexpected EOF.",
            [&] {
                // Thirty writes to one key leave 29 superseded frames, too few to compact
                // automatically. Cutting the file to 10 bytes then makes the explicit compact()
                // run out of data while copying the live frame.
                for (int i = 0; i < 30; ++i)
                    compacting->put(1, i);
                QFile::resize(boxPath("compacting"), 10);
                compacting->compact();
            } },
        { "Invalid argument(s) (path): Must not be null",
            [&] { BackendManager::deleteBox("x", {}); } },
        { "BoxStoreError: To use this list, you have to open the box \"gone\" first.",
            [&] {
                // Even an empty list of keys needs its box to be open, as the box is looked up
                // before any key.
                resolveBoxList({ "gone", {} }, engine());
            } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(thrownText(c.action), QString::fromUtf8(c.message));
}

} // namespace
} // namespace velmora::box_store::testing
