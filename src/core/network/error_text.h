#pragma once

#include <QString>

#include <exception>

namespace velmora {

// The name of the type of a thrown value, for health reasons and log lines: the class name of
// the system's own errors, the unqualified C++ class name of other exceptions, "Object" for a
// value that is not an exception and "Null" for none.
QString errorTypeName(const std::exception_ptr& error);

// The string form of a thrown value: toString() of the system's own errors, what() of other
// exceptions, "Instance of 'Object'" for other values and "null" for none.
QString errorText(const std::exception_ptr& error);

// What a user reads of a thrown value: the message of the system's own errors (without the
// class name and code their string form adds), what() of other exceptions, "Unknown error" for
// other values and none.
QString errorMessage(const std::exception_ptr& error);

// A failure of the connection rather than an answer: a socket error or a time-out, or an error
// whose text carries "SocketException", "timed out", "Connection reset", "Connection refused"
// or "Connection closed". A null error is none.
bool isTransportError(const std::exception_ptr& error);

} // namespace velmora
