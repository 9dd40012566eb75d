/*
 * Builds the fixed texts of the error classes. Each constructor stores its message and fields
 * first, then renders toString() once into the UTF-8 buffer that what() returns. A field that is
 * set later therefore needs another setText() call, or what() and toString() would disagree.
 */
#include "core/platform_errors.h"

#include <QVariant>

#include <utility>

namespace velmora {

PlatformError::PlatformError(QString message)
    : m_message(std::move(message))
{
}

void PlatformError::setText(const QString& text)
{
    // The object owns these bytes, so what() can hand out a pointer without converting or
    // allocating.
    m_utf8 = text.toStdString();
}

// Each constructor sets the text of what() from its own class's text form; the call is
// qualified because the object is not fully built yet.

ArgumentError::ArgumentError(QString message, QString name)
    : PlatformError(std::move(message))
    , m_name(std::move(name))
{
    setText(ArgumentError::toString());
}

ArgumentError ArgumentError::value(QVariant invalidValue, QString name, QString message)
{
    ArgumentError error(std::move(message), std::move(name));
    error.m_invalidValue = std::make_shared<const QVariant>(std::move(invalidValue));
    // The constructor rendered the text before the value was attached, so it is rendered again
    // here.
    error.setText(error.toString());
    return error;
}

QString ArgumentError::toString() const
{
    // With name "count", message "Must be positive" and value 5 the result is: Invalid argument
    // (count): Must be positive: 5. Without a value or name it is: Invalid argument(s): Must be
    // positive.
    QString text = hasInvalidValue() ? QStringLiteral("Invalid argument")
                                     : QStringLiteral("Invalid argument(s)");
    if (!m_name.isEmpty())
        text += QStringLiteral(" (") + m_name + QLatin1Char(')');
    text += QStringLiteral(": ") + message();
    if (!hasInvalidValue())
        return text;
    const QString value = m_invalidValue->toString();
    return text + QStringLiteral(": ")
        + (m_invalidValue->typeId() == QMetaType::QString
                ? QLatin1Char('"') + value + QLatin1Char('"')
                : value);
}

StateError::StateError(QString message)
    : PlatformError(std::move(message))
{
    setText(StateError::toString());
}

QString StateError::toString() const
{
    return QStringLiteral("Bad state: ") + message();
}

FormatError::FormatError(QString message, QString source)
    : PlatformError(std::move(message))
    , m_source(std::move(source))
{
    setText(FormatError::toString());
}

QString FormatError::toString() const
{
    QString text = QStringLiteral("FormatException: ") + message();
    // An empty source adds no line, so the text then ends with the message.
    if (!m_source.isEmpty())
        text += QLatin1Char('\n') + m_source;
    return text;
}

RangeError::RangeError(QString message)
    : PlatformError(std::move(message))
{
    setText(RangeError::toString());
}

QString RangeError::toString() const
{
    return QStringLiteral("RangeError: ") + message();
}

} // namespace velmora
