/*
 * Connects the community's data layer to presentation code in two steps. The first stores
 * process-wide factories for thumbnails and sharing; the second copies the editor's neighbour
 * slots out of the container, fills them and writes them back, at once or after the backend client
 * has come up. Sheets and forms are given workingWindow as a function, not a window, so the parent
 * need not be fixed when they are made.
 */
#include "presentation/services/community/community_service_factories.h"

#include "presentation/painting/thumbnail_service.h"
#include "presentation/screens/editor/flows/editor_neighbours.h"
#include "presentation/widgets/community/quick_publish_sheet.h"
#include "presentation/widgets/community/share_sheet.h"

#include "data/providers/community/community_feed_provider.h"
#include "data/repositories/community/remote_community_repository.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/community/community_publish_service.h"
#include "data/services/community/community_share_service.h"

#include "core/state/provider_container.h"
#include "core/state/ref.h"

#include <QApplication>

namespace velmora {

namespace {

class ThumbnailServiceGenerator final : public CommunityThumbnailGenerator {
public:
    explicit ThumbnailServiceGenerator(QString folder)
        : m_service(std::move(folder))
    {
    }
    // The work is done before the call returns, and the task handed back is already finished. A
    // thrown exception becomes a failed task, so callers meet errors in one place, the task.
    Task<QString> generateCommunityThumbnail(QString postId, Strategy strategy) override
    {
        try {
            return Task<QString>::ready(m_service.generateCommunityThumbnail(postId, strategy));
        } catch (...) {
            return Task<QString>::failed(std::current_exception());
        }
    }
    void deleteThumbnail(QString path) override { ThumbnailService::deleteThumbnail(path); }

private:
    ThumbnailService m_service;
};

// The window the user works in: sheets and forms open over it.
QWidget* workingWindow()
{
    // Qt reports no active window while another program has the focus, hence the search for a
    // visible main window. With none visible the result is null.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* each : QApplication::topLevelWidgets())
        if (each->isVisible() && each->inherits("QMainWindow"))
            return each;
    return nullptr;
}

} // namespace

void registerCommunityServiceFactories()
{
    setCommunityThumbnailGeneratorFactory([] {
        return std::make_shared<ThumbnailServiceGenerator>(ThumbnailService::defaultFolder());
    });
    setCommunitySharePortFactory([](state::Ref& ref) -> std::shared_ptr<CommunitySharePort> {
        return std::make_shared<CommunityShareService>(ref.watch(remoteCommunityRepositoryProvider),
            std::make_shared<InWindowShareSheet>(workingWindow));
    });
}

void installCommunityNeighbours(state::ProviderContainer& container)
{
    // The lambda keeps the container by reference and may run after this function has returned, so
    // the container must outlive the client's initialization.
    const auto fill = [&container] {
        // Starting from the current value keeps the slots that are not assigned below.
        EditorNeighbours neighbours = container.read(editorNeighboursProvider);
        try {
            neighbours.publish = container.read(communityPublishServiceProvider);
        } catch (...) {
            // Offered disabled, as any flow whose service is missing.
            neighbours.publish = nullptr;
        }
        neighbours.communityFeed = container.notifier(communityFeedProvider);
        // The forms open over the window the user works in.
        neighbours.communitySheets = makeCommunitySheets(workingWindow);
        container.notifier(editorNeighboursProvider)->setState(std::move(neighbours));
    };
    if (SupabaseClientService::isInitialized()) {
        fill();
        return;
    }
    // When initialization fails, the error is read and dropped and the slots stay as they were.
    SupabaseClientService::initialize().then([fill](const Task<SupabaseClientService*>& done) {
        if (done.hasValue())
            fill();
        else
            (void)done.error();
    });
}

} // namespace velmora
