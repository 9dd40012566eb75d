#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora::i18n {
class TranslationProvider;
} // namespace velmora::i18n

namespace velmora {

// The interface language the user chose ("locale_preference" in the metadata), or none when the
// language follows the device. Its build applies a stored choice to the texts and to date and
// number formatting; without one the language stays as start-up set it. Fails with
// "NOT_INITIALIZED" before storage is open. Its watchers also wake on every change of the
// interface language, following the device included, so the open screens that watch it read
// their texts anew. Kept. UI thread.
class LocalePreferenceManager : public state::AsyncNotifier<std::optional<QString>> {
public:
    static constexpr const char* key = "locale_preference";

    LocalePreferenceManager();
    ~LocalePreferenceManager() override;

    Task<std::optional<QString>> build() override;
    // Stores `languageCode` as given and switches to the language it parses to (English for a
    // code the texts do not offer); none removes the choice and follows the device again.
    // Nothing is written or switched when storage is not open.
    Task<void> setLocale(std::optional<QString> languageCode);

private:
    std::unique_ptr<i18n::TranslationProvider> m_translations;
};

extern const state::AsyncNotifierProvider<LocalePreferenceManager> localePreferenceProvider;

} // namespace velmora
