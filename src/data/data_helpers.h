#pragma once

// Small helpers that the data layer's services and repositories share. They live here once: the
// layer compiles in unity batches, where file-local copies of one name collide.

#include "core/errors/error_cause.h"
#include "core/platform_errors.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <exception>

namespace velmora {

// Standard base64 (with "+", "/" and "=" padding) as text.
inline QString base64Text(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The text of a caught failure (by default the one being handled): toString() for the system's
// own errors, what() for any other (as ErrorCause gives it).
inline QString causeText(std::exception_ptr error = std::current_exception())
{
    return ErrorCause::of(error).text();
}

// A platform error's message without its kind, what() for any other failure.
inline QString platformErrorText(const std::exception& error)
{
    if (const auto* platform = dynamic_cast<const PlatformError*>(&error))
        return platform->message();
    return QString::fromUtf8(error.what());
}

// Removes the file at `path` if there is one; a file that cannot be removed is left as it is.
inline void removeQuietly(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

} // namespace velmora
