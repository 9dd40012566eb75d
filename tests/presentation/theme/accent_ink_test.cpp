/*
 * Measures the contrast of accent texts and icons from the pixels drawn, in every theme, and asks
 * for at least 4.5:1. The first pass writes sample text in the theme's inks on plain grounds. The
 * second sets each theme on the shared theme host, lets a table of callers build a real screen or
 * widget and name the rectangles to measure, grabs it once and then tears it down. The fixture
 * supplies a coach, a team and fixed data through provider overrides, and puts the global theme,
 * routes and history back afterwards.
 */
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "data/providers/auth_provider.h"
#include "data/providers/team/team_analytics_data_provider.h"
#include "data/providers/team/team_invitations.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/providers/user_role_provider.h"
#include "domain/document/live_document.h"
#include "domain/editor/history_manager_provider.h"
#include "presentation/dialogs/strategy/full_preset_creation_dialog.h"
#include "presentation/screens/auth/auth_page.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/screens/planner/training_plan_editor_screen.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/team/team_hub_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/password_strength_indicator.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/history/history_panel.h"
#include "presentation/widgets/editor/rail/lateral_menu_widget.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/home/welcome_content.h"
#include "presentation/widgets/plans/plan_step_staging.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/team/invitation_tile.h"
#include "presentation/widgets/team/team_parts.h"
#include "support/drawn_contrast.h"

#include "../providers/team/team_fakes.h"
#include "../screens/routed_screen_fixture.h"

#include "core/json.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::testing {
namespace accent_ink_test {

using namespace std::chrono_literals;

// The role is ready at once, so screens that depend on it can show their coach's parts without a
// sign-in.
class Coach final : public UserRoleManager {
public:
    Task<std::optional<UserRole>> build() override
    {
        return Task<std::optional<UserRole>>::ready(UserRole::coach);
    }
};

// A page in the theme's page colour, as a screen stands on it.
std::unique_ptr<QWidget> page()
{
    // The page fills its own background, so a grab has the theme's ground behind the text. The
    // colour is read here and not followed later: a page must be made after the theme is set.
    // Pieces placed on it need explicit geometry, as it has no layout.
    auto out = std::make_unique<QWidget>();
    out->setAutoFillBackground(true);
    QPalette palette = out->palette();
    palette.setColor(QPalette::Window, currentTheme().scaffoldBackground);
    out->setPalette(palette);
    out->resize(720, 480);
    return out;
}

// The screens and pieces that write in an accent, each over the data that shows it.
class AccentInk : public RoutedScreenTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the overrides and the container used below belong to
        // it.
        RoutedScreenTest::SetUp();
        // The registry is shared by the whole process, so the activities are registered only if no
        // earlier test has done it.
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
        HistoryManagerNotifier::forceFreshInstance();
        // Factories left by another test are dropped before the three screens of this test
        // register theirs.
        routing::AppRouter::clearScreenFactoriesForTesting();
        TrainingPlanEditorScreen::registerRoute();
        TeamHubScreen::registerRoutes();
        StrategyBrowserScreen::registerRoute();
        overrideWith(
            userRoleManagerProvider.overrideWith([] { return std::make_shared<Coach>(); }));
        overrideWith(
            currentTeamProvider.overrideWith([] { return std::make_shared<StudyTeam>(); }));
        overrideWith(trainingPlansProvider.overrideWithValue({}));
        overrideWith(teamStrategiesProvider.overrideWith(
            [] { return std::make_shared<ListedPlays>(std::vector<TeamStrategy> {}); }));
        overrideWith(planRemindersProvider.overrideWith(
            [](state::Ref&, const QString&) -> Task<std::vector<PlanReminder>> {
                return Task<std::vector<PlanReminder>>::ready({});
            }));
        overrideWith(isTeamCoachProvider.overrideWithValue(true));
        overrideWith(currentUserIdProvider.overrideWithValue(QStringLiteral("coach")));
        // One alert is enough to draw the warning tint. Its title is what the analytics caller
        // searches the labels for, so the two texts must stay the same.
        overrideWith(analyticsAlertsProvider.overrideWith(
            [](state::Ref&) -> Task<std::vector<AnalyticsAlert>> {
                co_return std::vector<AnalyticsAlert> { AnalyticsAlert(
                    { .type = AnalyticsAlertType::lowViewership,
                        .title = QStringLiteral("Low viewership"),
                        .message = QStringLiteral("Only 3/7 players have viewed this strategy"),
                        .strategyId = QStringLiteral("play-1") }) };
            }));
        overrideWith(teamInvitationsProvider.overrideWith(
            [](state::Ref&, const QString&) -> Task<std::vector<TeamInvitation>> {
                co_return {};
            }));
        // The overrides are in place before the start. The role, the plans and the team are then
        // awaited, so that the first screen shown finds them loaded and not in a waiting state.
        startUp();
        (void)await(container().readFuture(userRoleManagerProvider));
        (void)await(container().readFuture(trainingPlansProvider));
        (void)await(container().readFuture(currentTeamProvider));
    }
    void TearDown() override
    {
        RoutedScreenTest::TearDown();
        routing::AppRouter::clearScreenFactoriesForTesting();
        HistoryManagerNotifier::forceFreshInstance();
        // The theme host outlives the test, so the theme found at the start is put back; otherwise
        // later tests would draw in the last theme of the loop.
        ThemeHost::instance().setTheme(before, false);
    }
    // Lets pending work run out: microtasks, timers on the test's scheduler and Qt events can each
    // start more of the others, so one round may not do. Six rounds move the scheduler by 600 ms
    // in all.
    void settleWidgets()
    {
        for (int i = 0; i < 6; ++i) {
            drainMicrotasks();
            scheduler().advance(100ms);
            QApplication::processEvents();
        }
    }
    // Two steps recorded and both undone: the redo section lists two.
    void recordTwoUndone()
    {
        // A, B and C are recorded and two undos follow, which leaves A done and two steps to redo.
        // The panel's heading "Redo History (2)" depends on that count.
        const auto history = container().read(historyManagerProvider).component;
        for (const char* name : { "A", "B", "C" })
            history->recordAction(HistoryAction(QString::fromLatin1(name),
                HistoryActionType::frameSwitch, DateTime::now(),
                JsonMap(parseJson(R"({"note":1})")), JsonMap(), QString::fromLatin1(name)));
        for (int i = 0; i < 2; ++i) {
            Task<bool> undo = history->undo();
            // An undo is a task that needs the scheduler to move. The wait ends after 20 rounds,
            // or 2 s of scheduler time, so a stuck undo cannot hang the test, and the second undo
            // starts after the first has been waited for.
            for (int j = 0; j < 20 && !undo.isReady(); ++j) {
                drainMicrotasks();
                scheduler().advance(100ms);
            }
        }
        settleWidgets();
    }

    // Initialised when the fixture is constructed, before SetUp and before the test sets a theme
    // of its own.
    const AppTheme before = currentTheme();
};

// Every text and icon written in an accent or the warning colour reads at 4.5:1 on the ground it
// is drawn on, in every theme: the shared inks written on each of the theme's grounds, then the
// device screen's outlined "Go Back", the library's selected tab, the preset dialog's selected
// tab, the editor rail's section headings, the history panel's redo heading, the invite screen's
// selected role and expiry, the team analytics' low viewership alert on its tint, the plan
// editor's "Save Draft" and the recovery codes' warning; then
// the icons of the auth pages, of the sharing badges, notices and tinted boxes, of the team cards'
// heads, icon tiles and a selected invitation, the settings section card's mark and the busy ring
// left in its own colour (a ring is held to the icons' bar).
TEST_F(AccentInk, AccentTextReadsOnEveryGroundInEveryTheme)
{
    // Draws a sample as a widget would and measures the pixels, so that font weight and smoothing
    // count as well as the two colours. The image has no alpha channel: a translucent ink is
    // blended with the ground before it is measured.
    const auto write = [](const QColor& ink, const QColor& ground, const QFont& font) {
        QImage image(160, 40, QImage::Format_RGB32);
        image.fill(ground);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Redo (2)"));
        // The painter has to let go of the image before its pixels are read.
        painter.end();
        return drawnRatio(image, image.rect());
    };
    for (const NamedTheme& named : everyTheme()) {
        SCOPED_TRACE(named.name.toStdString());
        const AppTheme& theme = named.theme;
        const ColorScheme& s = theme.scheme;
        // The ratio is taken from drawn strokes, so the weight matters: thinner letters have fewer
        // pixels in the full ink.
        QFont font = theme.texts.labelLarge.font();
        font.setWeight(QFont::DemiBold);
        for (const QColor& ground :
            { theme.baseSurface, theme.scaffoldBackground, s.surfaceContainer }) {
            const std::string on = " on " + ground.name().toStdString();
            EXPECT_GE(write(theme.accentText(), ground, font), 4.5) << "accent" << on;
            EXPECT_GE(
                write(theme.readableInk(ThemeContext::semantic(theme).warning), ground, font), 4.5)
                << "warning" << on;
            EXPECT_GE(write(theme.readableInk(s.tertiary), ground, font), 4.5) << "tertiary" << on;
            // Here the ink is chosen for the ground it is given, so the same ground must go into
            // the choice and into the drawing.
            EXPECT_GE(write(SchemeAccentX::accentOn(s, ground), ground, font), 4.5)
                << "scheme accent" << on;
        }
        // The panel can be translucent, so its real ground depends on the canvas below it. Colour
        // and alpha are split, and the blend gives the flat colour to write on; black and white
        // are the extremes, with a green between them.
        const QColor panel = EditorChrome::editorPanelColor(theme);
        for (const QColor& canvas : { QColor(Qt::black), QColor(Qt::white), QColor(0x3B7F3B) }) {
            QColor opaque = panel;
            opaque.setAlpha(255);
            EXPECT_GE(write(EditorChrome::editorPanelInk(theme),
                          Tones::blend(opaque, panel.alphaF(), canvas), font),
                4.5)
                << "editor panel over " << canvas.name().toStdString();
        }
    }

    // One row of the second pass. The name goes into the trace of a failure, and the function is
    // called anew for each theme, so that the widgets are built in that theme's colours.
    struct Caller {
        const char* name;
        // Shows the caller; the widget to grab and the rectangles (in it) of its accent texts.
        std::function<std::pair<QWidget*, std::vector<QRect>>()> show;
    };
    // These own what a caller builds. They stand outside the callers because a caller returns bare
    // pointers, and the widget must live until it has been drawn and measured.
    std::unique_ptr<QWidget> held;
    std::unique_ptr<FullPresetCreationDialog> dialog;
    // The icons drawn inside `inside`, each where it stands in `top`. The icon label has no
    // meta-object of its own: told from other widgets by its type.
    const auto iconsIn = [](QWidget* top, QWidget* inside) {
        std::vector<QRect> areas;
        // Visibility is asked relative to `top`, so the icons hidden inside it are left out: their
        // rectangles would hold no ink and fail the bar.
        for (QWidget* child : inside->findChildren<QWidget*>())
            if (dynamic_cast<IconLabel*>(child) && child->isVisibleTo(top))
                areas.push_back(QRect(child->mapTo(top, QPoint(0, 0)), child->size()));
        return areas;
    };
    // The rectangle of a child in the grabbed widget, drawn in by `inset` at the sides and half of
    // it above and below, so that a border is not measured as ink. A button at 40,40 of 200x44
    // with an inset of 12 becomes 52,46 of 176x32.
    const auto areaIn = [](QWidget* top, QWidget* child, int inset) {
        return QRect(child->mapTo(top, QPoint(0, 0)), child->size())
            .adjusted(inset, inset / 2, -inset, -inset / 2);
    };
    // Opens a screen by its route and collects the visible buttons that carry one of the texts.
    // The accessible name is compared too, which finds buttons that paint their label and leave
    // text() empty.
    const auto routed = [&](const char* location, std::vector<const char*> texts) {
        showAt(QString::fromLatin1(location), false);
        std::vector<QRect> areas;
        for (QPushButton* button : host->findChildren<QPushButton*>())
            for (const char* text : texts)
                if (button->isVisibleTo(host.get())
                    && (button->text() == QString::fromUtf8(text)
                        || button->accessibleName() == QString::fromUtf8(text)))
                    areas.push_back(areaIn(host.get(), button, 6));
        return std::pair { host.get(), areas };
    };
    const Caller callers[] = {
        { "device screen: Go Back",
            [&] {
                held = page();
                // The button is a child of the held page, so it goes when the page is reset.
                QPushButton* back = deviceButton(
                    QStringLiteral("Go Back"), DeviceButtonKind::outlined, {}, held.get());
                back->setGeometry(40, 40, 200, 44);
                held->show();
                return std::pair { held.get(), std::vector { areaIn(held.get(), back, 12) } };
            } },
        { "library: selected tab",
            [&] {
                showAt(QStringLiteral("/strategy-browser"), false);
                settleWidgets();
                // The tabs are reached through the accessibility interface of the bar, not as
                // child widgets. If the bar or its interface is not found, the list stays empty
                // and the check below reports it.
                auto* bar = host->findChild<QWidget*>(QStringLiteral("browserTabBar"));
                std::vector<QRect> areas;
                if (QAccessibleInterface* face
                    = bar ? QAccessible::queryAccessibleInterface(bar) : nullptr) {
                    for (int i = 0; i < face->childCount(); ++i) {
                        QAccessibleInterface* tab = face->child(i);
                        // Accessible rectangles are in screen coordinates, so the corner is mapped
                        // back into the window before it can be used on the grab.
                        if (tab && tab->text(QAccessible::Name) == QStringLiteral("Strategies"))
                            areas.push_back(QRect(
                                host->mapFromGlobal(tab->rect().topLeft()), tab->rect().size())
                                                .adjusted(8, 8, -8, -8));
                    }
                }
                return std::pair { host.get(), areas };
            } },
        { "preset dialog: selected tab",
            [&] {
                // The current strategy is set before the dialog is made, so that the dialog opens
                // over a known one without objects.
                container()
                    .notifier(currentStrategyProvider)
                    ->updateStrategy(parseJson(R"({"id":"s","name":"S","objects":{}})"), true);
                dialog = std::make_unique<FullPresetCreationDialog>(container());
                dialog->resize(640, 720);
                dialog->show();
                settleWidgets();
                std::vector<QRect> areas;
                if (auto* tabs = dialog->findChild<QTabWidget*>()) {
                    QTabBar* bar = tabs->tabBar();
                    // The tab's rectangle is in the bar's coordinates and is mapped to the dialog,
                    // then trimmed so that mostly the label remains.
                    const QRect r = bar->tabRect(bar->currentIndex());
                    areas.push_back(QRect(bar->mapTo(dialog.get(), r.topLeft()), r.size())
                                        .adjusted(16, 6, -16, -8));
                }
                return std::pair { static_cast<QWidget*>(dialog.get()), areas };
            } },
        { "editor rail: section headings",
            [&] {
                held = page();
                LateralMenuWidget::Inputs in;
                // The rail must be expanded for its headings to be written out as labels.
                in.menuState = LateralMenuState::expanded;
                in.activityId = QStringLiteral("rugby");
                auto* rail = new LateralMenuWidget(container(), in, held.get());
                rail->setGeometry(0, 0, 200, 470);
                held->show();
                settleWidgets();
                std::vector<QRect> areas;
                for (QLabel* label : rail->findChildren<QLabel*>())
                    for (const char* text : { "Selection", "Objects", "Drawing" })
                        if (label->text() == QString::fromLatin1(text)
                            && label->isVisibleTo(held.get()))
                            areas.push_back(areaIn(held.get(), label, 0));
                return std::pair { held.get(), areas };
            } },
        { "history panel: Redo History (2)",
            [&] {
                held = page();
                auto* panel = new HistoryPanel(container(), held.get());
                panel->setGeometry(0, 0, 320, 470);
                held->show();
                // The steps are recorded with the panel already on show, so the heading has to
                // appear through the panel's own update. With any other number of undone steps the
                // text below would not match and no rectangle would be found.
                recordTwoUndone();
                std::vector<QRect> areas;
                for (QLabel* label : panel->findChildren<QLabel*>())
                    if (label->text() == QStringLiteral("Redo History (2)"))
                        areas.push_back(areaIn(held.get(), label, 0));
                return std::pair { held.get(), areas };
            } },
        { "invite screen: selected role and expiry",
            [&] {
                return routed("/team/invite", { "Player", "7 days" });
            } },
        { "team analytics: the low viewership alert's title on its tint",
            [&] {
                showAt(QStringLiteral("/team/analytics"), false);
                settleWidgets();
                std::vector<QRect> areas;
                // Looks for the title of the alert that SetUp supplies; the rectangle is the
                // label's own, so the ground measured is the alert's tint.
                for (QLabel* label : host->findChildren<QLabel*>())
                    if (label->text() == QStringLiteral("Low viewership")
                        && label->isVisibleTo(host.get()))
                        areas.push_back(areaIn(host.get(), label, 0));
                return std::pair { host.get(), areas };
            } },
        { "plan editor: Save Draft",
            [&] { return routed("/training-plans/edit", { "Save Draft" }); } },
        { "recovery codes: warning",
            [&] {
                held = page();
                // The notice is measured as a whole, icon and text together: with an inset of 10
                // the rectangle is 30,25 of 580x62, inside its edge.
                QWidget* notice = authNotice(AuthIcons::warning,
                    QStringLiteral("Store these codes somewhere safe."), authOrange(), held.get(),
                    true);
                notice->setGeometry(20, 20, 600, 72);
                held->show();
                return std::pair { held.get(), std::vector { areaIn(held.get(), notice, 10) } };
            } },
        { "auth pages: accent and status icons",
            [&] {
                held = page();
                // The colours are read when the icons are made, under the theme just set. Both
                // icons are then found by their type, so neither position is repeated.
                authIcon(AuthIcons::key, 56, currentTheme().scheme.primary, held.get())
                    ->setGeometry(40, 40, 56, 56);
                authIcon(AuthIcons::checkCircleOutline, 80, authGreen(), held.get())
                    ->setGeometry(140, 40, 80, 80);
                held->show();
                return std::pair { held.get(), iconsIn(held.get(), held.get()) };
            } },
        { "sharing: badge, notice and tinted box icons",
            [&] {
                held = page();
                const AppTheme& theme = currentTheme();
                namespace Icons = SharingParts::Icons;
                // The pieces are spaced so that none covers another: the boxes on the right take
                // 20 to 80, 100 to 170 and 190 to 246 from the top. An overlap would put another
                // piece's pixels into an icon's rectangle.
                SharingParts::roundBadge(
                    Icons::cloudUpload, theme.scheme.primary, 96, 48, held.get())
                    ->move(20, 20);
                SharingParts::noticeBox(
                    theme.scheme.primary, Icons::security, QStringLiteral("Encrypted"), held.get())
                    ->setGeometry(140, 20, 400, 60);
                SharingParts::tintedBox(ThemeContext::semantic(theme).warning, Icons::security,
                    QStringLiteral("Read only"), QString(), nullptr, held.get())
                    ->setGeometry(140, 100, 400, 70);
                SharingParts::dialogHeader(
                    Icons::security, QStringLiteral("Share"), [] {}, held.get())
                    ->setGeometry(140, 190, 400, 56);
                held->show();
                return std::pair { held.get(), iconsIn(held.get(), held.get()) };
            } },
        { "team: card head, icon tile and a selected invitation",
            [&] {
                held = page();
                QFrame* card = teamCard(held.get());
                card->setGeometry(20, 20, 420, 160);
                teamCardHead(card, team_icons::leaderboard, 22, QStringLiteral("Leaderboard"),
                    currentTheme().texts.titleMedium, QMargins(16, 16, 16, 16), 8);
                // The tile is a child of the card, so 16,80 is counted from the card's corner and
                // stands at 36,100 on the page.
                teamIconTile(team_icons::sportsBall, currentTheme().scheme.primary, 40, card)
                    ->move(16, 80);
                TeamInvitation::Fields fields;
                fields.id = QStringLiteral("i1");
                fields.teamId = QStringLiteral("team-1");
                fields.role = TeamRole::coach;
                fields.maxUses = 5;
                fields.createdBy = QStringLiteral("coach");
                // Seven days ahead in microseconds, 604,800,000,000. The LL makes the whole
                // product 64 bits wide; as int it would overflow.
                fields.expiresAt = DateTime::now().addMicroseconds(7LL * 24 * 3600 * 1000000);
                auto* tile = new InvitationTile(
                    TeamInvitation(fields), DateTime::now(), true, [] {}, [] {}, held.get());
                tile->setGeometry(20, 200, 420, 64);
                held->show();
                // Searching from the page takes in the icons of the card and of the invitation
                // alike. The "Revoke" control is added by its accessible name, with an inset.
                std::vector<QRect> areas = iconsIn(held.get(), held.get());
                for (QWidget* child : tile->findChildren<QWidget*>())
                    if (child->accessibleName() == QStringLiteral("Revoke"))
                        areas.push_back(areaIn(held.get(), child, 6));
                return std::pair { held.get(), areas };
            } },
        { "settings: the section card's mark",
            [&] {
                held = page();
                auto* card
                    = new SettingsSectionCard(0xE8B8, QStringLiteral("Appearance"), held.get());
                card->setGeometry(20, 20, 400, card->sizeHint().height());
                held->show();
                // The events let the layout place the title before its geometry is read.
                QApplication::processEvents();
                // The mark is not looked up as a widget: its place is taken as the strip from 12
                // pixels in to where the title begins, at the title's height. With a title
                // starting at 44 it would be 32 wide.
                const QRect title = card->titleLabel()->geometry();
                return std::pair { held.get(),
                    std::vector { QRect(card->mapTo(held.get(), QPoint(12, title.top())),
                        QSize(title.left() - 12, title.height())) } };
            } },
        { "plan step: the view's accent pill, the missing view and the invitation to add notes",
            [&] {
                held = page();
                // One view is known, p1. The strip for "gone" names a view that is not in this
                // list, which brings out the pill for a missing view.
                const std::vector<VisibilityPreset> presets { VisibilityPreset(
                    { .id = QStringLiteral("p1"), .name = QStringLiteral("Backs only") }) };
                std::vector<QRect> areas;
                std::vector<PlanStepStaging*> strips;
                for (const char* preset : { "p1", "gone" }) {
                    strips.push_back(
                        new PlanStepStaging({ .presetId = QString::fromLatin1(preset) }, false,
                            PlanStepViews { presets, true }, {}, held.get()));
                    // The strip is already in the list when its place is worked out, so the two
                    // stand at 80 and 140 from the top and, at 40 high, do not touch.
                    strips.back()->setGeometry(20, 20 + 60 * int(strips.size()), 600, 40);
                }
                held->show();
                QApplication::processEvents();
                for (PlanStepStaging* strip : strips)
                    for (const PlanStepStaging::Pill& pill : strip->pills())
                        if (pill.tone != PlanStepStaging::Tone::plain)
                            areas.push_back(areaIn(held.get(), pill.button, 8));
                return std::pair { held.get(), areas };
            } },
        { "home: an example card's Try it",
            [&] {
                held = page();
                auto* section = new DefaultContentSection(
                    container(), QStringLiteral("soccer"), [](const DefaultEntry&) {}, {},
                    held.get());
                // The section is wider than what remains of the 720 pixel page, so the cards on
                // the right are cut off.
                section->setGeometry(20, 20, 900, 300);
                held->show();
                settleWidgets();
                std::vector<QRect> areas;
                // The cards the row shows whole; the rest scroll in later.
                for (QWidget* w : section->findChildren<QWidget*>(QStringLiteral("example-try")))
                    if (w->visibleRegion().boundingRect() == w->rect())
                        areas.push_back(QRect(w->mapTo(held.get(), QPoint(0, 0)), w->size()));
                return std::pair { held.get(), areas };
            } },
        { "auth: the password strength's word and its rows",
            [&] {
                held = page();
                std::vector<QRect> areas;
                std::vector<PasswordStrengthIndicator*> shown;
                for (const PasswordStrength strength :
                    { PasswordStrength::weak, PasswordStrength::fair, PasswordStrength::good,
                        PasswordStrength::strong }) {
                    auto* indicator = new PasswordStrengthIndicator(held.get());
                    // Only the weak case is breached and too short, so the rows are measured in
                    // their failed and in their met form as well as under the four words.
                    indicator->setInputs({ .strength = strength,
                        .meetsMinLength = strength != PasswordStrength::weak,
                        .isBreached = strength == PasswordStrength::weak,
                        .suggestions = {} });
                    // Here the size is read before the indicator is added, so the first stands at
                    // 20 and the last at 350, ending at 450 within the page's 480.
                    indicator->setGeometry(20, 20 + 110 * int(shown.size()), 400, 100);
                    shown.push_back(indicator);
                }
                held->show();
                QApplication::processEvents();
                for (PasswordStrengthIndicator* indicator : shown)
                    for (QLabel* label : indicator->findChildren<QLabel*>())
                        if (label->isVisibleTo(held.get()) && !label->text().isEmpty())
                            areas.push_back(areaIn(held.get(), label, 0));
                return std::pair { held.get(), areas };
            } },
        { "busy ring in its own colour",
            [&] {
                held = page();
                auto* ring = new BusyRing(48, 4, held.get());
                ring->setGeometry(40, 40, 56, 56);
                // The ring is stopped, so that the grab does not depend on where its animation
                // stands.
                ring->setRunning(false);
                held->show();
                return std::pair { held.get(), std::vector { QRect(40, 40, 56, 56) } };
            } },
    };
    for (const NamedTheme& named : everyTheme()) {
        SCOPED_TRACE(named.name.toStdString());
        // The theme is set before a caller runs, since pages and pieces read their colours as they
        // are built.
        ThemeHost::instance().setTheme(named.theme, false);
        for (const Caller& caller : callers) {
            SCOPED_TRACE(caller.name);
            const auto [top, areas] = caller.show();
            // Without this check a caller that finds nothing would pass, as the loop below would
            // have nothing to test. It does not stop the test, so the teardown below still runs.
            EXPECT_FALSE(areas.empty()) << "none shown";
            const QImage image = drawn(*top);
            // One grab serves all the rectangles, each cut to the image so that no pixel outside
            // it is read.
            for (const QRect& area : areas)
                EXPECT_GE(drawnRatio(image, area & image.rect()), 4.5)
                    << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
            // The widgets go before the next caller builds its own, and only after the grab has
            // been measured, as `top` points into one of them or into the window.
            dialog.reset();
            held.reset();
            // Only the callers that open a route have made a window; the others leave none to
            // close.
            if (host)
                closeWindow();
            // The history is kept in the container, which lives through all themes. Without the
            // clearing, steps from one theme would still be there when the next one records its
            // three.
            container().notifier(historyManagerProvider)->clearAllHistory();
            settleWidgets();
        }
    }
}

} // namespace accent_ink_test
} // namespace velmora::testing
