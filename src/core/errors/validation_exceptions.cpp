/*
 * Builds the validation exceptions in a chain, where each level stores its own fields and writes
 * them to the log after those of its base.
 */
#include "core/errors/validation_exceptions.h"

#include "core/errors/internal/exception_support.h"

namespace velmora {

using internal::logValue;

ValidationException::ValidationException(QString message, Options options)
    : ValidationException("ValidationException", std::move(message), ErrorOptions::from(options),
        std::move(options.field), std::move(options.rule))
{
}

// Both public constructors end up here, so severity, category and recoverability are set in one
// place while the type name comes from the class being built.
ValidationException::ValidationException(const char* typeName, QString message, ErrorOptions basics,
    std::optional<QString> field, std::optional<QString> rule)
    : AppException(typeName, { ErrorSeverity::warning, ErrorCategory::validation, true },
        std::move(message), std::move(basics))
    , m_field(std::move(field))
    , m_rule(std::move(rule))
{
}

void ValidationException::appendLogData(Json& data) const
{
    AppException::appendLogData(data);
    data["field"] = logValue(m_field);
    data["rule"] = logValue(m_rule);
}

DataValidationException::DataValidationException(QString message, Options options)
    : ValidationException("DataValidationException", std::move(message),
        ErrorOptions::from(options), std::move(options.field), std::move(options.rule))
    , m_objectType(std::move(options.objectType))
    , m_property(std::move(options.property))
{
}

void DataValidationException::appendLogData(Json& data) const
{
    // This call writes field and rule too; calling AppException's version directly would lose them
    // from the log.
    ValidationException::appendLogData(data);
    data["object_type"] = logValue(m_objectType);
    data["property"] = logValue(m_property);
}

} // namespace velmora
