#pragma once

#include <QString>

#include <optional>

namespace velmora {

// One entry of an item's or folder's action menu or sheet, built by the caller; the chosen
// entry's id goes back to it.
struct ItemAction {
    QString id {}; // "select", "edit", "rename", "duplicate", "delete", ...
    char32_t icon = 0; // a glyph of the shell's icon font
    QString label {};
    bool destructive = false;
    bool enabled = true;
    bool dividerBefore = false;
    // The name a guided tour finds the entry by.
    std::optional<QString> key {};

    friend bool operator==(const ItemAction&, const ItemAction&) = default;
};

} // namespace velmora
