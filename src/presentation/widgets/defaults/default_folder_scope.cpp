/*
 * Fills the general browser scope panel with one built-in folder: a banner on top and a grid of
 * its entries below. scopeConfig builds both before the base class is constructed, and the
 * constructor then picks the grid back out of the panel.
 */
#include "presentation/widgets/defaults/default_folder_scope.h"

#include "data/services/content/default_entry_text.h"
#include "presentation/helpers/default_content_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/defaults/default_entry_grid.h"

namespace velmora {

namespace {

BrowserScopePanel::Config scopeConfig(state::ProviderContainer& container,
    const DefaultFolder& folder, QWidget* background, std::function<void()> onExit,
    std::function<void(const DefaultEntry&)> onOpen)
{
    const QColor tint = defaultFolderColor(folder.kind, currentTheme().scheme);
    // The folder is presented to the banner as a browser folder, with the kind's name as its id.
    // The colour travels as a 32-bit ARGB value widened to 64 bits, so it stays positive: opaque
    // red is 4294901760.
    BrowserScopeBanner::Config banner {
        .path = { BrowserFolder { .id = enumName(folder.kind),
            .name = DefaultEntryKindLabels::folderName(folder.kind),
            .color = static_cast<int64_t>(tint.rgba()),
            .description = DefaultEntryKindLabels::folderDescription(folder.kind),
            .sortOrder = 0,
            .isExpanded = true } },
        .count = static_cast<int>(folder.entries.size()),
        .rootLabel = browserText("defaults.getStarted"),
        .onNavigate = [onExit](std::optional<QString>) { onExit(); },
        .countLabel = [](int count) -> std::optional<QString> { return defaultExampleCount(count); }
    };
    // onExit is copied here and in the banner's onNavigate, which ignores its target: with a
    // single folder in the path, any navigation means leaving.
    return { .tint = tint,
        .background = background,
        .onClose = onExit,
        .banner = new BrowserScopeBanner(std::move(banner)),
        .content = new DefaultEntryGrid(
            container, folder.entries, std::move(onOpen), DefaultEntryBadge::example) };
}

} // namespace

DefaultFolderScope::DefaultFolderScope(state::ProviderContainer& container,
    const DefaultFolder& folder, QWidget* background, std::function<void()> onExit,
    std::function<void(const DefaultEntry&)> onOpen, QWidget* parent)
    : BrowserScopePanel(
        scopeConfig(container, folder, background, std::move(onExit), std::move(onOpen)), parent)
    , m_kind(folder.kind)
{
    setObjectName(QStringLiteral("defaultFolderScope"));
    // The cast is unchecked and holds because scopeConfig puts a DefaultEntryGrid in the content;
    // another content type there needs a change here too.
    m_grid = static_cast<DefaultEntryGrid*>(content());
}

} // namespace velmora
