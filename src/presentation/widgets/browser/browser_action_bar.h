#pragma once

#include "core/async/scheduler.h"
#include "presentation/widgets/browser/browser_item.h"
#include "presentation/widgets/browser/browser_selection.h"
#include "presentation/widgets/foundation/tweened.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QMenu;
class QToolButton;

namespace velmora {

class AppSearchField;

// The toolbar above a browser: the search toggle and the shared search field, the owner's chips
// and buttons, the sort menu and the list/grid toggle. It keeps no state of its own beyond the
// search field's text and its debounce. The field opens and closes over 250 ms and the panel's
// height follows over 200 ms (at once under Reduce Motion). UI thread.
class BrowserActionBar : public QWidget {
public:
    static constexpr Scheduler::Milliseconds kSearchDuration { 250 };
    static constexpr Scheduler::Milliseconds kResizeDuration { 200 };

    struct Config {
        QString searchHint {};
        bool searchOpen = false;
        std::function<void()> onToggleSearch {};
        std::function<void(const QString&)> onSearchChanged {};
        std::vector<QWidget*> chips {}; // taken over
        std::vector<QWidget*> actions {}; // taken over
        std::optional<BrowserViewMode> viewMode {};
        std::function<void(BrowserViewMode)> onViewModeChanged {};
        // Lets the owner wrap the view-mode button; none keeps the plain button.
        std::function<QWidget*(QWidget* button)> viewModeButtonWrapper {};
        std::optional<BrowserSortOption> sortOption {};
        std::function<void(BrowserSortOption)> onSortChanged {};
        std::optional<double> progress {};
        Scheduler::Milliseconds searchDebounce { 250 };
    };

    explicit BrowserActionBar(Config config, QWidget* parent = nullptr);
    ~BrowserActionBar() override;

    // Shows or hides the search field and moves the toggles to the new choices.
    void setSearchOpen(bool open);
    void setViewMode(BrowserViewMode mode);
    void setSortOption(BrowserSortOption option);
    void setProgress(std::optional<double> progress);

    QToolButton* searchToggle() const { return m_searchToggle; }
    QLineEdit* searchField() const { return m_field; }
    AppSearchField* search() const { return m_search; }
    // How much of the search field's height shows now: 0 closed, its full height open.
    QWidget* searchSlot() const { return m_searchSlot; }
    QToolButton* sortButton() const { return m_sort; }
    QToolButton* viewModeButton() const { return m_viewMode; }
    // The sort menu while it is open.
    QMenu* sortMenu() const;
    void openSortMenu();
    // Clears the field without reporting it (the owner cleared its query itself).
    void clearSearchText();
    // Shows the owner's query in the field without reporting it back.
    void setSearchTextQuietly(const QString& text);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshToggles();
    void placeSearch();
    void followNaturalHeight();

    Config m_config;
    QToolButton* m_searchToggle;
    QWidget* m_searchSlot;
    AppSearchField* m_search;
    QLineEdit* m_field;
    Tweened<int> m_searchShown { 0, kSearchDuration, Curves::easeInOut };
    Tweened<int> m_height { 0, kResizeDuration, Curves::easeInOut };
    bool m_heightPlaced = false;
    QToolButton* m_sort = nullptr;
    QToolButton* m_viewMode = nullptr;
    QMenu* m_sortMenu = nullptr;
    QWidget* m_progressBar;
};

// The header of an opened folder: the way up, the crumbs from the top level, the folder's
// name and its details line. Crumbs take drops when the owner gives `onDrop`. UI thread.
class BrowserScopeBanner : public QWidget {
public:
    struct Config {
        std::vector<BrowserFolder> path {}; // outermost first; the last is the opened folder
        int count = 0;
        QString rootLabel {};
        BrowserSelection selection {};
        std::function<void(std::optional<QString>)> onNavigate {};
        std::function<void(const BrowserIdSet&, std::optional<QString>)> onDrop {};
        std::function<std::optional<QString>(int)> countLabel {};
    };
    explicit BrowserScopeBanner(Config config, QWidget* parent = nullptr);

    // The crumb buttons: the root first, then every folder of the path but the last.
    const std::vector<QWidget*>& crumbs() const { return m_crumbs; }
    QToolButton* upButton() const { return m_up; }
    QString title() const;
    QString details() const;
    QColor tint() const;
    void goUp();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Config m_config;
    QToolButton* m_up;
    std::vector<QWidget*> m_crumbs;
};

// The overlay of an opened folder: the level behind it dimmed and inert, and a sheet holding
// the banner over the folder's contents. A tap on the dimmed level closes the folder; a drop
// there, when the owner takes one, reports the dragged id. UI thread.
class BrowserScopePanel : public QWidget {
public:
    struct Config {
        QColor tint {};
        QWidget* background = nullptr; // taken over
        std::function<void()> onClose {};
        BrowserScopeBanner* banner = nullptr; // taken over
        QWidget* content = nullptr; // taken over
        std::function<void(const QString& draggedId)> onBackdropDrop {};
    };
    static constexpr int maxSheetWidth = 900;

    explicit BrowserScopePanel(Config config, QWidget* parent = nullptr);

    QRect sheetRect() const;
    // Replaces the banner (a folder's path or count changed); the old one is deleted.
    void setBanner(BrowserScopeBanner* banner);
    BrowserScopeBanner* banner() const { return m_config.banner; }
    QWidget* sheet() const { return m_sheet; }
    QWidget* backdrop() const;
    QWidget* content() const { return m_config.content; }
    bool isBackdropHovered() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Backdrop;
    Config m_config;
    Backdrop* m_backdrop;
    QWidget* m_sheet;
};

} // namespace velmora
