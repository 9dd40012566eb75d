#pragma once

#include "i18n/app_locale.h"

#include <QObject>

class QEvent;
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace velmora {
template<typename T> class Task;
} // namespace velmora

namespace velmora::i18n {

class Translations;

// Builds the root of a language's tree, asynchronously; a language module registers one (see
// registerLanguage, registerBuiltInLanguages).
using TreeBuilder = std::function<Task<std::shared_ptr<const Translations>>()>;

// The current interface language and the trees built so far. English is built at creation; the
// other languages are built on their first switch, from the builder their module registered,
// once: a second switch to a language whose tree is being built waits for that same build.
// While a tree is built the current language and tree stay as they were. Switches complete in
// the order they were asked for, whatever order their trees arrive in: the last request wins,
// and an earlier one that completes later changes nothing.
// A language whose module is not in the build yet can still be made current: `translations()`
// then gives the English tree, as for any language whose tree is not loaded.
// Lives on the UI thread; trees once built are kept while the settings live. A pending switch
// that outlives the settings completes without effect.
class LocaleSettings : public QObject {
    Q_OBJECT

public:
    // Where the device's preferred locales come from (tags such as "fr-CA", most preferred
    // first); by default the system's UI languages.
    using DeviceLocales = std::function<QStringList()>;

    explicit LocaleSettings(DeviceLocales deviceLocales = {}, QObject* parent = nullptr);
    ~LocaleSettings() override;

    // The process-wide settings, made on first use.
    static LocaleSettings& instance();

    // Makes `locale` buildable from `builder`; an empty builder removes it. Called by the
    // German, Spanish, French and Portuguese modules (and by tests).
    static void registerLanguage(AppLocale locale, TreeBuilder builder);

    // The current language; English before the first switch.
    AppLocale currentLocale() const;
    // The tree of the current language, or the English tree when that one is not loaded.
    const Translations& translations() const;
    const Translations& english() const;
    bool isLoaded(AppLocale locale) const;
    bool followsDevice() const { return m_followDevice; }

    // Builds the language's tree if needed, then makes it current, unless a later request came
    // first; stops following the device at once. Completes with `locale`; fails with the
    // builder's error when the tree cannot be built (nothing changes then).
    Task<AppLocale> setLocale(AppLocale locale);
    // Switches as setLocale does to the language of the device's preferred locales, and follows
    // the device from now on. Completes with that language.
    Task<AppLocale> useDeviceLocale();
    // The operating system reports a new list of preferred locales; switches only while
    // following the device.
    void devicePreferredLocalesChanged(const QStringList& tags);

Q_SIGNALS:
    // After every switch, once the new language is current (and, for the process-wide
    // settings, the toolkit's own texts are in it).
    void localeChanged(velmora::i18n::AppLocale locale);

protected:
    // The toolkit's locale-change event on the application: the device's languages are read
    // again and followed as devicePreferredLocalesChanged does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using TreeTask = Task<std::shared_ptr<const Translations>>;
    // The builds in progress, by language (kept out of this header: moc cannot read coroutines).
    struct PendingBuilds;

    // The build of the language's tree, started on the first request; invalid without a builder.
    TreeTask pendingTree(AppLocale locale);
    Task<AppLocale> switchTo(AppLocale locale);

    DeviceLocales m_deviceLocales;
    std::map<AppLocale, std::shared_ptr<const Translations>> m_trees;
    std::unique_ptr<PendingBuilds> m_pending;
    std::optional<AppLocale> m_current;
    bool m_followDevice = false;
    unsigned long long m_lastRequest = 0;
    // Expires with the settings, for switches still waiting on a tree.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// The tree of the current language (English where that language's tree is not loaded). Ask
// afresh at every reading, so that a switch shows at the next text read.
const Translations& t();

// The plain text under `keyPath` in the current language; nothing for an absent key and for a
// parametrised one. Never throws.
std::optional<QString> translationOrNull(QStringView keyPath);

// Puts the toolkit's own translations (standard buttons, the text fields' menus, file dialogs,
// tooltips) for `locale` on the application in place of those before; English takes them off.
// Fails quietly where the system ships none for the language. The process-wide settings call it
// on every switch. UI thread.
void installToolkitTranslations(AppLocale locale);

// The preferred locales of the session as the environment gives them now (LANGUAGE, then
// LC_ALL, LC_MESSAGES, LANG), as tags such as "fr-CA"; the system's UI languages when it
// names none.
QStringList sessionLocales();

// Sets the default locale of date and number formatting to the current interface language.
// Until the first call formatting uses en_US.
void syncIntlWithAppLocale();

// The holder of the current tree at the top of the interface: its tree follows every switch,
// and views that read it rebuild on `translationsChanged`.
class TranslationProvider : public QObject {
    Q_OBJECT

public:
    explicit TranslationProvider(LocaleSettings& settings, QObject* parent = nullptr);

    const Translations& translations() const { return *m_translations; }
    AppLocale locale() const;
    // The language as a toolkit locale: language only, no script, no country.
    QLocale toolkitLocale() const;

Q_SIGNALS:
    void translationsChanged();

private:
    LocaleSettings& m_settings;
    const Translations* m_translations;
};

} // namespace velmora::i18n
