#include "i18n/error_texts.h"

#include "core/errors/error_handler.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

namespace velmora::i18n {

QString currentText(const QString& keyPath, const QString& arg)
{
    const TextValue value = LocaleSettings::instance().translations()[keyPath];
    if (value.isText())
        return value.toText();
    if (value.kind() == TextValue::Kind::Function) {
        const QStringList names = value.parameterNames();
        if (names.isEmpty())
            return {};
        return value({ { names.front(), TextArg(arg) } });
    }
    return {};
}

void installErrorTexts()
{
    setErrorTextLookup(
        [](const QString& keyPath, const QString& field) { return currentText(keyPath, field); });
}

} // namespace velmora::i18n
