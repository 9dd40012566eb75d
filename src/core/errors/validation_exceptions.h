/*
 * Declares the exceptions for invalid input and for invalid record data, with the option structs
 * their throwers fill in. The options are taken apart on construction, and the accessors then give
 * read access to the stored values. Logging goes through the virtual appendLogData, which the
 * derived class extends.
 */
#pragma once

#include "core/errors/base_exception.h"

namespace velmora {

struct ValidationExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> field {}; // the offending input, named in the user's message
    std::optional<QString> rule {};
};

// Invalid input (severity warning, category validation, recoverable).
class ValidationException : public AppException {
public:
    using Options = ValidationExceptionOptions;
    explicit ValidationException(QString message, Options options = {});

    const std::optional<QString>& field() const { return m_field; }
    const std::optional<QString>& rule() const { return m_rule; }

protected:
    // For derived classes, which pass their own type name and the options already split into
    // basics, field and rule.
    ValidationException(const char* typeName, QString message, ErrorOptions basics,
        std::optional<QString> field, std::optional<QString> rule);
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_field;
    std::optional<QString> m_rule;
};

struct DataValidationExceptionOptions {
    VELMORA_ERROR_BASICS;
    // Field and rule are repeated because this struct does not inherit from
    // ValidationExceptionOptions; the constructor hands them to the base by name.
    std::optional<QString> field {};
    std::optional<QString> rule {};
    std::optional<QString> objectType {};
    std::optional<QString> property {};
};

// Invalid data for a record of the model.
class DataValidationException : public ValidationException {
public:
    using Options = DataValidationExceptionOptions;
    explicit DataValidationException(QString message, Options options = {});

    const std::optional<QString>& objectType() const { return m_objectType; }
    const std::optional<QString>& property() const { return m_property; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_objectType;
    std::optional<QString> m_property;
};

} // namespace velmora
