/*
 * Fills parametrised texts and wraps table entries as values for the flat lookup. A fill first
 * picks the form, by the count for plural and rich entries, then walks it and swaps placeholder
 * characters for arguments. TextValue checks its kind and matches named arguments to parameter
 * order before it hands over to the same fill functions that the typed namespaces use.
 */
#include "i18n/text_value.h"

#include "core/platform_errors.h"
#include "i18n/language_table.h"

namespace velmora::i18n {

namespace {

// A placeholder is one character whose distance from kPlaceholderBase is the argument's position.
// With two parameters, base and base + 1 are placeholders and base + 2 is ordinary text.
bool isPlaceholder(char16_t c, size_t paramCount)
{
    return c >= kPlaceholderBase && c < kPlaceholderBase + paramCount;
}

std::u16string_view chooseForm(
    const LanguageTable& table, const TextEntry& entry, const TextArg& count)
{
    // A count that cannot be read as a number, such as "many", takes the Other form.
    const std::optional<double> value = count.number();
    PluralCategory category
        = value ? table.pluralCategory(*value, entry.present) : PluralCategory::Other;
    // Every plural text has its other form; a rule that names a missing one gets that instead.
    if (!(entry.present & (1u << static_cast<int>(category))))
        category = PluralCategory::Other;
    return entry.forms[static_cast<int>(category)];
}

std::u16string_view formFor(
    const LanguageTable& table, const TextEntry& entry, const std::vector<const TextArg*>& args)
{
    // The count is the first argument, so args must not be empty for these two kinds.
    if (entry.kind == EntryKind::Plural || entry.kind == EntryKind::Rich)
        return chooseForm(table, entry, *args.front());
    return entry.forms[2];
}

} // namespace

namespace internal {

QString fillEntry(const LanguageTable& table, int index, const std::vector<const TextArg*>& args)
{
    const TextEntry& entry = table.entry(index);
    const std::u16string_view form = formFor(table, entry, args);
    QString out;
    // The extra 16 is room for the arguments; longer ones merely make the string grow.
    out.reserve(static_cast<qsizetype>(form.size()) + 16);
    // Only the form is scanned, so a placeholder character inside an argument is copied as it
    // stands.
    for (char16_t c : form) {
        if (isPlaceholder(c, args.size()))
            out += args[c - kPlaceholderBase]->text();
        else
            out += QChar(c);
    }
    return out;
}

TextSpan fillRichEntry(const LanguageTable& table, int index, const TextArg& n, TextSpan days)
{
    const TextEntry& entry = table.entry(index);
    const std::u16string_view form = chooseForm(table, entry, n);
    TextSpan out;
    QString literal;
    // Each run of ordinary characters becomes a child of its own, flushed when a placeholder ends
    // it. A form "in ", count, days, "." gives four children in that order. The caller's span is
    // copied, not moved, because a form may show it more than once.
    for (char16_t c : form) {
        if (!isPlaceholder(c, 2)) {
            literal += QChar(c);
            continue;
        }
        if (!literal.isEmpty())
            out.children.push_back(TextSpan { literal, {}, {} });
        literal.clear();
        if (c == kPlaceholderBase)
            out.children.push_back(TextSpan { n.text(), {}, {} });
        else
            out.children.push_back(days);
    }
    if (!literal.isEmpty())
        out.children.push_back(TextSpan { literal, {}, {} });
    return out;
}

} // namespace internal

TextValue TextValue::text(const LanguageTable& table, int index)
{
    return TextValue(Kind::Text, &table, index, table.entry(index).forms[2]);
}

TextValue TextValue::text(const LanguageTable& table, int index, std::u16string_view plainText)
{
    return TextValue(Kind::Text, &table, index, plainText);
}

TextValue TextValue::function(const LanguageTable& table, int index)
{
    const bool rich = table.entry(index).kind == EntryKind::Rich;
    return TextValue(rich ? Kind::RichFunction : Kind::Function, &table, index);
}

QString TextValue::toText() const
{
    if (m_kind != Kind::Text)
        return {};
    return sharedText(m_plainText);
}

QStringList TextValue::parameterNames() const
{
    if (!isFunction())
        return {};
    const auto params = m_table->entry(m_index).params;
    // Splitting an empty string would give one empty name, and operator() would then demand an
    // argument for it.
    if (params.empty())
        return {};
    return QString::fromUtf16(params.data(), static_cast<qsizetype>(params.size()))
        .split(QLatin1Char(','));
}

QString TextValue::operator()(const TextArgs& args) const
{
    if (m_kind != Kind::Function)
        throw StateError(QStringLiteral("Not a text function"));
    const QStringList names = parameterNames();
    // Unknown names are looked for first, so a misspelt argument is reported under the name the
    // caller wrote and not as a missing parameter.
    for (const auto& [argName, value] : args)
        if (!names.contains(argName))
            throw ArgumentError(QStringLiteral("Not an argument of this text"), argName);
    std::vector<const TextArg*> ordered;
    for (const QString& name : names) {
        const TextArg* found = nullptr;
        // The search runs to the end, so the last of two arguments with the same name wins: n = 1
        // then n = 2 fills in 2. The pointers refer into args, which outlives the fill.
        for (const auto& [argName, value] : args)
            if (argName == name)
                found = &value;
        if (!found)
            throw ArgumentError(QStringLiteral("Missing named argument"), name);
        ordered.push_back(found);
    }
    return internal::fillEntry(*m_table, m_index, ordered);
}

TextSpan TextValue::rich(const TextArg& n, TextSpan days) const
{
    if (m_kind != Kind::RichFunction)
        throw StateError(QStringLiteral("Not a rich text function"));
    return internal::fillRichEntry(*m_table, m_index, n, std::move(days));
}

} // namespace velmora::i18n
