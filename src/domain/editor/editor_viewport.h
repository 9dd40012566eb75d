#pragma once

#include "domain/editor/coordinate_system.h"

#include "core/state/provider.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace velmora {

// The canvas view's size and the parts of it that panels and editor chrome cover. Immutable
// value.
struct EditorViewport {
    QSizeF size;
    EdgeInsets chrome;

    static constexpr double minimumClearSide = 96.0;

    EditorViewport copyWith(const EdgeInsets& insets) const { return { size, insets }; }
    // The view deflated by the chrome, or the whole view when that would be under 96 px wide or
    // high.
    QRectF clear() const;
    // The centre of clear() less the centre of the whole view.
    QPointF clearShift() const;

    friend bool operator==(const EditorViewport& a, const EditorViewport& b)
    {
        return a.size.width() == b.size.width() && a.size.height() == b.size.height()
            && a.chrome == b.chrome;
    }
};

// The current canvas view, none until the canvas has published its size. Kept.
class CurrentEditorViewport final : public state::Notifier<std::optional<EditorViewport>> {
public:
    std::optional<EditorViewport> build() override { return std::nullopt; }

    // A viewport of that size with the remembered chrome, unless equal to the current one.
    void setSize(QSizeF size);
    // Remembers the chrome and gives an existing viewport these insets.
    void setChrome(const EdgeInsets& chrome);
    const EdgeInsets& chrome() const { return m_chrome; }

private:
    EdgeInsets m_chrome;
};

inline const state::NotifierProvider<CurrentEditorViewport> currentEditorViewportProvider {
    state::Lifetime::kept
};

} // namespace velmora
