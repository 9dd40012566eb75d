/*
 * Reads texts out of the language table by index for the generated namespaces. Single texts, lists
 * and maps go through plain(), while texts with parameters are handed to the fill functions shared
 * with TextValue.
 */
#include "i18n/text_namespace.h"

#include "i18n/language_table.h"
#include "i18n/text_value.h"

namespace velmora::i18n {

TextNamespace::TextNamespace(const LanguageTable& table, int childCount)
    : m_table(&table)
    , m_children(static_cast<size_t>(childCount))
{
}

TextNamespace::~TextNamespace() = default;

QString TextNamespace::plain(int index) const
{
    // A text without plural forms sits in slot 2, the same slot formFor reads for such entries.
    return sharedText(m_table->entry(index).forms[2]);
}

QString TextNamespace::fill(int index, std::initializer_list<const TextArg*> args) const
{
    return internal::fillEntry(*m_table, index, std::vector<const TextArg*>(args));
}

TextSpan TextNamespace::fillRich(int index, const TextArg& n, TextSpan days) const
{
    return internal::fillRichEntry(*m_table, index, n, std::move(days));
}

QStringList TextNamespace::list(int first, int count) const
{
    QStringList out;
    out.reserve(count);
    for (int i = first; i < first + count; ++i)
        out.append(plain(i));
    return out;
}

TextMap TextNamespace::map(int first, int count) const
{
    TextMap out;
    for (int i = first; i < first + count; ++i) {
        // The map's key is the part after the last dot: for "days.mon" the dot is at 4, so 8 - 4 -
        // 1 = 3 characters are taken, "mon".
        const auto key = m_table->entry(i).key;
        const auto dot = key.rfind(u'.');
        out.set(
            QString::fromUtf16(key.data() + dot + 1, static_cast<qsizetype>(key.size() - dot - 1)),
            plain(i));
    }
    return out;
}

} // namespace velmora::i18n
