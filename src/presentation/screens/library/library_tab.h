#pragma once

#include "core/async/task.h"
#include "data/models/community/default_content_models.h"
#include "presentation/widgets/holder_widget.h"

#include <optional>

namespace velmora {

namespace routing {
class AppRouter;
}

class DefaultEntryGrid;
class LibraryFilterBar;

// The drill library: the built-in situations of the library's sport as a grid of cards under
// the filter bar; a card opens the entry's sheet. A link's `activity` replaces the library's
// sport once, after the first frame, and its `entry` then opens that entry's sheet (on the
// entry's own sport). UI thread.
class LibraryTab : public HolderWidget {
public:
    // What the tab shows under its bar: "retry", "loading", "grid", "noMatch" or "noContent".
    LibraryTab(state::ProviderContainer& container, routing::AppRouter* router,
        std::optional<QString> activity = std::nullopt, std::optional<QString> entry = std::nullopt,
        QWidget* parent = nullptr);

    QString contentKind() const { return m_contentKind; }
    LibraryFilterBar* filterBar() const { return m_bar; }
    // The grid while one is shown.
    DefaultEntryGrid* grid() const { return m_grid; }
    // Opens the entry's sheet (what a tap on its card does).
    void openEntry(const DefaultEntry& entry);
    // The link intake's work, once it has run.
    const Task<void>& linkIntake() const { return m_intake; }

protected:
    void rebuild() override;

private:
    Task<void> openFromLink(QString entryId);
    void showContent(const QString& kind, const QString& key, QWidget* content);

    routing::AppRouter* m_router;
    std::optional<QString> m_activity;
    std::optional<QString> m_entry;
    LibraryFilterBar* m_bar;
    QWidget* m_host;
    QWidget* m_content = nullptr;
    DefaultEntryGrid* m_grid = nullptr;
    bool m_watching = false;
    QString m_watchedSport;
    QString m_contentKind;
    QString m_contentKey;
    Task<void> m_intake;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
