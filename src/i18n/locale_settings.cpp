/*
 * Switches the interface language and keeps the tree of each language loaded so far. A switch
 * request ends in switchTo, which takes the tree from m_trees or awaits a registered builder, then
 * makes the language current and emits localeChanged. After the wait, a request number and a weak
 * token decide whether the switch may still take effect. Builders and the toolkit translator are
 * shared by the process, while trees, pending builds and the current language belong to one
 * LocaleSettings. TranslationProvider listens to the signal and reports a change only when the
 * tree itself is another one.
 */
#include "i18n/locale_settings.h"

#include "i18n/languages.h"
#include "i18n/translations.h"

#include "core/async/task.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velmora::i18n {

namespace {

// One registry for every LocaleSettings. Being made inside the function, it exists however early a
// module registers.
std::map<AppLocale, TreeBuilder>& builders()
{
    static std::map<AppLocale, TreeBuilder> registered;
    return registered;
}

// The settings that speak for the process (instance()), which alone set the toolkit's texts.
LocaleSettings* processSettings = nullptr;

// A locale name of the environment ("de_DE.UTF-8", "fr_CA@euro") as a tag ("de-DE"); empty for
// the C locale.
QString tagOf(QString name)
{
    // Cutting comes before the test, so "C.UTF-8" becomes "C" and counts as no language.
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return {};
    return name.replace(QLatin1Char('_'), QLatin1Char('-'));
}

} // namespace

QStringList sessionLocales()
{
    // Read afresh on every call: the toolkit's system locale is read once per process.
    QStringList tags;
    // LANGUAGE is a list: "de:en_GB:de" gives "de" and "en-GB". An unset variable splits into one
    // empty name, which tagOf leaves empty and the test drops.
    for (const QString& name : qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'))) {
        if (const QString tag = tagOf(name); !tag.isEmpty() && !tags.contains(tag))
            tags.append(tag);
    }
    // The first variable that gives a tag ends the search, even when LANGUAGE already listed that
    // tag: the break stands outside the duplicate check.
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const QString tag = tagOf(qEnvironmentVariable(variable));
        if (tag.isEmpty())
            continue;
        if (!tags.contains(tag))
            tags.append(tag);
        break;
    }
    return tags.isEmpty() ? QLocale::system().uiLanguages() : tags;
}

void installToolkitTranslations(AppLocale locale)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Owns the one translator this function has on the application. It is taken off before it is
    // deleted, and the pointer is cleared because both returns below can leave without a new one.
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (locale == AppLocale::en)
        return;
    // The previous translator is already gone, so a failed load does not leave the texts of the
    // language before. The unique_ptr frees the translator that found no catalogue.
    auto translator = std::make_unique<QTranslator>();
    // The base module holds the widgets' texts; Portuguese finds its Brazilian catalogue.
    if (!translator->load(QLocale(languageCode(locale)), QStringLiteral("qtbase"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
}

struct LocaleSettings::PendingBuilds {
    std::map<AppLocale, TreeTask> tasks;
};

LocaleSettings::LocaleSettings(DeviceLocales deviceLocales, QObject* parent)
    : QObject(parent)
    , m_deviceLocales(deviceLocales ? std::move(deviceLocales) : DeviceLocales(sessionLocales))
    , m_pending(std::make_unique<PendingBuilds>())
{
    // This entry is not removed anywhere, so english() can use at() without a check and
    // translations() has a tree to fall back on.
    m_trees[AppLocale::en] = std::make_shared<const Translations>();
}

LocaleSettings::~LocaleSettings() = default;

LocaleSettings& LocaleSettings::instance()
{
    // Builders are registered before the settings exist, so the first switch finds them. The
    // object is not deleted, so references to it hold until the process ends. The event filter is
    // installed just here, which means the application object must exist at the first call for
    // system language changes to be noticed.
    static LocaleSettings* settings = [] {
        // Formatting follows the interface language only once it is synchronised.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        registerBuiltInLanguages();
        auto* made = new LocaleSettings();
        processSettings = made;
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(made);
        return made;
    }();
    return *settings;
}

bool LocaleSettings::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object also sees events bound for other objects, so the receiver
    // is checked as well as the type; one system change then leads to one switch.
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        devicePreferredLocalesChanged(m_deviceLocales());
    return QObject::eventFilter(watched, event);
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

// Finds or starts a build but does not finish it: switchTo removes the entry once the task has
// completed or failed. A builder that throws before returning a task leaves no entry.
LocaleSettings::TreeTask LocaleSettings::pendingTree(AppLocale locale)
{
    auto& tasks = m_pending->tasks;
    const auto pending = tasks.find(locale);
    if (pending != tasks.end())
        return pending->second;
    const auto it = builders().find(locale);
    // Without its module the language has no tree yet; readers get English meanwhile.
    if (it == builders().end() || !it->second)
        return {};
    TreeTask task = it->second();
    tasks[locale] = task;
    return task;
}

Task<AppLocale> LocaleSettings::switchTo(AppLocale locale)
{
    // The number and the token are taken before any wait. The token is a local copy because
    // m_alive cannot be read once the settings are destroyed.
    const unsigned long long request = ++m_lastRequest;
    const std::weak_ptr<int> alive = m_alive;
    if (!isLoaded(locale)) {
        const TreeTask pending = pendingTree(locale);
        if (pending.isValid()) {
            std::shared_ptr<const Translations> tree;
            try {
                tree = co_await pending;
            } catch (...) {
                // A failed build is not kept: the next request tries again.
                if (!alive.expired()) {
                    // Two switches can await the same failed build. The first to wake erases it,
                    // and a retry may have put a new task here before the second wakes, so the
                    // entry goes only if it is still the awaited one.
                    const auto it = m_pending->tasks.find(locale);
                    if (it != m_pending->tasks.end() && it->second == pending)
                        m_pending->tasks.erase(it);
                }
                throw;
            }
            if (alive.expired())
                co_return locale;
            // The tree is kept even if a later request has overtaken this one, so the next switch
            // to it needs no build. A loaded tree is not replaced, since callers hold references
            // and pointers to it.
            if (tree && !isLoaded(locale))
                m_trees[locale] = std::move(tree);
            m_pending->tasks.erase(locale);
        }
    }
    // Example: German is request 1 and French request 2. If German arrives last, 1 differs from 2,
    // so its tree stays loaded but French remains current.
    if (alive.expired() || request != m_lastRequest)
        co_return locale;
    // Asking for the language that is already current still gets this far and emits the signal
    // again.
    m_current = locale;
    if (this == processSettings)
        installToolkitTranslations(locale);
    Q_EMIT localeChanged(locale);
    co_return locale;
}

Task<AppLocale> LocaleSettings::setLocale(AppLocale locale)
{
    // Cleared before the switch and not restored if the build fails, so the device is no longer
    // followed either way.
    m_followDevice = false;
    return switchTo(locale);
}

Task<AppLocale> LocaleSettings::useDeviceLocale()
{
    m_followDevice = true;
    return switchTo(AppLocaleUtils::resolveDeviceLocales(m_deviceLocales()));
}

void LocaleSettings::devicePreferredLocalesChanged(const QStringList& tags)
{
    if (!m_followDevice)
        return;
    // Nobody awaits this switch: a failed build goes to the unhandled-error handler. Formatting
    // follows the switch, as it does every other change of language.
    switchTo(AppLocaleUtils::resolveDeviceLocales(tags)).then([](const Task<AppLocale>& done) {
        // An overtaken switch also ends without an error. Formatting is therefore set from the
        // current language of the process-wide settings, not from the result of this task.
        if (!done.hasError())
            syncIntlWithAppLocale();
    });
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
    // Pointers are enough to compare, as a loaded tree stays in place. Going from English to a
    // language without a tree gives the English tree again, so views are not rebuilt. The settings
    // must outlive this object, which keeps a reference to them.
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
    // The language of the tree shown, which is English while the current language has no tree.
    return m_translations->locale();
}

QLocale TranslationProvider::toolkitLocale() const
{
    return QLocale(languageCode(locale()));
}

} // namespace velmora::i18n
