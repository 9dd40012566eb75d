/*
 * Shows translated texts and renews them on a language switch: followText sets the text once, then
 * hands the same lambda to followLanguage to run on each translationsChanged.
 */
#include "presentation/widgets/foundation/language_follower.h"

#include "i18n/locale_settings.h"
#include "presentation/widgets/foundation/ui_text.h"

#include <QAbstractButton>
#include <QLabel>

namespace velmora {

void followLanguage(QObject* owner, std::function<void()> retranslate)
{
    auto* translations = new i18n::TranslationProvider(i18n::LocaleSettings::instance(), owner);
    // `owner` is the context object, so the connection ends with it.
    QObject::connect(translations, &i18n::TranslationProvider::translationsChanged, owner,
        [retranslate = std::move(retranslate)] { retranslate(); });
}

void followText(QWidget* widget, const char* key)
{
    // Captures the pointer `key`, not its characters, so they must outlive the widget.
    const auto show = [widget, key] {
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(uiText(key));
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(uiText(key));
    };
    show();
    followLanguage(widget, show);
}

} // namespace velmora
