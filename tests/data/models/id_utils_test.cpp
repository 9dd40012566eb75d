/*
 * Checks how ids are generated, validated, migrated from older forms and given or stripped of
 * their prefixes. A typical id is a kind prefix followed by a version 4 UUID, and validation wants
 * both, ignoring letter case. Migration keeps an id that is already valid and mostly replaces
 * others with fresh ones; strategies alone also keep a bare UUID by adding the prefix. Because
 * generation is random, those tests check the form of many results, not fixed values.
 */
#include "data/models/id_utils.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace velmora {

namespace {

// A valid lower-case version 4 UUID: its third group starts with 4 and its fourth with a. The
// validity cases depend on both.
const QString kUuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

} // namespace

TEST(IdUtils, GeneratedIdsHaveTheirForms)
{
    // The 4 is the UUID version and [89ab] the variant. The \A and \z anchors match the very ends
    // of the text, where $ would also accept a newline at the end.
    const QRegularExpression uuid(QStringLiteral(
        "\\A[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\z"));
    for (int i = 0; i < 200; ++i) {
        const QString id = IdUtils::generateStrategyId();
        ASSERT_TRUE(id.startsWith(QStringLiteral("strategy_")));
        EXPECT_TRUE(IdUtils::isValidStrategyId(id));
        // The prefix strategy_ is nine characters long, so this leaves the UUID. The ASSERT above
        // stops the test first if the prefix is missing, as sliced must not be asked to start past
        // the end.
        EXPECT_TRUE(uuid.match(id.sliced(9)).hasMatch()) << id.toStdString();
    }
    EXPECT_TRUE(IdUtils::isValidTemplateId(IdUtils::generateTemplateId()));
    EXPECT_TRUE(IdUtils::isValidStrategyGroupId(IdUtils::generateStrategyGroupId()));
    EXPECT_TRUE(IdUtils::isValidTemplateGroupId(IdUtils::generateTemplateGroupId()));
    EXPECT_TRUE(IdUtils::generateReceivedShareId().startsWith(QStringLiteral("receivedshare_")));
    // Three characters of prefix and 36 of UUID, dashes included.
    EXPECT_EQ(IdUtils::generateQuickReactionId().size(), 3 + 36);
    EXPECT_NE(IdUtils::generateUuidV4(), IdUtils::generateUuidV4());

    const QRegularExpression shortId(QStringLiteral("\\A[A-Za-z0-9]{8}\\z"));
    std::set<QChar> seen;
    // 500 ids of 8 characters give 4000 draws over 62 letters and digits, about 64 for each. Fewer
    // than 56 different ones would mean that part of the alphabet is not in use, while the margin
    // keeps chance from failing the test.
    for (int i = 0; i < 500; ++i) {
        const QString id = IdUtils::generateShortId();
        ASSERT_TRUE(shortId.match(id).hasMatch()) << id.toStdString();
        for (QChar c : id)
            seen.insert(c);
    }
    EXPECT_GT(seen.size(), 55u); // all 62 are reachable
    const QString object = IdUtils::generateObjectId(u"rugby_ball");
    EXPECT_TRUE(object.startsWith(QStringLiteral("rugby_ball_")));
    // The object type may itself contain an underscore: rugby_ball_ is 11 characters, then come 8
    // random ones. Splitting such an id at its first underscore would cut the type short.
    EXPECT_EQ(object.size(), 11 + 8);
}

TEST(IdUtils, Validity)
{
    // Letter case is free in both the prefix and the UUID. A space or newline at the end, braces,
    // other separators or missing dashes make the id invalid, as does the prefix of another kind.
    struct Case {
        QString id;
        bool valid;
    } cases[] = {
        { QStringLiteral("strategy_") + kUuid, true },
        { QStringLiteral("strategy_") + kUuid.toUpper(), true },
        { QStringLiteral("STRATEGY_") + kUuid, true },
        { kUuid, false },
        { QStringLiteral("strategy_") + kUuid + u' ', false },
        { QStringLiteral("strategy_") + kUuid + u'\n', false },
        { QStringLiteral("strategy_{") + kUuid + u'}', false },
        { QStringLiteral("strategy_") + QString(kUuid).replace(u'-', u'x'), false },
        { QStringLiteral("template_") + kUuid, false },
        { QStringLiteral("strategy_0f8fad5bd9cb469fa16570867728950e"), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdUtils::isValidStrategyId(c.id), c.valid) << c.id.toStdString();
    EXPECT_TRUE(IdUtils::isValidTemplateId(QStringLiteral("template_") + kUuid));
    EXPECT_TRUE(IdUtils::isValidStrategyGroupId(QStringLiteral("strategygroup_") + kUuid));
    EXPECT_FALSE(IdUtils::isValidStrategyGroupId(QStringLiteral("templategroup_") + kUuid));
    EXPECT_TRUE(IdUtils::isValidTemplateGroupId(QStringLiteral("templategroup_") + kUuid));
}

TEST(IdUtils, MigrateStrategyId)
{
    const QString valid = QStringLiteral("strategy_") + kUuid;
    EXPECT_EQ(IdUtils::migrateStrategyId(valid), valid);
    EXPECT_EQ(IdUtils::migrateStrategyId(kUuid), QStringLiteral("strategy_") + kUuid);
    // Adding the prefix keeps the letters as they are; an upper-case UUID is not turned into lower
    // case.
    EXPECT_EQ(
        IdUtils::migrateStrategyId(kUuid.toUpper()), QStringLiteral("strategy_") + kUuid.toUpper());

    // Thirty-six dashes have the length of a UUID and get the prefix, though the result is not a
    // valid id. A second migration then replaces it with a fresh one, so a caller cannot take a
    // single pass as proof of validity.
    const QString dashes(36, u'-');
    const QString dashed = IdUtils::migrateStrategyId(dashes);
    EXPECT_EQ(dashed, QStringLiteral("strategy_") + dashes);
    EXPECT_FALSE(IdUtils::isValidStrategyId(dashed));
    EXPECT_TRUE(IdUtils::isValidStrategyId(IdUtils::migrateStrategyId(dashed)));

    // Fresh ids for everything else.
    for (const char* legacy :
        { "strategy_1700000000000", "strategy_1700000000000_copy", "1700000000000",
            "17000000000001234", "strategy_abc", "170000000000", "", "template_1700000000000" }) {
        const QString migrated = IdUtils::migrateStrategyId(QString::fromLatin1(legacy));
        EXPECT_TRUE(IdUtils::isValidStrategyId(migrated)) << legacy;
        // Dropping the nine characters of the prefix leaves the new part, which must not be the
        // old id carried over.
        EXPECT_NE(migrated.sliced(9), QString::fromLatin1(legacy)) << legacy;
    }
}

TEST(IdUtils, MigrateOtherKinds)
{
    // A bare UUID is not kept for a template as it is for a strategy: the template gets a new id,
    // so references to the old one no longer match.
    const QString fresh = IdUtils::migrateTemplateId(kUuid);
    EXPECT_TRUE(IdUtils::isValidTemplateId(fresh));
    EXPECT_NE(fresh, QStringLiteral("template_") + kUuid);
    const QString keep = QStringLiteral("template_") + kUuid;
    EXPECT_EQ(IdUtils::migrateTemplateId(keep), keep);
    EXPECT_TRUE(
        IdUtils::isValidStrategyGroupId(IdUtils::migrateStrategyGroupId(QStringLiteral("x"))));
    EXPECT_TRUE(IdUtils::isValidTemplateGroupId(IdUtils::migrateTemplateGroupId(kUuid)));
    const QString group = QStringLiteral("templategroup_") + kUuid;
    EXPECT_EQ(IdUtils::migrateTemplateGroupId(group), group);
}

TEST(IdUtils, CanonicalUuid)
{
    // Thirty-two hex digits without dashes, in either letter case, come back in lower case with
    // dashes.
    EXPECT_EQ(IdUtils::canonicalUuid(QStringLiteral("0F8FAD5BD9CB469FA16570867728950E")), kUuid);
    EXPECT_EQ(IdUtils::canonicalUuid(QStringLiteral("0f8fad5bd9cb469fa16570867728950e")), kUuid);
    // Input in any other form is returned untouched: 31 digits, 33 digits, a letter outside hex,
    // or nothing. A UUID that already has dashes is not lower-cased either.
    for (const QString& same : { QStringLiteral("0F8FAD5BD9CB469FA16570867728950"),
             QStringLiteral("0F8FAD5BD9CB469FA16570867728950E1"),
             QStringLiteral("0g8fad5bd9cb469fa16570867728950e"), kUuid.toUpper(), QString() })
        EXPECT_EQ(IdUtils::canonicalUuid(same), same);
}

TEST(IdUtils, SharePrefixes)
{
    const QString id = QStringLiteral("abc");
    EXPECT_EQ(IdUtils::addOwnedSharePrefix(id), QStringLiteral("ownedshare_abc"));
    // Adding the prefix twice has no further effect, so callers need not check for it first.
    EXPECT_EQ(IdUtils::addOwnedSharePrefix(QStringLiteral("ownedshare_abc")),
        QStringLiteral("ownedshare_abc"));
    EXPECT_EQ(IdUtils::stripOwnedSharePrefix(id), id);
    // Stripping removes one prefix per call, so a doubled one still leaves ownedshare_abc.
    EXPECT_EQ(IdUtils::stripOwnedSharePrefix(QStringLiteral("ownedshare_ownedshare_abc")),
        QStringLiteral("ownedshare_abc"));
    EXPECT_EQ(IdUtils::addReceivedSharePrefix(id), QStringLiteral("receivedshare_abc"));
    EXPECT_EQ(IdUtils::stripReceivedSharePrefix(QStringLiteral("receivedshare_abc")), id);
    // Each strip function knows only its own prefix and returns an id of the other kind unchanged.
    EXPECT_EQ(IdUtils::stripReceivedSharePrefix(QStringLiteral("ownedshare_abc")),
        QStringLiteral("ownedshare_abc"));
}

} // namespace velmora
