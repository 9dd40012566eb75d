#include "presentation/widgets/community/community_moderation_menu.h"

#include "core/analytics/analytics_service.h"
#include "core/support/support_mailto.h"
#include "core/utils/handle_utils.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/my_blocks_provider.h"
#include "data/services/community/community_share_service.h"
#include "domain/analytics/analytics_events.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/dialogs/support_address_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/services/community/report_by_email.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/community_report_sheet.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "core/state/provider_container.h"

#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

QString moderationStateLabel(ModerationState state)
{
    switch (state) {
    case ModerationState::visible:
        return {};
    case ModerationState::hidden:
        return CommunityParts::text("community.moderation.stateHidden");
    case ModerationState::removed:
        return CommunityParts::text("community.moderation.stateRemoved");
    }
    return {};
}

CommunityModerationMenu::CommunityModerationMenu(
    state::ProviderContainer& container, routing::AppRouter* router, Config config, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
    , m_config(std::move(config))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = CommunityParts::iconButton(CommunityParts::Icons::moreVert,
        CommunityParts::text("community.moderation.menuTooltip"), m_config.iconColor, 22, this);
    row->addWidget(m_button);
    QObject::connect(m_button, &QToolButton::clicked, this, [this] { runDetached(openMenu()); });
    watch(currentUserIdProvider);
    rebuildNow();
}

std::vector<CommunityModerationMenu::Item> CommunityModerationMenu::items() const
{
    const std::optional<QString> self = container().read(currentUserIdProvider);
    if (self && m_config.authorId == self)
        return {};
    if (self && m_config.handle) {
        const auto profile = container().read(userProfileProvider(*self));
        if (profile.hasValue() && *profile.value() && (*profile.value())->handle == m_config.handle)
            return {};
    }
    std::vector<Item> out;
    if (m_config.postId)
        out.push_back(Item::reportPost);
    if (m_config.handle && !m_config.handle->isEmpty()) {
        out.push_back(Item::reportProfile);
        if (self)
            out.push_back(Item::block);
    }
    return out;
}

Task<void> CommunityModerationMenu::openMenu()
{
    routing::Navigator* navigator = navigatorOf(this);
    const std::vector<Item> offered = items();
    if (!navigator || offered.empty())
        co_return;
    const QString shown
        = m_config.handle ? HandleUtils::formatForDisplay(*m_config.handle) : QString();
    const AppTheme& theme = currentTheme();
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("moderationMenu"));
    list->setAttribute(Qt::WA_StyledBackground);
    list->setStyleSheet(QStringLiteral("#moderationMenu { background: %1; border-radius: 8px; }")
                            .arg(theme.scheme.surfaceContainerHigh.name()));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    for (const Item item : offered) {
        QString label;
        char32_t icon = CommunityParts::Icons::flag;
        switch (item) {
        case Item::reportPost:
            label = CommunityParts::text("community.moderation.menuReportPost");
            break;
        case Item::reportProfile:
            label = CommunityParts::text(
                "community.moderation.menuReportProfile", { { QStringLiteral("handle"), shown } });
            icon = CommunityParts::Icons::personOff;
            break;
        case Item::block:
            label = CommunityParts::text(
                "community.moderation.menuBlock", { { QStringLiteral("handle"), shown } });
            icon = CommunityParts::Icons::block;
            break;
        }
        auto* entry = new QPushButton(label, list);
        entry->setFlat(true);
        entry->setMinimumHeight(48);
        entry->setCursor(Qt::PointingHandCursor);
        entry->setIcon(CommunityParts::glyphIcon(icon, theme.scheme.onSurface, 20));
        entry->setStyleSheet(CommunityParts::menuRowSheet(theme.scheme.onSurface));
        QObject::connect(
            entry, &QPushButton::clicked, list, [list, item] { popModalOf(list, std::any(item)); });
        column->addWidget(entry);
    }
    list->adjustSize();
    const QPoint anchor = m_button->mapTo(navigator, QPoint(m_button->width(), m_button->height()))
        - QPoint(list->sizeHint().width(), 0);
    const auto alive = stillShown();
    const std::any chosen = co_await navigator->showModal(
        routing::Navigator::ModalKind::popup, QStringLiteral("moderationMenu"), list, true, anchor);
    if (!alive)
        co_return;
    if (const auto* item = std::any_cast<Item>(&chosen))
        choose(*item);
}

void CommunityModerationMenu::choose(Item item)
{
    switch (item) {
    case Item::reportPost:
        runDetached(ModerationActions::report(
            this, container(), m_router, ReportPostTarget { *m_config.postId }, m_config.subject));
        return;
    case Item::reportProfile:
        runDetached(ModerationActions::report(
            this, container(), m_router, ReportProfileTarget { *m_config.handle }, std::nullopt));
        return;
    case Item::block:
        runDetached(
            ModerationActions::block(this, container(), *m_config.handle, m_config.onBlocked));
        return;
    }
}

void CommunityModerationMenu::rebuild()
{
    const std::optional<QString> self = container().read(currentUserIdProvider);
    if (self && m_config.handle) {
        clearWatches();
        watch(currentUserIdProvider);
        watch(userProfileProvider(*self));
    }
    setVisible(!items().empty());
}

ModerationBanner::ModerationBanner(
    ModerationState state, std::optional<QString> reason, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ModerationBanner"));
    if (state == ModerationState::visible) {
        hide();
        return;
    }
    const AppTheme& theme = currentTheme();
    // The error's container on the page the banner stands on, its ink readable.
    const ContainerColours colours
        = Tones::containerOn(theme.scheme.error, theme.scaffoldBackground);
    const QColor ground = colours.fill;
    const QColor ink = colours.ink;
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ground);
    setPalette(palette);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    auto* icon = new IconLabel(CommunityParts::Icons::gavel, 22, this);
    icon->setColor(ink);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(CommunityParts::plainLabel(moderationStateLabel(state), ink, 14, 700, this));
    if (reason && !reason->isEmpty()) {
        auto* why = CommunityParts::plainLabel(*reason, ink, 13, 400, this);
        why->setWordWrap(true);
        column->addWidget(why);
    }
    QColor faded = ink;
    faded.setAlphaF(0.8);
    auto* hint = CommunityParts::plainLabel(CommunityParts::text("community.moderation.appealHint",
                                                { { QStringLiteral("email"), supportAddress() } }),
        faded, 12, 400, this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    row->addLayout(column, 1);
}

} // namespace velmora
