/*
 * Builds a dialog body from three stacked layouts (heading, content column, button row) and runs
 * it as a modal of the navigator. A caller creates the frame, fills the column, adds buttons that
 * lead to finish(), then passes the frame to showBrowserDialog(), whose task carries the result.
 * The width is fixed and the height is measured when the dialog is shown, so the content belongs
 * in place before that.
 */
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"

#include "presentation/widgets/foundation/icon_label.h"

#include "core/platform_errors.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

BrowserDialogFrame::BrowserDialogFrame(const QString& title, int width, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(width);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 18);
    outer->setSpacing(16);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setFont(currentTheme().texts.headlineSmall.font());
    heading->setWordWrap(true);
    m_heading = new QHBoxLayout;
    m_heading->setSpacing(12);
    m_heading->addWidget(heading, 1);
    outer->addLayout(m_heading);
    m_column = new QVBoxLayout;
    m_column->setSpacing(12);
    outer->addLayout(m_column, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(8);
    m_buttons->addStretch(1);
    outer->addLayout(m_buttons);
}

void BrowserDialogFrame::centreButtons()
{
    // The constructor's stretch sits before the buttons, and this one balances it from behind.
    // addWidget() appends, so a button added after this call would land to the right of the second
    // stretch: call it last, and once.
    m_buttons->addStretch(1);
}

void BrowserDialogFrame::setTitleIcon(char32_t glyph, const QColor& color)
{
    auto* icon = new IconLabel(glyph, 24, this);
    icon->setColor(color);
    m_heading->insertWidget(0, icon, 0, Qt::AlignVCenter);
}

QPushButton* BrowserDialogFrame::addButton(const QString& label, bool emphasised, bool destructive)
{
    auto* button = new QPushButton(label, this);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    const AppTheme& theme = currentTheme();
    // Destructive wins when both flags are set. The colours are written into the sheet as text,
    // fixed at the moment the button is made.
    if (destructive) {
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; "
                           "padding: 8px 16px; }")
                .arg(theme.scheme.error.name(), theme.scheme.onError.name()));
    } else if (emphasised) {
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; "
                                             "border-radius: 8px; padding: 8px 16px; }")
                                  .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    } else {
        // The theme's style sheet fills every push button; a plain choice is a text button.
        button->setProperty("buttonKind", QStringLiteral("text"));
    }
    m_buttons->addWidget(button);
    return button;
}

QPushButton* BrowserDialogFrame::addRaisedButton(const QString& label)
{
    auto* button = new QPushButton(label, this);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    // No sheet of its own: the theme draws the raised kind and its shadow.
    button->setProperty("buttonKind", QStringLiteral("elevated"));
    m_buttons->addWidget(button);
    return button;
}

QPushButton* BrowserDialogFrame::button(const QString& label) const
{
    // Searches the whole frame, so a button placed in the content column is found too. The first
    // one with exactly this text wins.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

void BrowserDialogFrame::finish(std::any result)
{
    popModalOf(this, std::move(result));
}

void BrowserDialogFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentTheme().baseSurface);
    painter.drawRoundedRect(QRectF(rect()), 28, 28);
}

Task<std::any> showBrowserDialog(QWidget* context, const QString& name, BrowserDialogFrame* body)
{
    routing::Navigator* navigator = navigatorOf(context);
    if (!navigator) {
        // The frame was handed over with the call, so it is deleted before the throw and the
        // caller must not touch it again. This is a plain function, not a coroutine: the error
        // surfaces at the call itself, not when the task is awaited.
        delete body;
        throw StateError(QStringLiteral("No navigator shows the dialog's context"));
    }
    body->adjustSize();
    return navigator->showModal(routing::Navigator::ModalKind::dialog, name, body, true);
}

} // namespace velmora
