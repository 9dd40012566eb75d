#pragma once

#include "data/models/community/default_content_models.h"
#include "presentation/widgets/browser/browser_item.h"
#include "presentation/widgets/defaults/library_door.h"
#include "presentation/widgets/holder_widget.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace velmora {

class IconLabel;

// The library's "Get Started" section: the built-in plays and drills of the browser's sports
// as folders (list: folder rows that unfold into entry rows; grid: a sideways strip of folder
// cards) and the door into the drill library. Collapsible; the collapsed state is the shared,
// stored one and counts as collapsed until it has loaded. Takes no room at all when it has
// neither a folder nor a door. Reports each change of its height through `onHeightChanged`.
// UI thread.
class GetStartedSection : public HolderWidget {
public:
    struct Config {
        BrowserViewMode viewMode = BrowserViewMode::grid;
        QStringList activityIds {}; // empty: every sport
        double cardWidth = 200;
        std::function<void(DefaultEntryKind)> onOpenFolder {};
        std::function<void(const DefaultEntry&)> onOpenEntry {};
        std::function<void(const QString& activityId)> onOpenLibrary {};
        std::function<void()> onHeightChanged {};
    };
    static constexpr int headerHeight = 48;
    static constexpr int listIndent = 20;
    static constexpr int sideMargin = 16;

    GetStartedSection(
        state::ProviderContainer& container, Config config, QWidget* parent = nullptr);

    // The play and drill folders of the entries of `activityIds` (all sports when empty).
    static std::vector<DefaultFolder> foldersFor(
        const std::vector<DefaultEntry>& all, const QStringList& activityIds);
    // The sport the door leads to: the one filtered sport, else the library's.
    static QString doorSport(const QStringList& activityIds, const QString& librarySport);

    const std::vector<DefaultFolder>& folders() const { return m_folders; }
    const std::optional<LibraryDoorInfo>& door() const { return m_door; }
    bool isCollapsed() const { return m_collapsed; }
    // Neither folder nor door: the section takes no room.
    bool isAbsent() const { return m_folders.empty() && !m_door; }
    QWidget* headerWidget() const { return m_header; }
    QWidget* body() const { return m_body; }
    const Config& config() const { return m_config; }

    // What a tap on the header and on a folder row do.
    void toggleCollapsed();
    void toggleFolder(DefaultEntryKind kind);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildBody();
    QWidget* buildList();
    QWidget* buildStrip();
    int bodyHeight() const;
    void place();
    void changed();

    Config m_config;
    std::vector<DefaultFolder> m_folders;
    std::optional<LibraryDoorInfo> m_door;
    bool m_collapsed = true;
    bool m_built = false;
    bool m_watching = false;
    QString m_watchedSport;
    // Off while constructing: an owner that builds the section inside its own layout pass
    // reads the height itself.
    bool m_notify = false;
    QSet<int> m_expanded;
    QWidget* m_header;
    IconLabel* m_chevron;
    QWidget* m_body = nullptr;
    int m_listHeight = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
