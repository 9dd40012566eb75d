#include "presentation/widgets/settings/manage_shares_tile.h"

#include "core/async/scheduler.h"
#include "core/date_time.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t shareIcon = 0xE80D;

} // namespace

QWidget* badgedIcon(char32_t glyph, int64_t count, const QColor& badge, const QColor& color)
{
    auto* holder = new QWidget;
    holder->setFixedSize(30, 28);
    auto* icon = new IconLabel(glyph, 24, holder);
    icon->setColor(color);
    icon->move(0, 4);
    if (count > 0) {
        auto* mark = new QLabel(QString::number(count), holder);
        mark->setObjectName(QStringLiteral("badge"));
        mark->setAlignment(Qt::AlignCenter);
        QFont small = currentTheme().texts.labelSmall.font();
        small.setBold(true);
        mark->setFont(small);
        mark->setStyleSheet(
            QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 0 4px;")
                .arg(badge.name()));
        mark->adjustSize();
        mark->setMinimumWidth(16);
        mark->setFixedHeight(16);
        mark->move(holder->width() - mark->width(), 0);
    }
    return holder;
}

ManageSharesTile::ManageSharesTile(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rebuildNow();
}

QString ManageSharesTile::countText(int64_t live)
{
    if (live <= 0)
        return settingsText("settings.cloudSync.noActiveShares");
    return settingsText(
        live == 1 ? "settings.cloudSync.activeShare" : "settings.cloudSync.activeShares",
        QStringLiteral("count"), QString::number(live));
}

void ManageSharesTile::rebuild()
{
    clearWatches();
    watch(localePreferenceProvider);
    const state::AsyncValue<ShareState> shares = watch(sharesProvider);
    if (m_row) {
        layout()->removeWidget(m_row);
        m_row->hide();
        m_row->deleteLater();
    }
    const AppTheme& theme = currentTheme();
    routing::AppRouter* at = m_router;
    const auto open = [at] { at->push(QStringLiteral("/shares")); };
    const QString title = settingsText("settings.cloudSync.manageShares");
    if (!shares.hasValue() && shares.isLoading()) {
        auto* spinner = new ProgressMark(18);
        spinner->setRunning(true);
        m_row = new SettingsRow({ .icon = shareIcon,
            .title = title,
            .subtitle = settingsText("app.loading"),
            .trailing = spinner });
    } else if (!shares.hasValue() || (shares.value()->error && shares.value()->known.empty())) {
        m_row = new SettingsRow({ .leading
            = badgedIcon(shareIcon, 0, theme.scheme.primary, theme.scheme.onSurfaceVariant),
            .title = title,
            .subtitle = settingsText("settings.cloudSync.unableToLoadShares"),
            .chevron = true,
            .onTap = open });
    } else {
        const int64_t live = shares.value()->liveCountAt(DateTime::now());
        m_row = new SettingsRow(
            { .leading = badgedIcon(shareIcon, live, theme.scheme.primary, theme.scheme.onSurface),
                .title = title,
                .subtitle = countText(live),
                .chevron = true,
                .onTap = open });
    }
    m_row->setParent(this);
    layout()->addWidget(m_row);
}

void ManageSharesTile::showEvent(QShowEvent* event)
{
    HolderWidget::showEvent(event);
    // After the first frame, while still on screen.
    QPointer<ManageSharesTile> self(this);
    Scheduler::current().addPostFrameCallback([self] {
        if (self && self->isVisible())
            runDetached(self->container().notifier(sharesProvider)->refresh());
    });
}

} // namespace velmora
