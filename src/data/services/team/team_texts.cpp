/*
 * Looks the key up in the translations on each call and passes the arguments on only when the
 * entry is a function.
 */
#include "data/services/team/team_texts.h"

#include "i18n/locale_settings.h"
#include "i18n/translations.h"

namespace velmora {

QString teamServiceText(const char* key, const i18n::TextArgs& args)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(key)];
    if (value.isNull())
        return QString::fromLatin1(key);
    return value.isFunction() ? value(args) : value.toText();
}

} // namespace velmora
