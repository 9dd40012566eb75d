#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/kept_drawing.h"

#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;

namespace velmora {

// What the editor hands the frame strip.
struct TimelineWidgetOptions {
    // Viewing only: no add tile, no visibility dots, no tempo editing.
    bool isReadOnly = false;
    // Opened as a quick reaction: at most five frames.
    bool isQuickReaction = false;
    // Told the new shown flag after the branch view was toggled.
    std::function<void(bool shown)> onBranchViewChanged;
    // Given the tempo sheet's content when it opens, and null once it has closed.
    std::function<void(QWidget* sheet)> onTempoSheet;
};

// The frame strip under the canvas: one thumbnail per keyframe of the branch being edited (its
// number, arrival pill, visibility dot of the one selected annotation, video badge), a marker
// where branches fork, and the add tile. A tap selects a frame; a long press or a right click
// opens the tempo sheet. Everything shown is read from the open play's holders in `container`;
// every change goes through the frame orchestrator and the timeline controller.
//
//     auto* strip = new TimelineWidget(container, { .onBranchViewChanged = ... }, parent);
//     header commands: strip->duplicateFrame(), strip->deleteFrame(), strip->toggleBranchView()
//
// Children carry object names: "frame_thumbnail_<i>", "branch_marker", "add_frame_tile"; a
// thumbnail paints its arrival pill and announces it as its one accessible child. Tutorial
// targets are listed in the property `tutorialTargetsProperty` ("add_frame", "first_frame",
// "second_frame", "last_frame"). The row's scroll bar shows, and stays shown, while the row
// overflows. UI thread.
class TimelineWidget : public HolderWidget {
public:
    static constexpr int thumbnailWidth = 80;
    static constexpr int thumbnailHeight = 60;
    static constexpr int quickReactionFrameLimit = 5;
    // The part of the strip's top the header's lower half lies on.
    static constexpr int headerOverlap = 23;
    static constexpr int minimumBoxHeight = 96;
    static constexpr Scheduler::Milliseconds branchViewReportDelay { 350 };
    static constexpr Scheduler::Milliseconds longPressDuration { 500 };
    static inline const char* const tutorialTargetsProperty = "tutorialTargets";

    TimelineWidget(state::ProviderContainer& container, TimelineWidgetOptions options,
        QWidget* parent = nullptr);
    ~TimelineWidget() override;

    // Removes the current frame; a refusal raised as a business rule opens "Cannot Delete
    // Frame". Failures never leave the task.
    Task<void> deleteFrame();
    // Duplicates the current frame; a business-rule refusal opens "Cannot Duplicate Frame".
    Task<void> duplicateFrame();
    // Shows the branch tree view when hidden, hides it when shown.
    void toggleBranchView();
    // Replaces the hook told of the tempo sheet (see `TimelineWidgetOptions::onTempoSheet`).
    void setOnTempoSheet(std::function<void(QWidget* sheet)> hook)
    {
        m_options.onTempoSheet = std::move(hook);
    }

    QScrollArea* scroller() const { return m_scroller; }
    // The thumbnail at `index`, or null.
    QWidget* thumbnail(int index) const;
    QWidget* addTile() const;
    QSize sizeHint() const override;

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowLook;
    void buildRow();
    // Restyles the thumbnails for the current frame; the row stays.
    void showCurrent(int current);
    Task<void> selectFrame(int index);
    Task<void> addFrame();
    Task<void> openTempoSheet(int index);
    Task<void> runOpenTempoSheet(int index);

    TimelineWidgetOptions m_options;
    QScrollArea* m_scroller = nullptr;
    QWidget* m_row = nullptr;
    std::unique_ptr<RowLook> m_look;
    // The thumbnails of the shown row by index; the row owns them.
    std::vector<QWidget*> m_thumbnails;
    bool m_sheetOpen = false;
    KeptDrawing m_drawing;
};

} // namespace velmora
