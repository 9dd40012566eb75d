#pragma once

#include "core/async/task.h"
#include "presentation/widgets/common/filter_pill/filter_pill_trigger.h"

#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;

namespace velmora {

// One row of a filter menu.
struct FilterMenuRow {
    FilterIcon icon;
    QString label;
    std::optional<QString> detail;
};

// The panel of a filter menu, opened under its pill in a popup route: an optional all row (the
// multi-choice mode) over a divider, then one row per entry, each with its check mark. Rows are
// numbered from 0; the all row is -1. What a row shows as selected and what a tap does are the
// owner's; the panel only draws and reports. UI thread.
class FilterMenuPanel : public QWidget {
public:
    static constexpr int kRowHeight = 44;
    static constexpr int kListInset = 8;
    static constexpr int kDividerHeight = 1;

    FilterMenuPanel(std::vector<FilterMenuRow> rows, std::optional<FilterMenuRow> allRow,
        std::function<bool(int row)> isSelected, std::function<void(int row)> onTap,
        QWidget* parent = nullptr);

    // The panel's rectangle for a pill at `anchor` on a screen `screen` large: its top-left
    // corner 4 under the pill's bottom-left, at most 220 to 300 wide by the room to the right
    // (less 16) and at most 0 to 420 high by the room below (less 32); `contentHeight` is what
    // the rows need.
    static QRect placement(QSize screen, QRect anchor, int contentHeight);
    int contentHeight() const;
    int rowCount() const { return int(m_rows.size()); }
    bool hasAllRow() const { return m_allRow.has_value(); }
    // The row's rectangle within the list's content.
    QRect rowRect(int row) const;
    // Scrolls so that `row` sits centred when it lies below the visible part; a row already in
    // view does not move the list.
    void revealRow(int row);
    void tapRow(int row);
    void setOnTap(std::function<void(int row)> onTap) { m_onTap = std::move(onTap); }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Rows;
    std::vector<FilterMenuRow> m_rows;
    std::optional<FilterMenuRow> m_allRow;
    std::function<bool(int)> m_isSelected;
    std::function<void(int)> m_onTap;
    QScrollArea* m_scroll;
    QWidget* m_fades;
    Rows* m_list;
};

// Opens `panel` in a popup route of the navigator that shows `context`, under the pill whose
// global rectangle is `anchor`; completes when the route is popped. Takes ownership of `panel`.
Task<void> openFilterMenu(QWidget* context, QRect anchor, FilterMenuPanel* panel);
// Closes the menu route showing `panel`.
void closeFilterMenu(FilterMenuPanel* panel);

} // namespace velmora
