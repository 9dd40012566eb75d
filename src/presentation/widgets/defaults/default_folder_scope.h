#pragma once

#include "data/models/community/default_content_models.h"
#include "presentation/widgets/browser/browser_action_bar.h"

#include <functional>

namespace velmora {

namespace state {
class ProviderContainer;
}

class DefaultEntryGrid;

// An opened built-in folder over the browser's own content: the scope panel in the kind's
// folder colour, its banner with "Get Started" as the way back, and a grid of the folder's
// entries tagged as examples. Every way out (the backdrop, the way up, a crumb) calls `onExit`.
// UI thread.
class DefaultFolderScope : public BrowserScopePanel {
public:
    DefaultFolderScope(state::ProviderContainer& container, const DefaultFolder& folder,
        QWidget* background, std::function<void()> onExit,
        std::function<void(const DefaultEntry&)> onOpen, QWidget* parent = nullptr);

    DefaultEntryKind kind() const { return m_kind; }
    DefaultEntryGrid* grid() const { return m_grid; }

private:
    DefaultEntryKind m_kind;
    DefaultEntryGrid* m_grid = nullptr;
};

} // namespace velmora
