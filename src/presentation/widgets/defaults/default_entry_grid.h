#pragma once

#include "data/models/community/default_content_models.h"

#include <QScrollArea>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
}

class DefaultEntryCard;

// The responsive grid of built-in entry cards: tiles at most 200, 210 (above 840) or 220
// (above 1200) wide with a width-to-height ratio of 0.85, always scrollable. UI thread.
class DefaultEntryGrid : public QScrollArea {
public:
    static constexpr int margin = 16;
    static constexpr int spacing = 12;

    DefaultEntryGrid(state::ProviderContainer& container, std::vector<DefaultEntry> entries,
        std::function<void(const DefaultEntry&)> onOpen,
        std::optional<DefaultEntryBadge> badge = std::nullopt, QWidget* parent = nullptr);

    // The widest tile for an available width.
    static double maxTileWidth(double width);
    // How many columns tiles of at most maxTileWidth fill in `width` (margins included).
    static int columnsFor(double width);

    const std::vector<DefaultEntryCard*>& cards() const { return m_cards; }
    // The card of an entry id, or none.
    DefaultEntryCard* cardOf(const QString& entryId) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<DefaultEntryCard*> m_cards;
    QWidget* m_canvas;
};

} // namespace velmora
