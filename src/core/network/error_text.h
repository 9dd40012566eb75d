#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace velmora {

class AppException;

// The name of the type of a thrown value, for health reasons and log lines: the class name of
// the system's own errors, the unqualified C++ class name of other exceptions, "Object" for a
// value that is not an exception and "Null" for none.
QString errorTypeName(const std::exception_ptr& error);

// The string form of a thrown value: toString() of the system's own errors, what() of other
// exceptions, "Instance of 'Object'" for other values and "null" for none.
QString errorText(const std::exception_ptr& error);

// What a user reads of a thrown value, in the current language: the error handler's user
// message for its category (a foreign error classified by its text). Never a class name, a code
// or a cause's text: an error for want of a connection reads as the network message, a decoding
// failure as the input message; a business rule's own message, and the message of the system's
// own refusals (StateError) and time-outs, only where it was not built from another error's text
// (else the general message). The one text of a failure shown to people; whatever a text puts
// around it, the failure itself reads as this.
QString userErrorText(const std::exception_ptr& error);

// An error's own message where it was written for people; none where it carries another error's
// text form (a cause's text, a class name or a code), which is for the log.
std::optional<QString> messageForPeople(const AppException& error);

// A failure of the connection rather than an answer: a socket error or a time-out, or an error
// whose text carries "SocketException", "timed out", "Connection reset", "Connection refused",
// "Connection closed" or "host lookup". A null error is none.
bool isTransportError(const std::exception_ptr& error);

} // namespace velmora
