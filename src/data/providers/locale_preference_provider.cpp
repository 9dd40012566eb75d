/*
 * Keeps the stored language code, the active interface language and the date and number formatting
 * in step. The build reads the code and applies it; a change writes storage first, then switches
 * the language, then the formatting, and publishes the new value last. Both refuse to go on
 * without initialised storage. Language changes from elsewhere reach the watchers through the
 * translation provider's signal, which renotifies and leaves the value alone.
 */
#include "data/providers/locale_preference_provider.h"

#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "i18n/locale_settings.h"

#include "core/async/microtask_queue.h"

#include <QPointer>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;

namespace {

i18n::AppLocale parsed(const QString& code)
{
    return i18n::AppLocaleUtils::parseLocaleParts(code);
}

} // namespace

LocalePreferenceManager::LocalePreferenceManager()
    : m_translations(std::make_unique<i18n::TranslationProvider>(i18n::LocaleSettings::instance()))
{
    // A switch may complete inside this holder's own build, where watchers cannot be woken: they
    // are woken after the current step.
    QObject::connect(m_translations.get(), &i18n::TranslationProvider::translationsChanged,
        m_translations.get(), [this] {
            // The provider goes with this object: while it is there, so is this.
            scheduleMicrotask([this, alive = QPointer(m_translations.get())] {
                // By the time the microtask runs the holder may be destroyed, unmounted or still
                // without a value; the pointer is tested first because the other two calls touch
                // this object.
                if (alive && mounted() && hasState())
                    notifyListeners();
            });
        });
}

LocalePreferenceManager::~LocalePreferenceManager() = default;

Task<std::optional<QString>> LocalePreferenceManager::build()
{
    const state::Ref ref = this->ref();
    const std::shared_ptr<StorageRepository> storage
        = co_await ref.watchFuture(storageRepositoryProvider);
    if (!storage || !storage->isInitialized())
        throw storageNotInitializedError();
    const std::optional<QString> stored
        = co_await storage->metadata().getValue<QString>(QString::fromLatin1(key));
    if (stored) {
        co_await i18n::LocaleSettings::instance().setLocale(parsed(*stored));
        // The formatting follows the active language, so this comes after the switch has finished.
        i18n::syncIntlWithAppLocale();
    }
    co_return stored;
}

Task<void> LocalePreferenceManager::setLocale(std::optional<QString> languageCode)
{
    const auto alive = keepAlive();
    // Before start-up has opened storage the choice fails at once rather than waiting for it.
    std::shared_ptr<StorageRepository> storage;
    if (ref().read(appStartupSignalProvider)->isCompleted()) {
        try {
            storage = co_await ref().readFuture(storageRepositoryProvider);
        } catch (...) {
            // A storage that failed to open ends in the same error as one not yet open.
            storage = nullptr;
        }
    }
    if (!storage || !storage->isInitialized())
        throw storageNotInitializedError();
    // Storage goes first: if the write throws, the language and the shown value stay as they were.
    if (!languageCode) {
        co_await storage->metadata().removeValue(QString::fromLatin1(key));
        co_await i18n::LocaleSettings::instance().useDeviceLocale();
    } else {
        co_await storage->metadata().setValue(QString::fromLatin1(key), *languageCode);
        co_await i18n::LocaleSettings::instance().setLocale(parsed(*languageCode));
    }
    i18n::syncIntlWithAppLocale();
    // Holds the code as given, not the parsed locale; skipped when the holder was unmounted during
    // the awaits above.
    if (mounted())
        setState(AsyncValue<std::optional<QString>>::data(languageCode));
}

const state::AsyncNotifierProvider<LocalePreferenceManager> localePreferenceProvider {
    Lifetime::kept
};

} // namespace velmora
