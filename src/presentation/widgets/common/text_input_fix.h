#pragma once

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace velmora {

// The surface a field hands the keyboard focus back to: a widget, or a lookup asked at the moment
// of the hand-back (the editor canvas publishes itself after some of its fields are built, and a
// field may outlive the canvas it was made beside).
class FocusTarget {
public:
    FocusTarget() = default;
    FocusTarget(QWidget* widget)
        : m_widget(widget)
    {
    }
    FocusTarget(std::function<QWidget*()> lookup)
        : m_lookup(std::move(lookup))
    {
    }
    // The surface now; null when there is none.
    QWidget* widget() const { return m_lookup ? m_lookup() : m_widget.data(); }
    bool isSet() const { return m_lookup || m_widget; }

private:
    QPointer<QWidget> m_widget;
    std::function<QWidget*()> m_lookup;
};

// What every text field of the forms and panels wears: it performs the basic editing keys itself
// (typed characters, Backspace, Delete, Left, Right, Home, End), so a key it takes reaches neither
// the field nor the input method; a filter of typed characters, a length limit, one change
// callback for the user's edits, and the hand-back of the keyboard focus to a surrounding surface
// (the editor canvas) after the frame in which the field lost it. Shortcuts, Shift-selection and
// held keys stay the field's. Edits go through the field's undo history. Owned by the field it is
// attached to. UI thread.
//
//     TextInputFix::attach(lineEdit, { .maxLength = 3, .onChanged = [](const QString&) {},
//         .refocusTarget = canvas });
class TextInputFix : public QObject {
public:
    struct Options {
        // A typed character is taken only when it matches.
        std::optional<QRegularExpression> allowedCharacters {};
        // The text never grows beyond this many UTF-16 units by typing or pasting.
        std::optional<int> maxLength {};
        std::function<void(const QString&)> onChanged {};
        FocusTarget refocusTarget {};
    };

    static TextInputFix* attach(QLineEdit* field, Options options);
    static TextInputFix* attach(QPlainTextEdit* field, Options options);

    // Whether `character` may be typed into a text of `length` units with `selected` of them
    // selected.
    bool accepts(const QString& character, int length, int selected) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextInputFix(QWidget* field, Options options);
    void handBackFocus();

    QPointer<QWidget> m_field;
    Options m_options;
};

} // namespace velmora
