// Arbitrary key paths and locale tags: every language answers a key path alike (a text, a text
// function of the same parameters, or nothing), a function fills with any values, and any list
// of locale tags resolves to one of the five languages.

#include "i18n/app_locale.h"
#include "i18n/language_table.h"
#include "i18n/languages.h"
#include "i18n/translations.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace velmora::i18n;

namespace {

const std::vector<std::unique_ptr<Translations>>& trees()
{
    static const auto all = [] {
        std::vector<std::unique_ptr<Translations>> out;
        for (AppLocale locale : kAppLocales)
            if (const LanguageTable* table = builtInTable(locale))
                out.push_back(std::make_unique<Translations>(*table));
        return out;
    }();
    return all;
}

void fail(const char* what, const QString& input)
{
    std::fprintf(stderr, "%s: %s\n", what, input.toUtf8().constData());
    std::abort();
}

void lookUp(const QString& key, const QString& argument)
{
    const TextValue english = (*trees().front())[key];
    for (const auto& tree : trees()) {
        const TextValue value = (*tree)[key];
        if (value.kind() != english.kind() || value.parameterNames() != english.parameterNames())
            fail("languages answer a key differently", key);
        if (value.kind() == TextValue::Kind::Function) {
            TextArgs args;
            for (const QString& name : value.parameterNames())
                args.emplace_back(name, TextArg(argument));
            value(args);
        } else if (value.kind() == TextValue::Kind::RichFunction) {
            value.rich(TextArg(argument), TextSpan { argument, {}, {} });
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input
        = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = input.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        lookUp(line, lines.front());
    const AppLocale resolved = AppLocaleUtils::resolveDeviceLocales(lines);
    bool known = false;
    for (AppLocale locale : kAppLocales)
        known = known || locale == resolved;
    if (!known)
        fail("a tag list resolved to no language", input);
    for (const QString& line : lines)
        AppLocaleUtils::parseLocaleParts(line, line, line);
    return 0;
}
