/*
 * Covers two sets of text helpers: handles suggested from display names and checked for format,
 * and the diagnostics, body and mailto link of a support request. The support test runs them in
 * the order they feed each other, from the rendered diagnostics to the body.
 */
#include "core/support/support_mailto.h"
#include "core/utils/handle_utils.h"

#include <gtest/gtest.h>

namespace velmora {

namespace {

// "23 Skidoo" gets the prefix "c_" because a handle can't start with a digit, and "Al" is padded
// to three characters. The long name would have an underscore as its 30th character, so the result
// ends at 29.
TEST(HandleUtilsTest, SuggestionsFromDisplayNames)
{
    const std::pair<const char*, const char*> rows[] = {
        { "John Smith", "john_smith" },
        { "23 Skidoo", "c_23_skidoo" },
        { "Al", "al_" },
        { "  \xC3\x89mile Zola  ", "mile_zola" },
        { "!!!", "___" },
        { "", "" },
        { "   ", "" },
        { "abcdefghij abcdefghij abcdefg hij", "abcdefghij_abcdefghij_abcdefg" },
    };
    for (const auto& [name, expected] : rows)
        EXPECT_EQ(HandleUtils::suggestFromDisplayName(QString::fromUtf8(name)),
            QString::fromLatin1(expected))
            << name;
    // A suggestion can still be refused: "___" is long enough but doesn't start with a letter.
    EXPECT_FALSE(HandleUtils::isValidFormat(QStringLiteral("___")));
}

TEST(HandleUtilsTest, FormatReservedAndDisplay)
{
    // Valid handles have 3 to 30 characters; both limits are tested from either side.
    const std::pair<QString, bool> formats[] = {
        { QStringLiteral("abc"), true },
        { QString(30, QLatin1Char('a')), true },
        { QStringLiteral("ab"), false },
        { QString(31, QLatin1Char('a')), false },
        { QStringLiteral("Abc"), false },
        { QStringLiteral("_abc"), false },
        { QStringLiteral("1abc"), false },
        { QStringLiteral("a-b"), false },
        { QStringLiteral("a_1"), true },
    };
    for (const auto& [handle, valid] : formats)
        EXPECT_EQ(HandleUtils::isValidFormat(handle), valid) << handle.toStdString();
    // The reserved check ignores case but compares the whole word, so "admins" is free.
    EXPECT_TRUE(HandleUtils::isReserved(QStringLiteral("Admin")));
    EXPECT_FALSE(HandleUtils::isValidFormat(QStringLiteral("Admin")));
    EXPECT_FALSE(HandleUtils::isReserved(QStringLiteral("admins")));
    EXPECT_TRUE(HandleUtils::isReserved(QStringLiteral("velmora")));
    EXPECT_EQ(HandleUtils::formatForDisplay(QStringLiteral("jo")), QStringLiteral("@jo"));
}

TEST(SupportMailtoTest, DiagnosticsBodyAndLink)
{
    SupportDiagnostics diagnostics;
    diagnostics.appVersion = QStringLiteral("1.4.0+17");
    // The expected text names linux, so this check holds on that platform.
    diagnostics.platform = supportPlatformName();
    diagnostics.osVersion = QStringLiteral("Debian GNU/Linux 12");
    diagnostics.locale = QStringLiteral("en");
    diagnostics.signedIn = true;
    EXPECT_EQ(diagnostics.render(),
        QStringLiteral("App: 1.4.0+17\nPlatform: linux (Debian GNU/Linux 12)\nLocale: en\n"
                       "Sync: signed in"));
    // The role adds a line, and an unset OS version drops its parentheses too.
    diagnostics.role = QStringLiteral("coach");
    diagnostics.osVersion.reset();
    diagnostics.signedIn = false;
    EXPECT_EQ(diagnostics.render(),
        QStringLiteral(
            "App: 1.4.0+17\nPlatform: linux\nRole: coach\nLocale: en\nSync: signed out"));

    const QString body = buildSupportBody(QStringLiteral("Details:"), diagnostics);
    EXPECT_TRUE(body.startsWith(QStringLiteral("\n\n\nDetails:\nApp: ")));
    EXPECT_TRUE(body.endsWith(QStringLiteral("Sync: signed out")));
    const QString link = buildSupportMailto(QStringLiteral("support@example.org"),
        QString::fromUtf8("Velmora \xE2\x80\x93 help request"), QStringLiteral("a b\nc(d)'*"));
    EXPECT_EQ(link,
        QStringLiteral("mailto:support@example.org?subject=Velmora%20%E2%80%93%20help%20request"
                       "&body=a%20b%0Ac(d)'*"));
    // Spaces must be %20: in a mailto link a plus sign is a literal plus.
    EXPECT_FALSE(link.contains(QLatin1Char('+')));
    EXPECT_FALSE(supportOsVersion().isEmpty());
}

} // namespace

} // namespace velmora
