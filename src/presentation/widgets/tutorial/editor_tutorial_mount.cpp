#include "presentation/widgets/tutorial/editor_tutorial_mount.h"

#include "presentation/field_editor/tool_settings.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"

#include <QPointer>
#include <QWidget>

namespace velmora {

TutorialLayer* mountEditorTutorialLayer(state::ProviderContainer& container, QWidget* screen)
{
    TutorialLayerHost host;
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
    auto* layer = new TutorialLayer(container, screen, std::move(host));
    // A lesson lives as long as its screen.
    QObject::connect(layer, &QObject::destroyed, [&container] {
        if (container.read(tutorialGuidanceProvider))
            container.notifier(tutorialGuidanceProvider)->stop();
    });
    layer->show();
    return layer;
}

} // namespace velmora
