#pragma once

#include "core/async/task.h"
#include "data/models/strategy.h"
#include "presentation/widgets/browser/browser_item.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class StrategyThumbnailService;

namespace state {
class ProviderContainer;
}

// The pictures on the cards and rows of plays. A play's version (its modification time in whole
// milliseconds) has one picture file: it is decoded small and kept in memory; without a file of
// that version the play is loaded, painted and its file written for the next showing. A play
// without a modification time is painted and never gets a file. One play is prepared per
// scheduler step, so a screen of new cards stays responsive. UI thread.
class BrowserThumbnails {
public:
    using LoadStrategy = std::function<Task<std::optional<Strategy>>(QString strategyId)>;
    // The width pictures are kept at: cards are at most 220 wide, shown at up to 1.5 device
    // pixels per logical pixel.
    static constexpr int keptWidth = 330;

    // `service` may be none: plays are then painted and kept in memory only.
    BrowserThumbnails(std::shared_ptr<StrategyThumbnailService> service, LoadStrategy load);
    ~BrowserThumbnails();
    BrowserThumbnails(const BrowserThumbnails&) = delete;
    BrowserThumbnails& operator=(const BrowserThumbnails&) = delete;

    // The picture of the play's version once prepared; until then none, and `requester` (when
    // given) is repainted as soon as it is ready. A play that is not in the library stays
    // without a picture; a failed load is tried again at the next request.
    std::optional<QImage> image(const StoredThumbnail& source, QWidget* requester);
    // Plays waiting to be prepared.
    std::size_t pendingCount() const { return m_waiting.size(); }

    // A source's version: its modification time in whole milliseconds, 0 without one.
    static int64_t versionOf(const StoredThumbnail& source);

private:
    struct Waiting {
        StoredThumbnail source;
        std::vector<QPointer<QWidget>> requesters;
    };
    void scheduleStep();
    void step();
    Task<void> prepare(QString key, StoredThumbnail source);
    std::optional<QImage> cachedFile(const StoredThumbnail& source) const;
    void finish(const QString& key, std::optional<QImage> image, bool missing);

    std::shared_ptr<StrategyThumbnailService> m_service;
    LoadStrategy m_load;
    QCache<QString, QImage> m_images; // cost in KiB
    QSet<QString> m_missing;
    QHash<QString, Waiting> m_waiting;
    std::deque<QString> m_queue;
    bool m_stepScheduled = false;
    bool m_preparing = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The thumbnail service over the picture files of `folder`.
std::shared_ptr<StrategyThumbnailService> makeStrategyThumbnailService(QString folder);

// Gives every browser card the pictures of the role's library read through `container` and
// its thumbnail service (the application and the shots); `uninstallBrowserThumbnails` before the
// container goes.
void installBrowserThumbnails(state::ProviderContainer& container);
void uninstallBrowserThumbnails();
// The installed thumbnails, or none.
BrowserThumbnails* installedBrowserThumbnails();

} // namespace velmora
