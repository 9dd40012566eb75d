/*
 * Builds the empty and error panels and swaps the content of an asynchronous view. The two panels
 * are laid out once in their constructors, with colours and fonts read from the theme current at
 * that moment. The view holds one content widget at a time: replace() swaps it, and errorPanel()
 * makes the one for a failure. A press on retry travels from the button through the panel's
 * callback to the view's own m_onRetry.
 */
#include "presentation/widgets/foundation/async_value_view.h"

#include "i18n/error_texts.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

QColor scaledOpacity(QColor color, double opacity)
{
    // Scales the colour's own alpha instead of overwriting it: an alpha of 0.8 at opacity 0.5
    // becomes 0.4.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QLabel* centredText(
    const QString& text, const ThemeTextStyle& style, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(style.font());
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Set again as a style sheet because a style sheet's colour wins over the palette. HexArgb
    // keeps the alpha, which the default colour name leaves out.
    label->setStyleSheet(QStringLiteral("color: %1").arg(color.name(QColor::HexArgb)));
    return label;
}

} // namespace

EmptyState::EmptyState(Content content, QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = currentTheme();
    const TextTheme& texts = ThemeContext::texts(theme);
    const int inset = content.dense ? 16 : 32;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the column
    // vertically centred.
    column->addStretch(1);
    m_icon = new IconLabel(content.icon, content.dense ? 40 : 64, this);
    m_icon->setColor(scaledOpacity(theme.scheme.onSurfaceVariant, 0.5));
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(content.dense ? 12 : 16);
    m_title = centredText(content.title, content.dense ? texts.titleMedium : texts.headlineSmall,
        theme.scheme.onSurface, this);
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(m_title);
    if (content.message) {
        column->addSpacing(8);
        m_message
            = centredText(*content.message, texts.bodyMedium, theme.scheme.onSurfaceVariant, this);
        m_message->setObjectName(QStringLiteral("emptyMessage"));
        column->addWidget(m_message);
    }
    if (content.action) {
        column->addSpacing(24);
        content.action->setParent(this);
        column->addWidget(content.action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

ErrorStateView::ErrorStateView(const QString& message, std::function<void()> onRetry,
    const QString& retryLabel, QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addStretch(1);
    auto* icon = new IconLabel(ShellIcons::errorOutline, 48, this);
    icon->setColor(theme.scheme.error);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_message = centredText(
        message, ThemeContext::texts(theme).titleMedium, theme.scheme.onSurface, this);
    m_message->setObjectName(QStringLiteral("errorMessage"));
    column->addWidget(m_message);
    column->addSpacing(16);
    m_retry = new QPushButton(retryLabel, this);
    m_retry->setObjectName(QStringLiteral("retry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setProperty("buttonKind", QStringLiteral("tonal"));
    // The callback lives in the connection, which ends with the panel; when it is empty the button
    // still shows, but a press does nothing.
    connect(m_retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry)
            onRetry();
    });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

AsyncValueView::AsyncValueView(std::function<QWidget*()> loading, std::function<void()> onRetry,
    std::optional<QString> errorMessage, QWidget* parent)
    : QWidget(parent)
    , m_loading(std::move(loading))
    , m_onRetry(std::move(onRetry))
    , m_errorMessage(std::move(errorMessage))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

QWidget* AsyncValueView::errorPanel()
{
    // Made without a parent: replace() makes this view the parent, so the panel does not outlive
    // the captured pointer.
    return new ErrorStateView(
        m_errorMessage.value_or(i18n::currentText(QStringLiteral("errors.unexpected"))),
        [this] {
            if (m_onRetry)
                m_onRetry();
        },
        i18n::currentText(QStringLiteral("general.retry")));
}

void AsyncValueView::replace(Shows shows, QWidget* content)
{
    if (m_content) {
        // Hidden at once but deleted later: a retry press may lead back here while the old panel's
        // button is still emitting its click, and deleting it then would destroy the sender in
        // mid-signal.
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_shows = shows;
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        m_layout->addWidget(m_content);
        // Changing the parent hides a widget, so it has to be shown explicitly.
        m_content->show();
    }
}

} // namespace velmora
