/*
 * Gives arguments their text and number, and flattens and compares nested spans.
 */
#include "i18n/text_arg.h"

#include "core/numbers.h"

namespace velmora::i18n {

TextArg::TextArg(double value)
    : m_text(formatDouble(value))
    , m_number(value)
{
}

std::optional<double> TextArg::number() const
{
    // A text can count too: "3" gives 3.0 and selects a plural form as the integer does, while
    // "drill" gives nothing.
    if (m_number)
        return m_number;
    bool ok = false;
    const double value = m_text.toDouble(&ok);
    if (ok)
        return value;
    return std::nullopt;
}

QString TextSpan::plainText() const
{
    QString out = text;
    for (const TextSpan& child : children)
        out += child.plainText();
    return out;
}

bool TextSpan::operator==(const TextSpan& other) const
{
    return text == other.text && style == other.style && children == other.children;
}

} // namespace velmora::i18n
