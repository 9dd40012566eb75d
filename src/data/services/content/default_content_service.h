#pragma once

#include "data/models/community/default_content_models.h"
#include "data/models/strategy.h"

#include "core/async/task.h"
#include "core/json.h"
#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class AssetBundle;
class BoxOpener;

// The built-in plays, drills, rules, starter templates and tutorial plays, read from the packaged
// "assets/defaults/manifest.json" and the play files it names. The manifest is read once per
// process (a missing or broken one reads as the empty catalogue); play files are decoded once
// per entry, plays once per entry, language and field, and every use gets its own copy with a
// fresh identity; thumbnail plays are built once per entry and language. The user's choices
// live in the box "default_content_state" (both roles share it), opened on first use through
// `stateBoxOpener`; without one they last for the process. UI thread.
class DefaultContentService {
public:
    using StateBoxOpener = std::function<Task<BoxOpener>()>;

    // `assets` null reads the process's root bundle.
    explicit DefaultContentService(
        StateBoxOpener stateBoxOpener = {}, std::shared_ptr<const AssetBundle> assets = {});
    virtual ~DefaultContentService();

    // Never fails. A new manifest version empties both caches once and is remembered in the
    // state box; a state box that fails there is ignored.
    virtual Task<DefaultManifest> loadManifest();
    // The entries of one sport, ascending by sortOrder (ties in manifest order).
    Task<std::vector<DefaultEntry>> getStrategiesForActivity(QString activityId);
    Task<std::vector<DefaultEntry>> getTemplatesForActivity(QString activityId);
    // All entries grouped by sport: the sports in the order they first appear, within a sport
    // by sortOrder (ties in manifest order).
    Task<std::vector<DefaultEntry>> getAllStrategies();
    Task<std::vector<DefaultEntry>> getAllTemplates();
    // The first tutorial entry of `tutorialId` that is not a placeholder, or none.
    virtual Task<std::optional<DefaultEntry>> getTutorialEntry(QString tutorialId);

    // A new play of the entry: fresh "strategy_" id, the current time, version 1, texts of the
    // current language, "sourceDefaultId" in its metadata; moved onto `activityOverride`'s
    // field when that differs from the entry's sport. Fails when the play file is missing or
    // malformed, or (re-skinning) when no activity lookup is installed.
    virtual Task<Strategy> loadAsStrategy(
        DefaultEntry entry, std::optional<QString> activityOverride = std::nullopt);
    // The entry's play for its picture, with the stable id entry id + "_" + `languageCode` and
    // time stamps from the manifest version; cached per entry and language.
    virtual Task<Strategy> loadForThumbnail(DefaultEntry entry, QString languageCode);

    // Whether the gallery's starter-templates folder is open; true until set. A state box that
    // cannot be opened fails the call.
    virtual Task<bool> isTemplatesFolderExpanded();
    virtual Task<void> setTemplatesFolderExpanded(bool expanded);
    // Whether the get-started section is collapsed; false until set. Fails like the above.
    virtual Task<bool> isSectionCollapsed();
    virtual Task<void> setSectionCollapsed(bool collapsed);
    // Notes that the user kept a copy `strategyId` of the entry `entryId`; the state box keeps
    // the latest copy of each entry under "copied:" and the entry id.
    virtual void recordCopy(const QString& entryId, const QString& strategyId);

    const std::vector<std::pair<QString, QString>>& copies() const { return m_copies; }
    // The held manifest, none before the first load.
    const std::optional<DefaultManifest>& heldManifest() const { return m_manifest; }
    std::size_t playFileCacheSize() const { return m_playFiles.size(); }
    std::size_t thumbnailCacheSize() const { return m_thumbnails.size(); }

private:
    Task<std::shared_ptr<box_store::Box>> stateBox();
    Task<bool> readFlag(QString key, bool absent);
    Task<void> writeFlag(QString key, bool value);
    Task<void> invalidateCachesOnVersionChange(int64_t version);
    Json loadAssetJson(const DefaultEntry& entry);

    StateBoxOpener m_stateBoxOpener;
    std::shared_ptr<const AssetBundle> m_assets;
    std::shared_ptr<box_store::Box> m_stateBox;
    std::optional<DefaultManifest> m_manifest;
    // An entry's play file: its text until a second load decodes the cached map from it.
    struct PlayFile {
        std::string text;
        std::shared_ptr<const Json> decoded;
    };
    std::map<QString, PlayFile> m_playFiles;
    std::map<QString, Strategy> m_thumbnails;
    // Built plays by entry, language and re-skinned sport.
    std::map<QString, Strategy> m_plays;
    std::vector<std::pair<QString, QString>> m_copies;
    // The choices of a service without a state box, for the process only.
    std::map<QString, bool> m_flags;
};

// The steps that turn a play file's map into a play, exposed for the tools that check the
// shipped content. Each works in place on the map.
namespace DefaultPlayMaps {
// Moves the play onto `activityId`'s default field: balls, own half on net fields, object
// scale, framing. An unregistered activity only takes the id. Throws StateError without an
// installed activity lookup.
void reskinToActivity(Json& map, const QString& activityId);
// Names by role token, and the texts behind "textKey", "labelKey" and branch "nameKey".
void localize(Json& map, const DefaultEntry& entry);
} // namespace DefaultPlayMaps

// The service of the running application: its state box opens through the device safe once
// start-up has readied storage.
std::shared_ptr<DefaultContentService> makeDefaultContentService(state::Ref& ref);

// Kept.
inline const state::Provider<std::shared_ptr<DefaultContentService>> defaultContentServiceProvider {
    state::Lifetime::kept, [](state::Ref& ref) { return makeDefaultContentService(ref); }
};

} // namespace velmora
