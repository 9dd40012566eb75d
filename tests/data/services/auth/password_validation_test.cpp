/*
 * Checks the password validation service against a local HTTP server that plays the breach lookup,
 * then checks the strength rules through plain static calls. The server's handler records the
 * target and head of each request and answers with the current status, so a test can change the
 * status between calls and read afterwards what was sent. Cached answers and the request count
 * build up within one fixture, so the order of the calls in the first test matters.
 */
#include "data/services/auth/password_validation_service.h"

#include "data/network/local_http_server.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// Drops the first 5 of the 40 hex digits of a SHA-1, which leaves the 35 that an answer line
// carries before its colon.
QByteArray suffixOf(const QString& password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1)
        .toHex()
        .toUpper()
        .mid(5);
}

class PasswordValidationTest : public ::testing::Test {
protected:
    const QString breached = QStringLiteral("correct-horse-battery");
    int status = 200;
    std::vector<QByteArray> targets;
    std::vector<QByteArray> heads;
    // Declared after the fields its handler uses, so they exist before a request can arrive and
    // are destroyed after the server. The body lists the breached suffix with count 12 whatever
    // prefix was asked for.
    LocalHttpServer server { [this](const LocalHttpServer::Request& r) {
        targets.push_back(r.target());
        heads.push_back(r.head);
        return LocalHttpServer::answer(
            status, "0000000000000000000000000000000000A:3\r\n" + suffixOf(breached) + ":12\r\n");
    } };
    PasswordValidationService service { server.url() + "/breach" };

    PasswordValidationResult validate(const QString& password)
    {
        Task<PasswordValidationResult> task = service.validate(password);
        EXPECT_TRUE(pumpUntilReady(task));
        return task.result();
    }
};

TEST_F(PasswordValidationTest, LengthWindowAndBreachCheck)
{
    // This text has 13 characters, one short of 14, hence the suggestion to add 1. The next one
    // has 129, one over the limit.
    const PasswordValidationResult shortOne = validate(QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(shortOne.errors, QStringList { "Password must be at least 14 characters" });
    EXPECT_EQ(shortOne.suggestions.value(0), "Add 1 more characters");
    EXPECT_FALSE(shortOne.isBreached);
    EXPECT_EQ(validate(QString(129, QLatin1Char('a'))).errors,
        QStringList { "Password must be at most 128 characters" });
    EXPECT_EQ(service.requestCount(), 0) << "outside the window the service is not asked";

    const PasswordValidationResult known = validate(breached);
    EXPECT_TRUE(known.isBreached);
    EXPECT_FALSE(known.isValid);
    EXPECT_EQ(known.errors.value(0),
        "This password has been found in data breaches. Please choose a different password.");
    ASSERT_EQ(targets.size(), 1u);
    const QByteArray hash
        = QCryptographicHash::hash(breached.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
    EXPECT_EQ(targets[0], "/breach/range/" + hash.left(5)) << "only the prefix leaves";
    EXPECT_EQ(heads[0].indexOf(hash.mid(5)), -1);
    EXPECT_NE(heads[0].indexOf("Add-Padding: true"), -1);
    EXPECT_NE(heads[0].indexOf("User-Agent: Velmora-App"), -1);
    validate(breached);
    EXPECT_EQ(service.requestCount(), 1) << "the second answer comes from the cache";

    status = 503;
    // A password not asked about before is needed here, because a cached answer would hide the
    // 503. When the lookup fails, the password still counts as valid and is not reported as
    // breached.
    const PasswordValidationResult unavailable = validate(QStringLiteral("Tr0ub4dor&3-Tr0ub4dor"));
    EXPECT_TRUE(unavailable.isValid);
    EXPECT_FALSE(unavailable.isBreached);
}

TEST(PasswordStrengthRules, ScoresAndSuggestions)
{
    // Fourteen equal letters meet the length but lack three kinds of character, and each missing
    // kind yields its own suggestion ahead of the passphrase hint.
    const QString lower(14, QLatin1Char('a'));
    EXPECT_EQ(PasswordValidationService::calculateStrength(lower), PasswordStrength::fair);
    EXPECT_EQ(PasswordValidationService::suggestions(lower, PasswordStrength::fair),
        (QStringList { "Add uppercase letters", "Add numbers", "Add special characters",
            "Consider using a passphrase like \"blue-kite-river-stone\"" }));
    // Four pieces of three letters or more earn the bonus; three do not.
    EXPECT_EQ(
        PasswordValidationService::calculateStrength("abc-def-ghi-jkl"), PasswordStrength::good);
    // Same 15 characters in length and the same kinds as the text above, so only the number of
    // pieces, three instead of four, lowers the result.
    EXPECT_EQ(
        PasswordValidationService::calculateStrength("abc-def-ghijklm"), PasswordStrength::fair);
    EXPECT_EQ(PasswordValidationService::calculateStrength("Aa1!-long-phrase-words"),
        PasswordStrength::strong);
    EXPECT_EQ(toString(PasswordStrength::good), "PasswordStrength.good");
    EXPECT_EQ(displayName(PasswordStrength::strong), "Strong");
}

} // namespace
} // namespace velmora::testing
