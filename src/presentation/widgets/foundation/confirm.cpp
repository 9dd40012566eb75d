#include "presentation/widgets/foundation/confirm.h"

#include "core/text.h"
#include "i18n/error_texts.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/text_input_fix.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/layout_info.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr int kDialogWidth = 420;

} // namespace

ConfirmBody::ConfirmBody(ConfirmRequest request, QWidget* parent)
    : QWidget(parent)
    , m_request(std::move(request))
{
    setObjectName(QStringLiteral("ConfirmBody"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // A request without an icon shows none (glyph 0 would draw the font's missing-glyph box).
    if (m_request.icon != 0) {
        auto* icon = new IconLabel(m_request.icon, 24, this);
        icon->setColor(
            m_request.isDestructive ? theme.scheme.error : theme.scheme.onSurfaceVariant);
        header->addWidget(icon, 0, Qt::AlignTop);
    }
    auto* title = new QLabel(m_request.title, this);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    title->setFont(theme.texts.titleLarge.font());
    header->addWidget(title, 1);
    column->addLayout(header);
    column->addSpacing(12);
    auto* message = new QLabel(m_request.message, this);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    message->setFont(theme.texts.bodyMedium.font());
    column->addWidget(message);
    if (m_request.preparing) {
        m_warning = new QLabel(this);
        m_warning->setObjectName(QStringLiteral("warning"));
        m_warning->setWordWrap(true);
        m_warning->setFont(theme.texts.bodyMedium.font());
        QPalette palette = m_warning->palette();
        palette.setColor(QPalette::WindowText, theme.scheme.error);
        m_warning->setPalette(palette);
        m_warning->hide();
        column->addSpacing(8);
        column->addWidget(m_warning);
    }
    if (m_request.typeToConfirm) {
        column->addSpacing(16);
        m_field = new QLineEdit(this);
        m_field->setPlaceholderText(*m_request.typeToConfirm);
        // Typed text goes through the input fix; text set otherwise is checked as it changes.
        TextInputFix::attach(m_field, { .onChanged = [this](const QString& t) { onTyped(t); } });
        connect(m_field, &QLineEdit::textChanged, this, [this](const QString& t) { onTyped(t); });
        column->addWidget(m_field);
    }
    column->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(i18n::currentText(QStringLiteral("general.cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setProperty("buttonKind", QStringLiteral("text"));
    m_confirm = new QPushButton(m_request.confirmLabel, this);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    m_confirm->setProperty("buttonKind",
        m_request.isDestructive ? QStringLiteral("destructive") : QStringLiteral("filled"));
    // Enter activates the focused button, whichever it is.
    m_cancel->setAutoDefault(true);
    m_confirm->setAutoDefault(true);
    m_confirm->setEnabled(canConfirm());
    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (canConfirm())
            answer(true);
    });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    setTabOrder(m_field ? static_cast<QWidget*>(m_field) : m_cancel, m_cancel);
    setTabOrder(m_cancel, m_confirm);
    if (m_request.preparing)
        prepare();
}

void ConfirmBody::prepare()
{
    m_preparing = true;
    setButtonBusy(m_confirm, true);
    [](QPointer<ConfirmBody> self,
        std::function<Task<std::optional<QString>>()> step) -> Task<void> {
        std::optional<QString> warning;
        try {
            Task<std::optional<QString>> running = step();
            warning = co_await running;
        } catch (...) {
            // The confirmation still asks; it only has nothing to add.
        }
        if (self)
            self->prepared(warning);
    }(QPointer<ConfirmBody>(this), m_request.preparing);
}

void ConfirmBody::prepared(const std::optional<QString>& warning)
{
    m_preparing = false;
    if (warning && !warning->isEmpty()) {
        m_warning->setText(*warning);
        m_warning->show();
        if (m_framed)
            setMinimumHeight(heightForWidth(width()));
    }
    setButtonBusy(m_confirm, false);
    m_confirm->setEnabled(canConfirm());
}

bool ConfirmBody::enterConfirms() const
{
    return !m_request.isDestructive && !m_request.typeToConfirm;
}

bool ConfirmBody::canConfirm() const
{
    if (m_preparing)
        return false;
    return !m_request.typeToConfirm || m_typedMatches;
}

QWidget* ConfirmBody::initialFocus() const
{
    if (m_field)
        return m_field;
    return m_request.isDestructive ? m_cancel : m_confirm;
}

void ConfirmBody::onTyped(const QString& text)
{
    const bool matches = trimText(text) == trimText(*m_request.typeToConfirm);
    if (matches == m_typedMatches)
        return;
    m_typedMatches = matches;
    m_confirm->setEnabled(canConfirm());
}

void ConfirmBody::answer(bool confirmed)
{
    popModalOf(this, confirmed);
}

void ConfirmBody::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        answer(false);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Only a plain confirmation takes Enter as yes; elsewhere a focused button acts.
        if (enterConfirms() && canConfirm())
            answer(true);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConfirmBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    initialFocus()->setFocus(Qt::OtherFocusReason);
}

void ConfirmBody::paintEvent(QPaintEvent*)
{
    if (!m_framed)
        return;
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.baseSurface);
    painter.drawRoundedRect(QRectF(rect()), 28, 28);
}

Task<bool> showConfirm(QWidget* context, ConfirmRequest request)
{
    const bool phone = LayoutInfo::of(context).isPhone();
    auto* body = new ConfirmBody(std::move(request));
    Task<std::any> shown;
    if (phone) {
        shown = showAppSheet(context, body);
    } else {
        QDialog* over = dialogWindowOf(context);
        routing::Navigator* navigator = navigatorOf(context);
        if (!over && !navigator) {
            delete body;
            co_return false;
        }
        body->m_framed = true;
        body->setContentsMargins(8, 8, 8, 8);
        body->setFixedWidth(kDialogWidth);
        body->setMinimumHeight(body->heightForWidth(kDialogWidth));
        body->adjustSize();
        shown = over ? showInDialogWindow(over, body, false)
                     : navigator->showModal(routing::Navigator::ModalKind::dialog,
                         QStringLiteral("confirm"), body, true);
    }
    const std::any result = co_await shown;
    const bool* confirmed = std::any_cast<bool>(&result);
    co_return confirmed&&* confirmed;
}

} // namespace velmora
