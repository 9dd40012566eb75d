#pragma once

#include "core/async/task.h"
#include "core/errors/error_cause.h"
#include "data/repositories/storage/box_opener.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace velmora::box_store {
class Box;
class BoxStore;
} // namespace velmora::box_store

namespace velmora {

class SecureStorage;

// The secure-storage entry that holds the device key, as standard Base64 with padding.
inline constexpr const char* kDeviceSafeKeyEntry = "device_safe_key";

enum class DeviceSafeOutcome { sealed, unsealed, migrated };
QString toString(DeviceSafeOutcome outcome);

// The key store's failure: "DeviceSafeKeyUnavailable: <message>[ (<cause>)]".
class DeviceSafeKeyUnavailable : public std::exception {
public:
    explicit DeviceSafeKeyUnavailable(QString message, std::optional<ErrorCause> cause = {});
    const char* what() const noexcept override { return m_what.c_str(); }
    const QString& message() const { return m_message; }
    const std::optional<ErrorCause>& cause() const { return m_cause; }
    QString toString() const;

private:
    QString m_message;
    std::optional<ErrorCause> m_cause;
    std::string m_what;
};

// The device key in secure storage. UI thread.
class DeviceSafeKeyStore {
public:
    explicit DeviceSafeKeyStore(std::shared_ptr<SecureStorage> storage);

    // The 32-byte key, or none when the entry is absent. Throws DeviceSafeKeyUnavailable when
    // the storage cannot be read or the entry is not Base64 of 32 bytes.
    Task<std::optional<QByteArray>> read();
    // A fresh key from the secure random source, stored before it is returned.
    Task<QByteArray> create();
    Task<void> remove();

private:
    std::shared_ptr<SecureStorage> m_storage;
};

// The process-wide seal: once set, every local box is opened in the safe folder with the
// device-key cipher; before that (or for good after an `unsealed` installation) in the engine's
// home folder without a cipher. The seal never changes once set.
struct DeviceSafe {
    static void seal(const QByteArray& key, const QString& safeFolder);
    static bool isSealed();
    static QString safeFolder();
    // The opener over `engine` with the seal's folder and cipher (none when unsealed).
    static BoxOpener opener(box_store::BoxStore& engine);
    static std::shared_ptr<box_store::Box> openBox(box_store::BoxStore& engine, const QString& name,
        const QString& valueType = QStringLiteral("dynamic"));
    // Tests only: forgets the seal.
    static void unsealForTesting();
};

// Reads or creates the device key, checks it against the sealed boxes, seals the process and
// moves unencrypted boxes into the safe. UI thread.
class DeviceSafeInstaller {
public:
    DeviceSafeInstaller(box_store::BoxStore& engine, QString nativeBoxHome,
        std::shared_ptr<DeviceSafeKeyStore> keyStore);

    const QString& nativeBoxHome() const { return m_home; }
    QString safeDirectory() const;

    // Throws DeviceSafeLockedException when sealed boxes exist but the key is missing,
    // unreadable or does not open them.
    Task<DeviceSafeOutcome> install();
    // Deletes the safe folder with every sealed box, then the key (a key-store failure there
    // is ignored).
    Task<void> reset();

    // Whether the first frame of the first readable ".box" file of `folder` checks out with the
    // key's checksum seed (true when there is no such frame).
    static bool keyOpensSealedBoxes(const QByteArray& key, const QString& folder);

private:
    bool safeHoldsBoxes() const;
    int moveClearBoxes();
    void moveBox(const QString& name);

    box_store::BoxStore* m_engine;
    QString m_home;
    std::shared_ptr<DeviceSafeKeyStore> m_keyStore;
};

} // namespace velmora
