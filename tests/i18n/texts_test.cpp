// The catalogue's own examples, read through the typed tree and the flat lookup.

#include "i18n/translations.h"

#include "core/platform_errors.h"
#include "i18n/locale_settings.h"
#include "i18n/texts/app.h"
#include "i18n/texts/comments.h"
#include "i18n/texts/discover.h"
#include "i18n/texts/fieldEditor.h"
#include "i18n/texts/general.h"
#include "i18n/texts/home.h"
#include "i18n/texts/sharing.h"
#include "i18n/texts/strategies.h"
#include "i18n/texts/timeline.h"
#include "i18n/texts/visibility.h"
#include "i18n/texts/welcome.h"

#include <gtest/gtest.h>

namespace velmora::i18n {
namespace {

class TextsTest : public ::testing::Test {
protected:
    QString call(const char* key, const TextArgs& args) const
    {
        const TextValue value = m_tree[QString::fromUtf8(key)];
        EXPECT_TRUE(value.isFunction()) << key;
        return value.isFunction() ? value(args) : QString();
    }

    Translations m_tree;
};

TEST_F(TextsTest, ProductNameIsTheAppTitle)
{
    EXPECT_EQ(m_tree.app().title(), QStringLiteral("Velmora"));
    EXPECT_EQ(m_tree[u"app.title"].toText(), QStringLiteral("Velmora"));
}

TEST_F(TextsTest, PluralFormsFollowTheEnglishRule)
{
    struct Case {
        const char* key;
        TextArg n;
        const char* expected;
    };
    const Case cases[] = {
        { "strategies.folderStrategiesCount", 0, "No strategies" },
        { "strategies.folderStrategiesCount", 1, "1 strategy" },
        { "strategies.folderStrategiesCount", 2, "2 strategies" },
        { "strategies.folderStrategiesCount", 7, "7 strategies" },
        { "home.coach.nMinutes", 0, "0 min" }, // no zero form: other
        { "home.coach.nMinutes", 1, "1 min" },
        { "home.player.exercisesDue", 1, "1 exercise due" },
        { "home.player.exercisesDue", 0, "0 exercises due" },
        { "home.player.exercisesDue", 4, "4 exercises due" },
        { "defaults.exampleCount", 0, "No examples" },
        { "defaults.exampleCount", 1, "1 example" },
        { "defaults.exampleCount", 2, "2 examples" },
        { "comments.messageCount", 0, "0 messages" },
        { "comments.messageCount", 1, "1 message" },
        { "comments.unreadCount", 1, "1 unread question" },
        { "comments.unreadCount", 0, "0 unread questions" },
        // A count is compared by value: 1.0 is one, every fraction other.
        { "comments.messageCount", 1.0, "1.0 message" },
        { "comments.messageCount", 0.5, "0.5 messages" },
        { "strategies.folderStrategiesCount", -1, "-1 strategies" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(c.key, { { "n", c.n } }), QString::fromUtf8(c.expected))
            << c.key << " " << c.n.text().toStdString();

    EXPECT_EQ(m_tree.strategies().folderStrategiesCount(0), QStringLiteral("No strategies"));
    EXPECT_EQ(m_tree.home().player().exercisesDue(1), QStringLiteral("1 exercise due"));
}

TEST_F(TextsTest, PluralTextsWithFurtherParameters)
{
    EXPECT_EQ(m_tree.home().coach().tallyLine(3, 2, 3), QStringLiteral("2 of 3 finished it"));
    EXPECT_EQ(call("home.coach.tallyLine", { { "n", 1 }, { "studied", 2 }, { "total", 3 } }),
        QStringLiteral("2 of 3 finished it"));
    const QString one = m_tree.strategies().deleteWithLinksConfirm(1, "Drill");
    EXPECT_TRUE(one.startsWith(QStringLiteral("\"Drill\" has one open share link.")));
    const QString two = m_tree.strategies().deleteWithLinksConfirm(2, "Drill");
    EXPECT_TRUE(two.startsWith(QStringLiteral("\"Drill\" has 2 open share links.")));
}

TEST_F(TextsTest, ParametrisedTextsJoinTheirPiecesInOrder)
{
    EXPECT_EQ(m_tree.visibility().branchPoint(3), QStringLiteral("Branch point: Frame 3"));
    EXPECT_EQ(call("visibility.branchPoint", { { "frame", 3 } }),
        QStringLiteral("Branch point: Frame 3"));
    EXPECT_EQ(m_tree.general().objectsAndFrames("4 objects", "6 frames"),
        QStringLiteral("4 objects, 6 frames"));
    EXPECT_EQ(m_tree.general().nSecondsAgo(5), QStringLiteral("5s ago"));
    EXPECT_EQ(m_tree.general().nMinutesAgo(5), QStringLiteral("5m ago"));
    EXPECT_EQ(m_tree.general().minutesAgo(5), QStringLiteral("5 minutes ago"));
    EXPECT_EQ(m_tree.home().coach().draftsTitleTwo("Monday", "Friday"),
        QStringLiteral("Monday and Friday are ready"));
    EXPECT_EQ(m_tree.timeline().branchPointDetail("Counter", 2, 4),
        QStringLiteral("Counter: Branch point 2 → 4"));
    EXPECT_EQ(m_tree.sharing().inHoursMinutes(2, 5), QStringLiteral("in 2 h 5 m"));
    EXPECT_EQ(m_tree.fieldEditor().layers().showAllType("Cones"), QStringLiteral("Show all Cones"));
    EXPECT_EQ(call("errors.pageNotFoundPath", { { "path", "/x" } }),
        QStringLiteral("Page not found: /x"));
    EXPECT_EQ(call("restore.andMore", { { "count", 3 } }), QStringLiteral("... and 3 more"));
    EXPECT_EQ(call("auth.emailVerification.resendButtonCooldown", { { "seconds", 30 } }),
        QStringLiteral("Resend Email (30 s)"));

    // Nothing is trimmed or escaped, and a text may hold line breaks.
    const QString qr = m_tree.fieldEditor().tooLargeForQr("4.2");
    EXPECT_EQ(qr.split(QLatin1Char('\n')),
        QStringList({ QStringLiteral("Too large for QR code"),
            QStringLiteral("QR limit: ~3KB, Strategy size: 4.2 KB") }));
    EXPECT_EQ(m_tree.strategies().strategyRenamed(" {n} \""),
        QStringLiteral("Strategy renamed to \" {n} \"\""));

    const QString share = m_tree.sharing().shareText("Drill", "https://example.test/s/1");
    EXPECT_TRUE(share.startsWith(QStringLiteral("\"Drill\"")));
    EXPECT_TRUE(share.endsWith(QStringLiteral("https://example.test/s/1")));
}

TEST_F(TextsTest, ArgumentsAreNamedAndRequired)
{
    // Order of the named arguments does not matter; a name the text does not take is an error.
    EXPECT_EQ(
        call("general.objectsAndFrames", { { "frames", "6 frames" }, { "objects", "4 objects" } }),
        QStringLiteral("4 objects, 6 frames"));
    const TextValue value = m_tree[u"general.objectsAndFrames"];
    try {
        value({ { "frames", 6 }, { "objects", 4 }, { "x", 1 } });
        ADD_FAILURE() << "an unknown argument must throw";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("x"));
    }
    try {
        value({ { "objects", 4 } });
        ADD_FAILURE() << "a missing argument must throw";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("frames"));
    }
    EXPECT_THROW(m_tree[u"app.title"]({}), StateError);
    EXPECT_THROW(m_tree[u"sharing.inDays"]({ { "n", 1 } }), StateError);
}

TEST_F(TextsTest, RichPluralInDaysWrapsTheCallersSpan)
{
    const TextSpan days { QStringLiteral("3"), QStringLiteral("bold"), {} };
    const TextSpan three = m_tree.sharing().inDays(3, days);
    ASSERT_EQ(three.children.size(), 3u);
    EXPECT_EQ(three.children[0].text, QStringLiteral("in "));
    EXPECT_EQ(three.children[1], days); // the caller's span keeps its own style
    EXPECT_EQ(three.children[2].text, QStringLiteral(" days"));

    const TextSpan one = m_tree[u"sharing.inDays"].rich(1, days);
    ASSERT_EQ(one.children.size(), 3u);
    EXPECT_EQ(one.children[2].text, QStringLiteral(" day"));
    for (int n : { 0, 2 })
        EXPECT_EQ(
            m_tree[u"sharing.inDays"].rich(n, days).children.back().text, QStringLiteral(" days"));
}

TEST_F(TextsTest, ListsAreNewOnEveryRead)
{
    const QStringList expected = { QStringLiteral("Place players and the ball"),
        QStringLiteral("Give the ball to a player"), QStringLiteral("Add frames and make a pass"),
        QStringLiteral("Play the animation"), QStringLiteral("Save your work") };
    QStringList first = m_tree.discover().tutorials().createFirstLearns();
    const QStringList second = m_tree.discover().tutorials().createFirstLearns();
    EXPECT_EQ(first, expected);
    first.append(QStringLiteral("changed"));
    EXPECT_EQ(second, expected);
    EXPECT_EQ(m_tree.discover().tutorials().createFirstLearns(), expected);

    EXPECT_EQ(m_tree[u"discover.tutorials.createFirstLearns.0"].toText(), expected.front());
    EXPECT_EQ(m_tree[u"discover.tutorials.createFirstLearns.4"].toText(),
        QStringLiteral("Save your work"));
    EXPECT_TRUE(m_tree[u"discover.tutorials.createFirstLearns.5"].isNull());
    EXPECT_TRUE(m_tree[u"discover.tutorials.createFirstLearns"].isNull());
}

TEST_F(TextsTest, MapsCarryTheCataloguesEntries)
{
    TextMap types = m_tree.fieldEditor().layers().typeNames();
    EXPECT_EQ(types.size(), 13u);
    EXPECT_EQ(types.value(QStringLiteral("areaHighlight")), QStringLiteral("Areas"));
    EXPECT_EQ(types.value(QStringLiteral("polygonAnnotation")), QStringLiteral("Polygons"));
    EXPECT_EQ(types.entries().front().first, QStringLiteral("player"));
    types.set(QStringLiteral("player"), QStringLiteral("changed"));
    EXPECT_EQ(m_tree.fieldEditor().layers().typeNames().value(QStringLiteral("player")),
        QStringLiteral("Players"));

    const TextMap options = m_tree.fieldEditor().properties().optionValues();
    EXPECT_EQ(options.size(), 14u);
    EXPECT_EQ(options.value(QStringLiteral("midWater")), QStringLiteral("Mid-Water"));
    EXPECT_EQ(options.value(QStringLiteral("allRounder")), QStringLiteral("All-rounder"));
    EXPECT_EQ(
        m_tree[u"fieldEditor.layers.typeNames.areaHighlight"].toText(), QStringLiteral("Areas"));
}

TEST_F(TextsTest, NamespaceObjectsAreMadeOnceAndKept)
{
    EXPECT_EQ(&m_tree.home(), &m_tree.home());
    EXPECT_EQ(&m_tree.home().coach(), &m_tree.home().coach());
    EXPECT_EQ(&m_tree.home().coach().claim(), &m_tree.home().coach().claim());
    Translations other;
    EXPECT_NE(&other.home(), &m_tree.home());
    EXPECT_EQ(m_tree.home().coach().claim().notNow(), m_tree[u"home.coach.claim.notNow"].toText());
}

TEST_F(TextsTest, PlainTextsShareTheTablesStorage)
{
    const QString a = m_tree.comments().title();
    const QString b = m_tree.comments().title();
    EXPECT_EQ(a.constData(), b.constData());
    EXPECT_EQ(a, QStringLiteral("Questions"));
}

TEST_F(TextsTest, KeysOfTheLookupAlone)
{
    EXPECT_EQ(m_tree[u"defaults.rugby.strategies.basicAttack.name"].toText(),
        QStringLiteral("Basic Attack"));
    EXPECT_EQ(m_tree[u"defaults.rugby.strategies.twoVOneChoix.captions.setup"].toText(),
        QStringLiteral("2 v 1 in a 30 x 7 m corridor"));
    EXPECT_EQ(m_tree[u"defaults.rugby.strategies.coteFaible.labels.corridorTop"].toText(),
        m_tree[u"defaults.rugby.strategies.coteFaible.labels.corridorBottom"].toText());
    EXPECT_TRUE(
        m_tree[u"defaults.rugby.strategies.autourDuRuck.captions.readThree"].toText().contains(
            QStringLiteral("steps\nin")));
    const QString target
        = m_tree[u"defaults.americanFootball.strategies.arbreDesTraces.labels.tSlant"].toText();
    for (const char16_t* neighbour :
        { u"defaults.americanFootball.strategies.arbreDesTraces.labels.tFlat",
            u"defaults.americanFootball.strategies.arbreDesTraces.labels.tFade" })
        EXPECT_EQ(m_tree[neighbour].toText(), target);
    EXPECT_EQ(m_tree[u"defaults.handball.strategies.relaisTirs.description"].toText(),
        QStringLiteral("Race the goalkeeper to the goal, read the keeper's arms and shoot where "
                       "they are not"));
    EXPECT_EQ(m_tree[u"defaults.tennis.strategies.doublesPositioning.name"].toText(),
        QStringLiteral("Doubles Positioning"));
    EXPECT_TRUE(m_tree[u"defaults.tennis.strategies.doublesPositioning.description"].isNull());
    EXPECT_TRUE(m_tree[u"tutorial.steps.createFirst.tapPlayerTool.title"].isText());
    EXPECT_TRUE(m_tree[u"tutorial.steps.createFirst.tapPlayerTool.descDesktop"].isNull());
    EXPECT_TRUE(m_tree[u"tutorial.steps.workspace.expandMenu.descDesktop"].isText());
    EXPECT_TRUE(m_tree[u"auth.upgradePrompt.laterButton"].isText());
    EXPECT_EQ(call("fieldEditor.feedback.playerAdded", { { "number", 7 } }),
        QStringLiteral("Player #7 added"));

    const QStringList months = m_tree.welcome().monthNames().split(QLatin1Char(','));
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.front(), QStringLiteral("Jan"));
    EXPECT_EQ(months.back(), QStringLiteral("Dec"));
    EXPECT_EQ(m_tree.fieldEditor().newStrategy(), QStringLiteral("New Strategy"));
    EXPECT_EQ(m_tree[u"restore.copySuffix"].toText(), QStringLiteral(" (Restored)"));
}

TEST_F(TextsTest, NearMissesOfAKeyAreNull)
{
    EXPECT_EQ(m_tree[u"comments.title"].toText(), QStringLiteral("Questions"));
    for (const char16_t* miss : { u"Comments.title", u"comments.title ", u"comments.title.",
             u"comments", u"fieldEditor.tools", u"", u".", u"comments..title" })
        EXPECT_TRUE(m_tree[miss].isNull()) << QString::fromUtf16(miss).toStdString();
}

TEST_F(TextsTest, TranslationOrNullPassesOnlyPlainTexts)
{
    EXPECT_EQ(translationOrNull(u"defaults.rugby.strategies.basicAttack.name"),
        QStringLiteral("Basic Attack"));
    EXPECT_FALSE(translationOrNull(u"defaults.exampleCount").has_value());
    EXPECT_FALSE(translationOrNull(u"defaults.nope").has_value());
    EXPECT_FALSE(translationOrNull(u"defaults").has_value());
}

} // namespace
} // namespace velmora::i18n
