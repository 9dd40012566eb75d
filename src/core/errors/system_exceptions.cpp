/*
 * Builds the performance and system exceptions on AppException, fixing each one's type name,
 * severity and category so that throwers supply just a message and options.
 */
#include "core/errors/system_exceptions.h"

#include "core/errors/internal/exception_support.h"

namespace velmora {

using internal::logValue;

// The base is initialised first, so ErrorOptions::from reads the options before the metric is
// moved out of them.
PerformanceException::PerformanceException(QString message, Options options)
    : AppException("PerformanceException",
        { ErrorSeverity::warning, ErrorCategory::performance, true }, std::move(message),
        ErrorOptions::from(options))
    , m_metric(std::move(options.metric))
    , m_actualValue(options.actualValue)
    , m_thresholdValue(options.thresholdValue)
{
}

void PerformanceException::appendLogData(Json& data) const
{
    // The JSON object keeps insertion order, so what the base adds stands ahead of these keys. All
    // three keys are written even when the thrower left the options unset.
    AppException::appendLogData(data);
    data["metric"] = logValue(m_metric);
    data["actual_value"] = logValue(m_actualValue);
    data["threshold_value"] = logValue(m_thresholdValue);
}

DecodingException::DecodingException(QString message, Options options)
    : AppException(
        "DecodingException", internal::kSystemFailure, std::move(message), std::move(options))
{
}

EncodingException::EncodingException(QString message, Options options)
    : AppException(
        "EncodingException", internal::kSystemFailure, std::move(message), std::move(options))
{
}

ThumbnailException::ThumbnailException(QString message, Options options)
    : AppException(
        "ThumbnailException", internal::kSystemFailure, std::move(message), std::move(options))
{
}

FieldEditorException::FieldEditorException(QString message, Options options)
    : AppException(
        "FieldEditorException", internal::kSystemFailure, std::move(message), std::move(options))
{
}

} // namespace velmora
