/*
 * Shows the fingerprint prompt as a modal route and reports when the user dismisses it. open
 * builds the content, pushes it on the navigator of the prompt window and waits for the route to
 * end; close pops the route from the program's side. Both ways end in the same completion
 * callback, and m_closing tells them apart, so that only a dismissal not started by close calls
 * `cancel`.
 */
#include "presentation/widgets/auth/user_presence_dialog.h"

#include "i18n/error_texts.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace velmora {

namespace {

QString text(const char* key)
{
    return i18n::currentText(QString::fromLatin1(key));
}

// The dialog's body. It paints its own rounded surface and knows nothing of the cancel callback.
class PresenceContent : public QWidget {
public:
    explicit PresenceContent(const QString& reason)
    {
        setObjectName(QStringLiteral("userPresencePrompt"));
        setFixedWidth(360);
        const AppTheme& theme = currentTheme();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(12);
        auto* icon = new IconLabel(ShellIcons::fingerprint, 48, this);
        icon->setColor(theme.accentText());
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto* title = new QLabel(reason, this);
        title->setFont(theme.texts.headlineSmall.font());
        title->setWordWrap(true);
        title->setAlignment(Qt::AlignHCenter);
        column->addWidget(title);
        auto* hint = new QLabel(text("auth.quickUnlock.touchReader"), this);
        hint->setFont(theme.texts.bodyMedium.font());
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignHCenter);
        hint->setStyleSheet(
            QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
        column->addWidget(hint);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* cancelButton = new QPushButton(text("general.cancel"), this);
        cancelButton->setProperty("buttonKind", QStringLiteral("text"));
        // Only pops the route; `cancel` is then called by the completion set up in open, the same
        // path that Escape and a tap outside take.
        connect(cancelButton, &QPushButton::clicked, this, [this] { popModalOf(this); });
        actions->addWidget(cancelButton);
        column->addLayout(actions);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(currentTheme().baseSurface);
        painter.drawRoundedRect(QRectF(rect()), 28, 28);
    }
};

// The window the prompt shows in: the active one, else the first visible one.
QWidget* promptWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            return top;
    }
    return nullptr;
}

} // namespace

void UserPresenceDialog::open(const QString& reason, std::function<void()> cancel)
{
    // A prompt still showing is taken down first, so m_content refers to one prompt at a time.
    close();
    routing::Navigator* navigator = navigatorOf(promptWindow());
    // Without a navigator nothing is shown and `cancel` is not called.
    if (!navigator)
        return;
    auto* content = new PresenceContent(reason);
    // The width is fixed but the height depends on how the reason wraps, so the size is settled
    // before the route shows it.
    content->adjustSize();
    m_content = content;
    m_closing = false;
    // Any way the route goes but our own close (Cancel, Escape, a tap outside) cancels. The
    // prompt is installed for the life of the process, so `this` outlives the route.
    navigator
        ->showModal(
            routing::Navigator::ModalKind::dialog, QStringLiteral("user-presence"), content, true)
        .then([this, cancel = std::move(cancel)](const Task<std::any>& done) {
            (void)done.error();
            // Read and reset before `cancel` runs, as that callback may itself call back into this
            // dialog.
            const bool ours = m_closing;
            m_closing = false;
            if (!ours && cancel)
                cancel();
        });
}

void UserPresenceDialog::close()
{
    // The QPointer turns null once the content is destroyed, so closing after that, or twice, does
    // nothing.
    if (!m_content)
        return;
    // Set before the pop, so that a completion running during the pop already sees it as our own
    // close.
    m_closing = true;
    popModalOf(m_content);
    m_content.clear();
}

} // namespace velmora
