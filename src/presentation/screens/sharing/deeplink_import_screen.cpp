/*
 * Takes an import link from the route or from the pending link, then waits for the user's role
 * before it opens the import dialog. rebuild() picks the step from the role's state and starts it
 * after the frame: the import at once when a role is stored, the role question first when none is.
 * m_dialogShown lets only one such flow start per screen, and the flow ends by navigating
 * elsewhere. Work that resumes later first checks a weak pointer to m_alive.
 */
#include "presentation/screens/sharing/deeplink_import_screen.h"

#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/dialogs/sharing/import_strategy_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/detached_task.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/async/scheduler.h"
#include "core/links/app_link.h"
#include "core/links/deeplink_manager.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QColor darkBackground(0x12, 0x12, 0x12);
const QColor lightBlue(0x29, 0xB6, 0xF6);

QColor dimWhite()
{
    QColor white(Qt::white);
    white.setAlphaF(0.7);
    return white;
}

// "Welcome to Velmora!" with the two roles; closes with the chosen one.
QWidget* roleChoice()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("import_role_dialog"));
    // The page's own dark ground, on the rounded dialog ground every dialog stands on.
    paintRoundedDialogGround(box, 28, darkBackground);
    box->setFixedWidth(380);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 22, 16, 12);
    column->setSpacing(12);
    column->addWidget(SharingParts::label(
        SharingParts::text("onboarding.welcomeTitle") + QLatin1Char('!'), Qt::white, 20, 700, box));
    column->addWidget(SharingParts::label(
        SharingParts::text("strategies.selectRoleToImport"), dimWhite(), 14, 400, box));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const auto& [key, role] : { std::pair { "welcome.coach.role", UserRole::coach },
             { "welcome.player.role", UserRole::player } }) {
        auto* button = new QPushButton(SharingParts::text(key), box);
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        button->setProperty("buttonKind", QStringLiteral("text"));
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 12px; "
                           "font-weight: 600; background: transparent; }")
                .arg(lightBlue.name()));
        // The click comes long after the loop's pairs are gone, so the handler keeps its own copy
        // of the role.
        const UserRole picked = role;
        QObject::connect(button, &QPushButton::clicked, box, [box, picked] {
            // The result must be stored as exactly a UserRole, because
            // showRoleSelectionThenImport() casts to that type and takes anything else as no
            // choice.
            if (routing::Navigator* navigator = navigatorOf(box))
                navigator->popRoute(box, std::any(picked));
        });
        row->addWidget(button);
    }
    column->addLayout(row);
    box->adjustSize();
    return box;
}

} // namespace

// Returns the text unchanged when it parses as strategy data or a cloud share. Missing text, text
// that does not parse and links of other kinds all give nullopt, which sends the screen to "/".
std::optional<QString> DeeplinkImportScreen::acceptedLink(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const std::optional<AppLink> parsed = AppLinkParser::tryParse(*text);
    if (!parsed
        || (parsed->kind() != AppLinkKind::strategyData
            && parsed->kind() != AppLinkKind::cloudShare))
        return std::nullopt;
    return text;
}

DeeplinkImportScreen::DeeplinkImportScreen(state::ProviderContainer& container,
    routing::AppRouter& router, std::optional<QString> rawLink, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("DeeplinkImportScreen"));
    setAutoFillBackground(true);
    // The automatic background fill paints the palette's Window colour, so the dark ground is set
    // there.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, darkBackground);
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* spinner = new ProgressMark(36, this);
    // The page's own light blue on its dark ground, whatever the theme's accent.
    spinner->setColor(lightBlue);
    spinner->setRunning(true);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    m_text = SharingParts::label(QString(), dimWhite(), 16, 400, this);
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text);
    column->addStretch(1);

    // The pending link is consumed only when the route brought none or an empty one; with a link
    // in the route it stays pending.
    if (!rawLink || rawLink->isEmpty()) {
        if (const std::optional<PendingLink> pending = DeeplinkManager::consumePending())
            rawLink = pending->raw;
    }
    m_link = acceptedLink(rawLink);
    if (!m_link) {
        // The screen may be destroyed before the frame ends, and the weak pointer tells the
        // callback so. Navigation waits for the frame because the route's factory has not yet
        // returned this widget to the router.
        const std::weak_ptr<bool> alive = m_alive;
        Scheduler::current().addPostFrameCallback([this, alive] {
            if (!alive.expired())
                m_router->go(QStringLiteral("/"));
        });
    }
    rebuildNow();
}

DeeplinkImportScreen::~DeeplinkImportScreen()
{
    *m_alive = false;
}

void DeeplinkImportScreen::rebuild()
{
    // The role is watched anew on each rebuild, so the former watch is dropped first. The new one
    // is made before the early return below, so later role changes still arrive.
    clearWatches();
    const state::AsyncValue<std::optional<UserRole>> role = watch(userRoleManagerProvider);
    // Once a flow has begun, a rebuild only changes the text. The flow causes one itself when it
    // stores the chosen role, and without this test that would queue a second import dialog.
    if (!m_link || m_dialogShown) {
        m_text->setText(SharingParts::text("strategies.processingLoading"));
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    const QString link = *m_link;
    // The outer value says the role has loaded, the inner one that a role was ever chosen. A
    // loaded but empty role fails this test and falls to the next branch, which asks, as does a
    // failed load.
    if (role.hasValue() && *role.value()) {
        m_text->setText(SharingParts::text("strategies.openingImportDialog"));
        const UserRole chosen = **role.value();
        Scheduler::current().addPostFrameCallback([this, alive, chosen, link] {
            // The flag is set here and not when the callback is queued, so several rebuilds within
            // one frame may each queue one. The first to run wins and the others return.
            if (alive.expired() || m_dialogShown)
                return;
            m_dialogShown = true;
            runDetached(showImportDialog(chosen, link));
        });
    } else if (role.hasValue() || role.hasError()) {
        m_text->setText(SharingParts::text("strategies.preparingImport"));
        Scheduler::current().addPostFrameCallback([this, alive, link] {
            if (alive.expired() || m_dialogShown)
                return;
            m_dialogShown = true;
            runDetached(showRoleSelectionThenImport(link));
        });
    } else {
        // Still loading: nothing is queued, and the watch brings the rebuild that goes on.
        m_text->setText(SharingParts::text("errors.loadingProfile"));
    }
}

Task<void> DeeplinkImportScreen::showImportDialog(UserRole role, QString link)
{
    const std::weak_ptr<bool> alive = m_alive;
    if (alive.expired())
        co_return;
    // Copied to a local so that the navigate callback depends on the router alone and not on this
    // screen.
    routing::AppRouter* router = m_router;
    ImportStrategyDialog::Inputs inputs;
    inputs.role = role;
    inputs.initialLink = link;
    inputs.navigate = [router](const QString& location) { router->push(location); };
    Task<std::optional<Strategy>> importing = ImportStrategyDialog::show(this, container(), inputs);
    const std::optional<Strategy> imported = co_await importing;
    if (alive.expired())
        co_return;
    if (imported) {
        router->go(QStringLiteral("/strategy-editor/") + imported->id());
        co_return;
    }
    // A share link was handed to its own page: the user stays there.
    if (AppLinkParser::tryParse(link)
        && AppLinkParser::tryParse(link)->kind() == AppLinkKind::cloudShare
        && !router->navigator()->currentLocation().startsWith(QStringLiteral("/deeplink-import")))
        co_return;
    // Reached when the dialog closed without a strategy and the user is still here: a coach lands
    // on "/coach", any other role on "/player".
    router->go(role == UserRole::coach ? QStringLiteral("/coach") : QStringLiteral("/player"));
}

Task<void> DeeplinkImportScreen::showRoleSelectionThenImport(QString link)
{
    const std::weak_ptr<bool> alive = m_alive;
    const StillShown shown = stillShown();
    routing::Navigator* navigator = navigatorOf(this);
    if (alive.expired() || !navigator)
        co_return;
    Task<std::any> asking = navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("import-role"), roleChoice(), false);
    // Two things can end during this wait: the screen itself, told by `alive`, and its being
    // shown, told by `shown`. Both are taken before the wait, while the screen certainly exists.
    const std::any answer = co_await asking;
    // A window closing takes the dialog down with it: nothing is left to navigate.
    if (alive.expired() || !shown)
        co_return;
    const auto* role = std::any_cast<UserRole>(&answer);
    // Closing without a pick gives no UserRole, so nothing is stored and the link is given up for
    // "/".
    if (!role) {
        m_router->go(QStringLiteral("/"));
        co_return;
    }
    const UserRole chosen = *role;
    // The role is stored before the import opens, so the choice remains even if the import is then
    // dismissed.
    Task<void> storing = container().notifier(userRoleManagerProvider)->setRole(chosen);
    co_await storing;
    Task<void> pause = Scheduler::current().delay(Scheduler::Milliseconds(50));
    co_await pause;
    // One check covers both waits above, since nothing between them touches the screen. It must
    // come before showImportDialog(), which reads members straight away.
    if (alive.expired())
        co_return;
    Task<void> importing = showImportDialog(chosen, link);
    co_await importing;
}

void DeeplinkImportScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("deeplink-import"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router,
            QWidget* parent) -> QWidget* {
            // A missing or null argument becomes nullopt, which makes the constructor look for a
            // pending link; an empty string has the same effect there.
            const QVariant raw = arguments.value(QStringLiteral("rawLink"));
            std::optional<QString> link;
            if (raw.isValid() && !raw.isNull())
                link = raw.toString();
            return new DeeplinkImportScreen(router.container(), router, link, parent);
        });
}

} // namespace velmora
