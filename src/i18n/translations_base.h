#pragma once

#include "i18n/app_locale.h"
#include "i18n/text_namespace.h"
#include "i18n/text_value.h"

#include <QStringView>

namespace velmora::i18n {

// What every language root offers besides its namespaces: its language and the flat lookup.
class TranslationsBase : public TextNamespace {
public:
    AppLocale locale() const;

    // The value of exactly this key path in this root's language: a plain text, a text function,
    // or null for anything that is not a key (a namespace, a list's or map's own path, a key of
    // another case). Never throws; no side effect.
    TextValue operator[](QStringView keyPath) const;

protected:
    TranslationsBase(const LanguageTable& table, int childCount)
        : TextNamespace(table, childCount)
    {
    }
};

} // namespace velmora::i18n
