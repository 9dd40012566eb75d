#include "presentation/widgets/browser/parts/browser_activity_filter.h"

#include "presentation/helpers/mnemonic_text.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/browser_choices.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace velmora {

BrowserActivityFilterChip::BrowserActivityFilterChip(state::ProviderContainer& container,
    std::function<void(BrowserIdSet)> onChanged, QWidget* parent)
    : HolderWidget(container, parent)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("activityFilter"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(browserText("strategies.activityFilterTitle"));
    setMinimumHeight(40);
    rebuild();
}

void BrowserActivityFilterChip::rebuild()
{
    clearWatches();
    m_ids = watch(strategyBrowserActivityFilterProvider);
    update();
}

QString BrowserActivityFilterChip::label() const
{
    if (m_ids.isEmpty())
        return browserText("strategies.allActivities");
    QStringList names;
    for (const QString& id : m_ids) {
        const auto activity = ActivityRegistry::instance().tryGet(id);
        names.append(activity ? activity->displayName() : id);
    }
    return names.join(QStringLiteral(", "));
}

void BrowserActivityFilterChip::toggle(const QString& activityId)
{
    BrowserIdSet next = m_ids;
    if (next.contains(activityId))
        next.erase(activityId);
    else
        next.insert(activityId);
    if (m_onChanged)
        m_onChanged(std::move(next));
}

void BrowserActivityFilterChip::openMenu()
{
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    QAction* all = menu->addAction(browserText("strategies.allActivities"));
    all->setCheckable(true);
    all->setChecked(m_ids.isEmpty());
    all->setData(QString());
    menu->addSeparator();
    for (const auto& activity : ActivityRegistry::instance().getAllActivities()) {
        QAction* entry = menu->addAction(mnemonicSafe(activity->displayName()));
        entry->setCheckable(true);
        entry->setChecked(m_ids.contains(activity->id()));
        entry->setData(activity->id());
    }
    const QPointer<BrowserActivityFilterChip> self(this);
    QObject::connect(menu, &QMenu::triggered, menu, [self](QAction* action) {
        if (!self)
            return;
        const QString id = action->data().toString();
        if (id.isEmpty()) {
            if (self->m_onChanged)
                self->m_onChanged({});
            return;
        }
        self->toggle(id);
    });
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void BrowserActivityFilterChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        openMenu();
}

void BrowserActivityFilterChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    const QRectF pill = QRectF(rect()).adjusted(2, 4, -2, -4);
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    QColor fill = theme.scheme.primary;
    fill.setAlphaF(m_ids.isEmpty() ? 0.0 : 0.12);
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    paintIcon(painter, QRectF(pill.left() + 8, pill.top(), 20, pill.height()), BrowserIcons::sports,
        theme.scheme.primary, 18);
    const QFont font = theme.texts.labelLarge.font();
    painter.setFont(font);
    painter.setPen(theme.scheme.onSurface);
    const QRectF text(pill.left() + 34, pill.top(), pill.width() - 34 - 28, pill.height());
    painter.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter, browserElided(label(), font, text.width()));
    paintIcon(painter, QRectF(pill.right() - 26, pill.top(), 20, pill.height()),
        BrowserIcons::arrowDropDown, browserMutedColor(), 20);
}

} // namespace velmora
