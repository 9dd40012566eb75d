/*
 * Lays out a title, a note field and a row with Cancel and Add, and reports the outcome through
 * two callbacks. Enter in the field and a press on Add both end in submit(), which trims the text
 * and drops it when nothing is left. The widget neither closes itself nor clears its text; that is
 * up to whoever receives the callbacks.
 */
#include "presentation/widgets/editor/properties/text_annotation_input_widget.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/properties/note_text_field.h"
#include "presentation/widgets/foundation/ui_text.h"

#include "i18n/error_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TextAnnotationInputWidget::TextAnnotationInputWidget(std::function<void(const QString&)> onSubmit,
    std::function<void()> onCancel, QWidget* canvasFocus, QWidget* parent)
    : QWidget(parent)
    , m_onSubmit(std::move(onSubmit))
    , m_onCancel(std::move(onCancel))
{
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    // The card round it (the canvas's text input overlay) gives the margins and the surface.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Ties the widget's minimum size to the layout's, so the card cannot be squeezed below its
    // content when the field grows.
    column->setSizeConstraint(QLayout::SetMinimumSize);
    auto* title = new QLabel(uiText("fieldEditor.addTextDialog"), this);
    title->setFont(theme.texts.titleLarge.font());
    column->addWidget(title);
    column->addSpacing(16);

    NoteTextField::Options options;
    options.onSubmit = [this] { submit(); };
    // Captures `this`, since the Add button is created further down; m_add is looked up when the
    // text changes.
    options.onChanged
        = [this](const QString& typed) { m_add->setEnabled(!typed.trimmed().isEmpty()); };
    options.hintText = uiText("fieldEditor.hints.annotationText");
    options.returnFocus = canvasFocus;
    options.autofocus = true;
    m_field = new NoteTextField(options, this);
    column->addWidget(m_field);
    column->addSpacing(20);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    m_cancel = new QPushButton(uiText("general.cancel"), this);
    m_cancel->setFlat(true);
    m_cancel->setProperty("buttonKind", QStringLiteral("text"));
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; }"));
    row->addWidget(m_cancel);
    row->addSpacing(10);
    m_add = new QPushButton(uiText("fieldEditor.add"), this);
    // The field starts empty and no change has been signalled yet, so the disabled state has to be
    // set by hand.
    m_add->setEnabled(false);
    m_add->setDefault(true);
    row->addWidget(m_add);
    column->addLayout(row);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a missing callback turns the press into a
        // no-op.
        if (m_onCancel)
            m_onCancel();
    });
    connect(m_add, &QPushButton::clicked, this, [this] { submit(); });
    // Follows programmatic text too, not only typing.
    connect(m_field->input(), &QPlainTextEdit::textChanged, this,
        [this] { m_add->setEnabled(!m_field->text().trimmed().isEmpty()); });
}

void TextAnnotationInputWidget::submit()
{
    // Enter gets here without passing the Add button, so its disabled state is no protection and
    // blank text is checked again. "  Run left " is handed on as "Run left".
    const QString trimmed = m_field->text().trimmed();
    if (!trimmed.isEmpty() && m_onSubmit)
        m_onSubmit(trimmed);
}

} // namespace velmora
