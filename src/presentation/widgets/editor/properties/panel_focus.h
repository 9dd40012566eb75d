#pragma once

class QWidget;

namespace velmora {

namespace state {
class ProviderContainer;
}

// Gives the keyboard back to the editor canvas after a click on a control inside `root` took
// the focus (a button, a slider, a tab, a drop-down once its list has closed), so the canvas's
// keys (Delete, tool letters, undo) keep working while the panel is used with the mouse. Text
// inputs keep the focus a click gives them, and focus reached by the keyboard stays. Lives as
// long as `root`. UI thread.
void keepCanvasKeys(QWidget* root, state::ProviderContainer& container);

// Whether `widget` takes typed text (line and text edits, spin boxes).
bool isTextInput(const QWidget* widget);

} // namespace velmora
