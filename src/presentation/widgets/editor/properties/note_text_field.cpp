/*
 * Runs a multi-line text input that reports edits as they come and trims the text when the focus
 * leaves. Edits arrive through the two attached helpers and end in emitText, which remembers the
 * text and its callback as pending before passing the text on. Losing the focus uses up that pair:
 * a text with outer white space is trimmed and reported once more. setText blocks the input's
 * signals, so it refits the height itself.
 */
#include "presentation/widgets/editor/properties/note_text_field.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/message_keys.h"
#include "presentation/widgets/common/text_input_fix.h"

#include "core/async/scheduler.h"
#include "core/text.h"

#include "i18n/error_texts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

NoteTextField::NoteTextField(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_input = new QPlainTextEdit(this);
    m_input->setPlaceholderText(m_options.hintText);
    m_input->setTabChangesFocus(true);
    m_input->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const AppTheme& theme = currentTheme();
    // fitHeight adds the same 4 or 8 px to the height, so the two places must change together.
    const int pad = m_options.isDense ? 4 : 8;
    m_input->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 4px; padding: %2px; }"
                       "QPlainTextEdit:focus { border: 2px solid %3; }")
            .arg(theme.scheme.outline.name(), QString::number(pad), theme.scheme.primary.name()));
    layout->addWidget(m_input);
    m_hintLine = new QLabel(i18n::currentText(QStringLiteral("fieldEditor.hints.newLine")), this);
    QFont small = m_hintLine->font();
    small.setPixelSize(11);
    m_hintLine->setFont(small);
    QPalette palette = m_hintLine->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    m_hintLine->setPalette(palette);
    m_hintLine->hide();
    layout->addWidget(m_hintLine);

    m_input->installEventFilter(this);
    MessageKeys::attach(m_input,
        { .onSend =
                [this] {
                    if (m_options.onSubmit)
                        m_options.onSubmit();
                },
            .maxLength = m_options.maxLength,
            .onLineBreak =
                [this] {
                    fitHeight();
                    emitText(m_input->toPlainText());
                } });
    TextInputFix::attach(m_input,
        { .maxLength = m_options.maxLength,
            .onChanged = [this](const QString& text) { emitText(text); },
            .refocusTarget = m_options.returnFocus });
    // Serves the height only; the text itself reaches the callback through emitText.
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { fitHeight(); });
    fitHeight();
}

QString NoteTextField::text() const
{
    return m_input->toPlainText();
}

void NoteTextField::setText(const QString& text)
{
    if (text == m_input->toPlainText())
        return;
    const QSignalBlocker block(m_input);
    m_input->setPlainText(text);
    m_input->moveCursor(QTextCursor::End);
    fitHeight();
}

void NoteTextField::setOnChanged(std::function<void(const QString&)> onChanged)
{
    m_options.onChanged = std::move(onChanged);
}

bool NoteTextField::isHintLineShown() const
{
    // isHidden tells whether the line itself was hidden, so the answer holds even while a parent
    // is not on screen.
    return !m_hintLine->isHidden();
}

void NoteTextField::emitText(const QString& text)
{
    m_pendingText = text;
    // Kept beside the text so that a later setOnChanged cannot send the trimmed form of this text
    // to another callback.
    m_pendingOnChanged = m_options.onChanged;
    if (m_options.onChanged)
        m_options.onChanged(text);
}

bool NoteTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_input)
        return false;
    // Focus changes are only observed: false lets the input handle the event as well.
    switch (event->type()) {
    case QEvent::FocusIn:
        focusChanged(true);
        return false;
    case QEvent::FocusOut:
        focusChanged(false);
        return false;
    default:
        return false;
    }
}

void NoteTextField::focusChanged(bool gained)
{
    m_hintLine->setVisible(gained);
    if (gained)
        return;
    // Both are emptied before anything is called, so a second loss of focus without an edit in
    // between reports nothing.
    const std::optional<QString> pending = std::exchange(m_pendingText, std::nullopt);
    const auto callback = std::exchange(m_pendingOnChanged, nullptr);
    if (!pending)
        return;
    const QString trimmed = trimText(*pending);
    if (trimmed == *pending)
        return;
    // The field is rewritten only if it still shows the pending text; the callback gets the
    // trimmed one either way. " wing " becomes "wing" in both.
    if (m_input->toPlainText() == *pending)
        setText(trimmed);
    if (callback)
        callback(trimmed);
}

void NoteTextField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_options.autofocus || m_focusedOnce)
        return;
    m_focusedOnce = true;
    // The callback runs later, when the input may be gone; the QPointer is then null and nothing
    // happens.
    Scheduler::current().addPostFrameCallback([input = QPointer<QPlainTextEdit>(m_input)] {
        if (input)
            input->setFocus(Qt::OtherFocusReason);
    });
}

void NoteTextField::fitHeight()
{
    // Grows with its lines up to four, then scrolls.
    MessageKeys::fitLines(
        m_input, 1, 4, 2 * (m_options.isDense ? 4 : 8) + 2 * m_input->frameWidth() + 6);
}

} // namespace velmora
