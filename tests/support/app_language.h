#pragma once

#include "i18n/languages.h"
#include "i18n/locale_settings.h"
#include "support/wait_for_task.h"

namespace velmora::testing {

// Makes `locale` the language of every text looked up from now on.
inline void switchAppLanguage(i18n::AppLocale locale)
{
    i18n::registerBuiltInLanguages();
    waitFor(i18n::LocaleSettings::instance().setLocale(locale));
}

} // namespace velmora::testing
