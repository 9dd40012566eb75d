/*
 * Turns route arguments into editor parameters and derives the texts and branch sheet sizes the
 * editor screen shows. Arguments are read one by one through two small helpers, so a missing one
 * becomes an empty optional or false instead of an error. The sheet is sized in two steps: the row
 * count comes from the strategy's JSON document, and the height from that count and the window.
 * Nothing here keeps state between calls.
 */
#include "presentation/screens/editor/editor_types.h"

#include "i18n/error_texts.h"

#include "core/json.h"

#include <algorithm>

namespace velmora {

namespace {

std::optional<QString> textArgument(const routing::ScreenArguments& arguments, const char* name)
{
    const QVariant value = arguments.value(QString::fromLatin1(name));
    // Absent and null both mean not given, which callers can tell apart from a text that is
    // present but empty.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

bool flagArgument(const routing::ScreenArguments& arguments, const char* name)
{
    const QVariant value = arguments.value(QString::fromLatin1(name));
    // Text works as a flag too: by QVariant's rules an empty text, "0" and "false" are false, and
    // other text is true.
    return value.isValid() && value.toBool();
}

QString typeText(const char* key)
{
    return editorText(key);
}

} // namespace

StrategyEditorParameters StrategyEditorParameters::fromArguments(
    const routing::ScreenArguments& arguments)
{
    StrategyEditorParameters out;
    out.strategyId = textArgument(arguments, "strategyId");
    out.templateId = textArgument(arguments, "templateId");
    out.name = textArgument(arguments, "name");
    out.activityId = textArgument(arguments, "activityId");
    out.returnRoute = textArgument(arguments, "returnLocation");
    out.isPlayer = flagArgument(arguments, "readOnly");
    out.halfField = flagArgument(arguments, "halfField");
    out.teamStrategyId = textArgument(arguments, "teamStrategyId");
    out.teamId = textArgument(arguments, "teamId");
    out.presetId = textArgument(arguments, "presetId");
    out.isQuickReaction = flagArgument(arguments, "quickReaction");
    out.event = textArgument(arguments, "event");
    out.sandbox = flagArgument(arguments, "sandbox");
    out.defaultId = textArgument(arguments, "defaultId");
    out.tutorialId = textArgument(arguments, "tutorialId");
    // Must follow the reading of both flags, as a quick reaction overrides "readOnly". A preview
    // strategy still makes playerView() true.
    if (out.isQuickReaction)
        out.isPlayer = false;
    if (const auto play = textArgument(arguments, "previewPlay")) {
        // With exceptions turned off, malformed JSON comes back as a discarded value, and the
        // preview then stays unset.
        const Json parsed = Json::parse(play->toStdString(), nullptr, false);
        if (!parsed.is_discarded())
            out.previewStrategy = Strategy::tryFromJson(parsed);
    }
    return out;
}

QString loadingMessageFor(StrategyLoadMode mode)
{
    switch (mode) {
    case StrategyLoadMode::createNew:
        return typeText("fieldEditor.creatingNewStrategy");
    case StrategyLoadMode::loadTemplate:
        return typeText("fieldEditor.loadingTemplate");
    case StrategyLoadMode::preview:
        return typeText("community.openingPreview");
    case StrategyLoadMode::loadExisting:
    case StrategyLoadMode::sandbox:
        break;
    }
    return typeText("fieldEditor.loadingStrategy");
}

QString initializationText(
    InitializationState state, const QString& loadingMessage, bool fieldEditorReady)
{
    switch (state) {
    case InitializationState::idle:
        return typeText("fieldEditor.starting");
    case InitializationState::resettingSystems:
        return typeText("fieldEditor.preparingEditor");
    case InitializationState::loadingStrategy:
        return loadingMessage;
    case InitializationState::loadingFrames:
        return typeText("fieldEditor.loadingAnimationFrames");
    case InitializationState::syncingProviders:
        return typeText("fieldEditor.synchronizingData");
    case InitializationState::ready:
        // The ready state alone does not bring the ready text; until the field editor reports
        // ready too, the overlay says it is being initialised.
        return fieldEditorReady ? typeText("fieldEditor.ready")
                                : typeText("fieldEditor.initializingFieldEditor");
    case InitializationState::error:
        break;
    }
    return typeText("fieldEditor.errorOccurred");
}

QString saveTimeAgoText(const std::optional<DateTime>& lastSavedAt, const DateTime& now)
{
    if (!lastSavedAt)
        return {};
    // Each unit is cut down from the one before: 7384 s become 123 min and then 2 h, which reads
    // "Saved 2h ago".
    const int64_t seconds
        = (now.microsecondsSinceEpoch - lastSavedAt->microsecondsSinceEpoch) / 1000000;
    const auto saved = [](int64_t count, const char* unit) {
        return QStringLiteral("Saved ") + QString::number(count) + QLatin1String(unit);
    };
    if (seconds < 60)
        return saved(seconds, "s ago");
    const int64_t minutes = seconds / 60;
    if (minutes < 60)
        return saved(minutes, "m ago");
    const int64_t hours = minutes / 60;
    // From 24 hours on, days are counted: 47 hours still give "Saved 1d ago".
    if (hours > 23)
        return saved(hours / 24, "d ago");
    return saved(hours, "h ago");
}

int branchSheetRows(const Json* document, const std::optional<QString>& activePresetId)
{
    if (!document || !document->is_object())
        return 1;
    if (activePresetId) {
        const auto presets = document->find("visibilityPresets");
        // A preset that the document does not hold as an object falls through to the plain branch
        // count below.
        if (presets != document->end() && presets->is_object()) {
            const auto preset = presets->find(activePresetId->toStdString());
            if (preset != presets->end() && preset->is_object()) {
                int shown = 0;
                const auto branches = preset->find("branchVisibilityMap");
                // Only a JSON true counts; the type is tested first because get<bool>() throws on
                // other types. A preset without a map gives 0, and no row is added here for the
                // main line.
                if (branches != preset->end() && branches->is_object())
                    for (const auto& [id, visible] : branches->items())
                        if (visible.is_boolean() && visible.get<bool>())
                            ++shown;
                return shown;
            }
        }
    }
    const auto branches = document->find("branches");
    if (branches == document->end() || !branches->is_object())
        return 1;
    // The extra row is the main line, so three branches give 4.
    return int(branches->size()) + 1;
}

double branchSheetTargetHeight(int rows, double windowHeight)
{
    // The upper bound is raised to 250 so that it never falls below the lower one in a low window,
    // as std::clamp requires.
    const double most = std::max(250.0, windowHeight * 0.7);
    // In an 800 px window the limit is 560: two rows give 136 + 212 = 348, while six would need
    // 620 and are held at 560.
    return std::clamp(rows * 68.0 + 212.0, 250.0, most);
}

} // namespace velmora
