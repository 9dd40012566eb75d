#pragma once

#include <QString>

#include <array>

namespace velmora {

// How bad a failure is. The order matters: it is the order of the name table and of the box
// and JSON readers that take an index. The system itself raises only warning, error and critical.
enum class ErrorSeverity { info, warning, error, critical, fatal };

// What area a failure belongs to; the error handler picks its texts by this value.
enum class ErrorCategory { validation, storage, network, security, system, business, performance };

inline constexpr std::array<ErrorSeverity, 5> kErrorSeverities = { ErrorSeverity::info,
    ErrorSeverity::warning, ErrorSeverity::error, ErrorSeverity::critical, ErrorSeverity::fatal };
inline constexpr std::array<ErrorCategory, 7> kErrorCategories = { ErrorCategory::validation,
    ErrorCategory::storage, ErrorCategory::network, ErrorCategory::security, ErrorCategory::system,
    ErrorCategory::business, ErrorCategory::performance };

// The value's own name ("error", "business"), as written into log maps.
QString name(ErrorSeverity severity);
QString name(ErrorCategory category);
// The English label ("Critical Error", "Business Logic").
QString displayName(ErrorSeverity severity);
QString displayName(ErrorCategory category);
// The enum text form ("ErrorSeverity.error").
QString toString(ErrorSeverity severity);
QString toString(ErrorCategory category);

} // namespace velmora
