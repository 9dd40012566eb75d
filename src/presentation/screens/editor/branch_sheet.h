#pragma once

#include "core/animation/animation_controller.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace velmora {

// The bottom sheet that holds the editor's branch view, with the scrim under it. Both follow one
// open-and-close motion (0 closed, 1 open): the sheet rises to its target height, and the scrim
// darkens the body to half black. A tap on the scrim, or a pull on the sheet more than 50 px
// down, asks to close; the sheet is drawn only once it shows at least 200 px. The sheet and the
// scrim are children of the body given; UI thread.
class BranchSheet {
public:
    static constexpr AnimationController::Milliseconds motionTime { 300 };
    static constexpr double leastDrawnHeight = 200.0;
    static constexpr double pullToClose = 50.0;

    // `onClose` is asked to close the branch view; `onClosed` is told once the closing motion
    // has ended; `onMoved` after every step of the motion.
    BranchSheet(QWidget* body, std::function<void()> onClose, std::function<void()> onClosed,
        std::function<void()> onMoved);
    ~BranchSheet();
    BranchSheet(const BranchSheet&) = delete;
    BranchSheet& operator=(const BranchSheet&) = delete;

    // The sheet, where the branch view goes.
    QWidget* sheet() const { return m_sheet; }
    QWidget* scrim() const { return m_scrim; }
    // Runs the motion towards open or closed; nothing when it already runs or rests there.
    void setOpen(bool open);
    double motion() const { return m_motion.value(); }
    // Lays the sheet along the bottom of a body of `body`'s size at `targetHeight` times the
    // motion, and the scrim over all of it.
    void place(QSize body, double targetHeight);
    // Puts the scrim and the sheet over the body's other layers while they show.
    void raise();
    // Leaves the scrim out (a lesson's spotlight on the branch view dims the body itself, and
    // a tap beside the sheet must not close what the lesson points at).
    void setScrimLeftOut(bool leftOut);

private:
    QWidget* m_sheet;
    QWidget* m_scrim;
    AnimationController m_motion { motionTime };
    bool m_open = false;
    bool m_scrimLeftOut = false;
    Subscription m_moved;
    Subscription m_status;
};

} // namespace velmora
