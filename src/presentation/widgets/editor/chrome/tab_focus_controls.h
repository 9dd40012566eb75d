#pragma once

class QWidget;

namespace velmora {

// Buttons, sliders, tabs, drop-downs and scroll areas inside `root`, those there now and those
// added later, take the keyboard focus by Tab only: a click on one leaves the keys where they
// were (the editor canvas keeps its shortcuts), while the keyboard can still reach it. Text
// inputs keep taking the focus on a click. Lives as long as `root`; UI thread.
void tabFocusOnlyControls(QWidget* root);

} // namespace velmora
