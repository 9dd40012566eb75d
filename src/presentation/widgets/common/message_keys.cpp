/*
 * Gives a plain text field the keys of a message box and fits its height to its text. The filter
 * installed by attach sees each key press before the field does and either sends, inserts a line
 * break or lets the key through. fitLines is separate from the filter and has to be called again
 * whenever the text or the width changes.
 */
#include "presentation/widgets/common/message_keys.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace velmora {

MessageKeys* MessageKeys::attach(QPlainTextEdit* field, Options options)
{
    auto* keys = new MessageKeys(field, std::move(options));
    field->installEventFilter(keys);
    return keys;
}

MessageKeys::MessageKeys(QPlainTextEdit* field, Options options)
    : QObject(field)
    , m_field(field)
    , m_options(std::move(options))
{
}

bool MessageKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (key->modifiers() & Qt::ShiftModifier)
        insertLineBreak();
    else if (!key->isAutoRepeat() && m_options.onSend)
        m_options.onSend();
    // Taken even when nothing was sent, as on auto-repeat or without a handler, so the field never
    // inserts a line break of its own.
    return true;
}

void MessageKeys::insertLineBreak()
{
    QTextCursor cursor = m_field->textCursor();
    // The selection is replaced, so it does not count against the limit: with a limit of 10, a
    // full field and 3 characters selected, 7 remain and the break goes in.
    const int selected = static_cast<int>(cursor.selectedText().size());
    if (m_options.maxLength && m_field->toPlainText().size() - selected >= *m_options.maxLength)
        return;
    if (!m_options.onLineBreak) {
        cursor.insertText(QStringLiteral("\n"));
        m_field->setTextCursor(cursor);
        return;
    }
    {
        // The block ends with this scope, so signals work again by the time onLineBreak runs.
        const QSignalBlocker block(m_field);
        cursor.insertText(QStringLiteral("\n"));
        m_field->setTextCursor(cursor);
    }
    m_options.onLineBreak();
}

void MessageKeys::fitLines(QPlainTextEdit* field, int least, int most, std::optional<int> frame)
{
    if (!frame) {
        // Applies the style first, so that margins coming from a style sheet are already counted.
        field->ensurePolished();
        const QMargins around = field->contentsMargins();
        frame = around.top() + around.bottom()
            + 2 * int(std::ceil(field->document()->documentMargin()));
    }
    int lines = 0;
    // Counts lines as wrapped on screen, not paragraphs; a block not laid out yet counts as one.
    for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // Setting a policy lays the field's scroll bars out again even when it stays the same, so a
    // key that keeps the line count sets nothing.
    const Qt::ScrollBarPolicy policy
        = lines > most ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (field->verticalScrollBarPolicy() != policy)
        field->setVerticalScrollBarPolicy(policy);
    // With least 1, most 5, a line spacing of 20 and a frame of 10, seven lines give 5 * 20 + 10 =
    // 110. least must not exceed most.
    const int height
        = std::clamp(lines, least, most) * QFontMetrics(field->font()).lineSpacing() + *frame;
    if (field->minimumHeight() != height || field->maximumHeight() != height)
        field->setFixedHeight(height);
}

} // namespace velmora
