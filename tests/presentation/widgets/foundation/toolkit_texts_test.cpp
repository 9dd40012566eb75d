#include "core/async/microtask_queue.h"
#include "core/async/task.h"
#include "core/async/virtual_scheduler.h"
#include "i18n/languages.h"
#include "i18n/locale_settings.h"
#include "presentation/widgets/common/fallback_screens.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// The process-wide language, switched and settled; English again at the end.
class ToolkitTextsTest : public ::testing::Test {
protected:
    void SetUp() override { i18n::registerBuiltInLanguages(); }
    void TearDown() override
    {
        qputenv("LANGUAGE", m_language);
        settleOn(i18n::LocaleSettings::instance().setLocale(i18n::AppLocale::en));
    }
    void settleOn(Task<i18n::AppLocale> done)
    {
        for (int i = 0; i < 50 && !done.isReady(); ++i) {
            drainMicrotasks();
            scheduler.advance(20ms);
            QApplication::processEvents();
        }
        ASSERT_TRUE(done.isReady());
        drainMicrotasks();
        QApplication::processEvents();
    }
    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            drainMicrotasks();
            scheduler.advance(20ms);
            QApplication::processEvents();
        }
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

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QByteArray m_language = qgetenv("LANGUAGE");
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

    qputenv("LANGUAGE", "fr_CA");
    QEvent changed(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &changed);
    settle();
    EXPECT_EQ(settings.currentLocale(), i18n::AppLocale::fr);
    EXPECT_EQ(i18n::translationOrNull(u"general.cancel"), QStringLiteral("Annuler"));
    EXPECT_EQ(QLocale().language(), QLocale::French) << "dates in French";
    EXPECT_EQ(lockedSafeCancel(), QStringLiteral("Annuler"));
    EXPECT_EQ(fieldMenuUndo(), QStringLiteral("&Annuler"));

    // Once a language is chosen, the session's changes are not followed.
    settleOn(settings.setLocale(i18n::AppLocale::de));
    qputenv("LANGUAGE", "fr");
    QCoreApplication::sendEvent(qApp, &changed);
    settle();
    EXPECT_EQ(settings.currentLocale(), i18n::AppLocale::de);
}

} // namespace
} // namespace velmora
