#include "presentation/field_editor/tool_settings.h"
#include "domain/analytics/analytics_events.h"

#include "presentation/field_editor/viewport_controller.h"

#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"

#include "domain/neighbours/analytics.h"

#include "core/json.h"

#include <algorithm>

namespace velmora {

namespace {

const QString toolRailKey = QStringLiteral("editor_tool_rail");

class MetadataToolRailStore final : public ToolRailStore {
public:
    explicit MetadataToolRailStore(state::Ref ref)
        : m_ref(std::move(ref))
    {
    }
    Task<std::optional<QString>> read() override
    {
        const auto repository = co_await m_ref.readFuture(storageRepositoryProvider);
        co_return co_await repository->metadata().getValue<QString>(toolRailKey);
    }
    Task<void> write(QString name) override
    {
        const auto repository = co_await m_ref.readFuture(storageRepositoryProvider);
        co_await repository->metadata().setValue(toolRailKey, name);
    }

private:
    state::Ref m_ref;
};

Task<void> persistQuietly(std::shared_ptr<ToolRailStore> store, QString name)
{
    try {
        co_await store->write(std::move(name));
    } catch (...) {
        // The rail keeps its state in memory; a lost write only loses the next session's choice.
    }
}

} // namespace

std::optional<QString> toolCategoryOf(const QString& toolId)
{
    if (toolId == ToolIds::cone || toolId == ToolIds::triangleCone || toolId == ToolIds::crossMark
        || toolId == ToolIds::tacklingBag)
        return QStringLiteral("marker");
    if (toolId == ToolIds::annotation || toolId == ToolIds::area || toolId == ToolIds::polygon
        || toolId == ToolIds::lining)
        return QStringLiteral("annotation");
    if (toolId == ToolIds::measure || toolId == ToolIds::measureRadius)
        return QStringLiteral("measure");
    return std::nullopt;
}

void CurrentTool::setTool(const QString& toolId)
{
    setState(toolId);
    track(analytics::ToolSelected(toolId));
}

ToolByCategory LastSelectedToolPerCategory::build()
{
    return ToolByCategory { { QStringLiteral("marker"), QStringLiteral("cone") },
        { QStringLiteral("annotation"), QStringLiteral("annotation") },
        { QStringLiteral("measure"), QStringLiteral("measure") } };
}

std::optional<QString> LastSelectedToolPerCategory::getLastToolForCategory(
    const QString& category) const
{
    return state().value(category);
}

void LastSelectedToolPerCategory::setLastToolForCategory(
    const QString& category, const QString& toolId)
{
    ToolByCategory next = state();
    next.set(category, toolId);
    setState(std::move(next));
}

void IsViewLocked::toggle()
{
    const bool next = !state();
    setState(next);
    ref().read(viewportControllerProvider)->setViewLock(next);
}

void IsViewLocked::set(bool locked)
{
    if (locked == state())
        return;
    setState(locked);
    ref().read(viewportControllerProvider)->setViewLock(locked);
}

const state::Provider<std::shared_ptr<ToolRailStore>> toolRailStoreProvider { state::Lifetime::kept,
    [](state::Ref& ref) -> std::shared_ptr<ToolRailStore> {
        return std::make_shared<MetadataToolRailStore>(ref);
    } };

LateralMenuState LateralMenuVisibility::build()
{
    restore();
    return m_userState;
}

Task<void> LateralMenuVisibility::restore()
{
    const auto alive = keepAlive();
    try {
        const auto store = ref().read(toolRailStoreProvider);
        const std::optional<QString> stored = co_await store->read();
        if (!mounted() || !stored)
            co_return;
        std::optional<LateralMenuState> value = enumFromName<LateralMenuState>(*stored);
        if (!value || m_userChose)
            co_return;
        if (*value == LateralMenuState::hidden)
            value = LateralMenuState::collapsed;
        m_userState = *value;
        if (m_lessonDepth <= 0)
            setState(*value);
    } catch (...) {
        // A storage that is not ready (or fails) leaves the rail as it is.
    }
}

void LateralMenuVisibility::set(LateralMenuState value)
{
    setState(value);
    if (m_lessonDepth >= 1)
        return;
    m_userChose = true;
    if (value == m_userState)
        return;
    m_userState = value;
    persistQuietly(ref().read(toolRailStoreProvider), enumName(value));
}

void LateralMenuVisibility::beginLesson()
{
    ++m_lessonDepth;
    setState(LateralMenuState::collapsed);
}

void LateralMenuVisibility::endLesson()
{
    if (m_lessonDepth <= 0)
        return;
    if (--m_lessonDepth == 0)
        setState(m_userState);
}

} // namespace velmora
