/*
 * Checks how the desktop's dark mode and animation settings are read from the settings portal,
 * with the application palette as the fallback. A fake portal answers on a private bus while the
 * reader listens from a client connection, and a virtual clock drives the time limit on waiting
 * for the first answers. A test sets the portal's values and the palette first, then installs the
 * reader, because the fallback is taken from the palette of that moment. From then on it compares
 * the reader's answers and the number of times its listener was told.
 */
#include "platform/portal_appearance.h"

#include "fake_settings_portal.h"
#include "private_session_bus.h"

#include "core/async/virtual_scheduler.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <optional>

namespace velmora {
using velmora::testing::FakeSettingsPortal;
using velmora::testing::PrivateSessionBus;
using velmora::testing::pumpUntil;
using velmora::testing::SettingChangedCounter;

namespace {

// The fake portal's settings are stored under group and key joined by a slash; signals carry the
// two apart.
const QString kColorScheme = QStringLiteral("org.freedesktop.appearance/color-scheme");
const QString kAnimations = QStringLiteral("org.gnome.desktop.interface/enable-animations");

// Lets the comparisons print a word on failure instead of a bare enum value.
const char* name(PlatformBrightness brightness)
{
    return brightness == PlatformBrightness::dark ? "dark" : "light";
}

} // namespace

// A private session bus with the fake portal on its own connection, the application palette set
// to stand for the desktop's, and the virtual clock the settle limit runs on.
class PortalAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrivateSessionBus::daemonInstalled())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // The palette belongs to the whole process, so it is kept here and put back in TearDown;
        // otherwise one test's dark desktop would leak into the next.
        m_palette = QGuiApplication::palette();
        ASSERT_TRUE(m_bus.start());
        m_server.emplace(m_bus.connect(QStringLiteral("portal-server")));
        // The object is exported but the portal's name is not claimed yet. A test that wants a
        // portal calls servePortal, and one that doesn't gets a bus on which nobody owns the name.
        ASSERT_TRUE(m_server->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
            &m_portal, QDBusConnection::ExportAllSlots));
        m_client.emplace(m_bus.connect(QStringLiteral("portal-client")));
        ASSERT_TRUE(m_client->isConnected());
    }
    void TearDown() override
    {
        // The installed reader is process-wide too, and is taken out while its bus is still
        // running.
        PlatformAppearance::setInstance(nullptr);
        QGuiApplication::setPalette(m_palette);
        m_client.reset();
        m_server.reset();
        m_bus.stop();
    }
    void servePortal()
    {
        ASSERT_TRUE(m_server->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    static void useDesktopPalette(PlatformBrightness brightness)
    {
        QPalette palette;
        // Only the window colour is set, as the sign of a dark or light desktop: 0x20 in each
        // channel is near black.
        palette.setColor(QPalette::Window,
            brightness == PlatformBrightness::dark ? QColor(0x20, 0x20, 0x20) : QColor(Qt::white));
        QGuiApplication::setPalette(palette);
    }
    // The reader, installed, with its listener calls counted.
    std::shared_ptr<PortalAppearance> install()
    {
        auto appearance = std::make_shared<PortalAppearance>(*m_client);
        PlatformAppearance::setInstance(appearance);
        // Counting starts anew with each reader, so a loop that installs several can compare
        // against small absolute numbers.
        m_told = 0;
        m_listening = PlatformAppearance::listen([this] { ++m_told; });
        return appearance;
    }
    void awaitSettled(PortalAppearance& appearance)
    {
        const Task<void> settled = appearance.settled();
        ASSERT_TRUE(pumpUntil([&] { return settled.isReady(); }));
    }
    // Sends SettingChanged and waits until the client connection has handed it on.
    void announce(const QString& group, const QString& key, const QVariant& value)
    {
        // Connected once, on first use. A second connection of the same slot would count one
        // signal twice.
        if (!m_counter) {
            m_counter = std::make_unique<SettingChangedCounter>();
            ASSERT_TRUE(m_client->connect(QString(),
                QStringLiteral("/org/freedesktop/portal/desktop"),
                QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"),
                m_counter.get(), SLOT(settingChanged(QString, QString, QDBusVariant))));
        }
        // Taken before sending, so that the wait is for this signal and not satisfied by an
        // earlier one.
        const int before = m_counter->count;
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The portal's signal carries its value as a D-Bus variant. Without the wrapper the value
        // would go out under its own type, the signature would differ and the slot would not be
        // called.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(m_server->send(signal));
        ASSERT_TRUE(pumpUntil([&] { return m_counter->count > before; }));
        // The appearance listens on a connection of its own, whose delivery may come a moment
        // later on a busy machine: give it that moment.
        pumpUntil([] { return false; }, 100);
    }

    // Virtual time moves only when a test advances it, so pumping the real event loop can't run
    // into the settle limit. It is declared before the scope that refers to it and so outlives it.
    VirtualScheduler m_clock;
    ScopedCurrentScheduler m_scope { m_clock };
    PrivateSessionBus m_bus;
    FakeSettingsPortal m_portal;
    // Optional, because a connection can only be made once the bus is running, and a skipped test
    // makes none.
    std::optional<QDBusConnection> m_server;
    std::optional<QDBusConnection> m_client;
    std::unique_ptr<SettingChangedCounter> m_counter;
    QPalette m_palette;
    Subscription m_listening;
    int m_told = 0;
};

TEST_F(PortalAppearanceTest, TheFirstAnswersComeFromThePortalElseFromTheDesktopPalette)
{
    struct Case {
        // The two optional values are what the portal holds, with nullopt for a setting it lacks.
        // The palette is the desktop's, and the last two fields are the answers expected once
        // settled.
        const char* what;
        std::optional<QVariant> scheme;
        std::optional<QVariant> animations;
        PlatformBrightness palette;
        PlatformBrightness brightness;
        bool animationsDisabled;
    };
    const auto dark = PlatformBrightness::dark;
    const auto light = PlatformBrightness::light;
    // A scheme of 1 gives dark and 2 gives light, signed or not; 0, an unknown 7, text or no value
    // fall back to the palette. Animations are off only for a boolean false, so the text "false"
    // leaves them on. Most rows pair a value with the palette that would expose a wrong reading:
    // the signed 1 sits on a light desktop, so dark can only have come from the portal.
    const Case cases[] = {
        { "prefers dark", QVariant(uint(1)), QVariant(true), light, dark, false },
        { "prefers light", QVariant(uint(2)), std::nullopt, dark, light, false },
        { "no preference", QVariant(uint(0)), std::nullopt, dark, dark, false },
        { "no preference, light desktop", QVariant(uint(0)), QVariant(false), light, light, true },
        { "a scheme it does not know", QVariant(uint(7)), std::nullopt, dark, dark, false },
        { "a scheme that is no number", QVariant(QStringLiteral("1")), std::nullopt, light, light,
            false },
        { "a signed scheme", QVariant(int(1)), std::nullopt, light, dark, false },
        { "neither setting there", std::nullopt, std::nullopt, dark, dark, false },
        { "animations off", std::nullopt, QVariant(false), light, light, true },
        { "an animations flag that is no boolean", QVariant(uint(1)),
            QVariant(QStringLiteral("false")), light, dark, false },
    };
    servePortal();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        m_portal.settings.clear();
        if (row.scheme)
            m_portal.settings.insert(kColorScheme, *row.scheme);
        if (row.animations)
            m_portal.settings.insert(kAnimations, *row.animations);
        useDesktopPalette(row.palette);
        // The calls are on their way, but replies are taken in only when the event loop runs, so
        // the checks up to awaitSettled see the fallback without a race.
        const auto appearance = install();
        // Nothing waited for: until the replies are in, the fallback answers.
        EXPECT_FALSE(appearance->settled().isReady());
        EXPECT_EQ(appearance->brightness(), row.palette);
        EXPECT_FALSE(appearance->animationsDisabled());
        // Our theme replaces the application palette; the fallback keeps the desktop's.
        useDesktopPalette(row.palette == dark ? light : dark);

        awaitSettled(*appearance);
        // The clock was never advanced, so a reading of zero rules out that the limit ended the
        // wait.
        EXPECT_EQ(m_clock.now().count(), 0) << "settled by the replies, not the limit";
        EXPECT_STREQ(name(appearance->brightness()), name(row.brightness));
        EXPECT_EQ(appearance->animationsDisabled(), row.animationsDisabled);
        // One call for each answer that differs from the fallback. Preferring dark on a light
        // desktop gives 1 + 0, a light desktop with animations off gives 0 + 1, and no settings at
        // all gives 0.
        EXPECT_EQ(m_told, int(row.brightness != row.palette) + int(row.animationsDisabled))
            << "told of each answer that changed what the fallback said";
    }
}

TEST_F(PortalAppearanceTest, WithoutThePortalOrTheBusTheFallbackHoldsAndStartUpGoesOn)
{
    useDesktopPalette(PlatformBrightness::dark);
    // The bus answers at once that nobody owns the portal's name.
    const auto missing = install();
    // servePortal was not called, so the requests come back as errors. They must settle the reader
    // just as answers do, since the virtual clock stands still and the limit can't help.
    awaitSettled(*missing);
    EXPECT_EQ(missing->brightness(), PlatformBrightness::dark);
    EXPECT_FALSE(missing->animationsDisabled());
    EXPECT_EQ(m_told, 0);

    // Looking up a connection name that was never used gives a connection that isn't connected.
    // There is nothing to wait for, so the reader has to be settled from the start, or start-up
    // would hang on it.
    PortalAppearance noBus(QDBusConnection(QStringLiteral("never-connected")));
    EXPECT_TRUE(noBus.settled().isReady());
    EXPECT_EQ(noBus.brightness(), PlatformBrightness::dark);
    EXPECT_FALSE(noBus.animationsDisabled());
}

TEST_F(PortalAppearanceTest, ASlowPortalIsWaitedForOnlyUpToTheLimitAndStillCountsWhenItAnswers)
{
    servePortal();
    m_portal.holdReplies = true;
    m_portal.settings.insert(kColorScheme, uint(1));
    m_portal.settings.insert(kAnimations, false);
    useDesktopPalette(PlatformBrightness::light);
    const auto appearance = install();
    // Waits until the fake holds both requests, one for each setting, so that the clock is moved
    // with both replies outstanding.
    ASSERT_TRUE(pumpUntil([&] { return m_portal.held.size() == 2; }));

    const Task<void> settled = appearance->settled();
    // Stops one millisecond short and then takes the last one, which pins the limit to its exact
    // value from both sides.
    m_clock.advance(PortalAppearance::kSettleLimit - std::chrono::milliseconds(1));
    EXPECT_FALSE(settled.isReady());
    m_clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(settled.isReady());
    // Giving up the wait changes no answer: the fallback still holds until a reply comes.
    EXPECT_EQ(appearance->brightness(), PlatformBrightness::light);
    EXPECT_FALSE(appearance->animationsDisabled());

    // The late replies must still count. Both differ from the fallback, light to dark and
    // animations on to off, so the listener is told twice.
    m_portal.releaseHeld(*m_server);
    ASSERT_TRUE(pumpUntil([&] { return m_told == 2; }));
    EXPECT_EQ(appearance->brightness(), PlatformBrightness::dark);
    EXPECT_TRUE(appearance->animationsDisabled());
}

TEST_F(PortalAppearanceTest, ChangesAtRunTimeReachTheListenersOnlyWhenAnAnswerChanges)
{
    servePortal();
    // These values agree with the fallback, light with animations on, so settling tells nobody and
    // the steps below count from 0.
    m_portal.settings.insert(kColorScheme, uint(2));
    m_portal.settings.insert(kAnimations, true);
    useDesktopPalette(PlatformBrightness::light);
    const auto appearance = install();
    awaitSettled(*appearance);
    ASSERT_EQ(m_told, 0);

    const QString group = QStringLiteral("org.freedesktop.appearance");
    const QString desktop = QStringLiteral("org.gnome.desktop.interface");
    struct Step {
        QString group, key;
        QVariant value;
        PlatformBrightness brightness;
        bool animationsDisabled;
        // A running total over all steps so far, not the calls made by this one step.
        int told;
    };
    const auto dark = PlatformBrightness::dark;
    const auto light = PlatformBrightness::light;
    // The steps build on one another, so their order matters. The first turns light to dark and
    // tells once; the same value again tells nothing. The fourth has the right key in the wrong
    // group and must be ignored, or the answer would turn light. The scheme of 0 then gives light
    // from the palette and a total of 3, and the following 2 keeps it there.
    const Step steps[] = {
        { group, QStringLiteral("color-scheme"), uint(1), dark, false, 1 },
        { group, QStringLiteral("color-scheme"), uint(1), dark, false, 1 },
        // Other settings of the same groups leave the answers alone.
        { group, QStringLiteral("accent-color"), uint(2), dark, false, 1 },
        { desktop, QStringLiteral("color-scheme"), uint(2), dark, false, 1 },
        { desktop, QStringLiteral("enable-animations"), false, dark, true, 2 },
        // No preference: back to the desktop palette, light here.
        { group, QStringLiteral("color-scheme"), uint(0), light, true, 3 },
        // Preferring light on a light desktop changes no answer.
        { group, QStringLiteral("color-scheme"), uint(2), light, true, 3 },
        { desktop, QStringLiteral("enable-animations"), true, light, false, 4 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE((step.group + u' ' + step.key + u' ' + step.value.toString()).toStdString());
        // Returns only after the signal has been delivered and a short further wait, so a call to
        // the listener that should not happen has time to show up in the count.
        announce(step.group, step.key, step.value);
        EXPECT_STREQ(name(appearance->brightness()), name(step.brightness));
        EXPECT_EQ(appearance->animationsDisabled(), step.animationsDisabled);
        EXPECT_EQ(m_told, step.told);
    }

    // Only the installed appearance tells: one replaced by another goes quiet.
    PlatformAppearance::setInstance(nullptr);
    announce(group, QStringLiteral("color-scheme"), uint(1));
    // The local pointer keeps the reader alive, and it still follows the portal: its own answer
    // turns dark while the count stays at 4.
    EXPECT_EQ(appearance->brightness(), PlatformBrightness::dark);
    EXPECT_EQ(m_told, 4);
}

} // namespace velmora
