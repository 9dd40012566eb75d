#pragma once

#include "core/errors/base_exception.h"

namespace velmora {

struct EncryptionExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> operation {}; // the failing operation
};

// A cryptographic failure (severity critical, category security, not recoverable).
class EncryptionException : public AppException {
public:
    using Options = EncryptionExceptionOptions;
    explicit EncryptionException(QString message, Options options = {});

    const std::optional<QString>& operation() const { return m_operation; }

protected:
    EncryptionException(
        const char* typeName, QString message, ErrorOptions basics, QString operation);
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_operation;
};

struct DekExceptionOptions {
    VELMORA_ERROR_BASICS;
    // "get", "set", "generate", "unlock", "encrypt", "decrypt", "re-encrypt", "verify" or
    // "restore_team_keys"
    std::optional<QString> dekOperation {};
};

// A failure around the account's data encryption key; operation "dek".
class DekException : public EncryptionException {
public:
    using Options = DekExceptionOptions;
    explicit DekException(QString message, Options options = {});

    const std::optional<QString>& dekOperation() const { return m_dekOperation; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_dekOperation;
};

// Deriving the master key from the password failed; operation "derive", key type "MEK", code
// "KEY_DERIVATION_FAILED" unless the thrower gives another.
class KeyDerivationException : public EncryptionException {
public:
    using Options = ErrorOptions;
    explicit KeyDerivationException(QString message, Options options = {});

    QString keyType() const { return QStringLiteral("MEK"); }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;
};

struct SecureStorageExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> storageKey {};
};

// A failure of the operating system's secure storage (severity critical, category security,
// not recoverable). The entry's name is kept for diagnosis but never logged.
class SecureStorageException : public AppException {
public:
    using Options = SecureStorageExceptionOptions;
    explicit SecureStorageException(QString message, Options options = {});

    const std::optional<QString>& storageKey() const { return m_storageKey; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_storageKey;
};

// Sealed boxes exist but the device key cannot open them (severity critical, category
// security, recoverable: the user may retry or reset). Code "DEVICE_SAFE_LOCKED" unless the
// thrower gives another.
class DeviceSafeLockedException : public AppException {
public:
    using Options = ErrorOptions;
    explicit DeviceSafeLockedException(QString message, Options options = {});
};

} // namespace velmora
