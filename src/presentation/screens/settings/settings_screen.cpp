#include "presentation/screens/settings/settings_screen.h"

#include "core/app_version.h"
#include "core/network/error_text.h"
#include "core/support/support_mailto.h"
#include "data/providers/home/coach_home_markers.h"
#include "data/providers/home/player_home_markers.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/update/app_update_controller.h"
#include "presentation/dialogs/support_address_dialog.h"
#include "presentation/providers/messages/app_messages_controller.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/leave_keys.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/help/help_centre_screen.h"
#include "presentation/screens/settings/blocked_accounts_screen.h"
#include "presentation/screens/settings/notification_settings_screen.h"
#include "presentation/screens/settings/settings_about_views.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/settings/settings_sections.h"
#include "presentation/screens/user_profile_screen.h"
#include "presentation/services/tutorial_completion.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_manager.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/common/help_button.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/tutorial/onboarding_state.h"
#include "presentation/widgets/update/update_widgets.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char32_t replayIcon = 0xE042;

// The version row's chevron, with a dot on its corner while an update is ready to install.
QWidget* versionChevron(bool updateReady)
{
    const AppTheme& theme = currentTheme();
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("versionChevron"));
    holder->setFixedSize(24, 24);
    auto* chevron = new IconLabel(SettingsIcons::chevronRight, 24, holder);
    chevron->setObjectName(QStringLiteral("chevron"));
    chevron->setColor(theme.scheme.onSurfaceVariant);
    if (updateReady) {
        auto* dot = new QFrame(holder);
        dot->setObjectName(QStringLiteral("updateDot"));
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 4px;").arg(theme.scheme.primary.name()));
        dot->move(holder->width() - dot->width(), 0);
    }
    return holder;
}

// Both homes offer their lessons again: the "tutorials skipped" markers of the coach and the
// player are cleared.
Task<void> restoreHomeTutorials(state::ProviderContainer& held)
{
    Task<void> coach = held.notifier(coachHomeMarkersManagerProvider)->restoreTutorials();
    co_await coach;
    Task<void> player = held.notifier(playerHomeMarkersManagerProvider)->restoreTutorials();
    co_await player;
}

// The about card: the version the page reads, the resets of the tours and the lessons, and
// the ways to the help centre, the licences and support.
class SettingsAboutSection : public SettingsSection {
public:
    SettingsAboutSection(state::ProviderContainer& container, routing::AppRouter& router,
        const SettingsScreen& screen, QWidget* parent)
        : SettingsSection(container, router, parent)
        , m_screen(&screen)
    {
        rebuildNow();
    }
    void refresh() { rebuildNow(); }

protected:
    void rebuild() override
    {
        clearWatches();
        watch(localePreferenceProvider);
        const std::optional<UpdateNotice> notice = watch(updateNoticeProvider);
        const bool updateReady = notice && notice->kind == UpdateNotice::Kind::ready;
        clearCards();
        SettingsSectionCard* card
            = addCard(outlined(ShellIcons::info), settingsText("settings.about"));
        const QString version = m_screen->version();
        const QString shown = version.isEmpty()
            ? settingsText("settings.aboutSection.versionNumber")
            : version + QStringLiteral(" (Build ") + m_screen->buildNumber() + QLatin1Char(')');
        card->addRow({ .icon = SettingsIcons::info,
            .title = settingsText("settings.aboutSection.version"),
            .subtitle = shown,
            .trailing = versionChevron(updateReady),
            .onTap = [this] { runDetached(showAboutDialog(this, versionText())); } });
        card->addRow(new UpdateSettingsTile(container(), card));
        card->addRow(new BetaChannelTile(container(), card));
        card->addRow({ .icon = ShellIcons::restartAlt,
            .title = settingsText("settings.aboutSection.resetOnboarding"),
            .subtitle = settingsText("settings.aboutSection.showFeatureToursAgain"),
            .chevron = true,
            .onTap = [this] { runDetached(resetOnboarding()); } });
        card->addRow({ .icon = replayIcon,
            .title = settingsText("settings.help.resetTutorial"),
            .subtitle = settingsText("settings.help.showAllHintsAgain"),
            .chevron = true,
            .onTap = [this] { runDetached(resetTutorial()); } });
        routing::AppRouter* at = &router();
        card->addRow({ .icon = SettingsIcons::helpOutline,
            .title = settingsText("settings.help.helpCenter"),
            .subtitle = settingsText("settings.help.faqsAndGuides"),
            .chevron = true,
            .onTap = [at] { openHelpCentre(*at, HelpSource::settings, FaqCategory::account); } });
        card->addRow({ .icon = ShellIcons::description,
            .title = settingsText("settings.aboutSection.openSourceLicenses"),
            .subtitle = settingsText("settings.aboutSection.viewThirdPartyLicenses"),
            .chevron = true,
            .onTap = [this] { runDetached(showLicencePage(this, versionText())); } });
        state::ProviderContainer* held = &container();
        card->addRow({ .icon = ShellIcons::supportAgent,
            .title = settingsText("settings.aboutSection.contactSupport"),
            .subtitle = settingsText("settings.aboutSection.getHelpReport"),
            .chevron = true,
            .onTap = [this, held] { runDetached(contactSupport(this, *held)); } });
    }

private:
    // "1.0.0" until the package information is in, else the version "+" the build number.
    QString versionText() const
    {
        return m_screen->version().isEmpty()
            ? QStringLiteral("1.0.0")
            : m_screen->version() + QLatin1Char('+') + m_screen->buildNumber();
    }

    // Asks `title` / `message` with Cancel and "Reset" (of `resetKind`, or the theme's raised
    // button without one); true only for an explicit "Reset".
    Task<bool> askReset(
        const char* title, const char* message, const QString& name, const char* resetKind)
    {
        auto* dialog = new BrowserDialogFrame(settingsText(title), 420);
        auto* text = new QLabel(settingsText(message));
        text->setWordWrap(true);
        dialog->column()->addWidget(text);
        QPushButton* cancel = dialog->addButton(settingsText("general.cancel"));
        const QString resetLabel = settingsText("settings.aboutSection.reset");
        QPushButton* reset
            = resetKind ? dialog->addButton(resetLabel, true) : dialog->addRaisedButton(resetLabel);
        if (resetKind)
            reset->setProperty("buttonKind", QString::fromLatin1(resetKind));
        QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
        QObject::connect(reset, &QPushButton::clicked, dialog, [dialog] { dialog->finish(true); });
        const std::any answer = co_await showBrowserDialog(this, name, dialog);
        co_return std::any_cast<bool>(&answer) != nullptr;
    }

    // The texts of one reset: its question, then its outcome snacks.
    struct ResetTexts {
        const char* title;
        const char* message;
        const char* name;
        const char* success;
        const char* failure;
        std::optional<Scheduler::Milliseconds> successFor;
        const char* resetKind = nullptr;
    };

    // Asks, runs `reset` once confirmed and tells how it went (failures for 3 s).
    Task<void> runReset(ResetTexts texts, std::function<Task<void>()> reset)
    {
        const auto shown = stillShown();
        const bool confirmed = co_await askReset(
            texts.title, texts.message, QString::fromLatin1(texts.name), texts.resetKind);
        if (!confirmed || !shown)
            co_return;
        AppSnack snack = AppSnack::of(this);
        try {
            co_await reset();
        } catch (...) {
            if (shown)
                snack.showOutcome(AppSnackKind::error,
                    settingsText(texts.failure, QStringLiteral("error"),
                        userErrorText(std::current_exception())),
                    0, Scheduler::Milliseconds { 3000 });
            co_return;
        }
        if (shown)
            snack.show(
                AppSnackKind::info, settingsText(texts.success), std::nullopt, texts.successFor);
    }

    Task<void> resetOnboarding()
    {
        state::ProviderContainer* held = &container();
        return runReset({ "settings.aboutSection.resetOnboardingTitle",
                            "settings.aboutSection.resetOnboardingMessage", "reset-onboarding",
                            "settings.aboutSection.onboardingResetSuccess",
                            "settings.aboutSection.onboardingResetFailed",
                            Scheduler::Milliseconds { 2000 }, "filled" },
            [held]() -> Task<void> {
                Task<void> tours = held->notifier(onboardingStateProvider)->reset();
                co_await tours;
                Task<void> homes = restoreHomeTutorials(*held);
                co_await homes;
                Task<void> messages = held->notifier(appMessagesControllerProvider)->reset();
                co_await messages;
            });
    }

    Task<void> resetTutorial()
    {
        state::ProviderContainer* held = &container();
        return runReset({ "settings.aboutSection.resetTutorialTitle",
                            "settings.aboutSection.resetTutorialMessage", "reset-tutorial",
                            "settings.aboutSection.tutorialResetSuccess",
                            "settings.aboutSection.tutorialResetFailed", std::nullopt },
            [held]() -> Task<void> {
                Task<void> lessons = held->notifier(tutorialCompletionProvider)->resetAll();
                co_await lessons;
                Task<void> homes = restoreHomeTutorials(*held);
                co_await homes;
            });
    }

    const SettingsScreen* m_screen;
};

} // namespace

SettingsSection::SettingsSection(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
}

SettingsSectionCard* SettingsSection::addCard(char32_t icon, const QString& title)
{
    auto* card = new SettingsSectionCard(icon, title, this);
    layout()->addWidget(card);
    return card;
}

void SettingsSection::clearCards()
{
    // A focused control that hides hands the focus on to the next one, and the scroll brings
    // that into view: the page would jump. The section holds the focus meanwhile, and the remade
    // control at the same place takes it back once the rebuild has ended.
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused)) {
        const bool asked = m_refocus < 0;
        m_refocus = int(focusables().indexOf(focused));
        setFocus(Qt::OtherFocusReason);
        if (asked) {
            // Queued after the new rows' own showing.
            QMetaObject::invokeMethod(
                this, [this] { restoreFocus(); }, Qt::QueuedConnection);
        }
    }
    for (SettingsSectionCard* card :
        findWidgets<SettingsSectionCard>(this, Qt::FindDirectChildrenOnly)) {
        layout()->removeWidget(card);
        card->hide();
        card->deleteLater();
        card->setParent(nullptr);
    }
}

QList<QWidget*> SettingsSection::focusables() const
{
    // Rows just made are not shown yet (their layouts show them from the event loop): what
    // counts is that nothing up to the section hides them on purpose.
    const auto shown = [this](const QWidget* widget) {
        for (; widget && widget != this; widget = widget->parentWidget()) {
            if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                return false;
        }
        return widget == this;
    };
    QList<QWidget*> found;
    for (QWidget* widget : findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && shown(widget))
            found.append(widget);
    }
    return found;
}

void SettingsSection::restoreFocus()
{
    const int place = m_refocus;
    m_refocus = -1;
    if (QApplication::focusWidget() != this)
        return;
    const QList<QWidget*> now = focusables();
    if (place >= 0 && !now.isEmpty())
        now[std::min(place, int(now.size()) - 1)]->setFocus(Qt::OtherFocusReason);
}

SettingsScreen::SettingsScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("SettingsScreen"));
    setAutoFillBackground(true);
    m_stack = new QStackedLayout(this);
    // The page has no back control: a back request pops, else goes to the role's home.
    routing::setBackAction(*this, [this] { leaveScreen(*m_router); });
    // The version first: the about card is then built once, with it.
    loadPackageInfo();
    rebuildNow();
    m_themeWatch = ThemeHost::instance().addListener([this] { followTheme(); });
}

void SettingsScreen::followTheme()
{
    const ThemeHost& host = ThemeHost::instance();
    // Once a change of theme has ended (it animates), the page is made anew in its colours;
    // the scroll position stays.
    const QRgb surface = host.current().scheme.surfaceContainer.rgba();
    if (m_body != Body::page || surface == m_builtSurface
        || surface != host.target().scheme.surfaceContainer.rgba())
        return;
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    showBody(Body::page, true);
    if (m_scroll) {
        m_scroll->widget()->adjustSize();
        m_scroll->verticalScrollBar()->setValue(scrolled);
    }
}

SettingsScreen::~SettingsScreen() = default;

QList<SettingsSectionCard*> SettingsScreen::sections() const
{
    QList<SettingsSectionCard*> shown;
    if (!m_column)
        return shown;
    for (SettingsSectionCard* card : findWidgets<SettingsSectionCard>(m_column)) {
        if (!card->isHidden() && card->parent())
            shown.append(card);
    }
    return shown;
}

void SettingsScreen::rebuild()
{
    clearWatches();
    const state::AsyncValue<ThemeState> theme = watch(themeManagerProvider);
    if (theme.hasValue())
        showBody(Body::page);
    else if (theme.isLoading())
        showBody(Body::loading);
    else
        showBody(Body::failed);
}

void SettingsScreen::showBody(Body body, bool anew)
{
    if (body == m_body && m_stack->count() > 0 && !anew)
        return;
    m_body = body;
    while (m_stack->count() > 0) {
        QWidget* old = m_stack->widget(0);
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_page = nullptr;
    m_column = nullptr;
    m_scroll = nullptr;
    auto* holder = new QWidget(this);
    auto* centre = new QVBoxLayout(holder);
    switch (body) {
    case Body::loading: {
        auto* spinner = new ProgressMark(36, holder);
        spinner->setRunning(true);
        centre->addWidget(spinner, 0, Qt::AlignCenter);
        break;
    }
    case Body::failed: {
        auto* message = new QLabel(settingsText("settings.failedToLoadTheme"), holder);
        message->setObjectName(QStringLiteral("failedToLoadTheme"));
        centre->addWidget(message, 0, Qt::AlignCenter);
        break;
    }
    case Body::page:
        centre->setContentsMargins(0, 0, 0, 0);
        centre->setSpacing(0);
        m_page = holder;
        m_builtSurface = currentTheme().scheme.surfaceContainer.rgba();
        buildPage();
        break;
    }
    // Made current, the body would lay its whole page out at once; while the screen is not on
    // screen yet that pass is at a size it will not have, and showing lays it out again.
    const bool laysOutNow = isVisible();
    centre->setEnabled(laysOutNow);
    m_stack->addWidget(holder);
    m_stack->setCurrentWidget(holder);
    centre->setEnabled(true);
}

void SettingsScreen::buildPage()
{
    auto* layout = static_cast<QVBoxLayout*>(m_page->layout());
    m_scroll = new QScrollArea(m_page);
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Centred and at most 600 wide; the layouts keep the rows' own heights inside the scroll.
    // The scroll takes its widget before anything is built inside: each widget then gets its
    // style where it stays, instead of again with every move into a new parent.
    auto* centring = new QWidget;
    m_scroll->setWidget(centring);
    // The page's surface shows through: no fill behind the cards (a style sheet saying so would
    // be matched again for every widget of the page).
    m_scroll->viewport()->setAutoFillBackground(false);
    centring->setAutoFillBackground(false);
    auto* line = new QHBoxLayout(centring);
    line->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(centring);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 24);
    list->setSpacing(16);
    state::ProviderContainer& held = container();
    list->addWidget(new SettingsAccountSection(held, *m_router, content));
    list->addWidget(new SettingsGeneralSection(held, *m_router, content));
    list->addWidget(new SettingsAppearanceSection(held, *m_router, content));
    list->addWidget(new SettingsCloudSyncSection(held, *m_router, content));
    list->addWidget(new SettingsSecuritySection(held, *m_router, content));
    list->addWidget(new SettingsPrivacySection(held, *m_router, content));
    list->addWidget(new SettingsDataSection(held, *m_router, content));
    list->addWidget(new SettingsAboutSection(held, *m_router, *this, content));
    list->addStretch(1);
    line->addStretch(1);
    content->setMaximumWidth(kMaxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(content, 100);
    line->addStretch(1);
    m_column = content;
    layout->addWidget(m_scroll, 1);
    layout->addWidget(new AppBottomNav(held, *m_router, 4, m_page));
}

void SettingsScreen::loadPackageInfo()
{
    m_version = AppVersion::version();
    m_buildNumber = AppVersion::buildNumber();
    if (m_column) {
        for (auto* about : findWidgets<SettingsAboutSection>(m_column))
            about->refresh();
    }
}

void SettingsScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("settings"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
            return new SettingsScreen(router.container(), router, parent);
        });
    BlockedAccountsScreen::registerRoute();
    NotificationSettingsScreen::registerRoute();
    UserProfileScreen::registerRoute();
}

} // namespace velmora
