#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmora {

// The keyboard's way through the window. Where the keyboard moved the focus (Tab, Backtab, a
// shortcut, or any move right after a key), the focused control shows the theme's focus
// indication: its focus tint under a 2 px ring in the accent's readable shade; a click moves no
// ring. Outside dialogs (which do so themselves) Return and Enter press the focused button, and
// when no control takes them (and no text input has the focus: its Return is its own) the
// page's default button. One
// filter on the application, installed with the theme's style. UI thread.
class KeyboardFocus final : public QObject {
public:
    static void install();
    // A control with this property true draws its own focused outline (an outlined field's
    // accent border) and gets no ring around it.
    static constexpr const char* kOwnOutline = "ownFocusOutline";
    // The ring shown now, or null: what tests look at.
    static QWidget* ring();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardFocus() = default;
    void showRingOn(QWidget* widget);
    void hideRing();
    void placeRing();
    bool pressOnEnter(QObject* watched);

    QPointer<QWidget> m_focus;
    QPointer<QWidget> m_ring;
    bool m_lastInputWasKey = false;
};

} // namespace velmora
