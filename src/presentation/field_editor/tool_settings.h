#pragma once

#include "domain/editor/global_object_scale.h"

#include "data/models/enum_names.h"

#include "core/async/task.h"
#include "core/ordered_map.h"
#include "core/state/provider.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

// The editor's small interaction settings: tool, colours, switches, object scale, view lock and
// the tool rail. Only the rail state is persisted here (metadata entry "editor_tool_rail"); the
// object scale travels with the play. UI thread only.

namespace ToolIds {
inline constexpr auto select = u"select";
inline constexpr auto multiSelect = u"multi_select";
inline constexpr auto draw = u"draw";
inline constexpr auto arrow = u"arrow";
inline constexpr auto player = u"player";
inline constexpr auto ball = u"ball";
inline constexpr auto cone = u"cone";
inline constexpr auto triangleCone = u"triangleCone";
inline constexpr auto crossMark = u"crossMark";
inline constexpr auto tacklingBag = u"tacklingBag";
inline constexpr auto annotation = u"annotation";
inline constexpr auto area = u"area";
inline constexpr auto polygon = u"polygon";
inline constexpr auto lining = u"lining";
inline constexpr auto measure = u"measure";
inline constexpr auto measureRadius = u"measureRadius";
// A rail entry that removes the freehand drawings; never the current tool.
inline constexpr auto clearDrawings = u"clear_drawings";
} // namespace ToolIds

// The tool's rail category ("marker", "annotation", "measure"), or nothing.
std::optional<QString> toolCategoryOf(const QString& toolId);

// Every choice passes "tool_selected" to analytics, also a repeated one. Auto-disposed.
class CurrentTool final : public state::Notifier<QString> {
public:
    QString build() override { return QString::fromUtf16(ToolIds::select); }
    void setTool(const QString& toolId);
};
inline const state::NotifierProvider<CurrentTool> currentToolProvider {
    state::Lifetime::autoDispose
};

using ToolByCategory = OrderedMap<QString, QString>;

// Kept.
class LastSelectedToolPerCategory final : public state::Notifier<ToolByCategory> {
public:
    ToolByCategory build() override;
    std::optional<QString> getLastToolForCategory(const QString& category) const;
    void setLastToolForCategory(const QString& category, const QString& toolId);
};
inline const state::NotifierProvider<LastSelectedToolPerCategory>
    lastSelectedToolPerCategoryProvider { state::Lifetime::kept };

// ARGB of new drawings and objects. Kept.
inline const state::StateProvider<int64_t> currentDrawingColorProvider { state::Lifetime::kept,
    int64_t { 0xFFFF0000 } };
// Kept.
inline const state::StateProvider<double> currentStrokeWidthProvider { state::Lifetime::kept, 2.0 };

// A view switch, off by default. Auto-disposed.
class ViewSwitch final : public state::Notifier<bool> {
public:
    bool build() override { return false; }
    void toggle() { setState(!state()); }
};
using ShowObjectPaths = ViewSwitch;
using TrajectoryCaptureEnabled = ViewSwitch;
using ShowGrid = ViewSwitch;
using ShowSelectionAreas = ViewSwitch;
inline const state::NotifierProvider<ViewSwitch> showObjectPathsProvider {
    state::Lifetime::autoDispose
};
inline const state::NotifierProvider<ViewSwitch> trajectoryCaptureEnabledProvider {
    state::Lifetime::autoDispose
};
inline const state::NotifierProvider<ViewSwitch> showGridProvider { state::Lifetime::autoDispose };
inline const state::NotifierProvider<ViewSwitch> showSelectionAreasProvider {
    state::Lifetime::autoDispose
};

// Whether pan, zoom and rotation are locked; every change reaches the viewport controller.
// Auto-disposed.
class IsViewLocked final : public state::Notifier<bool> {
public:
    bool build() override { return false; }
    void toggle();
    void set(bool locked);
};
inline const state::NotifierProvider<IsViewLocked> isViewLockedProvider {
    state::Lifetime::autoDispose
};

enum class LateralMenuState { expanded, collapsed, hidden };
template<> struct EnumInfo<LateralMenuState> {
    static constexpr const char* typeName = "LateralMenuState";
    static constexpr std::array<const char*, 3> names = { "expanded", "collapsed", "hidden" };
};

// Where the tool rail state is kept between sessions. Failures are the caller's to swallow.
class ToolRailStore {
public:
    virtual ~ToolRailStore() = default;
    virtual Task<std::optional<QString>> read() = 0;
    virtual Task<void> write(QString name) = 0;
};
// The metadata entry "editor_tool_rail" of the storage repository. Kept.
extern const state::Provider<std::shared_ptr<ToolRailStore>> toolRailStoreProvider;

// The tool rail: the user's choice, restored from the store when built (a choice made meanwhile
// wins) and persisted on change; a running lesson collapses it without touching the choice.
// Kept.
class LateralMenuVisibility final : public state::Notifier<LateralMenuState> {
public:
    LateralMenuState build() override;
    void set(LateralMenuState value);
    void beginLesson();
    void endLesson();

    LateralMenuState userState() const { return m_userState; }
    int lessonDepth() const { return m_lessonDepth; }

private:
    Task<void> restore();

    LateralMenuState m_userState = LateralMenuState::expanded;
    bool m_userChose = false;
    int m_lessonDepth = 0;
};
inline const state::NotifierProvider<LateralMenuVisibility> lateralMenuVisibilityProvider {
    state::Lifetime::kept
};

} // namespace velmora
