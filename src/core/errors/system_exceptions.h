#pragma once

#include "core/errors/base_exception.h"

namespace velmora {

struct PerformanceExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> metric {};
    std::optional<double> actualValue {};
    std::optional<double> thresholdValue {};
};

// A playback or animation step that could not keep up or could not run (severity warning,
// category performance, recoverable).
class PerformanceException : public AppException {
public:
    using Options = PerformanceExceptionOptions;
    explicit PerformanceException(QString message, Options options = {});

    const std::optional<QString>& metric() const { return m_metric; }
    const std::optional<double>& actualValue() const { return m_actualValue; }
    const std::optional<double>& thresholdValue() const { return m_thresholdValue; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_metric;
    std::optional<double> m_actualValue;
    std::optional<double> m_thresholdValue;
};

// The system failures below share severity error, category system, not recoverable.

// Text or bytes that do not decode into the expected value.
class DecodingException : public AppException {
public:
    using Options = ErrorOptions;
    explicit DecodingException(QString message, Options options = {});
};

class EncodingException : public AppException {
public:
    using Options = ErrorOptions;
    explicit EncodingException(QString message, Options options = {});
};

class ThumbnailException : public AppException {
public:
    using Options = ErrorOptions;
    explicit ThumbnailException(QString message, Options options = {});
};

// A failure the field editor contains itself (a failed paint, after which it draws a
// fallback).
class FieldEditorException : public AppException {
public:
    using Options = ErrorOptions;
    explicit FieldEditorException(QString message, Options options = {});
};

} // namespace velmora
