#include "presentation/widgets/planner/planner_parts.h"

#include "i18n/date_skeleton.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "core/async/task.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

QString plannerText(const char* keyPath)
{
    return browserText(keyPath);
}

QString plannerText(const char* keyPath, const i18n::TextArgs& args)
{
    return browserText(keyPath, args);
}

QString planTypeName(TrainingPlanType type)
{
    switch (type) {
    case TrainingPlanType::match:
        return plannerText("training.typeMatch");
    case TrainingPlanType::review:
        return plannerText("training.typeReview");
    case TrainingPlanType::training:
        break;
    }
    return plannerText("training.typeTraining");
}

QString planDayText(const DateTime& at)
{
    return i18n::formatDateSkeleton(at, u"yMMMEd");
}

QString planScheduleText(const DateTime& at)
{
    return planDayText(at) + u' ' + i18n::formatDateSkeleton(at, u"jm");
}

PlanTypeBadge::PlanTypeBadge(
    TrainingPlanType type, QColor background, QColor foreground, QWidget* parent)
    : QLabel(planTypeName(type), parent)
{
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px;"
                                 " padding: 2px 6px; font-size: 11px; font-weight: 600; }")
                      .arg(background.name(QColor::HexArgb), foreground.name()));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

PlanTapCard::PlanTapCard(const QString& name, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent)
    , m_onTap(std::move(onTap))
{
    const AppTheme& theme = currentTheme();
    setObjectName(QStringLiteral("planTapCard"));
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        QStringLiteral("#planTapCard { border: 1px solid %1; border-radius: 12px;"
                       " background: %2; }")
            .arg(theme.scheme.outlineVariant.name(), theme.scheme.surfaceContainer.name()));
}

void PlanTapCard::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void PlanTapCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        m_onTap();
}

PlannerPage::PlannerPage(state::ProviderContainer& container, routing::AppRouter& router,
    const QString& objectName, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 12, 0);
    row->addWidget(makeTitleBar(
                       bar, QString(), [this] { leaveScreen(*m_router); }, &m_title),
        1);
    m_title->setTextFormat(Qt::PlainText);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    row->addLayout(m_actions);
    outer->addWidget(bar);
    m_content = new QVBoxLayout;
    outer->addLayout(m_content, 1);
}

QString PlannerPage::title() const
{
    return m_title->text();
}

void PlannerPage::setTitle(const QString& title)
{
    m_title->setText(title);
}

void PlannerPage::clearActions()
{
    while (QLayoutItem* item = m_actions->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QWidget* PlannerPage::addAction(
    const QString& tooltip, char32_t icon, std::function<void()> onClick)
{
    auto* button = new QToolButton(this);
    button->setFont(iconFont(22));
    button->setText(QString::fromUcs4(&icon, 1));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, button, [onClick] { onClick(); });
    m_actions->addWidget(button);
    return button;
}

void PlannerPage::setBody(QWidget* body)
{
    if (m_shown) {
        m_content->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = body;
    body->setParent(this);
    m_content->addWidget(body, 1);
    body->show();
}

QWidget* PlannerPage::centredText(const QString& text)
{
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    auto* label = new QLabel(text, holder);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Centred across the page; a wrapped label would otherwise shrink to its narrowest.
    column->addStretch(1);
    column->addWidget(label);
    column->addStretch(1);
    return holder;
}

Task<bool> openPlannerDialog(QDialog* dialog)
{
    Completer<bool> done;
    const AppTheme& theme = currentTheme();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAutoFillBackground(true);
    dialog->setStyleSheet(
        QStringLiteral("QDialog { background: %1; border: 1px solid %2; border-radius: 12px; }"
                       " QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid %3;"
                       " border-radius: 3px; background: %1; }"
                       " QCheckBox::indicator:checked { background: %3; }")
            .arg(theme.scheme.surface.name(), theme.scheme.outlineVariant.name(),
                theme.scheme.primary.name()));
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog,
        [done](int result) { done.complete(result == QDialog::Accepted); });
    dialog->open();
    return done.task();
}

namespace {

QDialogButtonBox* okCancel(QDialog* dialog, const QString& okText)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(plannerText("general.cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QDate localDay(const DateTime& at)
{
    return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).date();
}

} // namespace

Task<std::optional<QString>> showObjectiveDialog(QWidget* context, const QString& initial)
{
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("objectiveDialog"));
    dialog->setWindowTitle(plannerText("training.objectives"));
    auto* column = new QVBoxLayout(dialog);
    auto* field = new QLineEdit(initial, dialog);
    field->setPlaceholderText(plannerText("training.objectiveHint"));
    field->setAccessibleName(plannerText("training.objectives"));
    column->addWidget(field);
    column->addWidget(okCancel(dialog, plannerText("general.add")));
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    auto text = std::make_shared<QString>(initial);
    QObject::connect(
        field, &QLineEdit::textChanged, dialog, [text](const QString& t) { *text = t; });
    field->setFocus();
    const bool accepted = co_await openPlannerDialog(dialog);
    const QString trimmed = text->trimmed();
    if (!accepted || trimmed.isEmpty())
        co_return std::nullopt;
    co_return trimmed;
}

DateTime clampedScheduleDay(const DateTime& initial, const DateTime& first, const DateTime& last)
{
    if (initial.isBefore(first))
        return first;
    if (initial.isAfter(last))
        return last;
    return initial;
}

Task<std::optional<DateTime>> pickPlanSchedule(
    QWidget* context, DateTime initial, DateTime first, DateTime last)
{
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("schedulePicker"));
    dialog->setWindowTitle(plannerText("training.setScheduleDate"));
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setMinimumDate(localDay(first));
    calendar->setMaximumDate(localDay(last));
    calendar->setSelectedDate(localDay(clampedScheduleDay(initial, first, last)));
    column->addWidget(calendar);
    auto* time = new QTimeEdit(dialog);
    time->setAccessibleName(QStringLiteral("Time"));
    time->setTime(QDateTime::fromMSecsSinceEpoch(initial.millisecondsSinceEpoch()).time());
    column->addWidget(time);
    column->addWidget(okCancel(dialog, plannerText("general.ok")));
    auto picked = std::make_shared<QDateTime>();
    // Read before the dialog's answer is handed on (finished comes before accepted).
    QObject::connect(dialog, &QDialog::finished, dialog, [picked, calendar, time](int) {
        const QTime t = time->time();
        *picked = QDateTime(calendar->selectedDate(), QTime(t.hour(), t.minute()));
    });
    const bool accepted = co_await openPlannerDialog(dialog);
    if (!accepted || !picked->isValid())
        co_return std::nullopt;
    co_return DateTime::fromMillisecondsSinceEpoch(picked->toMSecsSinceEpoch());
}

} // namespace velmora
