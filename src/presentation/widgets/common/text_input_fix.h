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

// What every text field of the forms and panels wears: a filter of typed characters, a length
// limit, one change callback for the user's edits, and the hand-back of the keyboard focus to
// a surrounding surface (the editor canvas) after the frame in which the field lost it. The
// field's own editing keys stay Qt's. Owned by the field it is attached to. UI thread.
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
        QPointer<QWidget> refocusTarget {};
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
