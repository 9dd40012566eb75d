#include "presentation/widgets/settings/manage_shares_tile.h"

#include "core/async/scheduler.h"
#include "core/date_time.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/settings/badge_label.h"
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
    // As wide as a plain row icon, so the titles line up; the badge sits on the icon's corner.
    auto* holder = new QWidget;
    holder->setFixedSize(24, 28);
    auto* icon = new IconLabel(glyph, 24, holder);
    icon->setColor(color);
    icon->move(0, 4);
    if (count > 0) {
        auto* mark = new BadgeLabel(QString::number(count), badge, Qt::white, 8, holder);
        mark->setObjectName(QStringLiteral("badge"));
        mark->setContentsMargins(4, 0, 4, 0);
        QFont small = currentTheme().texts.labelSmall.font();
        small.setBold(true);
        mark->setFont(small);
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
    const AppTheme& theme = currentTheme();
    const bool loading = !shares.hasValue() && shares.isLoading();
    const bool failed = !loading
        && (!shares.hasValue() || (shares.value()->error && shares.value()->known.empty()));
    const int64_t live = loading || failed ? 0 : shares.value()->liveCountAt(DateTime::now());
    const QString title = settingsText("settings.cloudSync.manageShares");
    // A refresh answers "loading" and then the same list: the row stays as it is.
    const QString shown = QStringLiteral("%1 %2 %3 %4")
                              .arg(loading     ? QStringLiteral("loading")
                                      : failed ? QStringLiteral("failed")
                                               : QString::number(live),
                                  title, QString::number(theme.scheme.onSurface.rgba()))
                              .arg(theme.scheme.primary.rgba());
    if (m_row && shown == m_shown)
        return;
    m_shown = shown;
    if (m_row) {
        layout()->removeWidget(m_row);
        m_row->hide();
        m_row->deleteLater();
    }
    routing::AppRouter* at = m_router;
    const auto open = [at] { at->push(QStringLiteral("/shares")); };
    if (loading) {
        auto* spinner = new ProgressMark(18);
        spinner->setRunning(true);
        m_row = new SettingsRow({ .icon = shareIcon,
                                    .title = title,
                                    .subtitle = settingsText("app.loading"),
                                    .trailing = spinner },
            this);
    } else if (failed) {
        m_row = new SettingsRow(
            { .leading
                = badgedIcon(shareIcon, 0, theme.scheme.primary, theme.scheme.onSurfaceVariant),
                .title = title,
                .subtitle = settingsText("settings.cloudSync.unableToLoadShares"),
                .chevron = true,
                .onTap = open },
            this);
    } else {
        m_row = new SettingsRow(
            { .leading = badgedIcon(shareIcon, live, theme.scheme.primary, theme.scheme.onSurface),
                .title = title,
                .subtitle = countText(live),
                .chevron = true,
                .onTap = open },
            this);
    }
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
