#include "data/services/gamification/player_profile_service.h"

#include "data/models/box/box_json.h"
#include "data/repositories/storage/box_opener.h"

#include "box_store/binary/box_value.h"
#include "box_store/box/box.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

namespace {

const QString boxName = QStringLiteral("player_profile");

std::shared_ptr<box_store::Box> openProfileBox(const std::shared_ptr<const BoxOpener>& opener)
{
    if (!opener)
        throw StateError(QStringLiteral("The box opener is not set: storage has not been opened."));
    return opener->openBox(boxName);
}

} // namespace

PlayerProfileService::PlayerProfileService(std::shared_ptr<const BoxOpener> opener)
    : m_opener(std::move(opener))
{
}

Task<std::optional<PlayerProfile>> PlayerProfileService::getProfile(QString userId)
{
    const std::shared_ptr<box_store::Box> box = openProfileBox(m_opener);
    const BoxValue value = box->get(BoxKey(userId));
    std::optional<PlayerProfile> profile;
    try {
        const Json map = boxValueToJson(value);
        if (map.is_object())
            profile = PlayerProfile::fromJson(map);
    } catch (...) {
        // An entry this version cannot read is no profile; it stays in the box untouched.
        profile.reset();
    }
    co_return profile;
}

Task<void> PlayerProfileService::saveProfile(PlayerProfile profile)
{
    const std::shared_ptr<box_store::Box> box = openProfileBox(m_opener);
    // Through text and back, so only plain maps, lists and scalars reach the box.
    const Json map = Json::parse(profile.toJson().dump());
    box->put(BoxKey(profile.userId()), jsonToBoxValue(map));
    co_return;
}

} // namespace velmora
