#include "presentation/widgets/common/text_input_fix.h"

#include "core/async/scheduler.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace velmora {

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
    if (fix->m_options.maxLength)
        field->setMaxLength(*fix->m_options.maxLength);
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
        if (!field->hasFocus())
            return;
        QString text = field->toPlainText();
        if (fix->m_options.maxLength && text.size() > *fix->m_options.maxLength) {
            int cut = *fix->m_options.maxLength;
            if (cut > 0 && text.at(cut - 1).isHighSurrogate())
                --cut;
            text.truncate(cut);
            const QSignalBlocker block(field);
            field->setPlainText(text);
            field->moveCursor(QTextCursor::End);
        }
        if (fix->m_options.onChanged)
            fix->m_options.onChanged(text);
    });
    return fix;
}

bool TextInputFix::accepts(const QString& character, int length, int selected) const
{
    if (m_options.allowedCharacters && !m_options.allowedCharacters->match(character).hasMatch())
        return false;
    return !m_options.maxLength || length - selected + character.size() <= *m_options.maxLength;
}

bool TextInputFix::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        handBackFocus();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.at(0).isPrint()
        || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    int length = 0;
    int selected = 0;
    if (auto* line = qobject_cast<QLineEdit*>(watched)) {
        length = static_cast<int>(line->text().size());
        selected = static_cast<int>(line->selectedText().size());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) {
        length = static_cast<int>(plain->toPlainText().size());
        selected = static_cast<int>(plain->textCursor().selectedText().size());
    }
    if (accepts(typed, length, selected))
        return false;
    key->accept();
    return true;
}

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
        if (now && now != field
            && (qobject_cast<QLineEdit*>(now) || qobject_cast<QPlainTextEdit*>(now)
                || qobject_cast<QTextEdit*>(now) || qobject_cast<QAbstractSpinBox*>(now)))
            return;
        target->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace velmora
