/*
 * Turns the id a tutorial step points at into a place on screen. targetIdFor() picks the id for
 * the window width, objectNamesOf() turns it into object names, widgetsNamed() finds visible
 * widgets with those names, and spotlightTargetOf() measures one in the root's coordinates.
 * firstTargetWidget() and resolveTargetRect() chain the last three steps into a widget or a
 * rectangle. No lookup result is cached, so an answer holds just for the layout at the time of the
 * call.
 */
#include "presentation/widgets/tutorial/tutorial_targets.h"

#include <QWidget>

namespace velmora::tutorial_targets {

namespace {

// Kept out of ids() because it stands for two controls; objectNamesOf() answers it before it
// consults that list.
const QString timelineFull = QStringLiteral("timeline_full");

} // namespace

const QStringList& ids()
{
    static const QStringList all {
        // tool rail
        QStringLiteral("lateral_menu"),
        QStringLiteral("expand_chevron"),
        QStringLiteral("collapse_chevron"),
        QStringLiteral("grouped_tool"),
        QStringLiteral("player_tool"),
        QStringLiteral("select_tool"),
        QStringLiteral("ball_tool"),
        QStringLiteral("draw_tool"),
        QStringLiteral("arrow_tool"),
        QStringLiteral("clear_drawings_tool"),
        QStringLiteral("zone_tool"),
        // app bar and toolbars
        QStringLiteral("delete_button"),
        QStringLiteral("undo_button"),
        QStringLiteral("redo_button"),
        QStringLiteral("path_toggle"),
        QStringLiteral("grid_toggle"),
        QStringLiteral("drawing_color_button"),
        QStringLiteral("stroke_width_button"),
        QStringLiteral("overflow_menu"),
        QStringLiteral("video_banner"),
        QStringLiteral("field_canvas"),
        // timeline strip and header
        QStringLiteral("timeline"),
        QStringLiteral("add_frame"),
        QStringLiteral("first_frame"),
        QStringLiteral("second_frame"),
        QStringLiteral("last_frame"),
        QStringLiteral("play_button"),
        QStringLiteral("play_one_frame"),
        QStringLiteral("branch_button"),
        QStringLiteral("perspective_button"),
        // side panel and quick properties
        QStringLiteral("properties_toggle"),
        QStringLiteral("in_air_button"),
        QStringLiteral("layers_tab"),
        QStringLiteral("global_size"),
        QStringLiteral("video_tab"),
        // branch view
        QStringLiteral("alt_branch_chip"),
        QStringLiteral("alt_branch_first_frame"),
        // video panel
        QStringLiteral("video_url_input"),
        QStringLiteral("video_player"),
        QStringLiteral("video_links"),
        QStringLiteral("video_link_button"),
        QStringLiteral("video_pace_switch"),
        // share dialog
        QStringLiteral("live_access_tab"),
        QStringLiteral("share_mode_info"),
    };
    return all;
}

QStringList objectNamesOf(const QString& id)
{
    // The order counts: firstTargetWidget() looks at the front name alone, so for this id it finds
    // the header and not the strip.
    if (id == timelineFull)
        return { QStringLiteral("TimelineHeaderWidget"), QStringLiteral("timeline") };
    if (ids().contains(id))
        return { id };
    return {};
}

std::optional<QString> targetIdFor(const TutorialPointer* pointer, int windowWidth)
{
    if (!pointer)
        return std::nullopt;
    // At 599 a pointer with a narrow key yields that key, at 600 its ordinary one. Without a
    // narrow key the ordinary one serves at both widths.
    if (windowWidth < narrowWidth && pointer->narrowTargetWidgetKey)
        return pointer->narrowTargetWidgetKey;
    return pointer->targetWidgetKey;
}

bool excludedByLayout(TutorialLayoutScope scope, int windowWidth)
{
    const bool narrow = windowWidth < narrowWidth;
    // At exactly 600 the window counts as wide: narrowOnly is left out and wideOnly stays. A scope
    // other than these two is kept at both widths.
    return (scope == TutorialLayoutScope::narrowOnly && !narrow)
        || (scope == TutorialLayoutScope::wideOnly && narrow);
}

bool isVideoAttachStep(
    const std::optional<QString>& tutorialId, int windowWidth, const std::optional<QString>& stepId)
{
    // An empty optional compares unequal to a string, so no running lesson or no current step
    // gives false.
    return tutorialId == QStringLiteral("customize_objects") && windowWidth < narrowWidth
        && stepId == QStringLiteral("attach_video");
}

std::optional<SpotlightTarget> spotlightTargetOf(const QWidget* widget, const QWidget* root)
{
    // mapTo() below needs `root` to be an ancestor of the widget. isVisibleTo() asks whether the
    // widget would show along with `root`, so a root not yet on screen can still be measured.
    if (!widget || !root || widget->width() <= 0 || widget->height() <= 0
        || !widget->isVisibleTo(root) || (widget != root && !root->isAncestorOf(widget)))
        return std::nullopt;
    SpotlightTarget target;
    target.rect = QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
    QRect visible = target.rect;
    // Cuts the rectangle down by each ancestor below the root. A widget 100 wide at x 350 in a
    // viewport 400 wide at x 0 keeps 50. One scrolled fully away still gives a target, but with an
    // empty `visible`.
    for (const QWidget* up = widget->parentWidget(); up && up != root; up = up->parentWidget())
        visible &= QRect(up->mapTo(root, QPoint(0, 0)), up->size());
    visible &= root->rect();
    target.visible = visible;
    return target;
}

QList<QWidget*> widgetsNamed(const QWidget* root, const QString& objectName)
{
    QList<QWidget*> found;
    if (!root || objectName.isEmpty())
        return found;
    // findChildren() searches the whole subtree but leaves out `root` itself.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // A control that stands for several targets at once (the strip's first frame is also
        // its last one) lists them in a property instead of its name.
        if ((widget->objectName() == objectName
                || widget->property(targetsProperty).toStringList().contains(objectName))
            && widget->isVisibleTo(root))
            found.append(widget);
    }
    return found;
}

QWidget* firstTargetWidget(const QWidget* root, const QString& id)
{
    const QStringList names = objectNamesOf(id);
    if (names.isEmpty())
        return nullptr;
    // A widget scrolled out of sight is accepted here, unlike in resolveTargetRect(), which asks
    // for a visible part.
    for (QWidget* widget : widgetsNamed(root, names.front()))
        if (spotlightTargetOf(widget, root))
            return widget;
    return nullptr;
}

std::optional<QRect> resolveTargetRect(const QWidget* root, const QString& id)
{
    std::optional<QRect> result;
    // Takes at most one widget per name, the first with a visible part, and unites the results
    // over the names. A header at y 500, 40 high, and a strip of the same width right below it,
    // 100 high, give one rectangle at y 500, 140 high.
    for (const QString& name : objectNamesOf(id)) {
        for (QWidget* widget : widgetsNamed(root, name)) {
            const auto target = spotlightTargetOf(widget, root);
            if (!target || target->visible.isEmpty())
                continue;
            result = result ? result->united(target->visible) : target->visible;
            break;
        }
    }
    return result;
}

} // namespace velmora::tutorial_targets
