/*
 * Looks a key path up in the language table and turns the slot it finds into a text or function
 * value; without a slot the value is null.
 */
#include "i18n/translations_base.h"

#include "i18n/language_table.h"

namespace velmora::i18n {

AppLocale TranslationsBase::locale() const
{
    return table().locale();
}

TextValue TranslationsBase::operator[](QStringView keyPath) const
{
    const LanguageTable::KeySlot* slot = table().find(keyPath);
    if (!slot)
        return {};
    if (slot->kind == EntryKind::Plain)
        return TextValue::text(table(), slot->index, slot->plainText);
    return TextValue::function(table(), slot->index);
}

} // namespace velmora::i18n
