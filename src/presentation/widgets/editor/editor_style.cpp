/*
 * Looks up the editor's translated texts and derives its accent and translucent colours; a text
 * that cannot be resolved comes back empty, so callers need no error handling.
 */
#include "presentation/widgets/editor/editor_style.h"

#include "i18n/locale_settings.h"
#include "i18n/text_arg.h"
#include "i18n/text_value.h"
#include "i18n/translations.h"

namespace velmora {

QString editorText(const char* key, std::initializer_list<std::pair<const char*, QString>> args)
{
    try {
        const i18n::TextValue value
            = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(key)];
        // A plain text is returned as it stands, and `args` is not looked at.
        if (value.isText())
            return value.toText();
        if (value.kind() != i18n::TextValue::Kind::Function)
            return {};
        i18n::TextArgs filled;
        for (const auto& [name, argument] : args)
            filled.emplace_back(QString::fromLatin1(name), i18n::TextArg(argument));
        return value(filled);
    } catch (...) {
        // Whatever the lookup or the filling throws ends here as an empty text.
        return {};
    }
}

QColor editorAccent(const AppTheme& theme)
{
    return theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace velmora
