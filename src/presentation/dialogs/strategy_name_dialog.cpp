#include "presentation/dialogs/strategy_name_dialog.h"

#include "activities/core/activity_registry.h"
#include "core/text.h"
#include "presentation/dialogs/activity_choice_fields.h"
#include "presentation/theme/floating_label.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/text_input_fix.h"
#include "presentation/widgets/editor/properties/panel_controls.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

StrategyNameDialog::StrategyNameDialog(const QString& title, const QString& confirmLabel,
    const QString& initialName, QWidget* parent, Options options)
    : BrowserDialogFrame(title, minimumWidth, parent)
    , m_activityId(options.initialActivityId
              ? *options.initialActivityId
              : ActivityRegistry::instance().defaultActivityId().value_or(QStringLiteral("rugby")))
{
    // The fields scroll within the room the window leaves them (fitToWindow).
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("strategyNameContent"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget(m_scroll);
    m_body->setAutoFillBackground(false);
    m_scroll->setWidget(m_body);
    m_body->installEventFilter(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    column()->addWidget(m_scroll);
    m_field = new QLineEdit(initialName, m_body);
    m_field->setMinimumHeight(44);
    m_field->setPlaceholderText(options.hintText.value_or(browserText("strategies.enterName")));
    FloatingLabel::attach(m_field, browserText("strategies.strategyName"));
    m_field->selectAll();
    // As every form field: the basic editing keys stay in the field.
    TextInputFix::attach(m_field, {});
    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(4);
    fieldColumn->addWidget(m_field);
    // The error on the left and the count of the 50 characters a name may have on the right; a
    // longer stored name is kept and counted so that the user sees what to shorten.
    auto* under = new QHBoxLayout;
    m_error = new QLabel(m_body);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1").arg(currentTheme().scheme.error.name()));
    m_error->hide();
    under->addWidget(m_error, 1);
    m_counter = new QLabel(m_body);
    m_counter->setObjectName(QStringLiteral("strategyNameCounter"));
    m_counter->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                                 .arg(currentTheme().scheme.onSurfaceVariant.name()));
    under->addStretch(0);
    under->addWidget(m_counter, 0, Qt::AlignRight | Qt::AlignTop);
    fieldColumn->addLayout(under);
    body->addLayout(fieldColumn);
    const auto count = [this] {
        m_counter->setText(QStringLiteral("%1/%2").arg(m_field->text().size()).arg(maxNameLength));
    };
    count();
    // Any edit clears a refusal at once.
    QObject::connect(m_field, &QLineEdit::textChanged, this, [this, count] {
        m_error->hide();
        count();
    });
    // Typing stops at the limit; a longer stored name may only be shortened, so it is never cut
    // without the user doing it.
    m_keptText = m_field->text();
    QObject::connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() > maxNameLength && text.size() > m_keptText.size()) {
            const int cursor = m_field->cursorPosition();
            const QString allowed
                = m_keptText.size() >= maxNameLength ? m_keptText : text.left(maxNameLength);
            m_field->setText(allowed);
            m_field->setCursorPosition(std::min<int>(cursor, allowed.size()));
        }
        m_keptText = m_field->text();
    });
    m_halfField = new HalfFieldRow(m_body);
    m_halfField->follow(m_activityId);
    if (options.showActivitySelection) {
        body->addSpacing(16);
        auto* label = new QLabel(browserText("strategies.sportActivity"), m_body);
        body->addWidget(label);
        m_activity = makeActivityBox(m_activityId, m_body);
        m_activity->setObjectName(QStringLiteral("strategyActivity"));
        body->addWidget(m_activity);
        QObject::connect(m_activity, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index < 0)
                return;
            m_activityId = m_activity->itemData(index).toString();
            m_halfField->follow(m_activityId);
        });
        body->addWidget(m_halfField);
    } else {
        m_halfField->hide();
    }
    QObject::connect(addButton(browserText("general.cancel")), &QPushButton::clicked, this,
        [this] { cancel(); });
    QObject::connect(
        addButton(confirmLabel, true), &QPushButton::clicked, this, [this] { submit(); });
    QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
    // The name takes the first keys when the dialog opens.
    setFocusProxy(m_field);
    m_field->setFocus();
}

void StrategyNameDialog::showEvent(QShowEvent* event)
{
    BrowserDialogFrame::showEvent(event);
    QWidget* shownIn = parentWidget() ? parentWidget()->window() : nullptr;
    if (shownIn != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = shownIn;
        if (shownIn)
            shownIn->installEventFilter(this);
    }
    fitToWindow();
}

bool StrategyNameDialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_watchedWindow && event->type() == QEvent::Resize)
        || (watched == m_body && event->type() == QEvent::LayoutRequest))
        fitToWindow();
    return BrowserDialogFrame::eventFilter(watched, event);
}

void StrategyNameDialog::fitToWindow()
{
    const QWidget* shownIn = parentWidget() ? parentWidget()->window() : nullptr;
    const QSize room = shownIn ? shownIn->size() : QSize(minimumWidth, 1000);
    const QMargins margins = layout()->contentsMargins();
    const int sides = margins.left() + margins.right();
    // At least 70 % of the window's width, never narrower than the dialog's own least width
    // nor wider than the window.
    const int content = std::max(
        minimumWidth - sides, std::min(room.width() * 7 / 10, room.width() - sides - 32));
    setFixedWidth(content + sides);
    m_body->setFixedWidth(content);
    m_body->layout()->activate();
    m_scroll->setFixedHeight(std::min(m_body->sizeHint().height(), room.height() * 6 / 10));
    adjustSize();
}

std::optional<QString> StrategyNameDialog::validate(const QString& name)
{
    const QString trimmed = trimText(name);
    if (trimmed.isEmpty())
        return browserText("strategies.nameCannotBeEmpty");
    if (trimmed.size() < 3)
        return browserText("strategies.nameTooShort");
    if (trimmed.size() > maxNameLength)
        return browserText("strategies.nameTooLong");
    return std::nullopt;
}

QString StrategyNameDialog::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

bool StrategyNameDialog::showsHalfField() const
{
    return !m_halfField->isHidden();
}

StrategyCreationResult StrategyNameDialog::creationResult() const
{
    // Without the sport choice the switch is hidden; the sport's own starting value stands.
    const bool half = m_activity ? m_halfField->isRequested() : m_halfField->toggle()->isChecked();
    return { trimText(m_field->text()), m_activityId, half };
}

void StrategyNameDialog::submit()
{
    if (const auto refused = validate(m_field->text())) {
        m_error->setText(*refused);
        m_error->show();
        return;
    }
    if (m_forCreation)
        finish(creationResult());
    else
        finish(trimText(m_field->text()));
}

Task<std::optional<QString>> StrategyNameDialog::show(
    QWidget* context, const QString& title, const QString& confirmLabel, const QString& initialName)
{
    auto* dialog = new StrategyNameDialog(title, confirmLabel, initialName);
    const std::any answer
        = co_await showBrowserDialog(context, QStringLiteral("strategyName"), dialog);
    if (const auto* name = std::any_cast<QString>(&answer))
        co_return *name;
    co_return std::nullopt;
}

Task<std::optional<StrategyCreationResult>> StrategyNameDialog::showForCreation(QWidget* context,
    const QString& title, const QString& confirmLabel, const QString& initialName, Options options)
{
    auto* dialog = new StrategyNameDialog(title, confirmLabel, initialName, nullptr, options);
    dialog->m_forCreation = true;
    const std::any answer
        = co_await showBrowserDialog(context, QStringLiteral("strategyName"), dialog);
    if (const auto* result = std::any_cast<StrategyCreationResult>(&answer))
        co_return *result;
    co_return std::nullopt;
}

} // namespace velmora
