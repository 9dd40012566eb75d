#pragma once

#include <QString>

namespace velmora {

// A glyph of the material icon font, named by its material-icon name and drawn by its code
// point in that font.
struct IconGlyph {
    QString name;
    char32_t codePoint = 0;

    friend bool operator==(const IconGlyph& a, const IconGlyph& b)
    {
        return a.name == b.name && a.codePoint == b.codePoint;
    }
};

// The font family of the material icons.
inline constexpr const char* materialIconFontFamily = "MaterialIcons";

// The glyphs the sports and the shared tools use.
namespace MaterialIcons {
IconGlyph person();
IconGlyph traffic();
IconGlyph changeHistory();
IconGlyph add();
IconGlyph textFields();
IconGlyph cropSquare();
IconGlyph pentagonOutlined();
IconGlyph horizontalRule();
IconGlyph straighten();
IconGlyph radar();
IconGlyph sports();
IconGlyph sportsRugby();
IconGlyph sportsFootball();
IconGlyph sportsSoccer();
IconGlyph sportsHandball();
IconGlyph sportsBasketball();
IconGlyph sportsVolleyball();
IconGlyph sportsBaseball();
IconGlyph sportsTennis();
IconGlyph sportsEsports();
IconGlyph sportsMotorsports();
IconGlyph circle();
IconGlyph directionsCar();
IconGlyph pool();
IconGlyph theaterComedy();
IconGlyph musicNote();
IconGlyph category();
// The glyph painted on the shared glyph ball: sports_soccer.
IconGlyph ballGlyph();
} // namespace MaterialIcons

} // namespace velmora
