#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/models/defaults/content_sheet.h"
#include "i18n/app_locale.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace velmora {

class AssetBundle;

// The coaching cards of the built-in entries: "assets/defaults/sheets/facts.json" and one text
// file per language, each read once per process (a missing or broken file reads as empty, a
// broken member is skipped), joined per entry id. UI thread.
class ContentSheetService {
public:
    using FactsMap = std::shared_ptr<const std::map<QString, SheetFacts>>;
    using TextMap = std::shared_ptr<const std::map<QString, SheetText>>;

    // `assets` null reads the process's root bundle.
    explicit ContentSheetService(std::shared_ptr<const AssetBundle> assets = {});

    // The sheet of the entry in that language, or none (no facts, or no text in that very
    // language: there is no fallback to another one).
    Task<std::optional<ContentSheet>> sheetFor(QString entryId, i18n::AppLocale locale);
    static QString textAsset(i18n::AppLocale locale);

    // How many times a file was read, for the tests of the caching.
    int reads() const { return m_reads; }

private:
    Task<FactsMap> loadFacts();
    Task<TextMap> loadText(i18n::AppLocale locale);

    std::shared_ptr<const AssetBundle> m_assets;
    std::optional<Task<FactsMap>> m_facts;
    std::map<i18n::AppLocale, Task<TextMap>> m_texts;
    int m_reads = 0;
};

// Kept.
extern const state::Provider<std::shared_ptr<ContentSheetService>> contentSheetServiceProvider;
// The sheet of an entry id in the language current when the holder is built. Disposed when
// unwatched.
extern const state::FutureProviderFamily<std::optional<ContentSheet>, QString> contentSheetProvider;

} // namespace velmora
