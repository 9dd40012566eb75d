#pragma once

class QMenu;
class QPushButton;

namespace velmora {

// Small controls whose size the design gives, kept at it under the application's style sheet,
// whose padding and minimum sizes are made for labelled buttons and roomy menus. UI thread.

// Keeps `button` (an icon button: its glyph drawn by a child or as its text) `side` pixels
// square, without the sheet's padding, so that its glyph stays where the button puts it. Adds
// to the button's own style sheet: call it once that is set.
void keepIconButtonSize(QPushButton* button, int side);

// A menu whose entries the design sizes: each entry 48 high, each divider 16 with a thin line
// in its middle. Entries made of a widget get their height from that widget.
inline constexpr int kMenuEntryHeight = 48;
inline constexpr int kMenuDividerHeight = 16;
void useSizedMenuEntries(QMenu* menu);

} // namespace velmora
