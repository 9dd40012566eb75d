#pragma once

#include "i18n/text_arg.h"

#include <QString>
#include <QStringList>

#include <string_view>

#include <utility>
#include <vector>

namespace velmora::i18n {

class LanguageTable;

// Named arguments of a text function: {{"n", 3}, {"name", "Drill"}}.
using TextArgs = std::vector<std::pair<QString, TextArg>>;

// What the flat lookup answers for a key path: nothing, a plain text, a text function (a
// parametrised or plural text) or the rich text function of `sharing.inDays`. A function fills
// its text only when called, and a plural one always chooses its form by the plural rule of the
// language it came from. Cheap to copy; it refers to a table that lives as long as the process.
class TextValue {
public:
    enum class Kind { None, Text, Function, RichFunction };

    TextValue() = default;
    static TextValue text(const LanguageTable& table, int index);
    // A plain text whose text the caller already holds (the flat lookup's key slot).
    static TextValue text(const LanguageTable& table, int index, std::u16string_view plainText);
    static TextValue function(const LanguageTable& table, int index);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::None; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isFunction() const { return m_kind == Kind::Function || m_kind == Kind::RichFunction; }

    // The plain text; an empty text for anything else.
    QString toText() const;
    // The parameter names of a function, in the order the typed member takes them.
    QStringList parameterNames() const;

    // Fills a text function. Throws ArgumentError when a parameter is missing or an argument is
    // none of its parameters (programming errors of the caller) and StateError when this is not
    // a text function. A parameter the language's text does not show is still taken.
    QString operator()(const TextArgs& args) const;
    // Fills the rich function with its count `n` and the caller's span `days`.
    TextSpan rich(const TextArg& n, TextSpan days) const;

private:
    TextValue(Kind kind, const LanguageTable* table, int index, std::u16string_view plainText = {})
        : m_kind(kind)
        , m_table(table)
        , m_index(index)
        , m_plainText(plainText)
    {
    }

    Kind m_kind = Kind::None;
    const LanguageTable* m_table = nullptr;
    int m_index = -1;
    // A plain text's own text, so reading it needs no trip to the table's entries.
    std::u16string_view m_plainText;
};

namespace internal {

// The filled text of entry `index` with its arguments in parameter order (plural texts choose
// their form by the count, the first argument).
QString fillEntry(const LanguageTable& table, int index, const std::vector<const TextArg*>& args);
TextSpan fillRichEntry(const LanguageTable& table, int index, const TextArg& n, TextSpan days);

} // namespace internal

} // namespace velmora::i18n
