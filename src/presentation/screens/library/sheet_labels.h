#pragma once

#include "data/models/defaults/content_sheet.h"

#include <QString>

#include <optional>

namespace velmora::SheetLabels {

// The texts of sheet values in the current language. An "unknown" value gives the empty text.
QString facetLabel(const QString& tag); // a tag outside the vocabulary comes back unchanged
QString socialRoleLabel(SocialRole role);
QString equipmentLabel(EquipmentId item);
QString contactLevelLabel(ContactLevel level);
QString variantKindLabel(SheetVariantKind kind);
// "20 × 15.5 m"; none unless both sides are known.
std::optional<QString> spaceLabel(const SheetSpace& space);
// A whole number without a decimal point, else the shortest exact decimal.
QString metres(double value);
// "4 v 3", "4 v 3 + 2 GK".
QString playersLabel(const SheetPlayers& players);
// "senior" and "secondary" by name; other codes upper-cased with en dashes: "c2-c3" -> "C2–C3".
QString cycleLabel(const QString& cycle);
// "Ages 8-10 · Secondary school · At school · At the club".
QString audienceLabel(const SheetAudience& audience, const std::optional<QString>& level);
// "15 min".
QString durationLabel(int64_t minutes);
// "No situations", "1 situation", "12 situations".
QString situationCount(int64_t count);
// "3 of 12 situations"; the plural follows the total.
QString situationCountOf(int64_t shown, int64_t total);

} // namespace velmora::SheetLabels
