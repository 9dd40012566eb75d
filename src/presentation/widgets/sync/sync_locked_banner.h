#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QMargins>
#include <QString>

namespace velmora {

class CollapsingSlot;

namespace routing {
class AppRouter;
}

// One tappable line for the home screens while the signed-in account's keys are locked: "sync
// paused, tap to unlock". A tap unlocks with the stored quick-unlock key or leads to sign-in
// through `router`, recording each stage of the "sync_unlock" event. Otherwise it takes no
// room: it fades in and out as the keys lock and open. `insets` lie around the banner. UI thread.
class SyncLockedBanner : public HolderWidget {
public:
    explicit SyncLockedBanner(state::ProviderContainer& container,
        routing::AppRouter* router = nullptr, QMargins insets = {}, QWidget* parent = nullptr);

    bool isShown() const { return m_locked; }
    // The room kept around the banner while it shows.
    const QMargins& insets() const { return m_insets; }
    // The last unlock started by a tap (tests await it).
    const Task<void>& lastUnlock() const { return m_lastUnlock; }
    // The icon's colour: the warning accent brought to a contrast of 3 against the banner.
    QColor iconColor() const;
    QColor surfaceColor() const;
    // The text as painted in `width`: at most two lines, the last cut with an ellipsis.
    QStringList lines(int width) const;

    QSize sizeHint() const override;

protected:
    void rebuild() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Body;

    routing::AppRouter* m_router;
    QMargins m_insets;
    bool m_locked = false;
    // The banner fades and grows in, and shrinks and fades out, in its slot.
    CollapsingSlot* m_slot;
    Task<void> m_lastUnlock;
};

} // namespace velmora
