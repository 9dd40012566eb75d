#include "presentation/widgets/editor/properties/note_text_field.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/text_input_fix.h"

#include "core/async/scheduler.h"

#include "i18n/error_texts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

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
    TextInputFix::attach(m_input,
        { .maxLength = m_options.maxLength,
            .onChanged = [this](const QString& text) { emitText(text); },
            .refocusTarget = m_options.returnFocus });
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
    return !m_hintLine->isHidden();
}

void NoteTextField::emitText(const QString& text)
{
    m_pendingText = text;
    m_pendingOnChanged = m_options.onChanged;
    if (m_options.onChanged)
        m_options.onChanged(text);
}

void NoteTextField::insertLineBreak()
{
    QTextCursor cursor = m_input->textCursor();
    const QString current = m_input->toPlainText();
    const int selected = static_cast<int>(cursor.selectedText().size());
    if (m_options.maxLength && current.size() - selected >= *m_options.maxLength)
        return;
    {
        const QSignalBlocker block(m_input);
        cursor.insertText(QStringLiteral("\n"));
        m_input->setTextCursor(cursor);
    }
    fitHeight();
    emitText(m_input->toPlainText());
}

bool NoteTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_input)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnter(key->key()))
            return false;
        if (key->modifiers() & Qt::ShiftModifier)
            insertLineBreak();
        else if (!key->isAutoRepeat() && m_options.onSubmit)
            m_options.onSubmit();
        return true;
    }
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
    const std::optional<QString> pending = std::exchange(m_pendingText, std::nullopt);
    const auto callback = std::exchange(m_pendingOnChanged, nullptr);
    if (!pending)
        return;
    const QString trimmed = pending->trimmed();
    if (trimmed == *pending)
        return;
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
    Scheduler::current().addPostFrameCallback([input = QPointer<QPlainTextEdit>(m_input)] {
        if (input)
            input->setFocus(Qt::OtherFocusReason);
    });
}

void NoteTextField::fitHeight()
{
    // Grows with its lines up to four, then scrolls.
    const QFontMetrics metrics(m_input->font());
    int lines = 0;
    for (QTextBlock block = m_input->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // Up to four lines the field grows; only beyond them does it scroll. Setting a policy lays
    // the field's scroll bars out again even when it stays the same, so a key that keeps the
    // line count sets nothing.
    const Qt::ScrollBarPolicy policy = lines > 4 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (m_input->verticalScrollBarPolicy() != policy)
        m_input->setVerticalScrollBarPolicy(policy);
    lines = std::clamp(lines, 1, 4);
    const int frame = 2 * (m_options.isDense ? 4 : 8) + 2 * m_input->frameWidth() + 6;
    const int height = lines * metrics.lineSpacing() + frame;
    if (m_input->minimumHeight() != height || m_input->maximumHeight() != height)
        m_input->setFixedHeight(height);
}

} // namespace velmora
