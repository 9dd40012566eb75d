#include "presentation/theme/theme_manager.h"

#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"

#include <QHash>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;
using state::Ref;

namespace {

constexpr AppThemeVariant kVariants[] = { AppThemeVariant::nordicCool, AppThemeVariant::midnightLab,
    AppThemeVariant::intensityOrange, AppThemeVariant::classicRugby };
constexpr AppThemeMode kModes[] = { AppThemeMode::light, AppThemeMode::dark, AppThemeMode::system };

ThemeState fallbackState()
{
    return ThemeState { ThemePreferences {}, AppThemeMode::system };
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

const state::Provider<PlatformBrightness> devicePlatformBrightnessProvider { Lifetime::autoDispose,
    [](Ref&) { return PlatformAppearance::instance()->brightness(); } };

Task<ThemeState> ThemeManager::build()
{
    try {
        co_return co_await load();
    } catch (...) {
        co_return fallbackState();
    }
}

Task<ThemeState> ThemeManager::load()
{
    const Ref ref = this->ref();
    // At start-up the desktop's answer may still be on its way; the mode's fallback needs it.
    if (const Task<void> appearance = PlatformAppearance::instance()->settled();
        !appearance.isReady())
        co_await appearance;
    const PlatformBrightness brightness = ref.watch(devicePlatformBrightnessProvider);
    const std::shared_ptr<StorageRepository> storage
        = co_await ref.watchFuture(storageRepositoryProvider);
    if (!storage || !storage->isInitialized())
        throw storageNotInitializedError();
    BoxMetadataRepository& metadata = storage->metadata();
    ThemePreferences preferences;
    if (const auto stored = co_await metadata.getValue<QString>(key(theme_keys::themeVariant))) {
        for (const AppThemeVariant variant : kVariants) {
            if (toString(variant) == *stored) {
                preferences.themeVariant = variant;
                break;
            }
        }
    }
    preferences.themeMode
        = brightness == PlatformBrightness::dark ? AppThemeMode::dark : AppThemeMode::light;
    if (const auto stored = co_await metadata.getValue<QString>(key(theme_keys::themeMode))) {
        for (const AppThemeMode mode : kModes) {
            if (toString(mode) == *stored) {
                preferences.themeMode = mode;
                break;
            }
        }
    }
    preferences.highContrast
        = (co_await metadata.getValue<bool>(key(theme_keys::highContrast))).value_or(false);
    preferences.reduceMotion
        = (co_await metadata.getValue<bool>(key(theme_keys::reduceMotion))).value_or(false);
    co_return ThemeState { preferences, preferences.themeMode };
}

Task<void> ThemeManager::store(QString name, std::variant<QString, bool> value)
{
    try {
        const std::shared_ptr<StorageRepository> storage
            = co_await ref().readFuture(storageRepositoryProvider);
        if (!storage || !storage->isInitialized())
            throw storageNotInitializedError();
        if (const auto* text = std::get_if<QString>(&value))
            co_await storage->metadata().setValue(name, *text);
        else
            co_await storage->metadata().setValue(name, std::get<bool>(value));
    } catch (...) {
        // Kept for this run only: the next start reads what was stored before.
    }
}

Task<void> ThemeManager::setThemeMode(AppThemeMode mode)
{
    const auto alive = keepAlive();
    if (!hasState() || !state().value())
        co_return;
    co_await store(key(theme_keys::themeMode), toString(mode));
    if (!mounted() || !state().value())
        co_return;
    const ThemeState current = *state().value();
    setState(
        AsyncValue<ThemeState>::data(current.copyWith(current.preferences.copyWith(mode), mode)));
}

Task<void> ThemeManager::setThemeVariant(AppThemeVariant variant)
{
    const auto alive = keepAlive();
    if (!hasState() || !state().value())
        co_return;
    co_await store(key(theme_keys::themeVariant), toString(variant));
    if (!mounted() || !state().value())
        co_return;
    const ThemeState current = *state().value();
    setState(AsyncValue<ThemeState>::data(
        current.copyWith(current.preferences.copyWith(std::nullopt, variant))));
}

Task<void> ThemeManager::setHighContrast(bool value)
{
    const auto alive = keepAlive();
    if (!hasState() || !state().value())
        co_return;
    co_await store(key(theme_keys::highContrast), value);
    if (!mounted() || !state().value())
        co_return;
    const ThemeState current = *state().value();
    setState(AsyncValue<ThemeState>::data(
        current.copyWith(current.preferences.copyWith(std::nullopt, std::nullopt, value))));
}

Task<void> ThemeManager::setReduceMotion(bool value)
{
    const auto alive = keepAlive();
    if (!hasState() || !state().value())
        co_return;
    co_await store(key(theme_keys::reduceMotion), value);
    if (!mounted() || !state().value())
        co_return;
    const ThemeState current = *state().value();
    setState(AsyncValue<ThemeState>::data(current.copyWith(
        current.preferences.copyWith(std::nullopt, std::nullopt, std::nullopt, value))));
}

const state::AsyncNotifierProvider<ThemeManager> themeManagerProvider { Lifetime::kept };

} // namespace velmora
