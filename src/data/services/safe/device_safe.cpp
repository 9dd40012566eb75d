/*
 * Encrypts the local boxes with a key kept in secure storage. The installer reads or creates that
 * key, checks it against boxes already in the safe folder, then sets the seal, a process-wide slot
 * holding cipher and folder. From then on openers built by DeviceSafe use that slot, and the
 * installer relies on this itself when it moves clear boxes into the safe. The order matters: a
 * key is tested before it is used for writing, and a clear box is deleted only after its sealed
 * copy has been checked.
 */
#include "data/services/safe/device_safe.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/errors/app_exception.h"
#include "core/ids.h"
#include "core/platform/secure_storage.h"
#include "core/platform_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <set>

namespace velmora {

using box_store::Box;
using box_store::BoxAesCipher;
using box_store::BoxKey;
using box_store::BoxStore;

QString toString(DeviceSafeOutcome outcome)
{
    switch (outcome) {
    case DeviceSafeOutcome::sealed:
        return QStringLiteral("DeviceSafeOutcome.sealed");
    case DeviceSafeOutcome::unsealed:
        return QStringLiteral("DeviceSafeOutcome.unsealed");
    case DeviceSafeOutcome::migrated:
        return QStringLiteral("DeviceSafeOutcome.migrated");
    }
    return {};
}

// m_what is built by toString(), which reads the message and the cause, so it has to stay declared
// after both in the class.
DeviceSafeKeyUnavailable::DeviceSafeKeyUnavailable(QString message, std::optional<ErrorCause> cause)
    : m_message(std::move(message))
    , m_cause(std::move(cause))
    , m_what(toString().toStdString())
{
}

QString DeviceSafeKeyUnavailable::toString() const
{
    QString out = QStringLiteral("DeviceSafeKeyUnavailable: ") + m_message;
    if (m_cause)
        out += QStringLiteral(" (") + m_cause->text() + QLatin1Char(')');
    return out;
}

// ---- key store

DeviceSafeKeyStore::DeviceSafeKeyStore(std::shared_ptr<SecureStorage> storage)
    : m_storage(std::move(storage))
{
}

namespace {
// Valid only inside a catch block, where there is a current exception to describe.
ErrorCause currentCause()
{
    return ErrorCause::of(std::current_exception());
}
} // namespace

Task<std::optional<QByteArray>> DeviceSafeKeyStore::read()
{
    std::optional<QString> stored;
    std::optional<ErrorCause> failure;
    try {
        stored = co_await m_storage->read(QString::fromLatin1(kDeviceSafeKeyEntry));
    } catch (...) {
        failure = currentCause();
    }
    if (failure)
        throw DeviceSafeKeyUnavailable(QStringLiteral("secure storage read failed"), failure);
    // An absent entry is a normal answer, not an error: install() may create a key for it, which
    // it does not do after a failed read.
    if (!stored)
        co_return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Checked on the original text, because toLatin1() cannot represent characters outside Latin-1
    // and the decoder sees only the converted bytes.
    bool ascii = true;
    for (const QChar c : *stored)
        ascii = ascii && c.unicode() < 128;
    if (!decoded || !ascii) {
        throw DeviceSafeKeyUnavailable(QStringLiteral("stored key is not base64"),
            ErrorCause::of(QStringLiteral("FormatException: Invalid base64 text")));
    }
    // Valid base64 can still have the wrong length: 44 characters ending in one \"=\" give 32
    // bytes, 24 ending in \"==\" give 16 and are refused.
    if (decoded.decoded.size() != 32) {
        throw DeviceSafeKeyUnavailable(
            QStringLiteral("stored key has %1 bytes").arg(decoded.decoded.size()));
    }
    co_return decoded.decoded;
}

Task<QByteArray> DeviceSafeKeyStore::create()
{
    const QByteArray key = randomBytes(32);
    std::optional<ErrorCause> failure;
    try {
        // The key is handed out only once this write has succeeded; boxes sealed with a key that
        // was not stored could not be opened after a restart.
        co_await m_storage->write(
            QString::fromLatin1(kDeviceSafeKeyEntry), QString::fromLatin1(key.toBase64()));
    } catch (...) {
        failure = currentCause();
    }
    if (failure)
        throw DeviceSafeKeyUnavailable(QStringLiteral("secure storage write failed"), failure);
    co_return key;
}

Task<void> DeviceSafeKeyStore::remove()
{
    std::optional<ErrorCause> failure;
    try {
        co_await m_storage->remove(QString::fromLatin1(kDeviceSafeKeyEntry));
    } catch (...) {
        failure = currentCause();
    }
    if (failure)
        throw DeviceSafeKeyUnavailable(QStringLiteral("secure storage delete failed"), failure);
}

// ---- the seal

namespace {
struct Seal {
    std::shared_ptr<BoxAesCipher> cipher;
    QString folder;
};
std::optional<Seal>& sealSlot()
{
    static std::optional<Seal> seal;
    return seal;
}
} // namespace

void DeviceSafe::seal(const QByteArray& key, const QString& safeFolder)
{
    // Replaces whatever the slot holds. The check that keeps an existing seal is in install(), not
    // here.
    sealSlot() = Seal { std::make_shared<BoxAesCipher>(key), safeFolder };
}

bool DeviceSafe::isSealed()
{
    return sealSlot().has_value();
}

QString DeviceSafe::safeFolder()
{
    return sealSlot() ? sealSlot()->folder : QString();
}

BoxOpener DeviceSafe::opener(BoxStore& engine)
{
    // The choice is made when the opener is built, so one obtained before sealing was given no
    // cipher and an empty folder.
    if (const auto& seal = sealSlot())
        return BoxOpener(engine, seal->folder, seal->cipher);
    return BoxOpener(engine, QString(), nullptr);
}

std::shared_ptr<Box> DeviceSafe::openBox(
    BoxStore& engine, const QString& name, const QString& valueType)
{
    return opener(engine).openBox(name, valueType);
}

void DeviceSafe::unsealForTesting()
{
    sealSlot().reset();
}

// ---- the installer

namespace {
const QString kBoxSuffix = QStringLiteral(".box");

// Regular ".box" files of `folder`, in listing order; links are not followed.
QStringList boxFiles(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    if (!dir.exists())
        return out;
    // Lists one level only, so looking through the home folder does not pick up the boxes in its
    // \"safe\" subfolder. Hidden and system files are included.
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& info : entries) {
        if (info.isSymLink() || !info.isFile())
            continue;
        if (info.fileName().endsWith(kBoxSuffix))
            out.append(info.absoluteFilePath());
    }
    return out;
}

std::optional<QByteArray> readFirstFrame(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(4);
    if (head.size() < 4)
        return std::nullopt;
    // The frame length is little-endian: bytes 0C 01 00 00 give 12 + 256 = 268.
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    const uint32_t length
        = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    // The length counts its own four bytes and the four checksum bytes at the end, so no frame is
    // shorter than 8. This also keeps the subtraction in keyOpensSealedBoxes from going negative.
    if (length < 8)
        return std::nullopt;
    // Back to the start, since the checksum covers the length field too.
    if (!file.seek(0))
        return std::nullopt;
    QByteArray frame = file.read(length);
    if (frame.size() != qint64(length))
        return std::nullopt;
    return frame;
}
} // namespace

DeviceSafeInstaller::DeviceSafeInstaller(
    BoxStore& engine, QString nativeBoxHome, std::shared_ptr<DeviceSafeKeyStore> keyStore)
    : m_engine(&engine)
    , m_home(std::move(nativeBoxHome))
    , m_keyStore(std::move(keyStore))
{
}

QString DeviceSafeInstaller::safeDirectory() const
{
    return QDir(m_home).filePath(QStringLiteral("safe"));
}

bool DeviceSafeInstaller::safeHoldsBoxes() const
{
    return !boxFiles(safeDirectory()).isEmpty();
}

bool DeviceSafeInstaller::keyOpensSealedBoxes(const QByteArray& key, const QString& folder)
{
    const BoxAesCipher cipher(key);
    for (const QString& path : boxFiles(folder)) {
        const std::optional<QByteArray> frame = readFirstFrame(path);
        // An empty or cut-off file says nothing about the key, so the next one is tried.
        if (!frame)
            continue;
        const auto* bytes = reinterpret_cast<const Bytef*>(frame->constData());
        const qsizetype body = frame->size() - 4;
        // The checksum starts from a value derived from the key, so a frame written with another
        // seed does not match. For a frame of 268 bytes, the first 264 are summed and compared
        // with the last 4.
        const uint32_t computed = uint32_t(::crc32(cipher.keyCrc(), bytes, uInt(body)));
        const auto* t = reinterpret_cast<const uchar*>(frame->constData() + body);
        const uint32_t stored
            = uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
        // The first complete frame decides; later files are not looked at.
        return computed == stored;
    }
    return true;
}

Task<DeviceSafeOutcome> DeviceSafeInstaller::install()
{
    if (DeviceSafe::isSealed())
        co_return DeviceSafeOutcome::sealed;
    // Taken before the key is touched, as it decides what a missing key means: a first start if
    // the safe is empty, a lockout if it is not.
    const bool holdsBoxes = safeHoldsBoxes();
    std::optional<QByteArray> key;
    std::optional<DeviceSafeKeyUnavailable> unavailable;
    try {
        key = co_await m_keyStore->read();
        // A new key is made only for an empty safe; it could not open boxes sealed with an earlier
        // one.
        if (!key && !holdsBoxes)
            key = co_await m_keyStore->create();
    } catch (const DeviceSafeKeyUnavailable& e) {
        unavailable = e;
    }
    if (unavailable) {
        // Nothing is sealed yet, so the app can go on with clear boxes. The seal stays unset and a
        // later install() tries again.
        if (!holdsBoxes)
            co_return DeviceSafeOutcome::unsealed;
        // A failure without a cause of its own, such as a key of 16 bytes, becomes the cause
        // itself through its full text.
        throw DeviceSafeLockedException(
            QStringLiteral("Sealed boxes on disk but the device key is unavailable: ")
                + unavailable->message(),
            { .cause = unavailable->cause() ? *unavailable->cause()
                                            : ErrorCause::of(unavailable->toString()) });
    }
    // Reached only with boxes in the safe, because an empty one has either received a new key or
    // returned above.
    if (!key) {
        throw DeviceSafeLockedException(
            QStringLiteral("Sealed boxes on disk but no device key in secure storage"));
    }
    if (holdsBoxes && !keyOpensSealedBoxes(*key, safeDirectory()))
        throw DeviceSafeLockedException(
            QStringLiteral("The device key does not open the sealed boxes"));
    QDir().mkpath(safeDirectory());
    // Must come before moveClearBoxes(), whose target boxes are opened through the seal; without
    // it they would open in the home folder, unencrypted.
    DeviceSafe::seal(*key, safeDirectory());
    // One moved box is enough for `migrated`: with three clear boxes of which one fails, the count
    // is 2.
    co_return moveClearBoxes() > 0 ? DeviceSafeOutcome::migrated : DeviceSafeOutcome::sealed;
}

int DeviceSafeInstaller::moveClearBoxes()
{
    if (!QFileInfo(m_home).isDir())
        return 0;
    int moved = 0;
    // The list is complete before the first move, so deleting files along the way does not disturb
    // the loop.
    for (const QString& path : boxFiles(m_home)) {
        // Strips only the last suffix: \"a.b.box\" is the box \"a.b\".
        const QString name = QFileInfo(path).completeBaseName();
        try {
            moveBox(name);
            ++moved;
        } catch (...) {
            // Left where it is; tried again at the next start.
        }
    }
    return moved;
}

void DeviceSafeInstaller::moveBox(const QString& name)
{
    // Closed whatever kind of value it was opened for.
    m_engine->closeBox(name);
    const auto clear = m_engine->openBox(name,
        { .path = m_home, .encryptionCipher = nullptr, .valueType = QStringLiteral("dynamic") });
    // The entries are taken out before the clear box is closed, and it is closed before the same
    // name is opened in the safe.
    const std::vector<Box::Entry> entries = clear->toMap();
    clear->close();
    const auto sealed = DeviceSafe::openBox(*m_engine, name);
    std::vector<Box::Entry> missing;
    for (const Box::Entry& entry : entries) {
        // A key already in the safe keeps its sealed value, as an earlier move may have stopped
        // before the deletion and the box been used since. Clear {a: 1, b: 2} and sealed {a: 9}
        // end as {a: 9, b: 2}.
        if (!sealed->containsKey(entry.first))
            missing.push_back(entry);
    }
    if (!missing.empty())
        sealed->putAll(missing);
    // Compares keys, not values, since a sealed value may rightly differ. If one is missing, the
    // exception leaves the clear file in place.
    bool complete = true;
    for (const Box::Entry& entry : entries)
        complete = complete && sealed->containsKey(entry.first);
    sealed->close();
    if (!complete) {
        throw StateError(QStringLiteral("sealed copy of \"%1\" is incomplete").arg(name));
    }
    // The home path is given explicitly so that the clear file is deleted and not the sealed one
    // of the same name.
    m_engine->deleteBoxFromDisk(name, m_home);
}

Task<void> DeviceSafeInstaller::reset()
{
    const QString folder = safeDirectory();
    // The folder goes before the key: if it cannot be fully deleted, the key is still there for
    // the boxes that remain. The other way round, they would be locked for good.
    if (QFileInfo(folder).isDir() && !QDir(folder).removeRecursively()) {
        throw StorageException(
            QStringLiteral("Failed to delete the device safe folder: ") + folder);
    }
    // A key left behind does no harm to the next installation, which finds an empty safe and
    // simply uses it again if it can be read.
    try {
        co_await m_keyStore->remove();
    } catch (const DeviceSafeKeyUnavailable&) {
    }
}

} // namespace velmora
