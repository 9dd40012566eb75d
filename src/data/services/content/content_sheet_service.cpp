/*
 * Loads content sheets from bundled JSON, where a sheet joins shared facts with the text of one
 * language under the same entry id. loadFacts and loadText read a file on first use and keep a
 * finished task for later calls; sheetFor looks the id up in both maps. Unreadable data shows up
 * as a missing sheet, not as an exception.
 */
#include "data/services/content/content_sheet_service.h"

#include "core/assets/asset_bundle.h"
#include "i18n/locale_settings.h"

namespace velmora {

namespace {

// The members of the file that read as records, in file order.
template<typename Record>
std::shared_ptr<const std::map<QString, Record>> readRecords(
    const AssetBundle& assets, const QString& path)
{
    // The map iterates by key, whatever order the members have in the file.
    auto out = std::make_shared<std::map<QString, Record>>();
    Json json;
    try {
        // A read or parse that throws gives an empty map, which the callers below cache just like
        // a full one.
        json = parseJson(assets.readText(path).toStdString());
    } catch (...) {
        return out;
    }
    if (!json.is_object())
        return out;
    for (const auto& [key, value] : json.items()) {
        if (!value.is_object())
            continue;
        try {
            out->insert_or_assign(toQString(key), Record::fromJson(value));
        } catch (...) {
            // A malformed member leaves the others.
        }
    }
    return out;
}

} // namespace

ContentSheetService::ContentSheetService(std::shared_ptr<const AssetBundle> assets)
    : m_assets(std::move(assets))
{
}

QString ContentSheetService::textAsset(i18n::AppLocale locale)
{
    return QStringLiteral("assets/defaults/sheets/") + i18n::languageCode(locale)
        + QStringLiteral(".json");
}

Task<ContentSheetService::FactsMap> ContentSheetService::loadFacts()
{
    if (!m_facts) {
        // Counts actual loads, not calls, since a cached result skips this block.
        ++m_reads;
        // Without a bundle of its own the service reads from the root bundle, which is how the
        // provider below creates it.
        const auto assets = m_assets ? m_assets : AssetBundle::root();
        m_facts = Task<FactsMap>::ready(
            readRecords<SheetFacts>(*assets, QStringLiteral("assets/defaults/sheets/facts.json")));
    }
    return *m_facts;
}

Task<ContentSheetService::TextMap> ContentSheetService::loadText(i18n::AppLocale locale)
{
    auto found = m_texts.find(locale);
    // Each locale is cached on its own, so going back to an earlier language reads nothing again.
    if (found == m_texts.end()) {
        ++m_reads;
        const auto assets = m_assets ? m_assets : AssetBundle::root();
        found = m_texts
                    .emplace(locale,
                        Task<TextMap>::ready(readRecords<SheetText>(*assets, textAsset(locale))))
                    .first;
    }
    return found->second;
}

Task<std::optional<ContentSheet>> ContentSheetService::sheetFor(
    QString entryId, i18n::AppLocale locale)
{
    // The local shared pointer keeps the map alive, so the iterator into it stays valid across the
    // next co_await.
    const FactsMap facts = co_await loadFacts();
    const auto fact = facts->find(entryId);
    // An unknown id ends here, before any text is loaded.
    if (fact == facts->end())
        co_return std::nullopt;
    const TextMap texts = co_await loadText(locale);
    const auto text = texts->find(entryId);
    if (text == texts->end())
        co_return std::nullopt;
    co_return ContentSheet { fact->second, text->second };
}

const state::Provider<std::shared_ptr<ContentSheetService>> contentSheetServiceProvider {
    state::Lifetime::kept, [](state::Ref&) { return std::make_shared<ContentSheetService>(); }
};

const state::FutureProviderFamily<std::optional<ContentSheet>, QString> contentSheetProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref, const QString& entryId) -> Task<std::optional<ContentSheet>> {
        // Copied before the first suspension, because the referenced id may not outlive it.
        const QString id = entryId;
        const i18n::AppLocale locale = i18n::LocaleSettings::instance().currentLocale();
        // Held in the coroutine, so the service stays alive until the sheet has been found.
        const auto service = ref.watch(contentSheetServiceProvider);
        co_return co_await service->sheetFor(id, locale);
    }
};

} // namespace velmora
