#pragma once

#include "domain/planning/plan_rows.h"
#include "presentation/widgets/plans/plan_outline_editing.h"
#include "presentation/widgets/plans/plan_section_frame.h"

#include "core/async/scheduler.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace velmora {

// One row of the outline list as the list draws it, without the plan's item type.
struct PlanListRow {
    enum class Kind { header, step, freeStep, end };
    Kind kind = Kind::step;
    QString key {};
    PlanBlock block {}; // a header's block
    std::optional<PlanFreeStep> freeStep {};
    QString endBlockId {};
    // A play's row view from its position and list index.
    std::function<QWidget*(int position, int dragIndex)> build;
    // What a play's row shows besides its number: a row of the same key and stamp is kept
    // (renumbered) when the rows change. None: the row is built anew every time, as a row whose
    // view holds its list index must be.
    std::optional<std::size_t> stamp {};
};

// The round number of a play's row, which the list renumbers in place when rows move.
QLabel* planRowNumber(int position, int diameter, QWidget* parent);

// The editable outline: blocks framed as cards across their rows, reordered by dragging the
// rows' handles. Lifting a header folds every block to its header (the list keeps its height)
// and a drop inside another block lands beside it. Reports every action through its callbacks
// and changes no plan data. UI thread.
class PlanOutlineList : public QWidget {
public:
    struct Callbacks {
        std::function<void(int from, int to)> onReorder {};
        std::function<void(const PlanBlock&)> onEditBlock {};
        std::function<void(const PlanBlock&, PlanHeaderAction)> onBlockAction {};
        std::function<void(const PlanFreeStep&, std::optional<PlanStepField>)> onEditFreeStep {};
        std::function<void(int index)> onRemove {};
    };

    PlanOutlineList(Callbacks callbacks, QWidget* parent = nullptr);

    // Shows these rows; block minutes by block id.
    void setRows(std::vector<PlanListRow> rows, QHash<QString, int64_t> blockMinutes);

    bool folding() const { return m_folding; }
    int foldSpacer() const { return m_foldSpacer; }
    // What floats under the pointer while a row is dragged (a header on a raised card with its
    // step count, any other row as a picture of its view), else none.
    QWidget* liftedRow() const { return m_lifted; }
    // The height in the list of the line showing where the dragged row would land, while a
    // dragged row has moved.
    std::optional<int> dropMarkerY() const;
    // The widget showing the row of that key (its frame when framed), none when not on screen.
    QWidget* rowWidget(const QString& key) const;
    int rowCount() const { return int(m_rows.size()); }
    // Whether the row of that key is folded away (closed to no height) under a lifted header.
    bool rowFoldedAway(const QString& key) const;
    // The index of the row holding `inside`, -1 when none does.
    int indexOfRow(const QWidget* inside) const;

    // The drag of the row at `index` starts, moves to a point of this list, ends there.
    void startDrag(int index);
    void dragTo(QPoint at);
    void dropAt(QPoint at);
    void cancelDrag();
    bool edgeScrolling() const { return m_edgeTicker.isActive(); }

    // The auto-scroll step (logical pixels per frame, negative up) for a pointer at `y` of a
    // viewport `height` high: 0 outside the edge bands, growing to `maxStep` at the edge.
    static int edgeScrollStep(int y, int height, int band = 48, int maxStep = 20);

    // Its height at its own width once it has one, as a framed row's (see PlanSectionFrame).
    QSize sizeHint() const override;

    ~PlanOutlineList() override;

private:
    // Scrolls the enclosing scroll area while the dragged row is held near its edge.
    void followEdge();
    // Shows m_rows, keeping the views of rows that still show the same (`old`: the rows before).
    void rebuildRows(
        const std::vector<PlanListRow>& old, const QHash<QString, int64_t>& oldMinutes);
    // Puts these row widgets in the column in order; rows no longer among them go.
    void placeRows(const std::vector<QPointer<QWidget>>& rows);
    bool keeps(const PlanListRow& was, bool wasEmptyEnd, int64_t wasMinutes, int index) const;
    // Folds every block to its header while a header is dragged, unfolds after; rows stay.
    void applyFolding();
    // Whether the row at `index` is folded away under a lifted header.
    bool foldedAway(std::size_t index) const;
    int stepsOf(int header) const;
    void placeLifted(QWidget* lifted);
    QWidget* contentOf(int index, bool folded);
    // Where a drop at `y` puts the dragged row, once taken out of its place.
    int dropIndexAt(int y) const;
    // The row before which a drop at `y` lands (the row count: after the last), and the height
    // of the line between that row and the one above.
    int dropSlotAt(int y) const;
    int dropLineAt(int slot) const;
    void finishDrag(std::optional<int> reported);

    Callbacks m_callbacks;
    std::vector<PlanListRow> m_rows {};
    QHash<QString, int64_t> m_minutes {};
    std::vector<std::optional<QString>> m_enclosing {};
    std::vector<int> m_positions {};
    // Row key to its shown widget; a destroyed row reads as off screen.
    QHash<QString, QPointer<QWidget>> m_rowContexts {};
    std::vector<QPointer<QWidget>> m_shown {};
    std::vector<QPointer<QWidget>> m_contents {}; // the row's own view inside its frame
    std::vector<QPointer<QWidget>> m_headers {}; // a header row's view, else none
    std::vector<QPointer<QLabel>> m_numbers {}; // a play row's number, else none
    std::vector<bool> m_framed {};
    QVBoxLayout* m_column;
    QWidget* m_spacer;
    QWidget* m_lifted = nullptr;
    QWidget* m_dropMarker = nullptr;
    bool m_folding = false;
    int m_foldSpacer = 0;
    int m_dragFrom = -1;
    QPoint m_dragAt {};
    int m_edgeStep = 0;
    TimerHandle m_edgeTicker {};
};

// The list's rows of an editor's rows: plays built by `stepBuilder` (item, position). A play's
// row is kept while its item is unchanged and `stampOf` (what else its view shows, such as a
// name looked up elsewhere) gives the same value; its drag handle and actions must therefore
// find the row by key or through the list, never by a list index taken when it was built.
template<typename T, typename Minutes>
void showPlanRows(PlanOutlineList& list, const PlanRows<T>& rows, Minutes minutesOf,
    const std::function<QWidget*(const T& item, int position)>& stepBuilder,
    const std::function<std::size_t(const T& item)>& stampOf = {})
{
    std::vector<PlanListRow> out {};
    out.reserve(rows.size());
    for (const auto& row : rows) {
        PlanListRow r {};
        r.key = row.key();
        if (auto h = row.asHeader()) {
            r.kind = PlanListRow::Kind::header;
            r.block = h->block;
        } else if (auto e = row.asEnd()) {
            r.kind = PlanListRow::Kind::end;
            r.endBlockId = e->blockId;
        } else if (const T* item = row.asStep()->step.item()) {
            r.kind = PlanListRow::Kind::step;
            r.stamp = item->hash() * 31 + (stampOf ? stampOf(*item) : 0);
            r.build = [stepBuilder, copy = *item](
                          int position, int) { return stepBuilder(copy, position); };
        } else {
            r.kind = PlanListRow::Kind::freeStep;
            r.freeStep = *row.asStep()->step.freeStep();
        }
        out.push_back(std::move(r));
    }
    QHash<QString, int64_t> minutes {};
    for (const auto& block : outlineOf(rows).blocks)
        minutes.insert(block.block.id(), block.minutes(minutesOf));
    list.setRows(std::move(out), std::move(minutes));
}

// The drag handle of a row: pressing starts the drag of the row it sits in at once.
class PlanDragHandle : public QWidget {
    Q_OBJECT

public:
    explicit PlanDragHandle(PlanOutlineList* list, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 28, 28 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<PlanOutlineList> m_list {};
};

} // namespace velmora
