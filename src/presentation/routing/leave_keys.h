#pragma once

#include <functional>

class QAbstractButton;
class QEvent;
class QWidget;

namespace velmora::routing {

class Navigator;

// Every page can be left as its back control leaves it: Escape, Alt+Left, the Back key and the
// mouse's back button, when no widget took them, press the back control of the page on top.
// A page without one (a home, a step the user must finish) is not left by them, and neither is
// a page under a modal route. UI thread.

// Marks `control` as the back control of the page that holds it.
void markBackControl(QAbstractButton* control);
// For a page whose way back is no button (the library closes its open folder first, then goes
// home): the leave keys run `back` while `holder` is shown on that page, wherever the pointer or
// the focus is. Lives as long as `holder`.
void setBackAction(QWidget& holder, std::function<void()> back);
// The shown, enabled back control of `page`, or null.
QAbstractButton* backControlOf(const QWidget* page);
// Whether `event` (a key or mouse press) is one of the leave keys.
bool isLeaveEvent(const QEvent* event);
// Presses the back control of the page on top of `navigator`; false when a modal route is on
// top or the page has none.
bool leaveTopPage(Navigator& navigator);
// Hears the leave keys that end unaccepted at `navigator`'s window, for the navigator's life.
void installLeaveKeys(Navigator* navigator);
// A widget at work keeps Escape from the modal route that holds it (its barrier, a sheet's
// ground) for the widget's life, while `atWork` holds.
void keepEscapeWhile(QWidget& widget, std::function<bool()> atWork);
// Whether `content` or a widget inside it keeps Escape now.
bool keepsEscape(const QWidget* content);
// The navigator whose routes hold `inside`, or null.
Navigator* navigatorOf(const QWidget* inside);

} // namespace velmora::routing
