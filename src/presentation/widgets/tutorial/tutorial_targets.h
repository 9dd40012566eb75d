#pragma once

#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <QRect>
#include <QStringList>

#include <optional>

class QWidget;

namespace velmora {

// The controls a tutorial step can point at. A target id names widgets by object name, so
// the widgets need to know nothing about tutorials. UI thread for the widget lookups.
namespace tutorial_targets {

// Below this window width the narrow targets and narrow-only steps apply.
inline constexpr int narrowWidth = 600;

// Every id a step may name, each found through one object name.
const QStringList& ids();
// The object names of an id: several for an id that covers more than one control, the id
// itself for a known one, none for an unknown id.
QStringList objectNamesOf(const QString& id);
// The id the pointer names for a window `windowWidth` wide; none without a pointer.
std::optional<QString> targetIdFor(const TutorialPointer* pointer, int windowWidth);
// Whether the step's scope leaves out a window this wide.
bool excludedByLayout(TutorialLayoutScope scope, int windowWidth);

// Whether the overflow menu must make room for the lesson's video step: the
// "customize_objects" lesson on a narrow window at its "attach_video" step.
bool isVideoAttachStep(const std::optional<QString>& tutorialId, int windowWidth,
    const std::optional<QString>& stepId);

// A laid-out widget's rectangle in `root`'s coordinates and the part of it that its clipping
// ancestors leave visible.
struct SpotlightTarget {
    QRect rect;
    QRect visible;
    bool isClipped() const { return visible != rect; }
};
// None when the widget is hidden, has no size or does not lie below `root`.
std::optional<SpotlightTarget> spotlightTargetOf(const QWidget* widget, const QWidget* root);

// The property in which a widget lists the target ids it stands for besides its object name.
inline constexpr const char* targetsProperty = "tutorialTargets";
// The visible widgets below `root` with this object name (or listing it in `targetsProperty`),
// in creation order.
QList<QWidget*> widgetsNamed(const QWidget* root, const QString& objectName);
// The first laid-out widget of the id's first object name.
QWidget* firstTargetWidget(const QWidget* root, const QString& id);
// The smallest rectangle holding the visible parts of every laid-out widget of the id; none
// when no widget of the id is laid out.
std::optional<QRect> resolveTargetRect(const QWidget* root, const QString& id);

} // namespace tutorial_targets

} // namespace velmora
