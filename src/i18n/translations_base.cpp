#include "i18n/translations_base.h"

#include "i18n/language_table.h"

namespace velmora::i18n {

AppLocale TranslationsBase::locale() const
{
    return table().locale();
}

TextValue TranslationsBase::operator[](QStringView keyPath) const
{
    const int index = table().indexOf(keyPath);
    if (index < 0)
        return {};
    if (table().entry(index).kind == EntryKind::Plain)
        return TextValue::text(table(), index);
    return TextValue::function(table(), index);
}

} // namespace velmora::i18n
