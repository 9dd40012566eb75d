/*
 * Shows the members the user has blocked and lets each one be unblocked. The constructor watches
 * the locale and the block list and builds the page for the first time; after that, rebuild()
 * turns the current state of the list into one of four bodies and records which one in m_body. The
 * static helpers derive a row's texts from one BlockedUser, and the avatar letter is taken from
 * the name that shownName() has already chosen. Retry and pulling down do not touch the page
 * themselves: they invalidate myBlocksProvider. Unblocking runs as a detached task through
 * ModerationActions.
 */
#include "presentation/screens/settings/blocked_accounts_screen.h"

#include "core/utils/handle_utils.h"
#include "data/providers/community/my_blocks_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "i18n/app_locale.h"
#include "i18n/date_skeleton.h"
#include "i18n/locale_settings.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace velmora {

BlockedAccountsScreen::BlockedAccountsScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSubpage(container, router, QStringLiteral("BlockedAccountsScreen"),
        settingsText("community.moderation.blockedAccountsTitle"), parent)
{
    // Watched once: the list is loaded again only when asked to.
    watch(localePreferenceProvider);
    // Both watches are set before the first build. rebuild() only reads the list, so this watch is
    // what ties the page to later changes of it.
    watch(myBlocksProvider);
    // Runs in this constructor's body, where a virtual call already reaches this class's
    // rebuild(); from the base constructor it would not.
    rebuildNow();
}

QString BlockedAccountsScreen::shownName(const BlockedUser& user)
{
    if (user.handle && !user.handle->isEmpty())
        return HandleUtils::formatForDisplay(*user.handle);
    if (user.displayName && !user.displayName->isEmpty())
        return *user.displayName;
    return settingsText("community.moderation.formerMember");
}

QString BlockedAccountsScreen::avatarLetter(const QString& shownName)
{
    // Works on a copy, from which only the first "@" is taken out, wherever it stands. "@mira"
    // becomes "mira" and gives "M"; "@" alone leaves nothing and gives "?".
    QString rest = shownName;
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (at >= 0)
        rest.remove(at, 1);
    if (rest.isEmpty())
        return QStringLiteral("?");
    // Cuts at a grapheme boundary, not after one QChar: an emoji takes two or more code units and
    // an accent may be a combining mark of its own, and half of either would draw as a broken
    // sign. If no boundary is found the result is -1, and one code unit is taken. Upper-casing can
    // lengthen the text: "ß" becomes "SS".
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
    const qsizetype end = graphemes.toNextBoundary();
    return rest.left(end > 0 ? end : 1).toUpper();
}

QString BlockedAccountsScreen::blockedSince(const BlockedUser& user)
{
    // The day on the user's own clock, in the locale's own order and words.
    const QString date = i18n::formatDateSkeleton(user.createdAt.toLocal(), u"yMMMd");
    // The date goes in by name, so each translation can put it where its grammar wants it. Because
    // the time was made local first, a block at 23:30 UTC on 4 May reads 5 May for a user two
    // hours ahead.
    return settingsText("community.moderation.blockedSince", QStringLiteral("date"), date);
}

void BlockedAccountsScreen::rebuild()
{
    const state::AsyncValue<std::vector<BlockedUser>> blocks = container().read(myBlocksProvider);
    const AppTheme& theme = currentTheme();
    // The order of the tests matters. A value that is present wins over loading, so a list already
    // on show stays there while it is loaded again; the spinner is for a load with nothing to show
    // yet. In the second branch there is neither a value nor a load under way, which leaves
    // failure. Only after that may value() be dereferenced.
    if (blocks.isLoading() && !blocks.hasValue()) {
        m_body = Body::loading;
        auto* spinner = new ProgressMark(36);
        spinner->setRunning(true);
        setBody(centred(spinner));
    } else if (!blocks.hasValue()) {
        m_body = Body::failed;
        auto* retry = new QPushButton(settingsText("general.retry"));
        retry->setProperty("buttonKind", QStringLiteral("tonal"));
        retry->setCursor(Qt::PointingHandCursor);
        state::ProviderContainer* held = &container();
        // The button is its own connection context, so the connection ends with it. The closure
        // holds the container and not the screen; the container must outlive the button.
        QObject::connect(
            retry, &QPushButton::clicked, retry, [held] { held->invalidate(myBlocksProvider); });
        setBody(new EmptyState({ .icon = ShellIcons::cloudOff,
            .title = settingsText("community.moderation.loadFailed"),
            .action = retry }));
    } else if (blocks.value()->empty()) {
        m_body = Body::empty;
        setBody(new EmptyState({ .icon = ShellIcons::block,
            .title = settingsText("community.moderation.blockedAccountsEmpty") }));
    } else {
        m_body = Body::list;
        auto* scroll = new QScrollArea(this);
        state::ProviderContainer* held = &container();
        // A pull (or F5) loads the list again and ends at once.
        new PullRefreshWatch(*scroll, [held] {
            held->invalidate(myBlocksProvider);
            return Task<void>::ready();
        });
        scroll->setObjectName(QStringLiteral("blockedList"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The sheet names the scroll area and, two levels down, the list inside its viewport, so
        // that the page's background shows through. It matches by object name, so the name set
        // above and the selector must change together.
        scroll->setStyleSheet(QStringLiteral(
            "#blockedList, #blockedList > QWidget > QWidget { background: transparent; }"));
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        bool first = true;
        for (const BlockedUser& user : *blocks.value()) {
            // A divider goes before each row but the first, so three members get two dividers and
            // a single one gets none.
            if (!first) {
                auto* divider = new QFrame(list);
                divider->setFrameShape(QFrame::HLine);
                divider->setLineWidth(dividerThickness());
                divider->setStyleSheet(
                    QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
                rows->addWidget(divider);
            }
            first = false;
            const QString name = shownName(user);
            auto* letter = new QLabel(avatarLetter(name));
            letter->setObjectName(QStringLiteral("avatar"));
            // A side of 40 with the corner radius of 20 set below makes a circle; change one and
            // the other has to follow at half the size.
            letter->setFixedSize(40, 40);
            letter->setAlignment(Qt::AlignCenter);
            // The high surface container: a neutral one on the page.
            letter->setStyleSheet(
                QStringLiteral("%1 border-radius: 20px;")
                    .arg(Tones::containerRules(Tones::containerOn(
                        theme.scheme.onSurfaceVariant, theme.scaffoldBackground))));
            auto* unblockButton = new QPushButton(settingsText("community.moderation.unblock"));
            unblockButton->setProperty("buttonKind", QStringLiteral("text"));
            unblockButton->setCursor(Qt::PointingHandCursor);
            // The member is captured by value: `user` refers into `blocks`, which is gone once
            // rebuild() returns, while the click comes later.
            QObject::connect(unblockButton, &QPushButton::clicked, this,
                [this, user] { runDetached(unblock(user)); });
            rows->addWidget(new SettingsRow({ .leading = letter,
                                                .title = name,
                                                .subtitle = blockedSince(user),
                                                .trailing = unblockButton },
                list));
        }
        // Takes up the spare height, so that a few rows stay together at the top instead of
        // spreading over the page.
        rows->addStretch(1);
        scroll->setWidget(list);
        setBody(scroll);
    }
}

// Takes the member by value because a coroutine keeps its parameters in its own frame: the task
// may still be running when the button and its closure are gone. No row is removed here; the page
// changes with the next rebuild().
Task<void> BlockedAccountsScreen::unblock(BlockedUser user)
{
    co_await ModerationActions::unblock(this, container(), std::move(user));
}

void BlockedAccountsScreen::registerRoute()
{
    // Has to run before the router is asked for this name. The screen gets the router's own
    // container, so both work on the same providers.
    routing::AppRouter::setScreenFactory(QStringLiteral("blocked-accounts"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new BlockedAccountsScreen(router.container(), router, parent);
        });
}

} // namespace velmora
