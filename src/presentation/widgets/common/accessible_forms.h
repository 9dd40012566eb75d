#pragma once

#include <functional>

class QWidget;

namespace velmora {

// How assistive technology reads the composed widgets the screens build: a section title as a
// heading, and a card as one node instead of the labels and pictures it is made of. Mark a
// widget before anything asks for its accessible interface (in its constructor): the interface
// is made once. Names are the widgets' accessible names, or a heading label's text: give them
// in the user's language. UI thread.

// `label` reads as a heading named by its accessible name, else its text.
void markAsHeading(QWidget* label);

// `card` reads as one button named by its accessible name; its press action runs `press`. The
// buttons inside it (an actions menu, a footer's button) stay reachable as its children unless
// `alone`, when the card is the only node (its inner button does what the card does).
void markAsOneButton(QWidget* card, std::function<void()> press, bool alone = false);

// `card` reads as one node named by its accessible name, for a card that is not pressed itself;
// only the buttons inside it are its children.
void markAsOneNode(QWidget* card);

// A card marked as one button that can be chosen (a day of a strip) reads as selectable, and as
// selected while `selected`; assistive technology hears of each change.
void markAsSelected(QWidget* card, bool selected);

} // namespace velmora
