#include "data/services/content/default_entry_text.h"

#include "i18n/locale_settings.h"
#include "i18n/translations.h"

namespace velmora {

namespace {

QString kindText(DefaultEntryKind kind, const char* leaf)
{
    const QString key = QStringLiteral("defaults.folders.") + enumName(kind) + QLatin1Char('.')
        + QLatin1String(leaf);
    return i18n::translationOrNull(key).value_or(QString());
}

} // namespace

namespace DefaultEntryText {

QString displayName(const DefaultEntry& entry)
{
    return i18n::translationOrNull(entry.nameKey).value_or(entry.id);
}

std::optional<QString> description(const DefaultEntry& entry)
{
    if (!entry.descriptionKey)
        return std::nullopt;
    return i18n::translationOrNull(*entry.descriptionKey);
}

} // namespace DefaultEntryText

namespace DefaultEntryKindLabels {

QString folderName(DefaultEntryKind kind)
{
    return kindText(kind, "name");
}

QString folderDescription(DefaultEntryKind kind)
{
    return kindText(kind, "description");
}

} // namespace DefaultEntryKindLabels

QString defaultExampleCount(int64_t count)
{
    try {
        return i18n::t()[u"defaults.exampleCount"](
            { { QStringLiteral("n"), i18n::TextArg(count) } });
    } catch (...) {
        return QString::number(count);
    }
}

} // namespace velmora
