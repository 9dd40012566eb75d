/*
 * Packs an icon's code point and the choice of font that draws it into one char32_t, so that a
 * widget, a menu entry or a constant passes a glyph on as a plain number. Helpers put the form
 * into the high bits at compile time; the drawing code in icon_label.cpp takes the two parts apart
 * again, the form for the font and the code point for the text. A bare code point is already a
 * complete glyph of the filled form, because its high bits are zero.
 */
#pragma once

namespace velmora {

// The icon font's forms: the base font draws the filled form; the outlined and rounded forms
// are fonts of their own that share its code points. The outlined symbols are a newer icon set
// with numbers of its own, for the few glyphs the others lack. A glyph carries its form above
// its code point (code points stay below 2^21), so every place that takes a glyph takes one of
// any form.
enum class IconForm : char32_t { filled = 0, outlined = 1, rounded = 2, symbolsOutlined = 3 };
// A shift of at least 21 keeps the form clear of the code point; at 24 it fills the top byte,
// which reads easily in hex: 0x0100E8FD is 0xE8FD outlined.
inline constexpr char32_t kIconFormShift = 24;
constexpr char32_t inForm(char32_t codePoint, IconForm form)
{
    // The mask drops a form the argument already carries, so the new one replaces it:
    // rounded(0x0100E8FD) gives 0x0200E8FD. Without it the bits of 1 and 2 would merge into 3,
    // which selects another font.
    return (codePoint & 0x1FFFFF) | (char32_t(form) << kIconFormShift);
}
// The "_outlined" and "_rounded" glyphs of the icon set's names.
constexpr char32_t outlined(char32_t codePoint)
{
    return inForm(codePoint, IconForm::outlined);
}
constexpr char32_t rounded(char32_t codePoint)
{
    return inForm(codePoint, IconForm::rounded);
}
// A glyph of the outlined symbols font, by its number there.
constexpr char32_t symbolsOutlined(char32_t codePoint)
{
    // The scoped enum lets this function share its enumerator's name. The result does not equal
    // the bare number: 0xF386 becomes 0x0300F386.
    return inForm(codePoint, IconForm::symbolsOutlined);
}
constexpr IconForm formOf(char32_t glyph)
{
    // Bare code points give 0, the filled form. A top byte above 3 gives a form without a name,
    // which iconFont treats as filled.
    return IconForm(glyph >> kIconFormShift);
}
constexpr char32_t codePointOf(char32_t glyph)
{
    return glyph & 0x1FFFFF;
}

// The material icon font's glyphs, by code point: one name per glyph for every widget that
// draws it.
namespace ShellIcons {
inline constexpr char32_t accountTree = 0xE97A;
inline constexpr char32_t add = 0xE145;
// The outline variants named in this list are glyphs of the base font with numbers of their own,
// not the outlined form of a neighbour: their form stays filled, and paintIcon draws them with the
// base font.
inline constexpr char32_t addCircleOutline = 0xE148;
inline constexpr char32_t archive = 0xE149;
inline constexpr char32_t arrowBack = 0xE5C4;
inline constexpr char32_t arrowDropDown = 0xE5C5;
inline constexpr char32_t arrowForward = 0xE5C8;
inline constexpr char32_t autoAwesome = 0xE65F;
inline constexpr char32_t block = 0xE14B;
inline constexpr char32_t bolt = 0xEA0B;
inline constexpr char32_t bookmark = 0xE866;
inline constexpr char32_t bookmarkBorder = 0xE867;
inline constexpr char32_t brush = 0xE3AE;
inline constexpr char32_t bugReport = 0xE868;
inline constexpr char32_t buildCircle = 0xEF48;
inline constexpr char32_t calendarToday = 0xE935;
inline constexpr char32_t callSplit = 0xE0B6;
inline constexpr char32_t campaign = 0xEF49;
inline constexpr char32_t check = 0xE5CA;
inline constexpr char32_t checkCircle = 0xE86C;
inline constexpr char32_t checkCircleOutline = 0xE92D;
inline constexpr char32_t chevronLeft = 0xE5CB;
inline constexpr char32_t chevronRight = 0xE5CC;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t cloud = 0xE2BD;
inline constexpr char32_t cloudLock = symbolsOutlined(0xF386);
inline constexpr char32_t cloudDone = 0xE2BF;
inline constexpr char32_t cloudOff = 0xE2C1;
inline constexpr char32_t cloudQueue = 0xE2C2;
inline constexpr char32_t cloudSync = 0xEB5A;
inline constexpr char32_t computer = 0xE30A;
inline constexpr char32_t contentCopy = 0xE14D;
inline constexpr char32_t contentPaste = 0xE14F;
inline constexpr char32_t cropFree = 0xE3C2;
inline constexpr char32_t dashboardCustomize = 0xE99B;
inline constexpr char32_t deleteIcon = 0xE872; // "delete" is a keyword
inline constexpr char32_t deleteOutline = 0xE92E;
inline constexpr char32_t description = 0xE873;
inline constexpr char32_t doneAll = 0xE877;
inline constexpr char32_t driveFileMove = 0xE675;
inline constexpr char32_t edit = 0xE3C9;
inline constexpr char32_t editNote = 0xE745;
// The start of Unicode's private use area, U+E000 to U+F8FF, where the numbers of this list lie:
// as text they mean nothing until the icon font is set.
inline constexpr char32_t error = 0xE000;
inline constexpr char32_t errorOutline = 0xE001;
inline constexpr char32_t expandLess = 0xE5CE;
inline constexpr char32_t expandMore = 0xE5CF;
inline constexpr char32_t explore = 0xE87A;
inline constexpr char32_t fileDownload = 0xE2C4;
inline constexpr char32_t fingerprint = 0xE90D;
inline constexpr char32_t fitnessCenter = 0xEB43;
inline constexpr char32_t forwardMedia = symbolsOutlined(0xF6F4);
inline constexpr char32_t fitScreen = 0xEA10;
inline constexpr char32_t flag = 0xE153;
inline constexpr char32_t gavel = 0xE90E;
inline constexpr char32_t gesture = 0xE155;
inline constexpr char32_t gridOn = 0xE3EC;
inline constexpr char32_t grid4x4 = 0xF016;
inline constexpr char32_t group = 0xE7EF;
inline constexpr char32_t groupAdd = 0xE7F0;
inline constexpr char32_t groups = 0xF233;
inline constexpr char32_t help = 0xE887;
inline constexpr char32_t helpOutline = 0xE8FD;
inline constexpr char32_t home = 0xE88A;
inline constexpr char32_t inbox = 0xE156;
inline constexpr char32_t info = 0xE88E;
inline constexpr char32_t infoOutline = 0xE88F;
// 0xE7E3 falls among the base font's numbers (group is 0xE7EF), so only the form tells which font
// it belongs to.
inline constexpr char32_t inkEraserOff = symbolsOutlined(0xE7E3);
inline constexpr char32_t leaderboard = 0xF20C;
inline constexpr char32_t libraryAdd = 0xE02E;
inline constexpr char32_t libraryBooks = 0xE02F;
inline constexpr char32_t lightbulbOutline = 0xE90F;
inline constexpr char32_t link = 0xE157;
inline constexpr char32_t lock = 0xE897;
inline constexpr char32_t lockOpen = 0xE898;
inline constexpr char32_t lockOutline = 0xE899;
inline constexpr char32_t mail = 0xE158;
inline constexpr char32_t menuBook = 0xEA19;
// ItemActionsButton draws this glyph at 16 px when compact and at 24 px otherwise: size and colour
// are given at each drawing and are no part of a glyph.
inline constexpr char32_t moreVert = 0xE5D4;
inline constexpr char32_t openInNew = 0xE89E;
inline constexpr char32_t pause = 0xE034;
inline constexpr char32_t pending = 0xEF64;
inline constexpr char32_t person = 0xE7FD;
inline constexpr char32_t personOff = 0xE510;
inline constexpr char32_t personRemove = 0xEF66;
inline constexpr char32_t playArrow = 0xE037;
inline constexpr char32_t playCircle = 0xE1C4;
inline constexpr char32_t playCircleOutline = 0xE039;
inline constexpr char32_t qrCodeScanner = 0xF206;
inline constexpr char32_t radioButtonChecked = 0xE837;
inline constexpr char32_t radioButtonUnchecked = 0xE836;
inline constexpr char32_t redo = 0xE15A;
inline constexpr char32_t refresh = 0xE5D5;
inline constexpr char32_t removeCircleOutline = 0xE15D;
inline constexpr char32_t restartAlt = 0xF053;
inline constexpr char32_t rotateRight = 0xE41A;
inline constexpr char32_t save = 0xE161;
inline constexpr char32_t schedule = 0xE8B5;
inline constexpr char32_t school = 0xE80C;
inline constexpr char32_t science = 0xEA4B;
inline constexpr char32_t searchOff = 0xEA76;
inline constexpr char32_t send = 0xE163;
inline constexpr char32_t share = 0xE80D;
inline constexpr char32_t smartphone = 0xE32C;
inline constexpr char32_t speed = 0xE9E4;
inline constexpr char32_t sports = 0xEA30;
inline constexpr char32_t sportsRugby = 0xEA2E;
inline constexpr char32_t sportsSoccer = 0xEA2F;
inline constexpr char32_t star = 0xE838;
// No fixed offset links a glyph to its outline: star is 0xE838 and this is 0xF06F, while error and
// errorOutline are neighbours. A number cannot be derived from its partner's.
inline constexpr char32_t starOutline = 0xF06F;
inline constexpr char32_t straighten = 0xE41C;
inline constexpr char32_t supportAgent = 0xF0E2;
inline constexpr char32_t sync = 0xE627;
inline constexpr char32_t syncProblem = 0xE629;
inline constexpr char32_t systemUpdateAlt = 0xE8D7;
inline constexpr char32_t timer = 0xE425;
inline constexpr char32_t touchApp = 0xE913;
inline constexpr char32_t undo = 0xE166;
inline constexpr char32_t videocam = 0xE04B;
inline constexpr char32_t viewInAr = 0xE9FE;
inline constexpr char32_t visibility = 0xE8F4;
inline constexpr char32_t visibilityOff = 0xE8F5;
inline constexpr char32_t warning = 0xE002;
inline constexpr char32_t warningAmber = 0xF083;
} // namespace ShellIcons

} // namespace velmora
