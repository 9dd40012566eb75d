#include "presentation/dialogs/activity_choice_fields.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/filter_pill/activity_dropdown.h"
#include "presentation/widgets/editor/properties/panel_controls.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace velmora {

QIcon activityIcon(const QString& activityId, int size)
{
    const FilterIcon icon = activityFilterIcon(activityId);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (icon)
        icon(painter, QRectF(0, 0, size, size));
    return QIcon(pixmap);
}

bool activitySupportsHalfField(const QString& activityId)
{
    const auto activity = ActivityRegistry::instance().tryGet(activityId);
    if (!activity)
        return false;
    // The configuration is a temporary: keep it alive while its settings are read.
    const auto configuration = activity->createDefaultFieldConfiguration();
    const auto& settings = configuration.sportSpecificProperties().json();
    const auto value = settings.find("supportsHalfField");
    return value != settings.end() && value->is_boolean() && value->get<bool>();
}

QComboBox* makeActivityBox(const QString& selected, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const auto& activity : ActivityRegistry::instance().getAllActivities())
        box->addItem(activityIcon(activity->id()), activity->displayName(), activity->id());
    box->setCurrentIndex(box->findData(selected));
    return box;
}

HalfFieldRow::HalfFieldRow(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addSpacing(8);
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(browserText("strategies.halfFieldMode"), this));
    auto* subtitle = new QLabel(browserText("strategies.halfFieldDescription"), this);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 12px;"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    m_switch = new ToggleSwitch(this);
    m_switch->setObjectName(QStringLiteral("halfFieldMode"));
    m_switch->setCheckable(true);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addLayout(row);
}

void HalfFieldRow::follow(const QString& activityId)
{
    const bool supported = activitySupportsHalfField(activityId);
    m_switch->setChecked(supported);
    setVisible(supported);
}

bool HalfFieldRow::isRequested() const
{
    return !isHidden() && m_switch->isChecked();
}

} // namespace velmora
