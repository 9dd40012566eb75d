/*
 * Checks the user's fingerprint through the fprintd daemon over D-Bus. callAsync turns a method
 * call into a task and an error reply into a LocalAuthError, which the queries mostly answer as
 * false or empty. authenticate runs a session in a fixed order: Claim, VerifyStart, a verdict from
 * the listener or the prompt, VerifyStop, Release. A failure after the claim is held back until
 * Release has been tried.
 */
#include "platform/fprintd_local_authentication.h"

#include "platform/internal/fprintd_verify_listener.h"

#include "core/platform/user_presence_prompt.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>

namespace velmora {

namespace {

const QString kService = QStringLiteral("net.reactivated.Fprint");
const QString kManagerPath = QStringLiteral("/net/reactivated/Fprint/Manager");
const QString kManager = QStringLiteral("net.reactivated.Fprint.Manager");
const QString kDevice = QStringLiteral("net.reactivated.Fprint.Device");
const QString kErrorPrefix = QStringLiteral("net.reactivated.Fprint.Error.");
// Our own verdict for a check the user dismissed; the daemon never reports it.
constexpr char kCancelled[] = "velmora-cancelled";

// The daemon's error names sorted into the kinds callers tell apart.
LocalAuthError toLocalAuthError(const QDBusError& error)
{
    const QString name = error.name();
    if (name == kErrorPrefix + QStringLiteral("NoEnrolledPrints")) {
        return { QStringLiteral("notEnrolled"), error.message() };
    }
    // The last test takes in the bus's own errors, such as
    // org.freedesktop.DBus.Error.ServiceUnknown when no daemon can be started.
    if (name == kErrorPrefix + QStringLiteral("NoSuchDevice")
        || name == kErrorPrefix + QStringLiteral("AlreadyInUse")
        || name == kErrorPrefix + QStringLiteral("ClaimDevice")
        || name.startsWith(QStringLiteral("org.freedesktop.DBus.Error."))) {
        // No daemon, no reader, or the reader busy with another client.
        return { QStringLiteral("notAvailable"), error.message() };
    }
    // Other errors keep the last part of their name as the code:
    // net.reactivated.Fprint.Error.PermissionDenied gives PermissionDenied. A name without a dot
    // is kept whole, since lastIndexOf gives -1 and mid then starts at 0.
    return { name.mid(name.lastIndexOf('.') + 1), error.message() };
}

Task<QDBusMessage> callAsync(QDBusConnection bus, const QString& path, const QString& interface,
    const QString& method, const QVariantList& arguments = {})
{
    // A missing connection is reported through the task, so callers meet it at co_await like an
    // error reply.
    if (!bus.isConnected()) {
        return Task<QDBusMessage>::failed(
            LocalAuthError(QStringLiteral("notAvailable"), QStringLiteral("No system bus")));
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    Completer<QDBusMessage> done;
    // The watcher has no parent and lives until its own finished signal, where deleteLater frees
    // it once the handler has returned.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [done](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusMessage reply = finished->reply();
            if (reply.type() == QDBusMessage::ErrorMessage) {
                done.completeError(toLocalAuthError(QDBusError(reply)));
            } else {
                done.complete(reply);
            }
        });
    return done.task();
}

} // namespace

FprintdLocalAuthentication::FprintdLocalAuthentication() = default;

FprintdLocalAuthentication::FprintdLocalAuthentication(QDBusConnection bus, QString userName)
    : m_bus(std::move(bus))
    , m_userName(std::move(userName))
{
}

QDBusConnection& FprintdLocalAuthentication::bus()
{
    // An object made by the default constructor connects here, at its first call; one that was
    // given a bus keeps that one.
    if (!m_bus)
        m_bus = QDBusConnection::systemBus();
    return *m_bus;
}

// Turns each LocalAuthError into an empty path, so callers cannot tell a missing daemon from a
// missing reader.
Task<QString> FprintdLocalAuthentication::defaultDevice()
{
    try {
        Task<QDBusMessage> asking = callAsync(bus(), kManagerPath, kManager, "GetDefaultDevice");
        const QDBusMessage reply = co_await asking;
        if (reply.arguments().isEmpty()) {
            co_return QString();
        }
        co_return qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
    } catch (const LocalAuthError&) {
        co_return QString();
    }
}

Task<bool> FprintdLocalAuthentication::canCheckBiometrics()
{
    Task<QString> finding = defaultDevice();
    const QString device = co_await finding;
    co_return !device.isEmpty();
}

// Asks only whether the daemon answers. The list in the reply is not looked at, so this can be
// true with no reader attached, where canCheckBiometrics is false.
Task<bool> FprintdLocalAuthentication::isDeviceSupported()
{
    try {
        Task<QDBusMessage> asking = callAsync(bus(), kManagerPath, kManager, "GetDevices");
        co_await asking;
        co_return true;
    } catch (const LocalAuthError&) {
        co_return false;
    }
}

Task<std::vector<QString>> FprintdLocalAuthentication::getAvailableBiometrics()
{
    Task<QString> finding = defaultDevice();
    const QString device = co_await finding;
    if (device.isEmpty()) {
        co_return {};
    }
    try {
        Task<QDBusMessage> listing
            = callAsync(bus(), device, kDevice, "ListEnrolledFingers", { m_userName });
        const QDBusMessage reply = co_await listing;
        // No enrolled finger can arrive in two ways, as an empty list or as the notEnrolled error
        // below, and both give an empty result. Other errors go on to the caller.
        if (reply.arguments().isEmpty() || reply.arguments().first().toStringList().isEmpty()) {
            co_return {};
        }
        co_return std::vector<QString> { QStringLiteral("fingerprint") };
    } catch (const LocalAuthError& e) {
        if (e.code() == QStringLiteral("notEnrolled")) {
            co_return {};
        }
        throw;
    }
}

Task<bool> FprintdLocalAuthentication::authenticate(QString reason, LocalAuthOptions options)
{
    // The daemon has no device credential to fall back on, shows nothing and has no sensitive
    // mode: the options ask for nothing it could do.
    (void)options;
    Task<QString> finding = defaultDevice();
    const QString device = co_await finding;
    if (device.isEmpty()) {
        throw LocalAuthError(QStringLiteral("notAvailable"), {});
    }
    Task<QDBusMessage> claiming = callAsync(bus(), device, kDevice, "Claim", { m_userName });
    // A failed claim throws straight out from here; it stands outside the try blocks because there
    // is nothing to stop or release yet.
    co_await claiming;

    Task<QString> waiting;
    std::unique_ptr<internal::FprintdVerifyListener> listener;
    // May be null. The check then runs without a prompt, and only the reader or an error ends it.
    const std::shared_ptr<UserPresencePrompt> prompt = UserPresencePrompt::instance();
    std::function<void()> cancel;
    {
        // Only the listener and the prompt keep the completer: the frame awaiting its task must
        // not.
        Completer<QString> verdict;
        listener
            = std::make_unique<internal::FprintdVerifyListener>([verdict](const QString& result) {
                  // The reader's verdict and the user's cancel can both arrive; the first one
                  // counts and the later one is ignored.
                  if (!verdict.isCompleted())
                      verdict.complete(result);
              });
        if (prompt) {
            cancel = [verdict] {
                if (!verdict.isCompleted())
                    verdict.complete(QString::fromLatin1(kCancelled));
            };
        }
        waiting = verdict.task();
    }
    // Connected before VerifyStart so that a status sent right after the start is not missed.
    bus().connect(kService, device, kDevice, QStringLiteral("VerifyStatus"), listener.get(),
        SLOT(onVerifyStatus(QString, bool)));
    std::exception_ptr failure;
    QString result;
    try {
        Task<QDBusMessage> starting
            = callAsync(bus(), device, kDevice, "VerifyStart", { QStringLiteral("any") });
        co_await starting;
        // The daemon draws nothing: the reason and a way out are shown while the reader waits.
        if (prompt)
            prompt->open(reason, std::move(cancel));
        // A cancel arrives here as an ordinary result, so VerifyStop is sent for it just as for a
        // verdict from the reader.
        result = co_await waiting;
        Task<QDBusMessage> stopping = callAsync(bus(), device, kDevice, "VerifyStop");
        co_await stopping;
    } catch (...) {
        // Kept for later because co_await is not allowed inside a catch handler, and the reader
        // must still be released.
        failure = std::current_exception();
    }
    if (prompt)
        prompt->close();
    // The arguments must match those of the connect call above, or the connection is not found.
    bus().disconnect(kService, device, kDevice, QStringLiteral("VerifyStatus"), listener.get(),
        SLOT(onVerifyStatus(QString, bool)));
    listener.reset();
    if (waiting.hasError()) {
        (void)waiting.error(); // abandoned with the listener after a failed start
    }
    // An error from Release is dropped so that it replaces neither the verdict nor the failure
    // kept above.
    try {
        // The reader stays claimed by us otherwise, and nobody else could use it.
        Task<QDBusMessage> releasing = callAsync(bus(), device, kDevice, "Release");
        co_await releasing;
    } catch (...) {
    }
    // Thrown only now, after the reader has been given back.
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (result == QStringLiteral("verify-match")) {
        co_return true;
    }
    // A finger that does not match and a cancelled prompt give the same false; callers cannot tell
    // them apart.
    if (result == QStringLiteral("verify-no-match") || result == QLatin1String(kCancelled)) {
        co_return false;
    }
    if (result == QStringLiteral("verify-disconnected")) {
        throw LocalAuthError(QStringLiteral("notAvailable"), {});
    }
    // Any other final status, such as verify-unknown-error, becomes an error that carries the
    // daemon's text.
    throw LocalAuthError(QStringLiteral("unknown"), result);
}

} // namespace velmora
