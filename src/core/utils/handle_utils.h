#pragma once

#include <QString>

namespace velmora::HandleUtils {

// The local rules of public handles; whether one is free is the backend's to say.
// 3 to 30 characters: a lower-case ASCII letter, then lower-case letters, digits or '_'.
bool isValidFormat(const QString& handle);
// Whether the text, lower-cased, is one of the reserved handles.
bool isReserved(const QString& handle);
// "@" and the handle.
QString formatForDisplay(const QString& handle);
// A handle made from a display name (possibly empty); not checked against the rules.
QString suggestFromDisplayName(const QString& displayName);

} // namespace velmora::HandleUtils
