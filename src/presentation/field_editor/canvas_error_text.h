#pragma once

#include <QString>

#include <exception>

namespace velmora {

class AppException;

// The short text the canvas's error banner shows for a failure, in the current language: the
// canvas's own failures say what went wrong, known codes get their friendly sentence, storage
// failures the save text, anything else the generic one.
QString formatUserFriendlyError(std::exception_ptr error);
// The text of a known code (for any AppException carrying it), else the exception's message
// where it was written for people, else its category's message.
QString friendlyValidationMessage(const AppException& error);

} // namespace velmora
