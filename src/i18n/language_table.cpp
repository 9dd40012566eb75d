#include "i18n/language_table.h"

#include "core/platform_errors.h"

#include <cmath>

namespace velmora::i18n {

namespace generated {
std::vector<std::span<const TextEntry>> enChunks();
} // namespace generated

namespace {

constexpr uint8_t kZeroForm = 1;
constexpr uint8_t kOneForm = 2;

} // namespace

PluralCategory englishPluralRule(double count, uint8_t present)
{
    if (count == 0 && (present & kZeroForm))
        return PluralCategory::Zero;
    if (count == 1 && (present & kOneForm))
        return PluralCategory::One;
    return PluralCategory::Other;
}

PluralCategory frenchPluralRule(double count, uint8_t present)
{
    if (count == 0) {
        if (present & kZeroForm)
            return PluralCategory::Zero;
        return (present & kOneForm) ? PluralCategory::One : PluralCategory::Other;
    }
    // NaN and infinities have no whole part of 1: they take the other form.
    if (std::trunc(count) == 1 && (present & kOneForm))
        return PluralCategory::One;
    return PluralCategory::Other;
}

PluralRule pluralRuleFor(AppLocale locale)
{
    return locale == AppLocale::fr ? frenchPluralRule : englishPluralRule;
}

namespace {

QStringView view(std::u16string_view text)
{
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

LanguageTable::LanguageTable(
    AppLocale locale, PluralRule rule, std::vector<std::span<const TextEntry>> chunks)
    : m_locale(locale)
    , m_rule(rule)
{
    for (const auto& chunk : chunks)
        for (const TextEntry& entry : chunk)
            m_entries.push_back(&entry);
    m_index.reserve(static_cast<qsizetype>(m_entries.size()));
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QStringView key = view(m_entries[i]->key);
        if (m_index.contains(key))
            throw FormatError(QStringLiteral("Duplicate text key"), key.toString());
        m_index.insert(key, static_cast<int>(i));
    }
    if (locale == AppLocale::en)
        return;
    const LanguageTable& base = englishTable();
    if (base.size() != size())
        throw FormatError(QStringLiteral("Text table of %1 has %2 keys, English has %3")
                              .arg(languageCode(locale))
                              .arg(size())
                              .arg(base.size()));
    for (int i = 0; i < size(); ++i)
        if (entry(i).key != base.entry(i).key || entry(i).kind != base.entry(i).kind
            || entry(i).params != base.entry(i).params)
            throw FormatError(QStringLiteral("Text table of %1 differs from English at a key")
                                  .arg(languageCode(locale)),
                view(base.entry(i).key).toString());
}

int LanguageTable::indexOf(QStringView keyPath) const
{
    return m_index.value(keyPath, -1);
}

const LanguageTable& englishTable()
{
    static const LanguageTable table(AppLocale::en, englishPluralRule, generated::enChunks());
    return table;
}

std::vector<std::span<const TextEntry>> englishEntries()
{
    return generated::enChunks();
}

} // namespace velmora::i18n
