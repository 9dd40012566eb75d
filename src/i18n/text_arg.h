#pragma once

#include "core/ordered_map.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <optional>
#include <vector>

namespace velmora::i18n {

// A value handed to a parametrised text. It goes into the text as its text form: a text
// unchanged, an integer as its decimal digits, a double as formatDouble writes it. A number also
// keeps its value, which is what a plural text's count is compared by.
class TextArg {
public:
    TextArg(QString text)
        : m_text(std::move(text))
    {
    }
    TextArg(QStringView text)
        : m_text(text.toString())
    {
    }
    TextArg(const char* utf8)
        : m_text(QString::fromUtf8(utf8))
    {
    }
    TextArg(const char16_t* text)
        : m_text(QString::fromUtf16(text))
    {
    }
    template<std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TextArg(T value)
        : m_text(QString::number(value))
        , m_number(static_cast<double>(value))
    {
    }
    TextArg(double value);

    const QString& text() const { return m_text; }
    // The numeric value: the number given, or the text read as a number; nothing otherwise.
    std::optional<double> number() const;

private:
    QString m_text;
    std::optional<double> m_number;
};

// A styled piece of text: its own text, then its children in order. The style is the caller's
// (a character format, a theme role ...); the texts only carry it through.
struct TextSpan {
    QString text;
    QVariant style;
    std::vector<TextSpan> children;

    // The text of the span and all its children, in order.
    QString plainText() const;
    bool operator==(const TextSpan& other) const;
};

// A map of texts, in the catalogue's order of its keys.
using TextMap = OrderedMap<QString, QString>;

} // namespace velmora::i18n
