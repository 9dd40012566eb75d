#include "i18n/locale_settings.h"

#include "i18n/translations.h"

#include <QLocale>

namespace velmora::i18n {

namespace {

std::map<AppLocale, TreeBuilder>& builders()
{
    static std::map<AppLocale, TreeBuilder> registered;
    return registered;
}

QStringList systemLocales()
{
    return QLocale::system().uiLanguages();
}

} // namespace

LocaleSettings::LocaleSettings(DeviceLocales deviceLocales, QObject* parent)
    : QObject(parent)
    , m_deviceLocales(deviceLocales ? std::move(deviceLocales) : DeviceLocales(systemLocales))
{
    m_trees[AppLocale::en] = std::make_unique<Translations>();
}

LocaleSettings::~LocaleSettings() = default;

LocaleSettings& LocaleSettings::instance()
{
    static LocaleSettings* settings = [] {
        // Formatting follows the interface language only once it is synchronised.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        return new LocaleSettings();
    }();
    return *settings;
}

void LocaleSettings::registerLanguage(AppLocale locale, TreeBuilder builder)
{
    if (locale == AppLocale::en)
        return;
    if (builder)
        builders()[locale] = std::move(builder);
    else
        builders().erase(locale);
}

AppLocale LocaleSettings::currentLocale() const
{
    return m_current.value_or(AppLocale::en);
}

const Translations& LocaleSettings::translations() const
{
    const auto it = m_trees.find(currentLocale());
    return it != m_trees.end() ? *it->second : english();
}

const Translations& LocaleSettings::english() const
{
    return *m_trees.at(AppLocale::en);
}

bool LocaleSettings::isLoaded(AppLocale locale) const
{
    return m_trees.count(locale) != 0;
}

void LocaleSettings::load(AppLocale locale)
{
    if (isLoaded(locale))
        return;
    const auto it = builders().find(locale);
    // Without its module the language has no tree yet; readers get English meanwhile.
    if (it == builders().end() || !it->second)
        return;
    std::unique_ptr<Translations> tree = it->second();
    if (tree)
        m_trees[locale] = std::move(tree);
}

AppLocale LocaleSettings::switchTo(AppLocale locale, bool followDevice)
{
    load(locale);
    m_current = locale;
    Q_EMIT localeChanged(locale);
    m_followDevice = followDevice;
    return locale;
}

AppLocale LocaleSettings::setLocale(AppLocale locale)
{
    return switchTo(locale, false);
}

AppLocale LocaleSettings::useDeviceLocale()
{
    return switchTo(AppLocaleUtils::resolveDeviceLocales(m_deviceLocales()), true);
}

void LocaleSettings::devicePreferredLocalesChanged(const QStringList& tags)
{
    if (!m_followDevice)
        return;
    switchTo(AppLocaleUtils::resolveDeviceLocales(tags), true);
}

const Translations& t()
{
    return LocaleSettings::instance().translations();
}

std::optional<QString> translationOrNull(QStringView keyPath)
{
    const TextValue value = t()[keyPath];
    if (!value.isText())
        return std::nullopt;
    return value.toText();
}

void syncIntlWithAppLocale()
{
    QLocale::setDefault(QLocale(languageCode(LocaleSettings::instance().currentLocale())));
}

TranslationProvider::TranslationProvider(LocaleSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_translations(&settings.translations())
{
    connect(&settings, &LocaleSettings::localeChanged, this, [this] {
        const Translations* next = &m_settings.translations();
        if (next == m_translations)
            return;
        m_translations = next;
        Q_EMIT translationsChanged();
    });
}

AppLocale TranslationProvider::locale() const
{
    return m_translations->locale();
}

QLocale TranslationProvider::toolkitLocale() const
{
    return QLocale(languageCode(locale()));
}

} // namespace velmora::i18n
