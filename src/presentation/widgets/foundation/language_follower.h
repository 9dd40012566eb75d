#pragma once

#include <functional>

class QObject;
class QWidget;

namespace velmora {

// Calls `retranslate` after every switch of the interface language, chosen or following the
// device, for as long as `owner` lives: for widgets that set their texts themselves and watch
// no holder (dialogs, screens without a rebuild). UI thread.
void followLanguage(QObject* owner, std::function<void()> retranslate);

// Shows the text of `key` on `widget` (a label or a button) now and after every switch of the
// interface language.
void followText(QWidget* widget, const char* key);
// The same, handing `widget` back.
template<typename W> W* followedText(W* widget, const char* key)
{
    followText(widget, key);
    return widget;
}

} // namespace velmora
