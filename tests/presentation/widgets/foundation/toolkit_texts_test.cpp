#include "core/async/microtask_queue.h"
#include "core/async/task.h"
#include "core/async/virtual_scheduler.h"
#include "data/providers/home/home_clock.h"
#include "data/providers/user_role_provider.h"
#include "i18n/languages.h"
#include "i18n/locale_settings.h"
#include "presentation/dialogs/analytics_consent_dialog.h"
#include "presentation/screens/activity_selection_screen.h"
#include "presentation/screens/help/help_centre_screen.h"
#include "presentation/screens/home/coach_welcome_screen.h"
#include "presentation/screens/home/player_welcome_screen.h"
#include "presentation/screens/role_selection_screen.h"
#include "presentation/screens/settings/settings_fixture.h"
#include "presentation/widgets/common/fallback_screens.h"
#include "presentation/widgets/common/painted_parts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// The process-wide language, switched and settled; English again at the end. The settings
// and help screens stand ready for the tests that open them.
class ToolkitTextsTest : public testing::SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        i18n::registerBuiltInLanguages();
    }
    void TearDown() override
    {
        qputenv("LANGUAGE", m_language);
        settleOn(i18n::LocaleSettings::instance().setLocale(i18n::AppLocale::en));
        QLocale::setDefault(m_formatting);
        SettingsScreenTest::TearDown();
    }
    void settleOn(Task<i18n::AppLocale> done)
    {
        for (int i = 0; i < 50 && !done.isReady(); ++i) {
            drainMicrotasks();
            scheduler().advance(20ms);
            QApplication::processEvents();
        }
        ASSERT_TRUE(done.isReady());
        drainMicrotasks();
        QApplication::processEvents();
    }
    void settleLong()
    {
        for (int i = 0; i < 20; ++i) {
            drainMicrotasks();
            scheduler().advance(20ms);
            QApplication::processEvents();
        }
        settle();
    }
    // The session's languages change to `tags` and the toolkit tells the application.
    void deviceSpeaks(const char* tags)
    {
        qputenv("LANGUAGE", tags);
        QEvent changed(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &changed);
        settleLong();
    }
    // The locked-safe screen's reset question and the Cancel it shows.
    static QString lockedSafeCancel()
    {
        DeviceSafeLockedApp screen(
            [] { return Task<void>::ready(); }, [] { return Task<void>::ready(); });
        screen.resize(1280, 800);
        screen.show();
        screen.resetButton()->click();
        drainMicrotasks();
        QDialog* asked = screen.confirmation();
        if (!asked)
            return QStringLiteral("no question");
        const QString text = asked->findChild<QPushButton*>(QStringLiteral("cancel"))->text();
        asked->reject();
        drainMicrotasks();
        return text;
    }
    // The first entry of a text field's right-click menu.
    static QString fieldMenuUndo()
    {
        QLineEdit field;
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        // Without the shortcut the entry names after a tab.
        return menu->actions().isEmpty()
            ? QString()
            : menu->actions().first()->text().section(QLatin1Char('\t'), 0, 0);
    }

    QByteArray m_language = qgetenv("LANGUAGE");
    QLocale m_formatting;
};

struct Spoken {
    i18n::AppLocale locale;
    const char* cancel;
    const char* undo;
};
const Spoken kSpoken[] = {
    { i18n::AppLocale::de, "Abbrechen", "&R\u00fcckg\u00e4ngig" },
    { i18n::AppLocale::fr, "Annuler", "&Annuler" },
    { i18n::AppLocale::en, "Cancel", "&Undo" },
};

// The standard buttons and the text fields' menu speak the app's language after every switch.
TEST_F(ToolkitTextsTest, TheToolkitsOwnTextsFollowTheAppsLanguage)
{
    for (const Spoken& spoken : kSpoken) {
        SCOPED_TRACE(i18n::languageCode(spoken.locale).toStdString());
        settleOn(i18n::LocaleSettings::instance().setLocale(spoken.locale));
        EXPECT_EQ(lockedSafeCancel(), QString::fromUtf8(spoken.cancel));
        EXPECT_EQ(fieldMenuUndo(), QString::fromUtf8(spoken.undo));
    }
}

// Following the device, a change of the session's language (the toolkit's locale-change event)
// switches the texts, the dates and the toolkit's own texts.
TEST_F(ToolkitTextsTest, FollowingTheDeviceAChangeOfTheSessionsLanguageReachesTheApp)
{
    i18n::LocaleSettings& settings = i18n::LocaleSettings::instance();
    qputenv("LANGUAGE", "de_DE");
    settleOn(settings.useDeviceLocale());
    i18n::syncIntlWithAppLocale();
    EXPECT_EQ(settings.currentLocale(), i18n::AppLocale::de);
    EXPECT_EQ(lockedSafeCancel(), QStringLiteral("Abbrechen"));

    deviceSpeaks("fr_CA");
    EXPECT_EQ(settings.currentLocale(), i18n::AppLocale::fr);
    EXPECT_EQ(i18n::translationOrNull(u"general.cancel"), QStringLiteral("Annuler"));
    EXPECT_EQ(QLocale().language(), QLocale::French) << "dates in French";
    EXPECT_EQ(lockedSafeCancel(), QStringLiteral("Annuler"));
    EXPECT_EQ(fieldMenuUndo(), QStringLiteral("&Annuler"));

    // Once a language is chosen, the session's changes are not followed.
    settleOn(settings.setLocale(i18n::AppLocale::de));
    deviceSpeaks("fr");
    EXPECT_EQ(settings.currentLocale(), i18n::AppLocale::de);
}

// Following the device, a change of the session's language re-translates the screens already
// open (the settings page and the help centre over it), as choosing a language does.
TEST_F(ToolkitTextsTest, OpenScreensFollowTheDevicesLanguage)
{
    qputenv("LANGUAGE", "en_GB");
    settleOn(i18n::LocaleSettings::instance().useDeviceLocale());
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    QWidget* settingsPage = topPage();
    EXPECT_NE(shown(settingsPage, QStringLiteral("Account")), nullptr);
    router->push(QStringLiteral("/help-centre"));
    settle();
    auto* help = dynamic_cast<HelpCentreScreen*>(topPage());
    ASSERT_NE(help, nullptr);
    ASSERT_NE(settingsPage, help);
    EXPECT_EQ(help->chips()->chip(std::nullopt)->text(), "All");

    deviceSpeaks("de_DE");
    ASSERT_EQ(i18n::LocaleSettings::instance().currentLocale(), i18n::AppLocale::de);
    EXPECT_EQ(help->chips()->chip(std::nullopt)->text(), "Alle");
    EXPECT_EQ(help->tile(FaqQuestion::createStrategy)->item().question,
        i18n::translationOrNull(u"discover.faqItems.createStrategyQ"));
    EXPECT_NE(help->tile(FaqQuestion::createStrategy)->item().question,
        "How do I create a new strategy?");
    router->pop();
    settle();
    ASSERT_EQ(topPage(), settingsPage);
    EXPECT_NE(shown(settingsPage, QStringLiteral("Konto")), nullptr);
    EXPECT_EQ(shown(settingsPage, QStringLiteral("Account")), nullptr);
}

// Every text a user reads under `root`: shown labels and buttons, and the names of painted
// parts (cards, the bottom bar's destinations), in tree order.
QStringList readTexts(const QWidget* root)
{
    QStringList texts;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts.append(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts.append(button->text());
        if (const auto* parts = dynamic_cast<const PaintedParts*>(widget)) {
            for (int i = 0; i < parts->paintedPartCount(); ++i)
                texts.append(parts->paintedPartName(i));
        }
    }
    texts.removeAll(QString());
    return texts;
}

// Following the device, every screen of the shell and the homes, and a dialog open over one,
// reads as the same screen opened afresh in the new language.
TEST_F(ToolkitTextsTest, EveryOpenScreenAndDialogFollowsTheDevicesLanguage)
{
    ActivitySelectionScreen::registerRoute();
    RoleSelectionScreen::registerRoute();
    CoachWelcomeScreenV2::registerRoute();
    PlayerWelcomeScreenV2::registerRoute();
    overrideWith(
        homeFixedNowProvider.overrideWithValue(DateTime::parse(u"2026-03-04T10:00:00.000")));
    startUp();
    struct Case {
        const char* location;
        UserRole role;
        const char* from;
        const char* to;
        bool dialog;
    };
    const Case cases[] = {
        { "/activity-selection", UserRole::coach, "en_GB", "de_DE", false },
        { "/", UserRole::coach, "de_DE", "fr_FR", true },
        { "/coach", UserRole::coach, "fr_FR", "pt_PT", false },
        { "/player", UserRole::player, "pt_BR", "es_ES", false },
    };
    qputenv("LANGUAGE", "en_GB");
    settleOn(i18n::LocaleSettings::instance().useDeviceLocale());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.location) + " " + c.from + " to " + c.to);
        testing::await(container().notifier(userRoleManagerProvider)->setRole(c.role));
        deviceSpeaks(c.from);
        const auto open = [&] {
            showAt(QString::fromLatin1(c.location), false);
            advance(std::chrono::seconds(2));
            if (!c.dialog)
                return QPointer<QDialog>();
            AnalyticsConsentDialog::show(container(), topPage()->window())
                .then([](const Task<void>& done) { (void)done.error(); });
            settle();
            return QPointer<QDialog>(host->findChild<AnalyticsConsentDialog*>());
        };
        const auto read = [&](const QPointer<QDialog>& dialog) {
            QStringList texts = readTexts(topPage());
            if (dialog)
                texts << QStringLiteral("|") << readTexts(dialog) << dialog->windowTitle();
            return texts.join(QStringLiteral(" / ")).toStdString();
        };
        QPointer<QDialog> dialog = open();
        ASSERT_EQ(topPage()->window(), host.get());
        ASSERT_EQ(bool(dialog), c.dialog);
        const std::string before = read(dialog);

        deviceSpeaks(c.to);
        const std::string followed = read(dialog);
        EXPECT_NE(followed, before) << "the texts changed language";
        if (dialog)
            dialog->deleteLater();
        closeWindow();
        const QPointer<QDialog> afresh = open();
        EXPECT_EQ(followed, read(afresh));
        if (afresh)
            afresh->deleteLater();
        closeWindow();
    }
}

} // namespace
} // namespace velmora
