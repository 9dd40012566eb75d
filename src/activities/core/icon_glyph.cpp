/*
 * Pairs material icon names with their code points, one function per icon, so callers ask for an
 * icon without repeating its number. A call builds a fresh IconGlyph value and no state is held,
 * so the functions can be called in any order. GlyphIconView draws from the code point alone,
 * while equality compares the name as well.
 */
#include "activities/core/icon_glyph.h"

namespace velmora::MaterialIcons {

// Code points of the material icon font.
IconGlyph person()
{
    return { QStringLiteral("person"), 0xe7fd };
}
IconGlyph traffic()
{
    return { QStringLiteral("traffic"), 0xe565 };
}
IconGlyph changeHistory()
{
    // The string is the icon's underscore spelling, not the function's; since equality compares
    // it, altering it would make two glyphs with the same code point unequal.
    return { QStringLiteral("change_history"), 0xe86b };
}
IconGlyph add()
{
    return { QStringLiteral("add"), 0xe145 };
}
IconGlyph textFields()
{
    return { QStringLiteral("text_fields"), 0xe262 };
}
IconGlyph cropSquare()
{
    return { QStringLiteral("crop_square"), 0xe3c6 };
}
IconGlyph pentagonOutlined()
{
    // The code point of the filled font; the name tells the screens to draw its outlined form.
    return { QStringLiteral("pentagon_outlined"), 0xeb50 };
}
IconGlyph horizontalRule()
{
    return { QStringLiteral("horizontal_rule"), 0xf108 };
}
IconGlyph straighten()
{
    return { QStringLiteral("straighten"), 0xe41c };
}
IconGlyph radar()
{
    return { QStringLiteral("radar"), 0xf04e };
}
IconGlyph sports()
{
    // The sports codes don't follow the order of these functions (rugby 0xea2e, football 0xea29,
    // soccer 0xea2f), so none can be worked out from its neighbour.
    return { QStringLiteral("sports"), 0xea30 };
}
IconGlyph sportsRugby()
{
    return { QStringLiteral("sports_rugby"), 0xea2e };
}
IconGlyph sportsFootball()
{
    return { QStringLiteral("sports_football"), 0xea29 };
}
IconGlyph sportsSoccer()
{
    return { QStringLiteral("sports_soccer"), 0xea2f };
}
IconGlyph sportsHandball()
{
    return { QStringLiteral("sports_handball"), 0xea33 };
}
IconGlyph sportsBasketball()
{
    return { QStringLiteral("sports_basketball"), 0xea26 };
}
IconGlyph sportsVolleyball()
{
    return { QStringLiteral("sports_volleyball"), 0xea31 };
}
IconGlyph sportsBaseball()
{
    return { QStringLiteral("sports_baseball"), 0xea51 };
}
IconGlyph sportsTennis()
{
    return { QStringLiteral("sports_tennis"), 0xea32 };
}
IconGlyph sportsEsports()
{
    return { QStringLiteral("sports_esports"), 0xea28 };
}
IconGlyph sportsMotorsports()
{
    return { QStringLiteral("sports_motorsports"), 0xea2d };
}
IconGlyph circle()
{
    return { QStringLiteral("circle"), 0xef4a };
}
IconGlyph directionsCar()
{
    return { QStringLiteral("directions_car"), 0xe531 };
}
IconGlyph pool()
{
    return { QStringLiteral("pool"), 0xeb48 };
}
IconGlyph theaterComedy()
{
    return { QStringLiteral("theater_comedy"), 0xea66 };
}
IconGlyph musicNote()
{
    return { QStringLiteral("music_note"), 0xe405 };
}
IconGlyph category()
{
    return { QStringLiteral("category"), 0xe574 };
}
IconGlyph ballGlyph()
{
    // Delegates instead of repeating 0xea2f, so the result stays equal to sportsSoccer() if that
    // entry changes.
    return sportsSoccer();
}

} // namespace velmora::MaterialIcons
