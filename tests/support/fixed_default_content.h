#pragma once

#include "data/models/id_utils.h"
#include "data/services/content/default_content_service.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// Built-in content of fixed entries whose plays are held in memory instead of packaged files.
// A play comes out as the real service gives it: a fresh id, the current time, version 1 and
// "sourceDefaultId"; a thumbnail play keeps the held play's dates under the stable id.
class FixedDefaultContent : public DefaultContentService {
public:
    enum class List { strategies, templates, tutorials };

    FixedDefaultContent() = default;
    // One entry of the play's id, sport and name key in `list`.
    explicit FixedDefaultContent(Strategy play, List list = List::strategies,
        std::optional<QString> tutorialId = std::nullopt)
    {
        DefaultEntry entry { .id = play.id(),
            .activityId = play.activityId(),
            .asset = play.id() + QStringLiteral(".json"),
            .nameKey = QStringLiteral("defaults.fixed.") + play.id() + QStringLiteral(".name"),
            .tutorialId = std::move(tutorialId) };
        add(std::move(entry), std::move(play), list);
    }

    void add(DefaultEntry entry, Strategy play, List list = List::strategies)
    {
        (list == List::templates          ? held.templates
                : list == List::tutorials ? held.tutorials
                                          : held.strategies)
            .push_back(entry);
        plays.insert_or_assign(entry.id, std::move(play));
    }

    Task<DefaultManifest> loadManifest() override { co_return held; }

    Task<Strategy> loadAsStrategy(
        DefaultEntry entry, std::optional<QString> activityOverride) override
    {
        const Strategy& play = plays.at(entry.id);
        Json metadata
            = play.metadata().json().is_object() ? play.metadata().json() : Json::object();
        metadata["sourceDefaultId"] = entry.id.toStdString();
        const DateTime now = DateTime::now();
        Strategy out = play.copyWith({ .id = IdUtils::generateStrategyId(),
            .createdAt = now,
            .modifiedAt = CopyArg<DateTime>(now),
            .metadata = JsonMap(std::move(metadata)),
            .version = 1 });
        if (activityOverride)
            out = out.copyWith({ .activityId = *activityOverride });
        co_return out;
    }

    Task<Strategy> loadForThumbnail(DefaultEntry entry, QString languageCode) override
    {
        co_return plays.at(entry.id).copyWith({ .id = entry.id + u'_' + languageCode });
    }

    DefaultManifest held;
    std::map<QString, Strategy> plays;
};

} // namespace velmora
