/*
 * Builds the security exceptions and their log entries. The encryption classes form one chain that
 * shares the operation field, while the secure storage and locked safe classes stand directly
 * under AppException. Apart from the locked safe, all use the same critical, non-recoverable
 * traits.
 */
#include "core/errors/security_exceptions.h"

#include "core/errors/internal/exception_support.h"

namespace velmora {

using internal::logValue;

namespace {

constexpr ErrorTraits kSecurityFailure
    = { ErrorSeverity::critical, ErrorCategory::security, false };

} // namespace

EncryptionException::EncryptionException(QString message, Options options)
    : AppException(
        "EncryptionException", kSecurityFailure, std::move(message), ErrorOptions::from(options))
    , m_operation(std::move(options.operation))
{
}

// Subclasses must name a fixed operation here, so theirs is never logged as null.
EncryptionException::EncryptionException(
    const char* typeName, QString message, ErrorOptions basics, QString operation)
    : AppException(typeName, kSecurityFailure, std::move(message), std::move(basics))
    , m_operation(std::move(operation))
{
}

void EncryptionException::appendLogData(Json& data) const
{
    AppException::appendLogData(data);
    data["operation"] = logValue(m_operation);
}

// "operation" is always "dek", and the finer step goes into its own field: a failed unlock logs
// "dek" and "unlock".
DekException::DekException(QString message, Options options)
    : EncryptionException(
        "DekException", std::move(message), ErrorOptions::from(options), QStringLiteral("dek"))
    , m_dekOperation(std::move(options.dekOperation))
{
}

void DekException::appendLogData(Json& data) const
{
    EncryptionException::appendLogData(data);
    data["dek_operation"] = logValue(m_dekOperation);
}

// The options are already the plain basics, so only the default code has to be filled in.
KeyDerivationException::KeyDerivationException(QString message, Options options)
    : EncryptionException("KeyDerivationException", std::move(message),
        options.withDefaultCode("KEY_DERIVATION_FAILED"), QStringLiteral("derive"))
{
}

void KeyDerivationException::appendLogData(Json& data) const
{
    EncryptionException::appendLogData(data);
    data["key_type"] = velmora::toJson(keyType());
}

SecureStorageException::SecureStorageException(QString message, Options options)
    : AppException(
        "SecureStorageException", kSecurityFailure, std::move(message), ErrorOptions::from(options))
    , m_storageKey(std::move(options.storageKey))
{
}

void SecureStorageException::appendLogData(Json& data) const
{
    AppException::appendLogData(data);
    // Logs only whether a name was given, as true or false; an empty name still counts as given.
    data["storage_key_provided"] = m_storageKey.has_value();
}

// Has its own traits because this failure is recoverable, unlike kSecurityFailure.
DeviceSafeLockedException::DeviceSafeLockedException(QString message, Options options)
    : AppException("DeviceSafeLockedException",
        { ErrorSeverity::critical, ErrorCategory::security, true }, std::move(message),
        options.withDefaultCode("DEVICE_SAFE_LOCKED"))
{
}

} // namespace velmora
