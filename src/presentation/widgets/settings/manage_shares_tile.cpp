/*
 * Builds the settings rows that carry a count, and the share tile that uses them. A tile's rebuild
 * reduces its provider's state to a Shown, and showCount compares that with the present row before
 * it makes another. Showing the share tile asks for a refresh, whose outcome comes back through
 * the watch on sharesProvider and so through rebuild.
 */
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

// The widget is returned without a parent, so the caller must give it one or delete it.
QWidget* badgedIcon(char32_t glyph, int64_t count, const QColor& badge, const QColor& color)
{
    // As wide as a plain row icon, so the titles line up; the badge sits on the icon's corner.
    auto* holder = new QWidget;
    holder->setFixedSize(24, 28);
    auto* icon = new IconLabel(glyph, 24, holder);
    icon->setColor(color);
    // The 24 px icon sits at the bottom of the 28 px holder, leaving 4 px above it for the badge
    // to stand out.
    icon->move(0, 4);
    if (count > 0) {
        auto* mark = new BadgeLabel(QString::number(count), badge, Qt::white, 8, holder);
        mark->setObjectName(QStringLiteral("badge"));
        mark->setContentsMargins(4, 0, 4, 0);
        QFont small = currentTheme().texts.labelSmall.font();
        small.setBold(true);
        mark->setFont(small);
        // Measured only after font and margins are set, since both change the size. The move comes
        // last because it needs the final width: a badge 16 wide lands at x 8.
        mark->adjustSize();
        mark->setMinimumWidth(16);
        mark->setFixedHeight(16);
        mark->move(holder->width() - mark->width(), 0);
    }
    return holder;
}

CountTile::CountTile(state::ProviderContainer& container, QWidget* parent)
    : HolderWidget(container, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void CountTile::showCount(const Shown& shown)
{
    const AppTheme& theme = currentTheme();
    // The colours belong to the key because they are fixed in the row when it is built, so a theme
    // change must replace it. The icon and `open` are not in it: a change in those alone keeps the
    // old row with its old action.
    const QString key
        = QStringLiteral("%1 %2 %3 %4 %5")
              .arg(shown.loading     ? QStringLiteral("loading")
                      : shown.failed ? QStringLiteral("failed")
                                     : QString::number(shown.count),
                  shown.title, shown.text, QString::number(theme.scheme.onSurface.rgba()))
              .arg(theme.scheme.primary.rgba());
    if (m_row && key == m_shown)
        return;
    m_shown = key;
    if (m_row) {
        layout()->removeWidget(m_row);
        // Hidden at once and deleted later: the old row would otherwise stay visible until the
        // event loop runs, and it may be the very row whose press is being handled.
        m_row->hide();
        m_row->deleteLater();
    }
    if (shown.loading) {
        auto* spinner = new ProgressMark(18);
        spinner->setRunning(true);
        m_row = new SettingsRow({ .icon = shown.icon,
                                    .title = shown.title,
                                    .subtitle = settingsText("app.loading"),
                                    .trailing = spinner },
            this);
    } else {
        m_row = new SettingsRow(
            { .leading
                = badgedIcon(shown.icon, shown.failed ? 0 : shown.count, theme.scheme.primary,
                    shown.failed ? theme.scheme.onSurfaceVariant : theme.scheme.onSurface),
                .title = shown.title,
                .subtitle = shown.text,
                .chevron = true,
                .onTap = shown.open },
            this);
    }
    layout()->addWidget(m_row);
}

ManageSharesTile::ManageSharesTile(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : CountTile(container, parent)
    , m_router(&router)
{
    rebuildNow();
}

QString ManageSharesTile::countText(int64_t live)
{
    if (live <= 0)
        return settingsText("settings.cloudSync.noActiveShares");
    return settingsText(
        "settings.cloudSync.activeShares", QStringLiteral("count"), QString::number(live));
}

void ManageSharesTile::rebuild()
{
    clearWatches();
    watch(localePreferenceProvider);
    const state::AsyncValue<ShareState> shares = watch(sharesProvider);
    const bool loading = !shares.hasValue() && shares.isLoading();
    // An error alone is no failure here: while some shares are known, their count is shown and the
    // error is passed over.
    const bool failed = !loading
        && (!shares.hasValue() || (shares.value()->error && shares.value()->known.empty()));
    // Counted for the moment of this rebuild, since whether a link is live depends on the time.
    const int64_t live = loading || failed ? 0 : shares.value()->liveCountAt(DateTime::now());
    // The action captures the router and not the tile, so the router must outlive the row.
    routing::AppRouter* at = m_router;
    // A refresh answers "loading" and then the same list: the row stays as it is.
    showCount({ .loading = loading,
        .failed = failed,
        .count = live,
        .icon = ShellIcons::share,
        .title = settingsText("settings.cloudSync.manageShares"),
        .text = failed ? settingsText("settings.cloudSync.unableToLoadShares") : countText(live),
        .open = [at] { at->push(QStringLiteral("/shares")); } });
}

void ManageSharesTile::showEvent(QShowEvent* event)
{
    CountTile::showEvent(event);
    // After the first frame, while still on screen.
    QPointer<ManageSharesTile> self(this);
    // The tile may be deleted or hidden before the callback runs, hence the guarded pointer and
    // the visibility check. The refresh is not awaited.
    Scheduler::current().addPostFrameCallback([self] {
        if (self && self->isVisible())
            runDetached(self->container().notifier(sharesProvider)->refresh());
    });
}

} // namespace velmora
