/*
 * Builds the shared frame of the editor's small dialogs: a title row, a content column that takes
 * the spare height, and a right-aligned action row, coloured from the current theme. A caller
 * creates the dialog with new, fills content(), adds its buttons and then awaits run(), which
 * hands the dialog to openDialog(). Pressing a button only runs its handler, so a handler that
 * should end the dialog must call accept() or reject() itself. The frame deletes itself when
 * closed, so an answer has to be stored outside it.
 */
#include "presentation/dialogs/editor/editor_dialog.h"

#include "presentation/dialogs/dialog_task.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

EditorDialog::EditorDialog(const QString& title, QWidget* parent)
    : QDialog(parent)
{
    const AppTheme& theme = currentTheme();
    setWindowTitle(title);
    // Qt deletes the dialog once it closes, so it must live on the heap, and its widgets must not
    // be read after run() completes.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.baseSurface);
    palette.setColor(QPalette::WindowText, theme.scheme.onSurface);
    setPalette(palette);
    paintRoundedDialogGround(this, 28);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialog_title"));
    heading->setFont(theme.texts.titleLarge.font());
    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(8);
    m_titleRow->addWidget(heading, 1);
    column->addLayout(m_titleRow);
    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    column->addLayout(m_content, 1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    // The stretch comes first and pushes the buttons to the right; they stand left to right in the
    // order of the addAction() calls.
    m_actions->addStretch(1);
    column->addLayout(m_actions);
}

void EditorDialog::setTitleIcon(char32_t codePoint, const QColor& color)
{
    // The icon is found again by its object name, so a second call recolours the same icon instead
    // of adding another.
    auto* icon = findChild<IconLabel*>(QStringLiteral("dialog_title_icon"));
    if (!icon) {
        icon = new IconLabel(codePoint, 24, this);
        icon->setObjectName(QStringLiteral("dialog_title_icon"));
        m_titleRow->insertWidget(0, icon, 0, Qt::AlignVCenter);
    }
    icon->setCodePoint(codePoint);
    icon->setColor(color);
}

QPushButton* EditorDialog::addAction(
    const QString& label, ButtonKind kind, std::function<void()> onPressed)
{
    const AppTheme& theme = currentTheme();
    auto* button = new QPushButton(label, this);
    button->setCursor(Qt::PointingHandCursor);
    // Inside a QDialog a push button is auto-default, and Return in a text field would press one.
    // Dialogs that want Return to confirm connect it themselves.
    button->setAutoDefault(false);
    // The kind's colours come from the theme; the dialog keeps its compact pill geometry.
    const bool fill = kind == ButtonKind::filled || kind == ButtonKind::destructive;
    QString style = fill ? QStringLiteral("QPushButton { border: none; border-radius: 18px; "
                                          "padding: 8px 20px; font-weight: 600; }")
                         : QStringLiteral("QPushButton { border: none; padding: 8px 12px; "
                                          "font-weight: 600; }");
    switch (kind) {
    case ButtonKind::filled:
        button->setProperty("buttonKind", QStringLiteral("filled"));
        break;
    case ButtonKind::destructive:
        button->setProperty("buttonKind", QStringLiteral("destructive"));
        break;
    case ButtonKind::text:
        button->setProperty("buttonKind", QStringLiteral("text"));
        break;
    case ButtonKind::errorText:
        button->setProperty("buttonKind", QStringLiteral("text"));
        // This kind shares the plain text button's theme property; the extra rule changes just the
        // label's colour.
        style += QStringLiteral("QPushButton { color: %1; }").arg(theme.scheme.error.name());
        break;
    }
    button->setStyleSheet(style);
    // An empty handler is allowed: the button then does nothing and the dialog stays open.
    QObject::connect(button, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    m_actions->addWidget(button);
    return button;
}

QPushButton* EditorDialog::action(const QString& label) const
{
    // The search covers buttons inside the content too and compares the whole visible label; with
    // equal labels the first one found is returned.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

Task<int> EditorDialog::run()
{
    return openDialog(*this);
}

} // namespace velmora
