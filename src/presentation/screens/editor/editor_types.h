#pragma once

#include "data/models/enum_names.h"
#include "data/models/strategy.h"

#include "presentation/routing/route_table.h"
#include "presentation/widgets/editor/editor_style.h"

#include <QString>

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

namespace velmora {

enum class StrategyLoadMode { createNew, loadExisting, loadTemplate, preview, sandbox };
template<> struct EnumInfo<StrategyLoadMode> {
    static constexpr const char* typeName = "StrategyLoadMode";
    static constexpr std::array<const char*, 5> names
        = { "createNew", "loadExisting", "loadTemplate", "preview", "sandbox" };
};

enum class InitializationState {
    idle,
    resettingSystems,
    loadingStrategy,
    loadingFrames,
    syncingProviders,
    ready,
    error
};
template<> struct EnumInfo<InitializationState> {
    static constexpr const char* typeName = "InitializationState";
    static constexpr std::array<const char*, 7> names = { "idle", "resettingSystems",
        "loadingStrategy", "loadingFrames", "syncingProviders", "ready", "error" };
};

enum class AppBarState { shown, hidden };
template<> struct EnumInfo<AppBarState> {
    static constexpr const char* typeName = "AppBarState";
    static constexpr std::array<const char*, 2> names = { "shown", "hidden" };
};

enum class PropertiesPanelState { hidden, expanded };
template<> struct EnumInfo<PropertiesPanelState> {
    static constexpr const char* typeName = "PropertiesPanelState";
    static constexpr std::array<const char*, 2> names = { "hidden", "expanded" };
};

// What one load works from; made once per load.
struct StrategyLoadConfig {
    StrategyLoadMode mode = StrategyLoadMode::createNew;
    std::optional<QString> strategyId;
    std::optional<QString> templateId;
    std::optional<QString> name;
    std::optional<Strategy> strategy;
};

// The editor screen's parameters as its routes fill them; every one optional.
struct StrategyEditorParameters {
    std::optional<QString> strategyId;
    std::optional<QString> templateId;
    std::optional<QString> name;
    std::optional<QString> activityId;
    std::optional<QString> returnRoute;
    bool isPlayer = false;
    bool halfField = false;
    std::optional<QString> teamStrategyId;
    std::optional<QString> teamId;
    std::optional<QString> presetId;
    bool isQuickReaction = false;
    std::optional<QString> event;
    std::optional<Strategy> previewStrategy;
    bool sandbox = false;
    std::optional<QString> defaultId;
    std::optional<QString> tutorialId;

    // A preview is always a player view.
    bool playerView() const { return isPlayer || previewStrategy.has_value(); }
    bool isSandboxTutorial() const { return sandbox && tutorialId.has_value(); }
    bool isTemplateId() const
    {
        return strategyId && strategyId->startsWith(QStringLiteral("template_"));
    }

    static StrategyEditorParameters fromArguments(const routing::ScreenArguments& arguments);
};

// The loading overlay's text of a mode.
QString loadingMessageFor(StrategyLoadMode mode);
// The loading overlay's text of a state; `fieldEditorReady` picks the ready text.
QString initializationText(
    InitializationState state, const QString& loadingMessage, bool fieldEditorReady);

// The rows of the branch sheet: with an active preset the document keeps, the branches it shows;
// else every branch of the document's "branches" map and the main line; 1 without a document.
int branchSheetRows(const Json* document, const std::optional<QString>& activePresetId);
// The open branch sheet's height: 68 per row and 212 for its chrome, at least 250 and at most
// 70 % of the window's height (250 when that is less).
double branchSheetTargetHeight(int rows, double windowHeight);

// The relative time of the last save: "Saved 12s ago", "Saved 3m ago", "Saved 5h ago",
// "Saved 2d ago"; empty without a save. Whole units, fractions dropped.
QString saveTimeAgoText(const std::optional<DateTime>& lastSavedAt, const DateTime& now);

} // namespace velmora
