#include "presentation/widgets/browser/parts/browser_thumbnails.h"

#include "data/providers/strategy/document_services.h"
#include "presentation/painting/thumbnail_service.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"

namespace velmora {

namespace {

class FileThumbnailService final : public StrategyThumbnailService {
public:
    explicit FileThumbnailService(QString folder)
        : m_service(std::move(folder))
    {
    }
    std::optional<QString> generateStrategyThumbnail(
        int64_t stamp, const Strategy& strategy) override
    {
        return m_service.generateStrategyThumbnail(stamp, strategy);
    }
    Task<std::optional<QString>> generateStrategyThumbnailInBackground(
        int64_t stamp, Strategy strategy) override
    {
        return m_service.generateStrategyThumbnailOffThread(stamp, std::move(strategy));
    }
    std::optional<QString> getStrategyThumbnailPath(
        const QString& strategyId, int64_t version) const override
    {
        return m_service.getStrategyThumbnailPath(strategyId, version);
    }

private:
    ThumbnailService m_service;
};

} // namespace

std::shared_ptr<StrategyThumbnailService> makeStrategyThumbnailService(QString folder)
{
    return std::make_shared<FileThumbnailService>(std::move(folder));
}

void installBrowserThumbnails(state::ProviderContainer& container)
{
    setBrowserThumbnailViewMaker([container = &container](const StoredThumbnail& source,
                                     BrowserThumbnailCorners corners, QWidget* parent) {
        // A time before the epoch is no version: such a play is painted and gets no file.
        const std::optional<DateTime> modifiedAt = source.modifiedAt.millisecondsSinceEpoch() > 0
            ? std::optional<DateTime>(source.modifiedAt)
            : std::nullopt;
        auto* view = new StrategyThumbnailWidget(
            *container, { source.strategyId, source.activityId, modifiedAt }, parent);
        view->setCornerRadii(corners.top, corners.bottom);
        return view;
    });
}

void uninstallBrowserThumbnails()
{
    setBrowserThumbnailViewMaker({});
}

} // namespace velmora
