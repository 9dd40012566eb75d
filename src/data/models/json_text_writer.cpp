/*
 * Appends JSON text to the caller's string, with m_afterValue deciding where commas go. Writing a,
 * 1, b, null inside an object gives {"a":1,"b":null}: the flag is false after the brace and after
 * each key, and true after the 1. Nesting is not checked, so the caller must pair begin with end
 * and key with value.
 */
#include "data/models/json_text_writer.h"

#include "core/json_text.h"
#include "core/utf8.h"

namespace velmora {

void JsonTextWriter::beginObject()
{
    separate();
    m_out += '{';
    m_afterValue = false;
}

void JsonTextWriter::endObject()
{
    m_out += '}';
    // A closed container, even an empty one, counts as a value of its parent.
    m_afterValue = true;
}

void JsonTextWriter::beginArray()
{
    separate();
    m_out += '[';
    m_afterValue = false;
}

void JsonTextWriter::endArray()
{
    m_out += ']';
    m_afterValue = true;
}

void JsonTextWriter::key(const char* name)
{
    separate();
    m_out += '"';
    // Copied without escaping, so the name must hold no quotes, backslashes or control characters.
    m_out += name;
    m_out += "\":";
    m_afterValue = false;
}

void JsonTextWriter::value(const QString& text)
{
    separate();
    m_afterValue = true;
    // Printable ASCII without quotes or backslashes reads the same escaped: copied as it is.
    // Anything else takes dumpJson's own escaping of the same UTF-8.
    const qsizetype start = static_cast<qsizetype>(m_out.size());
    m_out += '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x80 || u == u'"' || u == u'\\') {
            // Removes the opening quote and the characters copied so far, so that appendJsonString
            // writes the string from its start.
            m_out.resize(static_cast<std::size_t>(start));
            appendJsonString(m_out, utf8String(text));
            return;
        }
        m_out += static_cast<char>(u);
    }
    m_out += '"';
}

void JsonTextWriter::value(const std::optional<QString>& text)
{
    if (text) {
        value(*text);
        return;
    }
    separate();
    m_out += "null";
    m_afterValue = true;
}

void JsonTextWriter::value(int64_t number)
{
    separate();
    m_out += std::to_string(number);
    m_afterValue = true;
}

void JsonTextWriter::value(bool flag)
{
    separate();
    m_out += flag ? "true" : "false";
    m_afterValue = true;
}

void JsonTextWriter::value(const QStringList& texts)
{
    beginArray();
    for (const QString& text : texts)
        value(text);
    endArray();
}

} // namespace velmora
