#include "i18n/languages.h"

#include "i18n/language_table.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include "core/async/task.h"

#include <memory>

namespace velmora::i18n {

namespace generated {
#if VELMORA_I18N_HAS_DE
std::vector<std::span<const TextEntry>> deChunks();
#endif
#if VELMORA_I18N_HAS_ES
std::vector<std::span<const TextEntry>> esChunks();
#endif
#if VELMORA_I18N_HAS_FR
std::vector<std::span<const TextEntry>> frChunks();
#endif
#if VELMORA_I18N_HAS_PT
std::vector<std::span<const TextEntry>> ptChunks();
#endif
} // namespace generated

namespace {

using Chunks = std::vector<std::span<const TextEntry>> (*)();

Chunks chunksOf(AppLocale locale)
{
    switch (locale) {
    case AppLocale::en:
        return nullptr;
    case AppLocale::de:
#if VELMORA_I18N_HAS_DE
        return generated::deChunks;
#else
        return nullptr;
#endif
    case AppLocale::es:
#if VELMORA_I18N_HAS_ES
        return generated::esChunks;
#else
        return nullptr;
#endif
    case AppLocale::fr:
#if VELMORA_I18N_HAS_FR
        return generated::frChunks;
#else
        return nullptr;
#endif
    case AppLocale::pt:
#if VELMORA_I18N_HAS_PT
        return generated::ptChunks;
#else
        return nullptr;
#endif
    }
    return nullptr;
}

template<AppLocale L> const LanguageTable& tableOf()
{
    static const LanguageTable table(L, pluralRuleFor(L), chunksOf(L)());
    return table;
}

} // namespace

std::unique_ptr<const LanguageTable> makeTable(AppLocale locale)
{
    const Chunks chunks = chunksOf(locale);
    if (!chunks)
        return nullptr;
    return std::make_unique<const LanguageTable>(locale, pluralRuleFor(locale), chunks());
}

const LanguageTable* builtInTable(AppLocale locale)
{
    if (locale == AppLocale::en)
        return &englishTable();
    if (!chunksOf(locale))
        return nullptr;
    switch (locale) {
    case AppLocale::de:
        return &tableOf<AppLocale::de>();
    case AppLocale::es:
        return &tableOf<AppLocale::es>();
    case AppLocale::fr:
        return &tableOf<AppLocale::fr>();
    case AppLocale::pt:
        return &tableOf<AppLocale::pt>();
    case AppLocale::en:
        break;
    }
    return nullptr;
}

namespace {

Task<std::shared_ptr<const Translations>> buildTree(AppLocale locale)
{
    // After the current step: the caller of a switch gets its task before the build runs.
    co_await Task<void>::ready();
    co_return std::make_shared<const Translations>(*builtInTable(locale));
}

} // namespace

void registerBuiltInLanguages()
{
    for (AppLocale locale : kAppLocales)
        if (locale != AppLocale::en && chunksOf(locale))
            LocaleSettings::registerLanguage(locale, [locale] { return buildTree(locale); });
}

} // namespace velmora::i18n
