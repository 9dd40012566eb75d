/*
 * Checks that one process holds a name and that later ones hand it their arguments, using real
 * local sockets in a temporary runtime folder. Both ends live in this process and thread, so a
 * message arrives only while pumpEvents runs the event loop; the receiving side must have claimed
 * the name and set its handler before anything is sent. The message format itself is checked apart
 * from the sockets, with a table of inputs and a round trip.
 */
#include "core/platform/pipe_message.h"
#include "platform/local_single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora {

namespace {

// Runs the event loop until `done` holds or 3 s pass (socket traffic needs the real loop).
template<typename F> bool pumpEvents(F done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met by the last round of events still counts after the time
    // is up.
    return done();
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QString runtime() const { return m_dir.path(); }
    QTemporaryDir m_dir;
};

TEST_F(SingleInstanceTest, SecondClaimSendsItsListToTheFirst)
{
    LocalSingleInstance first(runtime());
    ASSERT_EQ(first.claim(QStringLiteral("velmora_data")), SingleInstance::Claim::primary);
    std::vector<QByteArray> received;
    first.onMessage([&](const QByteArray& message) { received.push_back(message); });

    // The empty list is sent too: a start without arguments must still reach the first instance as
    // a message.
    for (const QStringList& arguments :
        { QStringList { QStringLiteral("velmora://open?data=x") }, QStringList {} }) {
        // Made anew in each pass and gone at its end, as a second process would be, while `first`
        // keeps the name.
        LocalSingleInstance second(runtime());
        ASSERT_EQ(second.claim(QStringLiteral("velmora_data")), SingleInstance::Claim::secondary);
        EXPECT_TRUE(second.send(PipeMessage::encode(arguments)));
        // One more than so far: 1 in the first pass, 2 in the second.
        const size_t expected = received.size() + 1;
        ASSERT_TRUE(pumpEvents([&] { return received.size() == expected; }));
        EXPECT_EQ(PipeMessage::decode(received.back()), arguments);
    }
}

// Where the platform cannot hold the name (no runtime folder, or a socket it cannot listen on:
// here a path longer than a local socket's address takes), the process runs as the only one.
TEST_F(SingleInstanceTest, UnavailableWhereTheSocketCannotBeHeld)
{
    LocalSingleInstance alone(runtime() + QStringLiteral("/missing"));
    EXPECT_EQ(alone.claim(QStringLiteral("velmora_data")), SingleInstance::Claim::unavailable);

    // A folder name of 120 characters is valid on disk, but with the runtime path before it the
    // socket's path no longer fits the 108 bytes Linux gives a local address.
    const QString deep = runtime() + QStringLiteral("/") + QString(120, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(deep));
    LocalSingleInstance unheld(deep);
    EXPECT_EQ(unheld.claim(QStringLiteral("velmora_data")), SingleInstance::Claim::unavailable);
}

TEST_F(SingleInstanceTest, StaleSocketOfACrashedInstanceDoesNotBlock)
{
    // A socket file that nobody listens on any more.
    const QString path = runtime() + QStringLiteral("/velmora_data");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed, so the path copied into sun_path is followed by a NUL.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // Binding creates the socket file and closing the descriptor does not remove it, which leaves
    // what a crashed process leaves: a file with no listener.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    LocalSingleInstance next(runtime());
    // The claim has to get past the dead file; treating any existing socket as a running instance
    // would make this one secondary.
    EXPECT_EQ(next.claim(QStringLiteral("velmora_data")), SingleInstance::Claim::primary);
}

TEST_F(SingleInstanceTest, OverlongAndSilentMessagesAreDroppedWhole)
{
    LocalSingleInstance first(runtime());
    ASSERT_EQ(first.claim(QStringLiteral("velmora_data")), SingleInstance::Claim::primary);
    std::vector<QByteArray> received;
    first.onMessage([&](const QByteArray& message) { received.push_back(message); });

    // 16,384 bytes: dropped, never handed on truncated.
    {
        QLocalSocket peer;
        peer.connectToServer(first.socketPath());
        ASSERT_TRUE(peer.waitForConnected(1000));
        // The brackets and quotes add 4 bytes, so 16,388 are sent, beyond the 16,383 that the next
        // block gets through.
        const QByteArray huge = "[\"" + QByteArray(16384, 'a') + "\"]";
        peer.write(huge);
        peer.waitForBytesWritten(1000);
        // The result is not asserted: the pump gives the receiver time to read and to hand on a
        // message it should have dropped, which the count at the end would show.
        pumpEvents([&] { return peer.state() == QLocalSocket::UnconnectedState; });
        peer.abort();
    }
    // Exactly the largest allowed size arrives.
    {
        QLocalSocket peer;
        peer.connectToServer(first.socketPath());
        ASSERT_TRUE(peer.waitForConnected(1000));
        // 16,379 letters and 4 bytes of brackets and quotes make exactly 16,383.
        const QByteArray fits = "[\"" + QByteArray(16383 - 4, 'b') + "\"]";
        ASSERT_EQ(fits.size(), 16383);
        peer.write(fits);
        peer.waitForBytesWritten(1000);
        peer.disconnectFromServer();
        ASSERT_TRUE(pumpEvents([&] { return !received.empty(); }));
    }
    // One message, the second peer's; a truncated piece of the first would make it two.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].size(), 16383);
    EXPECT_EQ(PipeMessage::decode(received[0])->front().size(), 16379);
}

TEST(PipeMessage, DecodeTable)
{
    struct Case {
        QByteArray message;
        std::optional<QStringList> expected;
    };
    // Elements that are not strings come back as their JSON text, so 1 becomes "1". Anything but a
    // complete array gives no list, and so does the last row, which is valid JSON but 16,404 bytes
    // long.
    const std::vector<Case> cases = {
        { "[]", QStringList {} },
        { R"(["velmora://s/abc#key","--x"])",
            QStringList { QStringLiteral("velmora://s/abc#key"), QStringLiteral("--x") } },
        { R"([1, true, null, {"a":2}])",
            QStringList { QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("null"),
                QStringLiteral("{\"a\":2}") } },
        { "not json", std::nullopt },
        { R"({"a":1})", std::nullopt },
        { R"("text")", std::nullopt },
        { "[\"unterminated", std::nullopt },
        { QByteArray(), std::nullopt },
        { "[\"" + QByteArray(16400, 'x') + "\"]", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.left(40).constData());
        EXPECT_EQ(PipeMessage::decode(c.message), c.expected);
    }
    // Quotes, a letter outside ASCII and an empty element are the parts that escaping or splitting
    // could lose.
    const QStringList round { QStringLiteral("é \"quoted\""), QString() };
    EXPECT_EQ(PipeMessage::decode(PipeMessage::encode(round)), round);
}

} // namespace

} // namespace velmora
