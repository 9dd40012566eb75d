#include "presentation/widgets/tutorial/editor_tutorial_mount.h"

#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/transform_manager.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/perspective_view_state.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/field_editor/viewport_controller.h"
#include "presentation/screens/editor/view_restore.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"
#include "presentation/widgets/timeline/internal/timeline_facts.h"
#include "presentation/widgets/timeline/timeline_widget.h"
#include "presentation/widgets/tutorial/branch_view_guidance.h"
#include "presentation/widgets/tutorial/overflow_menu_spotlights.h"
#include "presentation/widgets/tutorial/share_reading_overlays.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"
#include "presentation/widgets/widget_lookup.h"

#include <QPointer>
#include <QWidget>

#include <cmath>

namespace velmora {

namespace {

// The canvas of the current load; every load builds a fresh one.
FieldEditorWidget* canvasOf(const QPointer<QWidget>& screen)
{
    return screen ? findWidget<FieldEditorWidget>(screen.data()) : nullptr;
}

// The visible objects of the current frame as canvas points; none while the canvas cannot
// project the field.
std::optional<std::vector<QPointF>> objectCanvasPoints(
    state::ProviderContainer& container, const QPointer<QWidget>& screen)
{
    FieldEditorWidget* canvas = canvasOf(screen);
    if (!canvas)
        return std::nullopt;
    try {
        const FieldProjection projection = canvas->canvasState().fieldProjection();
        if (!projection.isUsable())
            return std::nullopt;
        std::vector<QPointF> points;
        const ObjectStateMap frame
            = container.notifier(objectStateManagerProvider)->getAllCurrentStates();
        for (const auto& [id, state] : frame) {
            if (!state.isVisible())
                continue;
            const QPointF point = projection.toCanvas(state.position());
            if (std::isfinite(point.y()))
                points.push_back(point);
        }
        return points;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The lesson helpers that follow the screen's own state: the branch view's guidance follows
// the timeline's shown flag, the share overlays the share dialog.
void followLessonViews(state::ProviderContainer& container, QWidget* screen, TutorialLayer* layer,
    std::optional<QString> tutorialId)
{
    // The overflow menu's entries a step points at, lit while the menu is open.
    layer->keep(std::make_shared<OverflowMenuSpotlights>(container, screen, layer, tutorialId));
    auto branches = std::make_shared<BranchViewGuidance>(
        container, screen, layer, std::move(tutorialId), [&container](bool open) {
            try {
                container.notifier(timelineControllerProvider)->setBranchView(open);
            } catch (const std::exception&) {
            }
        });
    auto shares = std::make_shared<ShareReadingOverlays>(container, screen, layer);
    const std::weak_ptr<BranchViewGuidance> weakBranches = branches;
    const std::weak_ptr<ShareReadingOverlays> weakShares = shares;
    auto branchWatch = std::make_shared<state::ProviderSubscription<bool>>(container.listen(
        timeline_internal::branchViewShownProvider, [weakBranches](const auto&, bool open) {
            if (const auto guidance = weakBranches.lock();
                guidance && guidance->isBranchViewOpen() != open)
                guidance->toggleBranchView(open);
        }));
    auto shareWatch = std::make_shared<state::ProviderSubscription<bool>>(
        container.listen(shareDialogOpenProvider, [weakShares](const auto&, bool open) {
            if (const auto overlays = weakShares.lock()) {
                if (open)
                    overlays->startListener();
                else
                    overlays->close();
            }
        }));
    layer->keep(std::move(branches));
    layer->keep(std::move(shares));
    layer->keep(std::shared_ptr<void>(nullptr, [branchWatch, shareWatch](void*) {
        branchWatch->close();
        shareWatch->close();
    }));
}

} // namespace

TutorialLayer* mountEditorTutorialLayer(state::ProviderContainer& container, QWidget* screen,
    std::optional<QString> tutorialId, std::function<void(const QString&)> openLocation)
{
    TutorialLayerHost host;
    host.openLocation = std::move(openLocation);
    QPointer<QWidget> guard = screen;
    host.railWidth = [&container, guard] {
        const QSize window = guard ? guard->size() : QSize();
        return guidance_placement::lateralMenuWidth(
            container.read(lateralMenuVisibilityProvider), window);
    };
    host.timelineHeight = [guard] {
        if (!guard)
            return 0;
        int top = guard->height();
        for (const QString& name : tutorial_targets::objectNamesOf(QStringLiteral("timeline_full")))
            for (const QWidget* widget : tutorial_targets::widgetsNamed(guard, name))
                if (const auto target = tutorial_targets::spotlightTargetOf(widget, guard))
                    top = std::min(top, target->rect.top());
        return guard->height() - top;
    };
    host.objectCanvasPoints = [&container, guard] { return objectCanvasPoints(container, guard); };
    host.fieldProjection = [guard]() -> std::optional<FieldProjection> {
        FieldEditorWidget* canvas = canvasOf(guard);
        if (!canvas)
            return std::nullopt;
        try {
            return canvas->canvasState().fieldProjection();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    host.objectTypes = [&container] {
        try {
            const auto document = container.notifier(currentStrategyProvider)->documentMap();
            return document ? TutorialAnchorResolver::objectTypesOf(*document)
                            : TutorialAnchorResolver::ObjectTypes {};
        } catch (const std::exception&) {
            return TutorialAnchorResolver::ObjectTypes {};
        }
    };
    host.frameStates = [&container] {
        try {
            return container.notifier(objectStateManagerProvider)->getAllCurrentStates();
        } catch (const std::exception&) {
            return ObjectStateMap {};
        }
    };
    host.perspectiveOn = [&container] {
        try {
            return container.read(perspectiveViewProvider).isEnabled;
        } catch (const std::exception&) {
            return false;
        }
    };
    host.liftStage = [&container](double lift) {
        try {
            const auto manager = container.read(transformManagerProvider);
            manager->setPanOffset(manager->state().panOffset - QPointF(0, lift));
        } catch (const std::exception&) {
        }
    };
    host.viewportRestored = [&container] {
        try {
            return container.read(transformManagerProvider)->isViewportRestored();
        } catch (const std::exception&) {
            return false;
        }
    };
    host.fitField = [&container] {
        try {
            const FieldFitParams fit = fieldFitParams(container);
            container.notifier(viewportControllerProvider)
                ->reset(fit.areaSize, fit.centreOffset, fit.canvasSize);
        } catch (const std::exception&) {
        }
    };
    auto* layer = new TutorialLayer(container, screen, std::move(host));
    // A lesson lives as long as its screen.
    QObject::connect(layer, &QObject::destroyed, [&container] {
        if (container.read(tutorialGuidanceProvider))
            container.notifier(tutorialGuidanceProvider)->stop();
    });
    const QPointer<TutorialLayer> guardedLayer = layer;
    if (auto* strip = findWidget<TimelineWidget>(screen))
        strip->setOnTempoSheet([guardedLayer](QWidget* sheet) {
            if (guardedLayer)
                guardedLayer->onTempoSheet(sheet != nullptr);
        });
    followLessonViews(container, screen, layer, std::move(tutorialId));
    layer->show();
    return layer;
}

} // namespace velmora
