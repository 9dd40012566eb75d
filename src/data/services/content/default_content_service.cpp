/*
 * Serves the built-in plays from a manifest and JSON play files in the asset bundle, and keeps a
 * few user choices. The manifest is loaded first, and its entries are then handed back to the load
 * calls. A play travels as a JSON map that is edited in place: optionally moved to another sport's
 * field, given texts, then stamped with identity and turned into a Strategy by hydrate. Decoded
 * files, built plays and thumbnails have separate caches, which a changed manifest version empties
 * together. Flags and copy notes go through stateBox, which opens the box on first need; without
 * an opener they stay in memory.
 */
#include "data/services/content/default_content_service.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "activities/core/activity_registry.h"
#include "box_store/box/box.h"
#include "core/assets/asset_bundle.h"
#include "core/platform_errors.h"
#include "data/models/id_utils.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "domain/framing/stage_framing.h"
#include "domain/video/tutorial_reference_videos.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The box name and the keys below address values already stored on devices, so renaming one makes
// the earlier value unreachable and the default applies again.
const QString stateBoxName = QStringLiteral("default_content_state");
const QString templatesFolderExpandedKey = QStringLiteral("templates_folder_expanded");
const QString sectionCollapsedKey = QStringLiteral("section_collapsed");
const QString manifestVersionKey = QStringLiteral("manifest_version");
const QString manifestPath = QStringLiteral("assets/defaults/manifest.json");
// Ends in a slash because an entry's asset name is appended to it directly.
const QString playFileFolder = QStringLiteral("assets/defaults/");

// 1 January 2025, 00:00 UTC.
constexpr int64_t januaryFirst2025Seconds = 1735689600;
// One manifest version counts as one day in the stable time stamps that hydrate builds.
constexpr int64_t secondsPerDay = 86400;

// Waits until start-up has finished and hands out its box opener. The Ref is taken by value so
// that the coroutine holds its own copy while it is suspended.
Task<BoxOpener> appBoxOpener(state::Ref ref)
{
    const AppReady ready = co_await ref.readFuture(appInitializationProvider);
    co_return *ready.boxOpener;
}

// Filters by sport, then sorts. The sort has to be stable, since entries with equal sortOrder keep
// their manifest order.
std::vector<DefaultEntry> ofActivity(const std::vector<DefaultEntry>& list, const QString& id)
{
    std::vector<DefaultEntry> out;
    for (const DefaultEntry& entry : list) {
        if (entry.activityId == id)
            out.push_back(entry);
    }
    std::stable_sort(out.begin(), out.end(),
        [](const DefaultEntry& a, const DefaultEntry& b) { return a.sortOrder < b.sortOrder; });
    return out;
}

// Ranks each sport by its first appearance, then sorts by rank and sortOrder. Tennis with order 2,
// football with 1 and tennis with 1 come out as tennis 1, tennis 2, football 1.
std::vector<DefaultEntry> groupedByActivity(const std::vector<DefaultEntry>& list)
{
    QStringList sports;
    std::vector<std::pair<qsizetype, DefaultEntry>> ranked;
    ranked.reserve(list.size());
    for (const DefaultEntry& entry : list) {
        qsizetype rank = sports.indexOf(entry.activityId);
        if (rank < 0) {
            rank = sports.size();
            sports.append(entry.activityId);
        }
        ranked.emplace_back(rank, entry);
    }
    // Compares the sport's rank first, so sortOrder only decides within one sport; stability again
    // keeps ties in manifest order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.sortOrder < b.second.sortOrder;
    });
    std::vector<DefaultEntry> out;
    out.reserve(ranked.size());
    for (auto& [rank, entry] : ranked)
        out.push_back(std::move(entry));
    return out;
}

// A NaN or infinite coordinate would spoil the minimum, maximum and span computed from it, so such
// values are left out of the measurement.
bool isFiniteNumber(const Json& value)
{
    return value.is_number() && std::isfinite(value.get<double>());
}

// Every posed position: the "position" object of each object state of each frame.
template<typename F> void forEachPosedPosition(Json& map, F&& visit)
{
    if (!map.contains("frames") || !map["frames"].is_array())
        return;
    // Walks by reference, so a visitor may edit the position in place, as confineToOwnHalf does.
    // Frames and states of an unexpected shape are passed over instead of throwing.
    for (Json& frame : map["frames"]) {
        if (!frame.is_object() || !frame.contains("objectStates")
            || !frame["objectStates"].is_object())
            continue;
        for (auto& [id, state] : frame["objectStates"].items()) {
            if (state.is_object() && state.contains("position") && state["position"].is_object())
                visit(state["position"]);
        }
    }
}

// Collects the positions that have both coordinates as numbers; reskinToActivity computes the
// framing from them.
std::vector<Position> posedPositions(Json& map)
{
    std::vector<Position> out;
    forEachPosedPosition(map, [&out](const Json& position) {
        if (position.contains("x") && position.contains("y") && position["x"].is_number()
            && position["y"].is_number())
            out.emplace_back(position["x"].get<double>(), position["y"].get<double>());
    });
    return out;
}

// Returns a reference into the map, replacing a missing or non-object "metadata" with an empty
// object first. Hydrate is stricter and throws on a non-object.
Json& metadataOf(Json& map)
{
    if (!map.contains("metadata") || !map["metadata"].is_object())
        map["metadata"] = Json::object();
    return map["metadata"];
}

// The field length stored in the play file, or none when it is absent, not a number or not above
// zero. Callers can therefore divide by the result.
std::optional<double> authoredFieldLength(const Json& map)
{
    if (!map.contains("fieldConfiguration") || !map["fieldConfiguration"].is_object())
        return std::nullopt;
    const Json& config = map["fieldConfiguration"];
    if (!config.contains("length") || !config["length"].is_number())
        return std::nullopt;
    const double length = config["length"].get<double>();
    return length > 0 ? std::optional<double>(length) : std::nullopt;
}

double rescaledObjects(const Json& oldScale, std::optional<double> authoredLength,
    double targetDefault, double targetLength)
{
    // Without a usable old scale or either length there is no ratio to apply, so the new sport's
    // default is used. Writing the tests as !(x > 0) also rejects NaN, which x <= 0 would let
    // through.
    if (!oldScale.is_number() || !(oldScale.get<double>() > 0) || !authoredLength
        || !(targetLength > 0))
        return targetDefault;
    return std::clamp(oldScale.get<double>() * targetLength / *authoredLength, 0.1, 1.0);
}

// Gives every ball object the look and physics of the new sport's ball while leaving its other
// properties, such as its position, alone. A sport without a registered ball creator leaves the
// balls unchanged.
void reskinBalls(Json& map, const QString& activityId)
{
    if (!map.contains("objects") || !map["objects"].is_object())
        return;
    const std::shared_ptr<const BallCreator> creator
        = BallCreatorRegistry::instance().get(activityId);
    if (!creator)
        return;
    static const char* const ballKeys[] = { "ballType", "ballShape", "ballDimensions",
        "ballTexture", "mass", "bounceFactor", "rollingResistance", "airResistance" };
    std::optional<Json> ballTemplate;
    for (auto& [id, object] : map["objects"].items()) {
        if (!object.is_object() || object.value("type", Json()) != Json("ball"))
            continue;
        // The template ball is created only when the first ball turns up, and is then reused for
        // the rest.
        if (!ballTemplate)
            ballTemplate = creator->createBall().toJson();
        object["name"] = (*ballTemplate)["name"];
        object["color"] = (*ballTemplate)["color"];
        const Json& source = (*ballTemplate)["properties"];
        if (!source.is_object())
            continue;
        // A ball without a properties object has nothing to preserve, so it takes the template's
        // whole set instead of just the listed keys.
        if (!object.contains("properties") || !object["properties"].is_object()) {
            object["properties"] = source;
            continue;
        }
        for (const char* key : ballKeys) {
            if (source.contains(key))
                object["properties"][key] = source[key];
        }
    }
}

// On a field that shows a net, squeezes and shifts the play along x so that its posed positions
// lie between 0.05 and 0.45. Fields where "showNet" is not exactly true are left alone, and y is
// never changed.
void confineToOwnHalf(Json& map, const FieldConfiguration& field)
{
    const Json& props = field.sportSpecificProperties().json();
    if (!props.is_object() || props.value("showNet", Json(false)) != Json(true))
        return;
    std::optional<double> minX;
    std::optional<double> maxX;
    forEachPosedPosition(map, [&](const Json& position) {
        if (!position.contains("x") || !position.contains("y") || !position["y"].is_number()
            || !isFiniteNumber(position["x"]))
            return;
        const double x = position["x"].get<double>();
        minX = minX ? std::min(*minX, x) : x;
        maxX = maxX ? std::max(*maxX, x) : x;
    });
    // Nothing to do when no position was measured or when the play already fits; a fitting play
    // keeps its authored coordinates exactly.
    if (!minX || (*minX >= 0.05 && *maxX <= 0.45))
        return;
    const double span = *maxX - *minX;
    // The new x is x * k + d. The starting values serve a play whose positions all share one x: no
    // scaling, just a shift to 0.25, the middle of the range. They also avoid dividing by a zero
    // span.
    double k = 1.0;
    double d = 0.25 - *minX;
    if (span > 0) {
        // Shrinks when needed but never enlarges. Positions from 0.1 to 0.9 have span 0.8, so k is
        // 0.5 and d is 0, giving 0.05 to 0.45. Positions from 0.6 to 0.8 keep k at 1 with d at
        // -0.55, giving 0.05 to 0.25.
        k = std::clamp(0.4 / span, 0.0, 1.0);
        d = 0.05 - *minX * k;
    }
    const auto move = [k, d](Json& position) {
        if (position.contains("x") && position["x"].is_number())
            position["x"] = position["x"].get<double>() * k + d;
    };
    forEachPosedPosition(map, move);
    if (!map.contains("objects") || !map["objects"].is_object())
        return;
    // Objects carry positions of their own beside the frames. They get the same k and d, so that
    // they stay in line with the moved frames.
    for (auto& [id, object] : map["objects"].items()) {
        if (!object.is_object() || !object.contains("properties")
            || !object["properties"].is_object())
            continue;
        for (const char* key : { "position", "initialPosition" }) {
            Json& properties = object["properties"];
            if (properties.contains(key) && properties[key].is_object())
                move(properties[key]);
        }
    }
}

// Translates a known role word, falling back to the word itself when no translation exists. Any
// other token yields none, and the object then keeps the name it has.
std::optional<QString> roleText(const Json& token)
{
    if (!token.is_string())
        return std::nullopt;
    const std::string name = token.get<std::string>();
    for (const char* role : { "player", "opponent", "attacker", "defender", "goalkeeper" }) {
        if (name == role)
            return i18n::translationOrNull(
                QStringLiteral("defaults.objects.") + QLatin1String(role))
                .value_or(QString::fromLatin1(role));
    }
    return std::nullopt;
}

// Removes `key` from `properties`; its translation, when it names a key that has one.
std::optional<QString> takeTranslation(Json& holder, const char* key)
{
    if (!holder.contains(key))
        return std::nullopt;
    // Copied before the erase, because a reference into the holder would dangle afterwards. The
    // key goes even when no translation is found, in which case the existing text stays in place.
    const Json value = holder[key];
    holder.erase(key);
    if (!value.is_string())
        return std::nullopt;
    return i18n::translationOrNull(toQString(value.get<std::string>()));
}

// Points an existing video reference at the clip for the map's sport and the current language. It
// reads "activityId" from the map, so any re-skinning has to come first. Plays without a reference
// gain none, and without a matching clip the authored one stays.
void useSportClip(Json& map)
{
    if (!map.contains("videoReference") || !map["videoReference"].is_object())
        return;
    if (!map.contains("activityId") || !map["activityId"].is_string())
        return;
    const QString language = i18n::languageCode(i18n::LocaleSettings::instance().currentLocale());
    const std::optional<TutorialReferenceVideo> clip = TutorialReferenceVideos::forActivity(
        toQString(map["activityId"].get<std::string>()), language);
    if (!clip)
        return;
    map["videoReference"]["url"] = toJson(clip->url());
    map["videoReference"]["videoId"] = toJson(clip->videoId);
}

// Stamps identity, times, version and source entry onto the map, then parses it. With a stable id
// the result depends on the inputs alone; without one, the id is newly generated and the times are
// the current ones.
Strategy hydrate(Json& map, const DefaultEntry& entry, const std::optional<QString>& stableId,
    int64_t manifestVersion)
{
    DateTime stamp = DateTime::now();
    if (stableId) {
        // Seconds are turned into microseconds. Version 1 gives 1 January 2025 and version 3 gives
        // 3 January, so a picture's time stamps change only with the manifest.
        stamp = DateTime {
            (januaryFirst2025Seconds + (manifestVersion - 1) * secondsPerDay) * 1000000, true
        };
    }
    map["id"] = toJson(stableId ? *stableId : IdUtils::generateStrategyId());
    map["createdAt"] = toJson(stamp.toIso8601());
    map["modifiedAt"] = toJson(stamp.toIso8601());
    map["version"] = 1;
    if (!map.contains("activityId"))
        map["activityId"] = toJson(entry.activityId);
    if (!map.contains("metadata"))
        map["metadata"] = Json::object();
    // Checked here because writing a key into a non-object would fail further down with a less
    // telling error.
    if (!map["metadata"].is_object())
        throw FormatError(QStringLiteral("The play's \"metadata\" is not an object"));
    map["metadata"]["sourceDefaultId"] = toJson(entry.id);
    return Strategy::fromJson(map);
}

} // namespace

namespace DefaultPlayMaps {

// The order of steps matters. The authored length is read before the field is overwritten, and the
// framing is computed last, from positions that may have been moved into one half.
void reskinToActivity(Json& map, const QString& activityId)
{
    map["activityId"] = toJson(activityId);
    const std::shared_ptr<const Activity> activity = ActivityLookup::instance().tryGet(activityId);
    if (!activity)
        return;
    const FieldConfiguration field = activity->createDefaultFieldConfiguration();
    const std::optional<double> authoredLength = authoredFieldLength(map);
    map["fieldConfiguration"] = field.toJson();
    reskinBalls(map, activityId);
    confineToOwnHalf(map, field);
    Json& metadata = metadataOf(map);
    // Taken as a copy, since the assignment that follows replaces the value it is computed from.
    const Json oldScale = metadata.value("global_object_scale", Json());
    metadata["global_object_scale"] = rescaledObjects(
        oldScale, authoredLength, activity->defaultGlobalObjectScale(), field.length());
    const Json framing = StageFraming::around(posedPositions(map)).toMetadata().json();
    // Merges the framing key by key, so that other metadata, including the object scale just set,
    // is kept.
    for (const auto& [key, value] : framing.items())
        metadata[key] = value;
}

// Writes the texts of the current language into the map. An entry name without a translation
// leaves the name from the play file.
void localize(Json& map, const DefaultEntry& entry)
{
    if (const std::optional<QString> name = i18n::translationOrNull(entry.nameKey))
        map["name"] = toJson(*name);
    if (map.contains("objects") && map["objects"].is_object()) {
        for (auto& [id, object] : map["objects"].items()) {
            if (!object.is_object() || !object.contains("properties")
                || !object["properties"].is_object())
                continue;
            Json& properties = object["properties"];
            // Up to three sources can name an object, and a later one overwrites an earlier one:
            // role, then "textKey", then "labelKey".
            if (const std::optional<QString> role
                = roleText(properties.value("nameToken", Json()))) {
                const Json number = properties.value("jerseyNumber", Json());
                QString name = *role;
                // The number is added only when it is a non-empty string: the role "player" with
                // jersey number "7" becomes the translated role followed by " 7".
                if (number.is_string() && !number.get<std::string>().empty())
                    name += QLatin1Char(' ') + toQString(number.get<std::string>());
                object["name"] = toJson(name);
                if (object.value("type", Json()) == Json("player"))
                    properties["playerName"] = toJson(name);
            }
            if (const std::optional<QString> text = takeTranslation(properties, "textKey")) {
                properties["annotationText"] = toJson(*text);
                object["name"] = toJson(*text);
            }
            if (const std::optional<QString> label = takeTranslation(properties, "labelKey")) {
                properties["labelText"] = toJson(*label);
                object["name"] = toJson(*label);
            }
        }
    }
    if (map.contains("branches") && map["branches"].is_object()) {
        for (auto& [id, branch] : map["branches"].items()) {
            if (!branch.is_object())
                continue;
            if (const std::optional<QString> name = takeTranslation(branch, "nameKey"))
                branch["name"] = toJson(*name);
        }
    }
}

} // namespace DefaultPlayMaps

// The lambda keeps its own copy of the Ref and runs only when the state box is first needed, so
// creating the service does not wait for start-up.
std::shared_ptr<DefaultContentService> makeDefaultContentService(state::Ref& ref)
{
    return std::make_shared<DefaultContentService>([ref] { return appBoxOpener(ref); });
}

DefaultContentService::DefaultContentService(
    StateBoxOpener stateBoxOpener, std::shared_ptr<const AssetBundle> assets)
    : m_stateBoxOpener(std::move(stateBoxOpener))
    , m_assets(std::move(assets))
{
}

DefaultContentService::~DefaultContentService() = default;

// Returns the held box while it is open and otherwise opens it again through the opener, so a box
// closed in the meantime is replaced. Throws StateError without an opener; readFlag, writeFlag and
// recordCopy test for that beforehand.
Task<std::shared_ptr<box_store::Box>> DefaultContentService::stateBox()
{
    if (m_stateBox && m_stateBox->isOpen())
        co_return m_stateBox;
    if (!m_stateBoxOpener)
        throw StateError(QStringLiteral("The built-in content has no state box"));
    Task<BoxOpener> opening = m_stateBoxOpener();
    const BoxOpener opener = co_await opening;
    m_stateBox = opener.openBox(stateBoxName);
    co_return m_stateBox;
}

Task<DefaultManifest> DefaultContentService::loadManifest()
{
    if (m_manifest)
        co_return *m_manifest;
    DefaultManifest manifest;
    bool loaded = false;
    try {
        const std::shared_ptr<const AssetBundle> assets = m_assets ? m_assets : AssetBundle::root();
        const Json json = parseJson(assets->readText(manifestPath).toStdString());
        manifest = DefaultManifest::fromJson(json);
        loaded = true;
    } catch (...) {
        // Drops whatever was read and goes on with an empty catalogue. It is held like a good one,
        // so a failed read is not tried again by this service.
        manifest = DefaultManifest {};
    }
    // Skipped after a failed read, so that the version of an empty catalogue does not replace the
    // one in the state box.
    if (loaded)
        co_await invalidateCachesOnVersionChange(manifest.version);
    m_manifest = manifest;
    co_return manifest;
}

// Compares the manifest version with the one in the state box and, when they differ, empties the
// three play caches and stores the new version. It swallows every error, which lets loadManifest
// carry on when the box cannot be opened.
Task<void> DefaultContentService::invalidateCachesOnVersionChange(int64_t version)
{
    try {
        const std::shared_ptr<box_store::Box> box = co_await stateBox();
        const box_store::BoxValue stored = box->get(box_store::BoxKey(manifestVersionKey));
        // A box without a stored version counts as 0, so a first run with version 1 goes through
        // the clearing and writes 1.
        int64_t previous = 0;
        if (stored.kind() == box_store::BoxValue::Kind::Int)
            previous = stored.toInt();
        else if (!stored.isNull())
            co_return; // not a version this service wrote
        if (previous == version)
            co_return;
        m_playFiles.clear();
        m_thumbnails.clear();
        m_plays.clear();
        box->put(box_store::BoxKey(manifestVersionKey), box_store::BoxValue(version));
    } catch (...) {
        // Loading goes on with the caches as they are.
    }
}

Task<std::vector<DefaultEntry>> DefaultContentService::getStrategiesForActivity(QString activityId)
{
    const DefaultManifest manifest = co_await loadManifest();
    co_return ofActivity(manifest.strategies, activityId);
}

Task<std::vector<DefaultEntry>> DefaultContentService::getTemplatesForActivity(QString activityId)
{
    const DefaultManifest manifest = co_await loadManifest();
    co_return ofActivity(manifest.templates, activityId);
}

Task<std::vector<DefaultEntry>> DefaultContentService::getAllStrategies()
{
    const DefaultManifest manifest = co_await loadManifest();
    co_return groupedByActivity(manifest.strategies);
}

Task<std::vector<DefaultEntry>> DefaultContentService::getAllTemplates()
{
    const DefaultManifest manifest = co_await loadManifest();
    co_return groupedByActivity(manifest.templates);
}

Task<std::optional<DefaultEntry>> DefaultContentService::getTutorialEntry(QString tutorialId)
{
    const DefaultManifest manifest = co_await loadManifest();
    // Placeholder entries are skipped, so a later real entry with the same tutorialId can still be
    // found.
    for (const DefaultEntry& entry : manifest.tutorials) {
        if (entry.tutorialId == tutorialId && !entry.placeholder)
            co_return entry;
    }
    co_return std::nullopt;
}

// Returns a map that belongs to the caller, which is needed because the callers edit it in place.
// Throws when the text does not parse or is not an object; nothing is cached then, so the next
// call reads the file again.
Json DefaultContentService::loadAssetJson(const DefaultEntry& entry)
{
    const auto cached = m_playFiles.find(entry.id);
    if (cached == m_playFiles.end()) {
        const std::shared_ptr<const AssetBundle> assets = m_assets ? m_assets : AssetBundle::root();
        std::string text = assets->readText(playFileFolder + entry.asset).toStdString();
        Json decoded = parseJson(text);
        if (!decoded.is_object())
            throw FormatError(QStringLiteral("The play file ") + entry.asset
                + QStringLiteral(" is not a JSON object"));
        // Most entries are loaded once (a grid of thumbnails): the first caller takes the
        // decoded map itself, and the cache decodes a map of its own from the file's text only
        // when the entry is asked for again.
        m_playFiles.insert_or_assign(entry.id, PlayFile { std::move(text), nullptr });
        return decoded;
    }
    PlayFile& file = cached->second;
    if (!file.decoded) {
        file.decoded = std::make_shared<const Json>(parseJson(file.text));
        // Swapping with an empty string releases the buffer, which clear() need not do. It comes
        // after the parse, so a parse that throws leaves the text in place.
        std::string().swap(file.text);
    }
    return *file.decoded;
}

// An override equal to the entry's own sport counts as no override. Entry "a" in "en" has the key
// "a|en|", and "a|en|tennis" when moved to tennis. There is no co_await in the body, so the caches
// cannot be emptied between finding an entry and copying it.
Task<Strategy> DefaultContentService::loadAsStrategy(
    DefaultEntry entry, std::optional<QString> activityOverride)
{
    const bool reskin = activityOverride && *activityOverride != entry.activityId;
    // The play is built once per entry, language and field; each use then gets its own copy of
    // that immutable record with a fresh identity.
    const QString key = entry.id + QLatin1Char('|')
        + i18n::languageCode(i18n::LocaleSettings::instance().currentLocale()) + QLatin1Char('|')
        + (reskin ? *activityOverride : QString());
    auto built = m_plays.find(key);
    if (built == m_plays.end()) {
        Json map = loadAssetJson(entry);
        // Goes first because it sets the "activityId" that useSportClip reads to choose the clip.
        if (reskin)
            DefaultPlayMaps::reskinToActivity(map, *activityOverride);
        useSportClip(map);
        DefaultPlayMaps::localize(map, entry);
        built = m_plays
                    .insert_or_assign(key,
                        hydrate(map, entry, std::nullopt, m_manifest ? m_manifest->version : 1))
                    .first;
    }
    const DateTime now = DateTime::now();
    // The cached play stays untouched; every caller gets a copy with its own id and times, so
    // saving one copy cannot collide with another.
    co_return built->second.copyWith({ .id = IdUtils::generateStrategyId(),
        .createdAt = now,
        .modifiedAt = CopyArg<DateTime>(now),
        .version = 1 });
}

// The cache key doubles as the play's id, so repeated calls return equal plays. Neither
// re-skinning nor the clip replacement is applied here.
Task<Strategy> DefaultContentService::loadForThumbnail(DefaultEntry entry, QString languageCode)
{
    const QString key = entry.id + QLatin1Char('_') + languageCode;
    if (const auto cached = m_thumbnails.find(key); cached != m_thumbnails.end())
        co_return cached->second;
    Json map = loadAssetJson(entry);
    DefaultPlayMaps::localize(map, entry);
    const Strategy play = hydrate(map, entry, key, m_manifest ? m_manifest->version : 1);
    m_thumbnails.insert_or_assign(key, play);
    co_return play;
}

// A value that is missing or not a boolean reads as `absent`. The key is taken by value because
// the coroutine may be suspended while the box opens.
Task<bool> DefaultContentService::readFlag(QString key, bool absent)
{
    if (!m_stateBoxOpener) {
        const auto kept = m_flags.find(key);
        co_return kept == m_flags.end() ? absent : kept->second;
    }
    const std::shared_ptr<box_store::Box> box = co_await stateBox();
    const box_store::BoxValue value = box->get(box_store::BoxKey(key));
    co_return value.kind() == box_store::BoxValue::Kind::Bool ? value.toBool() : absent;
}

// Uses the same storage as readFlag: the process-only map without an opener, the state box
// otherwise. A box that cannot be opened makes the returned task fail.
Task<void> DefaultContentService::writeFlag(QString key, bool value)
{
    if (!m_stateBoxOpener) {
        m_flags[key] = value;
        co_return;
    }
    const std::shared_ptr<box_store::Box> box = co_await stateBox();
    box->put(box_store::BoxKey(key), box_store::BoxValue(value));
}

Task<bool> DefaultContentService::isTemplatesFolderExpanded()
{
    return readFlag(templatesFolderExpandedKey, true);
}

Task<void> DefaultContentService::setTemplatesFolderExpanded(bool expanded)
{
    return writeFlag(templatesFolderExpandedKey, expanded);
}

Task<bool> DefaultContentService::isSectionCollapsed()
{
    return readFlag(sectionCollapsedKey, false);
}

Task<void> DefaultContentService::setSectionCollapsed(bool collapsed)
{
    return writeFlag(sectionCollapsedKey, collapsed);
}

// Adds to the in-memory list at once and writes to the state box when it has opened, without
// making the caller wait. The callback owns its key and id, since the arguments may be gone by
// then.
void DefaultContentService::recordCopy(const QString& entryId, const QString& strategyId)
{
    m_copies.emplace_back(entryId, strategyId);
    if (!m_stateBoxOpener)
        return;
    // The copy itself is stored already; a state box that cannot open loses only this note.
    stateBox().then([key = QStringLiteral("copied:") + entryId, strategyId](
                        const Task<std::shared_ptr<box_store::Box>>& opened) {
        // The result may be used only when opening succeeded, so the error is tested first. A
        // failing put is swallowed too, as nobody waits for this write.
        if (opened.error())
            return;
        try {
            opened.result()->put(box_store::BoxKey(key), box_store::BoxValue(strategyId));
        } catch (...) {
        }
    });
}

} // namespace velmora
