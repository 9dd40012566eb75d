#include "presentation/dialogs/strategy_name_dialog.h"

#include "core/text.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

StrategyNameDialog::StrategyNameDialog(
    const QString& title, const QString& confirmLabel, const QString& initialName, QWidget* parent)
    : BrowserDialogFrame(title, 420, parent)
{
    m_field = new QLineEdit(initialName, this);
    m_field->setMinimumHeight(44);
    m_field->selectAll();
    column()->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: %1").arg(currentTheme().scheme.error.name()));
    m_error->hide();
    column()->addWidget(m_error);
    QObject::connect(addButton(browserText("general.cancel")), &QPushButton::clicked, this,
        [this] { cancel(); });
    QObject::connect(
        addButton(confirmLabel, true), &QPushButton::clicked, this, [this] { submit(); });
    QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
    m_field->setFocus();
}

std::optional<QString> StrategyNameDialog::validate(const QString& name)
{
    const QString trimmed = trimText(name);
    if (trimmed.isEmpty())
        return browserText("strategies.nameCannotBeEmpty");
    if (trimmed.size() < 3)
        return browserText("strategies.nameTooShort");
    if (trimmed.size() > 50)
        return browserText("strategies.nameTooLong");
    return std::nullopt;
}

QString StrategyNameDialog::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void StrategyNameDialog::submit()
{
    if (const auto refused = validate(m_field->text())) {
        m_error->setText(*refused);
        m_error->show();
        return;
    }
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

} // namespace velmora
