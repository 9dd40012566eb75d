/*
 * Stores the prefixed text at construction, where toString() resolves to this class's version, not
 * a subclass's.
 */
#include "core/network/socket_exception.h"

namespace velmora {

SocketException::SocketException(QString message)
    : PlatformError(std::move(message))
{
    setText(toString());
}

QString SocketException::toString() const
{
    return QStringLiteral("SocketException: ") + message();
}

} // namespace velmora
