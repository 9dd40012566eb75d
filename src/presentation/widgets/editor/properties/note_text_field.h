#pragma once

#include "presentation/widgets/common/text_input_fix.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace velmora {

// The multi-line note input of the editor (area labels, annotation texts): Enter submits,
// Shift+Enter inserts a line break, every change is passed on at once, and surrounding white
// space is trimmed when the field loses the focus, which then goes back to `returnFocus`.
// It shows 1 to 4 lines and, while focused, the line "Shift+Enter for a new line" below.
//
//     NoteTextField::Options o;
//     o.onSubmit = [&] { canvas->setFocus(); };
//     o.onChanged = [&](const QString& text) { ... };
//     o.maxLength = 50;
//     auto* note = new NoteTextField(o, parent);
//
// UI thread.
class NoteTextField : public QWidget {
public:
    struct Options {
        std::function<void()> onSubmit {};
        std::function<void(const QString&)> onChanged {};
        QString hintText {};
        std::optional<int> maxLength {};
        FocusTarget returnFocus {};
        bool autofocus = false;
        bool isDense = false;
    };

    explicit NoteTextField(Options options, QWidget* parent = nullptr);

    QString text() const;
    // Replaces the text without reporting it (the caller's own value); the caret goes to the end.
    void setText(const QString& text);
    // Another callback from now on; a pending trim still reaches the one that got the text.
    void setOnChanged(std::function<void(const QString&)> onChanged);
    QPlainTextEdit* input() const { return m_input; }
    bool isHintLineShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void emitText(const QString& text);
    void focusChanged(bool gained);
    void fitHeight();

    Options m_options;
    QPlainTextEdit* m_input;
    QLabel* m_hintLine;
    std::optional<QString> m_pendingText;
    std::function<void(const QString&)> m_pendingOnChanged;
    bool m_focusedOnce = false;
};

} // namespace velmora
