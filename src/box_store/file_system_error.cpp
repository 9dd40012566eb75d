/*
 * Builds the text of a file-system failure. The constructor renders it last, because toString()
 * reads the message, path and code set before it.
 */
#include "box_store/file_system_error.h"

#include <cstring>

namespace velmora::box_store {

FileSystemError::FileSystemError(QString message, QString path, int osErrorCode)
    : m_message(std::move(message))
    , m_path(std::move(path))
    , m_osErrorCode(osErrorCode)
    , m_utf8(toString().toStdString())
{
}

QString FileSystemError::toString() const
{
    QString text = QStringLiteral("FileSystemException: ") + m_message;
    if (!m_path.isEmpty())
        text += QStringLiteral(", path = '%1'").arg(m_path);
    // Zero means no system error is known, so the suffix is left out.
    if (m_osErrorCode != 0)
        text += QStringLiteral(" (OS Error: %1, errno = %2)")
                    .arg(QString::fromLocal8Bit(std::strerror(m_osErrorCode)))
                    .arg(m_osErrorCode);
    return text;
}

} // namespace velmora::box_store
