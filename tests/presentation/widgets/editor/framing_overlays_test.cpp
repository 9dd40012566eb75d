/*
 * Checks two pointer-transparent overlays: one by its computed window and drawn pixels, the other
 * through its painter's colours. The outline also depends on the container's transform state, so a
 * virtual scheduler must be driven by hand before a change shows. No canvas widget is needed.
 */
#include "presentation/widgets/field_editor/framing_overlays.h"

#include "presentation/theme/theme_host.h"

#include "domain/editor/transform_manager.h"

#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"

#include <QImage>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(FrameComposerOverlay, LaysOutTheWindowAndLetsPointersThrough)
{
    FrameComposition composition;
    composition.aspectRatio = 0.5625;
    composition.frameLabel = "Viewer frame";
    FrameComposerOverlay overlay(composition, QMarginsF());
    overlay.resize(1000, 800);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    // The window keeps width / height = 0.5625: 396 / 704, centred across 1000 px (302 on each
    // side), with 24 px above and 72 below.
    EXPECT_EQ(overlay.window(), QRectF(QPointF(302, 24), QPointF(698, 728)));
    const QImage image = overlay.grab().toImage();
    EXPECT_LT(image.pixelColor(100, 400).lightness(), image.pixelColor(500, 400).lightness());
}

TEST(ViewerFrameOutline, ColoursByClippingAndFollowsTheView)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const ViewerFrame frame(QPointF(1000, 700), QSizeF(400, 300), 0.0);
    ViewerFrameOutline fits(container, frame, QSizeF(2000, 1400), false);
    ViewerFrameOutline clips(container, frame, QSizeF(2000, 1400), true);
    const ColorScheme& scheme = currentTheme().scheme;
    EXPECT_EQ(fits.outlinePainter().color(), scheme.primary);
    EXPECT_FALSE(fits.outlinePainter().warning());
    EXPECT_EQ(clips.outlinePainter().color(), scheme.error);
    EXPECT_TRUE(clips.outlinePainter().warning());
    EXPECT_TRUE(fits.testAttribute(Qt::WA_TransparentForMouseEvents));

    // A copy, not a reference, so the old painter can still be compared once the view's scale is
    // 2.
    const auto before = fits.outlinePainter();
    TransformState moved = container.read(transformStateProvider);
    moved.scale = 2.0;
    container.notifier(transformStateProvider)->updateTransform(moved);
    scheduler.advance(Scheduler::Milliseconds { 0 });
    scheduler.runFrame();
    EXPECT_TRUE(fits.outlinePainter().shouldRepaint(before));
}

} // namespace
} // namespace velmora
