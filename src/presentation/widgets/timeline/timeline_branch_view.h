#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/timeline/branch_tree_layout.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace velmora {

// What the editor hands the branch tree view.
struct TimelineBranchViewOptions {
    // The actions bar is left out; taps on tiles and chips still work.
    bool isReadOnly = false;
    // The header's close button; the editor hides the view with it.
    std::function<void()> onClose;
};

// The panel that shows the branch tree of the open play: one row per visible branch with its
// frame tiles, a node where a child forks and a line down to the child's row, and the branch's
// chip. A tap on a chip switches branch; a tap on a tile of the active line selects that frame.
// The actions bar at the bottom creates a branch at the selected frame and deletes the active
// branch. Everything is recomputed from the holders in `container` on each change.
//
//     auto* view = new TimelineBranchView(container, { .onClose = [&] { hideSheet(); } }, sheet);
//
// The horizontal scroll position is kept in the timeline controller, so closing and opening the
// view again keeps it. Tutorial targets: `tutorialTargetRect(altBranchFirstFrameKey)`. UI thread.
class TimelineBranchView : public HolderWidget {
public:
    static inline const QString altBranchFirstFrameKey = QStringLiteral("alt_branch_first_frame");
    static inline const QString altBranchChipKey = QStringLiteral("alt_branch_chip");
    static constexpr Scheduler::Milliseconds otherBranchMessageDuration { 1500 };

    TimelineBranchView(state::ProviderContainer& container, TimelineBranchViewOptions options,
        QWidget* parent = nullptr);
    ~TimelineBranchView() override;

    // The frame number the view highlights and the actions bar acts on.
    std::optional<int64_t> selectedFrame() const { return m_selectedFrame; }
    const branch_tree::TreeLayout& layout() const { return m_layout; }
    // What the layout was computed from.
    const branch_tree::TreeInput& input() const { return m_input; }
    bool presetActive() const { return m_presetActive; }
    QScrollArea* scroller() const { return m_scroller; }
    // The actions bar, or null when read-only.
    QWidget* actionsBar() const { return m_actionsBar; }
    // Where the element of a tutorial key stands, in this widget's coordinates.
    std::optional<QRect> tutorialTargetRect(const QString& key) const;

    // Opens the create-branch dialog for frame `frameNumber` and completes when it closed.
    Task<void> showCreateBranchDialog(int64_t frameNumber);
    // Asks to delete the branch and, on yes, deletes it with its descendants.
    Task<void> showDeleteBranchDialog(QString branchId, QString name);

    // A tap on a tile: selects the frame on the active line, else says whose frame it is.
    void tapTile(const branch_tree::TileLayout& tile);
    // A tap on a chip: switches to that branch unless it is the active one.
    void tapChip(const QString& branchId);

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Hands the rows and the actions bar the state they show.
    void refreshContent();

    TimelineBranchViewOptions m_options;
    branch_tree::TreeInput m_input;
    branch_tree::TreeLayout m_layout;
    std::optional<int64_t> m_selectedFrame;
    bool m_selectionInitialized = false;
    int64_t m_currentFrameNumber = 0;
    bool m_presetActive = false;
    bool m_followPending = false;
    bool m_scrollRestored = false;
    char32_t m_icon = 0;
    QLabel* m_currentBranch = nullptr;
    QScrollArea* m_scroller = nullptr;
    QWidget* m_canvas = nullptr;
    QWidget* m_actionsBar = nullptr;
};

// Builds the branch view over the play in `container` at `size` and paints it once; the
// benchmark of opening the view uses it.
QImage renderBranchView(state::ProviderContainer& container, QSize size);

} // namespace velmora
