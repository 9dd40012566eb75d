#pragma once

#include "data/models/community/community_models.h"
#include "data/models/community/community_post.h"
#include "data/models/strategy.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <memory>

namespace velmora {

class RemoteCommunityRepository;

// Renders a post's 600 x 315 PNG into a local file and removes such files; the export area's
// thumbnail service implements it. UI thread.
class CommunityThumbnailGenerator {
public:
    virtual ~CommunityThumbnailGenerator() = default;
    // The local file's path; throws on failure.
    virtual Task<QString> generateCommunityThumbnail(QString postId, Strategy strategy) = 0;
    // Deletes the file when it exists; ignores every error.
    virtual void deleteThumbnail(QString path) = 0;
};

using CommunityThumbnailGeneratorFactory
    = std::function<std::shared_ptr<CommunityThumbnailGenerator>()>;
// The process-wide factory start-up sets before the container is made (presentation implements
// the generator); an empty one clears it.
void setCommunityThumbnailGeneratorFactory(CommunityThumbnailGeneratorFactory factory);

// What the factory makes; a StateError while no factory is set. Kept.
extern const state::Provider<std::shared_ptr<CommunityThumbnailGenerator>>
    communityThumbnailGeneratorProvider;

// Publishes a play of the user's library as a community post and takes a post back down. The
// play is validated before the sign-in check, stripped of what is private to its owner's
// library, packed into the strategy_data column (Base64 of a zlib stream of the cloud-sync
// archive payload) and inserted; the thumbnail follows, and its failure keeps the post.
// Stateless apart from its dependencies. UI thread.
class CommunityPublishService {
public:
    CommunityPublishService(std::shared_ptr<RemoteCommunityRepository> repository,
        RemoteBackend backend, std::shared_ptr<RequestExecutor> executor,
        std::shared_ptr<CommunityThumbnailGenerator> thumbnails);
    virtual ~CommunityPublishService();

    // The post snapshot, its thumbnailUrl none. CommunityPublishException "INVALID_TITLE",
    // "INSUFFICIENT_FRAMES", "MISSING_EXERCISE_METADATA" (in that order), then "AUTH_REQUIRED";
    // the handle lookup's and the insert's failures reach the caller.
    virtual Task<CommunityPost> publishStrategy(Strategy strategy, PublishOptions options);
    // Withdraws the post, then removes its thumbnail object quietly when someone is signed in.
    virtual Task<void> unpublishPost(QString postId);

    // The play as published: a new id, the main line's frames renumbered, no branches, presets,
    // checksum, device, deletion or group, every object visible.
    static Json sanitizedPlay(const Strategy& strategy);
    // The strategy_data column text of a sanitised play map.
    static QString encodeStrategyData(const Json& sanitized);
    // The account metadata's display_name, full_name, the e-mail before its first "@", "Coach".
    static QString displayNameOf(const Json& user);

protected:
    CommunityPublishService() = default; // for stand-ins of the editor's tests

private:
    Task<void> uploadThumbnail(QString postId, Strategy strategy);

    std::shared_ptr<RemoteCommunityRepository> m_repository;
    RemoteBackend m_backend;
    RepositoryRunner m_runner;
    std::shared_ptr<CommunityThumbnailGenerator> m_thumbnails;
};

extern const state::Provider<std::shared_ptr<CommunityPublishService>>
    communityPublishServiceProvider;

} // namespace velmora
