/*
 * Performs basic editing keys on behalf of a line edit or plain text edit, through an event filter
 * on the field. A key press is turned into an `Editing`, the field's text and selection with
 * functions that change it, so that `handleKey` applies one set of rules to both kinds. A true
 * result stops the key there; false passes it on to the field. Losing the focus takes another
 * path, which offers it to the configured target after the frame.
 */
#include "presentation/widgets/common/text_input_fix.h"

#include "core/async/scheduler.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>

namespace velmora {

// The field is the QObject parent, so it owns this object and deletes it with itself.
TextInputFix::TextInputFix(QWidget* field, Options options)
    : QObject(field)
    , m_field(field)
    , m_options(std::move(options))
{
    field->installEventFilter(this);
}

TextInputFix* TextInputFix::attach(QLineEdit* field, Options options)
{
    auto* fix = new TextInputFix(field, std::move(options));
    // The field's own limit cuts pastes and held keys, which do not go through `handleKey`.
    if (fix->m_options.maxLength)
        field->setMaxLength(*fix->m_options.maxLength);
    // `textEdited` is raised by the `insert` and `del` calls of this filter as well as by the
    // field's own editing, but not by `setText`.
    QObject::connect(field, &QLineEdit::textEdited, fix, [fix](const QString& text) {
        if (fix->m_options.onChanged)
            fix->m_options.onChanged(text);
    });
    return fix;
}

TextInputFix* TextInputFix::attach(QPlainTextEdit* field, Options options)
{
    auto* fix = new TextInputFix(field, std::move(options));
    // A plain text edit reports programmatic changes too: only the user's count, and a paste
    // beyond the limit is cut back.
    QObject::connect(field, &QPlainTextEdit::textChanged, fix, [fix, field] {
        // Focus stands for the user here: a text set by the program into an unfocused field is
        // neither cut nor reported.
        if (!field->hasFocus())
            return;
        QString text = field->toPlainText();
        if (fix->m_options.maxLength && text.size() > *fix->m_options.maxLength) {
            int cut = *fix->m_options.maxLength;
            // A cut through a surrogate pair moves one back. With a limit of 5 and four letters
            // followed by a pair, unit 4 is the pair's first half, so four units remain.
            if (cut > 0 && text.at(cut - 1).isHighSurrogate())
                --cut;
            text.truncate(cut);
            // Without the block, `setPlainText` would raise `textChanged` and enter this handler
            // again.
            const QSignalBlocker block(field);
            field->setPlainText(text);
            // `setPlainText` leaves the caret at the start; typing should go on at the end.
            field->moveCursor(QTextCursor::End);
        }
        if (fix->m_options.onChanged)
            fix->m_options.onChanged(text);
    });
    return fix;
}

// The selected units are counted as gone, since typing replaces them: with a limit of 3, a full
// text with 1 unit selected takes one more letter (3 - 1 + 1 = 3), with none selected it does not.
// A character outside the basic plane counts as 2. The pattern may match anywhere in the character
// unless it is anchored.
bool TextInputFix::accepts(const QString& character, int length, int selected) const
{
    if (m_options.allowedCharacters && !m_options.allowedCharacters->match(character).hasMatch())
        return false;
    return !m_options.maxLength || length - selected + character.size() <= *m_options.maxLength;
}

namespace {

// Caret steps over a whole surrogate pair, so an edit never leaves half a character behind.
int before(const QString& text, int position)
{
    // `position` must be at least 1; callers check that before asking.
    return position >= 2 && text.at(position - 1).isLowSurrogate()
            && text.at(position - 2).isHighSurrogate()
        ? position - 2
        : position - 1;
}

int after(const QString& text, int position)
{
    // `position` must lie before the end of the text.
    return position + 2 <= text.size() && text.at(position).isHighSurrogate()
            && text.at(position + 1).isLowSurrogate()
        ? position + 2
        : position + 1;
}

// One field kind's text, selection and edits, each edit through the field's own undo history.
struct Editing {
    QString text;
    // Both are offsets in UTF-16 units; they are equal when nothing is selected, and are then the
    // caret.
    int start = 0;
    int end = 0;
    // Puts the text in place of the units from the first offset up to the second; an empty text
    // deletes them.
    std::function<void(int, int, const QString&)> replace;
    std::function<void(int)> moveCaret;
    bool homeAndEnd = true;
};

Editing editingOf(QLineEdit* line)
{
    Editing editing;
    editing.text = line->text();
    // `selectionStart` is -1 without a selection, so the caret position serves instead.
    editing.start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    editing.end = line->hasSelectedText() ? line->selectionEnd() : editing.start;
    editing.replace = [line](int from, int to, const QString& with) {
        if (to > from)
            line->setSelection(from, to - from);
        else
            line->setCursorPosition(from);
        // `del` removes the selection made above. Without one it would take the character to the
        // right, so an empty text must come with a range that is not empty.
        if (with.isEmpty())
            line->del();
        else
            line->insert(with);
    };
    editing.moveCaret = [line](int at) { line->setCursorPosition(at); };
    return editing;
}

Editing editingOf(QPlainTextEdit* plain)
{
    Editing editing;
    const QTextCursor cursor = plain->textCursor();
    editing.text = plain->toPlainText();
    editing.start = cursor.selectionStart();
    editing.end = cursor.selectionEnd();
    editing.replace = [plain](int from, int to, const QString& with) {
        // `textCursor` returns a copy: the edit reaches the document through it, but the visible
        // caret moves only with `setTextCursor`.
        QTextCursor edit = plain->textCursor();
        edit.setPosition(from);
        edit.setPosition(to, QTextCursor::KeepAnchor);
        edit.insertText(with);
        plain->setTextCursor(edit);
    };
    editing.moveCaret = [plain](int at) {
        QTextCursor caret = plain->textCursor();
        caret.setPosition(at);
        plain->setTextCursor(caret);
    };
    // Home and End of a note move along its line, as in every multi-line field.
    editing.homeAndEnd = false;
    return editing;
}

bool handleKey(const QKeyEvent& key, const Editing& editing, const TextInputFix& fix);

} // namespace

// Only key presses on a focused, editable field are handled. The focus event is always passed on,
// as the field has its own work to do on it.
bool TextInputFix::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        handBackFocus();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* field = qobject_cast<QWidget*>(watched);
    Editing editing;
    if (auto* line = qobject_cast<QLineEdit*>(watched); line && !line->isReadOnly())
        editing = editingOf(line);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched); plain && !plain->isReadOnly())
        editing = editingOf(plain);
    else
        return false;
    if (!field->hasFocus())
        return false;
    if (key->isAutoRepeat()) {
        // A held key repeats through the field itself, still within the filter and the limit.
        const QString typed = key->text();
        // A repeated key is stopped only when it would type a character that is refused. Repeated
        // Backspace or arrow keys carry no printable text and go to the field.
        if (typed.isEmpty() || !typed.at(0).isPrint()
            || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            || accepts(typed, static_cast<int>(editing.text.size()), editing.end - editing.start))
            return false;
        key->accept();
        return true;
    }
    if (handleKey(*key, editing, *this)) {
        key->accept();
        return true;
    }
    return false;
}

namespace {

// Returns whether the key was dealt with. At the edges of the text, where there is nothing to
// delete or step over, it returns false and the field gets the key.
bool handleKey(const QKeyEvent& key, const Editing& editing, const TextInputFix& fix)
{
    const QString& text = editing.text;
    const int length = static_cast<int>(text.size());
    const int start = editing.start;
    const int end = editing.end;
    // Shortcuts and Shift-selection stay the field's: word steps, copy and paste, selecting.
    const bool modified
        = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool selecting = modified || (key.modifiers() & Qt::ShiftModifier);
    switch (key.key()) {
    case Qt::Key_Backspace:
        // Shift alone does not count here, so Shift+Backspace deletes like Backspace.
        if (modified)
            return false;
        // A selection goes alone; the character before it stays.
        if (start < end)
            editing.replace(start, end, {});
        else if (start >= 1)
            editing.replace(before(text, start), end, {});
        else
            return false;
        return true;
    case Qt::Key_Delete:
        // Shift+Delete cuts.
        if (selecting)
            return false;
        if (start < end)
            editing.replace(start, end, {});
        else if (end < length)
            editing.replace(start, after(text, end), {});
        else
            return false;
        return true;
    case Qt::Key_Left:
        if (selecting || start < 1)
            return false;
        // The step is taken from the selection's start, and to the right from its end: with 2 to 5
        // selected in plain letters, Left puts the caret at 1 and Right at 6.
        editing.moveCaret(before(text, start));
        return true;
    case Qt::Key_Right:
        if (selecting || end >= length)
            return false;
        editing.moveCaret(after(text, end));
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (selecting || !editing.homeAndEnd)
            return false;
        editing.moveCaret(key.key() == Qt::Key_Home ? 0 : length);
        return true;
    default:
        break;
    }
    const QString typed = key.text();
    // Enter, Tab and Escape carry no printable text and stay the field's. Alt is not excluded, so
    // a character that the keyboard layout produces with Alt is still typed.
    if (typed.isEmpty() || !typed.at(0).isPrint()
        || (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    // A refused character goes no further either: the field would take it.
    if (fix.accepts(typed, length, end - start))
        editing.replace(start, end, typed);
    return true;
}

} // namespace

// Runs after the frame, when the new focus is known. The callback copies the field pointer and the
// target instead of using `this`, which may be deleted before it runs; a field deleted meanwhile
// ends it.
void TextInputFix::handBackFocus()
{
    if (!m_options.refocusTarget.isSet())
        return;
    Scheduler::current().addPostFrameCallback([field = m_field, focus = m_options.refocusTarget] {
        QWidget* target = focus.widget();
        if (!field || !target || target->focusPolicy() == Qt::NoFocus || !target->isVisible())
            return;
        // The user moved on to another field: the focus stays there.
        QWidget* now = QApplication::focusWidget();
        // Only another text or number field keeps the focus. When it is on a button, say, or
        // nowhere, the target takes it.
        if (now && now != field
            && (qobject_cast<QLineEdit*>(now) || qobject_cast<QPlainTextEdit*>(now)
                || qobject_cast<QTextEdit*>(now) || qobject_cast<QAbstractSpinBox*>(now)))
            return;
        target->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace velmora
