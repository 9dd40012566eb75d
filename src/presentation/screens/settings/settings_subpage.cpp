/*
 * Lays out a settings subpage as a title bar above a slot that takes the remaining height. Derived
 * pages fill the slot through setBody(), which can be called again for each change of state, while
 * the bar and its shadow object stay the same.
 */
#include "presentation/screens/settings/settings_subpage.h"

#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/scrolled_bar_shadow.h"

#include <QVBoxLayout>

namespace velmora {

SettingsSubpage::SettingsSubpage(state::ProviderContainer& container, routing::AppRouter& router,
    const QString& objectName, const QString& title, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(objectName);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QWidget* bar = makeTitleBar(this, title, [this] { leaveScreen(*m_router); });
    outer->addWidget(bar);
    m_barShadow = ScrolledBarShadow::attach(bar);
    m_content = new QVBoxLayout;
    outer->addLayout(m_content, 1);
}

void SettingsSubpage::setBody(QWidget* body)
{
    // The old body is hidden at once but deleted only from the event loop, so a signal handler
    // inside it may replace it. The new body must therefore be another widget, and not null.
    if (m_shown) {
        m_content->removeWidget(m_shown);
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = body;
    body->setParent(this);
    m_content->addWidget(body, 1);
    m_barShadow->followIn(body);
}

QWidget* SettingsSubpage::centred(QWidget* inside)
{
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->addWidget(inside, 0, Qt::AlignCenter);
    return holder;
}

} // namespace velmora
