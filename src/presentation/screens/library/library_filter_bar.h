#pragma once

#include "domain/services/defaults/library_filter.h"
#include "presentation/widgets/holder_widget.h"

#include <QStringList>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace velmora {

class ActivitySingleSelectDropdown;
class BrowserActionBar;
template<typename T> class FilterPill;

// The drill library's bar: the sport picker, the kind pill with the counts of the whole
// catalogue, the search toggle and field (250 ms debounce), the count of situations shown and,
// below, the row of facet chips (selected ones first). Owns only the search field's open flag
// and text; everything else is the library's holders, which its owner watches and then calls
// `refresh`. The search starts closed; closing it clears the search. UI thread.
class LibraryFilterBar : public HolderWidget {
public:
    LibraryFilterBar(
        state::ProviderContainer& container, QString activity, QWidget* parent = nullptr);

    // The sport it filters; a new sport keeps the search field as it is.
    void setActivity(const QString& activity);
    const QString& activity() const { return m_activity; }

    bool isSearchOpen() const { return m_searchOpen; }
    BrowserActionBar* actionBar() const { return m_bar; }
    FilterPill<DefaultEntryKind>* kindPill() const { return m_kindPill; }
    ActivitySingleSelectDropdown* sportPicker() const { return m_sportPicker; }
    QString countText() const;
    // The facet chips' labels in order, "Clear tags" first when shown.
    QStringList facetChipLabels() const;
    QPushButton* facetChip(const QString& label) const;
    // The kind pill's menu details: the counts of All, Plays, Drills, Rules.
    QStringList kindCounts() const { return m_kindCounts; }

    // Shows the holders' current state.
    void refresh();
    void toggleSearch();
    void pickSport(const QString& activityId);

protected:
    void rebuild() override;

private:
    void followQuery(const LibraryFilter& previous, const LibraryFilter& next);
    void rebuildSportPicker(const std::vector<std::pair<QString, int>>& sports);
    void rebuildKindPill(const LibraryFilter& filter);
    void rebuildFacets(const LibraryFilter& filter);

    QString m_activity;
    bool m_searchOpen = false;
    BrowserActionBar* m_bar;
    QWidget* m_sportHost;
    QWidget* m_kindHost;
    QLabel* m_count;
    ActivitySingleSelectDropdown* m_sportPicker = nullptr;
    FilterPill<DefaultEntryKind>* m_kindPill = nullptr;
    QScrollArea* m_facetArea;
    QWidget* m_facetRow;
    QStringList m_facetKey;
    QStringList m_sportKey;
    QStringList m_kindCounts;
    std::optional<std::optional<DefaultEntryKind>> m_shownKind;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
