#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace velmora {

class NoteTextField;

// The content of the card the canvas shows over its dimmed surface when a text annotation is
// placed (see TextInputOverlay): the title "Add text", a note field with the focus, and Cancel
// and Add. Add (or Enter) hands the text,
// trimmed, to `onSubmit`; it is disabled while only white space is typed. Cancelling loses the
// text.
//
//     auto* card = new TextAnnotationInputWidget(
//         [&](const QString& text) { ... }, [&] { ... }, canvas, overlay);
//
// UI thread.
class TextAnnotationInputWidget : public QWidget {
public:
    TextAnnotationInputWidget(std::function<void(const QString&)> onSubmit,
        std::function<void()> onCancel, QWidget* canvasFocus, QWidget* parent = nullptr);

    NoteTextField* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void submit();

    std::function<void(const QString&)> m_onSubmit;
    std::function<void()> m_onCancel;
    NoteTextField* m_field;
    QPushButton* m_add;
    QPushButton* m_cancel;
};

} // namespace velmora
