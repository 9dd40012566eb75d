/*
 * Checks how link text becomes a typed link, how links are turned back into URLs, and how the part
 * after "#" is kept aside for a single pickup. Parsing has two kinds of failure: text that is no
 * URI gives no link at all, while a valid URI that matches no rule gives a link of the unknown
 * kind. Built URLs are fed back to the parser, so builder and parser have to change together. The
 * vault is one shared object and is emptied before use.
 */
#include "core/links/app_link.h"
#include "core/links/app_link_urls.h"
#include "core/links/link_secret_vault.h"

#include <gtest/gtest.h>

namespace velmora {

namespace {

// The rest is appended as it stands, so it brings its own "/" or "?" and any escapes, and may be
// empty.
QString web(const QString& rest)
{
    return QStringLiteral("https://") + AppLinkUrls::webDomain() + rest;
}

// The older host follows narrower path rules than the current domain, which is why the rows keep
// the two apart.
QString oldHost(const QString& rest)
{
    return QStringLiteral("https://") + AppLinkUrls::oldWebHost() + rest;
}

TEST(AppLinkParserTest, LinksByKind)
{
    struct Row {
        QString text;
        QString expected; // the text form, or "" for an unknown link
    };
    const Row rows[] = {
        { QStringLiteral("velmora://join?t=team1#tok"),
            QStringLiteral("AppLink.teamJoin(teamId: team1, tokenB64: tok)") },
        { web(QStringLiteral("/join?t=team1#tok")),
            QStringLiteral("AppLink.teamJoin(teamId: team1, tokenB64: tok)") },
        // "www." reads like the plain domain.
        { QStringLiteral("https://www.") + AppLinkUrls::webDomain()
                + QStringLiteral("/join?t=team1#tok"),
            QStringLiteral("AppLink.teamJoin(teamId: team1, tokenB64: tok)") },
        { web(QStringLiteral("/s/share9#a+b/c=")),
            QStringLiteral("AppLink.cloudShare(shareId: share9, keyB64: a+b/c=)") },
        // No fragment: an empty key.
        { QStringLiteral("velmora://s/share9"),
            QStringLiteral("AppLink.cloudShare(shareId: share9, keyB64: )") },
        { QStringLiteral("velmora://open?data=QUJD"),
            QStringLiteral("AppLink.strategyData(dataB64: QUJD)") },
        { web(QStringLiteral("/open?s=sh1#key")),
            QStringLiteral("AppLink.cloudShare(shareId: sh1, keyB64: key)") },
        // Data wins over s on the open route.
        { web(QStringLiteral("/open?s=sh1&data=QUJD")),
            QStringLiteral("AppLink.strategyData(dataB64: QUJD)") },
        { web(QStringLiteral("/c/post7")), QStringLiteral("AppLink.communityPost(postId: post7)") },
        { QStringLiteral("velmora://u/user3"),
            QStringLiteral("AppLink.communityProfile(userId: user3)") },
        { web(QStringLiteral("/u/user3")),
            QStringLiteral("AppLink.communityProfile(userId: user3)") },
        { QStringLiteral("velmora://auth"),
            QStringLiteral("AppLink.authCallback(uri: velmora://auth)") },
        { QStringLiteral("velmora://auth/reset-password"),
            QStringLiteral("AppLink.passwordReset(uri: velmora://auth/reset-password)") },
        { QStringLiteral("velmora://auth/callback?code=1"),
            QStringLiteral("AppLink.authCallback(uri: velmora://auth/callback?code=1)") },
        // Fallbacks: a callback with a code on any host, data or s anywhere.
        { QStringLiteral("https://elsewhere.example/callback?code=9"),
            QStringLiteral(
                "AppLink.authCallback(uri: https://elsewhere.example/callback?code=9)") },
        { web(QStringLiteral("?data=QUJD")),
            QStringLiteral("AppLink.strategyData(dataB64: QUJD)") },
        { QStringLiteral("https://elsewhere.example/x?data=QUJD"),
            QStringLiteral("AppLink.strategyData(dataB64: QUJD)") },
        { QStringLiteral("https://elsewhere.example/x?s=sh2#k"),
            QStringLiteral("AppLink.cloudShare(shareId: sh2, keyB64: k)") },
        // Join without a team, no data or s: unknown.
        { QStringLiteral("velmora://join?t="), QString() },
        { QStringLiteral("velmora://c"), QString() },
        { web(QString()), QString() },
        { QStringLiteral("ftp://") + AppLinkUrls::webDomain() + QStringLiteral("/c/post7"),
            QString() },
        // The older host: only "/velmora" reads the open rules; other paths fall back.
        { oldHost(QStringLiteral("/velmora?data=QUJD")),
            QStringLiteral("AppLink.strategyData(dataB64: QUJD)") },
        { oldHost(QStringLiteral("/velmora?s=sh3#k")),
            QStringLiteral("AppLink.cloudShare(shareId: sh3, keyB64: k)") },
        { oldHost(QStringLiteral("/other?data=QUJD")),
            QStringLiteral("AppLink.strategyData(dataB64: QUJD)") },
        { oldHost(QStringLiteral("/velmora")), QString() },
        { oldHost(QStringLiteral("/c/post7")), QString() },
        // Pasted with blanks around it.
        { QStringLiteral("  \t") + web(QStringLiteral("/c/post7")) + QStringLiteral(" \n"),
            QStringLiteral("AppLink.communityPost(postId: post7)") },
        // Encoded ids are decoded once.
        { web(QStringLiteral("/c/a%2Fb%253F")),
            QStringLiteral("AppLink.communityPost(postId: a/b%3F)") },
        { QStringLiteral("velmora://join?t=a%26b+c"),
            QStringLiteral("AppLink.teamJoin(teamId: a&b c, tokenB64: )") },
    };
    for (const Row& row : rows) {
        const std::optional<AppLink> link = AppLinkParser::tryParse(row.text);
        // Even the rows with an unknown link must give a value; the test ends here before an empty
        // one is read.
        ASSERT_TRUE(link.has_value()) << row.text.toStdString();
        // An empty expectation stands for the unknown kind. The other rows compare the text form,
        // which covers the kind and its fields in one check.
        if (row.expected.isEmpty())
            EXPECT_EQ(link->kind(), AppLinkKind::unknown)
                << row.text.toStdString() << " -> " << link->toString().toStdString();
        else
            EXPECT_EQ(link->toString(), row.expected) << row.text.toStdString();
    }
}

// The expected answer is computed with QUrl and not written down, so the test holds the parser to
// whatever the Qt in use accepts. The texts gather forms where a hand-written reader could differ:
// odd dots and hyphens in hosts, ports, user names, bad escapes, blanks, and letters outside
// ASCII.
TEST(AppLinkParserTest, NotAUriGivesNoneExactlyWhenQUrlRefusesIt)
{
    // The parser reads the common forms itself; whatever it reads, QUrl must agree on.
    const char* texts[] = { "http://[::1", "https://exa mple.com/", "https://a..b/",
        "https://-a.b/", "https://a-.b/", "https://a.b./", "https://a-b.c/x", "velmora://auth",
        "velmora://", "https:///x", "v+a.b-c://x/y", "https://UPPER.Case/x", "https://1.2.3.4/",
        "https://a.b:8080/c/x", "https://user@a.b/c/x", "https://a_b.c/x", "[::1]", "/x y", "/x%zz",
        "?a=b", "#frag", "/é/ü?q=ß", "a:b", ":x", "https://a.b#f g", "   ", "" };
    for (const char* text : texts) {
        const QString value = QString::fromUtf8(text);
        const QString trimmed = value.trimmed();
        // Blanks around the text do not count, and text that is empty after trimming is no link,
        // whatever QUrl would say about it.
        const bool valid = !trimmed.isEmpty() && QUrl(trimmed).isValid();
        EXPECT_EQ(AppLinkParser::tryParse(value).has_value(), valid) << text;
    }
    // A long host label is no plain host; QUrl decides.
    const QString longLabel
        = QStringLiteral("https://") + QString(70, QLatin1Char('a')) + QStringLiteral(".b/c/x");
    // 70 letters exceed the 63 that a DNS label may have, so this host must not pass on its
    // characters alone.
    EXPECT_EQ(AppLinkParser::tryParse(longLabel).has_value(), QUrl(longLabel).isValid());
}

// Equality covers the kind as well as the fields, so a post and a profile with the same id differ.
// Equal links must have equal hashes, or hashed containers would miss them.
TEST(AppLinkTest, EqualityHashAndKindFields)
{
    const AppLink a = AppLink::cloudShare(QStringLiteral("s1"), QStringLiteral("k"));
    EXPECT_EQ(a, AppLink::cloudShare(QStringLiteral("s1"), QStringLiteral("k")));
    EXPECT_EQ(a.hash(), AppLink::cloudShare(QStringLiteral("s1"), QStringLiteral("k")).hash());
    EXPECT_NE(a, AppLink::cloudShare(QStringLiteral("s1"), QStringLiteral("other")));
    // Same fields, other kind.
    EXPECT_NE(AppLink::communityPost(QStringLiteral("x")),
        AppLink::communityProfile(QStringLiteral("x")));
    EXPECT_EQ(a.shareId(), QStringLiteral("s1"));
    // A field that belongs to another kind reads as an empty string, so callers should look at the
    // kind first.
    EXPECT_EQ(a.teamId(), QString());
    EXPECT_EQ(AppLink::kindName(AppLinkKind::teamJoin), QStringLiteral("teamJoin"));
}

TEST(AppLinkUrlsTest, BuiltUrlsParseBackToEqualLinks)
{
    // Each value holds "-", "_" or "=", characters that have to come through building and parsing
    // unchanged. The checks after the loop pick entries by index, so their order matters.
    const AppLink shareable[] = {
        AppLink::communityPost(QStringLiteral("post-1")),
        AppLink::strategyData(QStringLiteral("QUJD_-x=")),
        AppLink::cloudShare(QStringLiteral("share_1"), QStringLiteral("a-b_c")),
        AppLink::teamJoin(QStringLiteral("team-1"), QStringLiteral("tok_en")),
    };
    for (const AppLink& link : shareable) {
        const std::optional<QString> https = AppLinkUrls::httpsUrl(link);
        ASSERT_TRUE(https) << link.toString().toStdString();
        EXPECT_EQ(AppLinkParser::tryParse(*https), link) << https->toStdString();
        // A link in the app's own scheme does not exist for every kind, so the way back is checked
        // where one is given; the https form above is required of all four.
        if (const std::optional<QString> scheme = AppLinkUrls::deepLinkUrl(link)) {
            EXPECT_EQ(AppLinkParser::tryParse(*scheme), link) << scheme->toStdString();
        }
        EXPECT_TRUE(AppLinkUrls::isDispatchable(link));
    }
    // A share is built in the /open?s= form, although the parser reads /s/ links as well. Both
    // lead to the same kind of link.
    EXPECT_EQ(*AppLinkUrls::httpsUrl(shareable[2]), web(QStringLiteral("/open?s=share_1#a-b_c")));
    EXPECT_FALSE(AppLinkUrls::deepLinkUrl(shareable[0]).has_value());
    EXPECT_FALSE(AppLinkUrls::deepLinkUrl(shareable[2]).has_value());
    EXPECT_EQ(
        *AppLinkUrls::deepLinkUrl(shareable[3]), QStringLiteral("velmora://join?t=team-1#tok_en"));
    const QUrl uri(QStringLiteral("velmora://auth"));
    // These three kinds have no public URL: asking for one gives nothing, and they are not
    // dispatchable.
    for (const AppLink& link :
        { AppLink::unknown(uri), AppLink::passwordReset(uri), AppLink::authCallback(uri) }) {
        EXPECT_FALSE(AppLinkUrls::isDispatchable(link));
        EXPECT_FALSE(AppLinkUrls::httpsUrl(link).has_value());
    }
    // A profile link is dispatchable too, though it is not among the links built and parsed above.
    EXPECT_TRUE(AppLinkUrls::isDispatchable(AppLink::communityProfile(QStringLiteral("u"))));
}

TEST(LinkSecretVaultTest, KeysAndSingleTake)
{
    LinkSecretVault& vault = LinkSecretVault::instance();
    // The vault is one instance for the whole process, so deposits left by earlier code could
    // otherwise be found here.
    vault.clearForTesting();
    // The key is the path with its query, without scheme, host or fragment. The secret itself
    // therefore does not appear in the key, and the same path on another host finds the same
    // entry.
    EXPECT_EQ(LinkSecretVault::keyFor(QUrl(QStringLiteral("https://x/join?t=1#tok"))),
        QStringLiteral("/join?t=1"));
    EXPECT_EQ(LinkSecretVault::keyFor(QUrl(QStringLiteral("https://x/s/abc#key"))),
        QStringLiteral("/s/abc"));
    // A URL without a fragment has nothing to keep, so the take that follows finds no entry
    // instead of an empty string.
    vault.deposit(QUrl(QStringLiteral("https://x/s/abc")));
    EXPECT_FALSE(vault.takeKey(QStringLiteral("/s/abc")).has_value());
    vault.deposit(QUrl(QStringLiteral("https://x/s/abc#first")));
    // The same path again: the newer fragment replaces the older one, and they do not queue up.
    vault.deposit(QUrl(QStringLiteral("https://x/s/abc#second")));
    // Taken through another host, which works because the host is not part of the key. Taking
    // removes the entry, so the second call comes back empty.
    EXPECT_EQ(vault.take(QUrl(QStringLiteral("https://y/s/abc"))), QStringLiteral("second"));
    EXPECT_FALSE(vault.take(QUrl(QStringLiteral("https://y/s/abc"))).has_value());
}

} // namespace

} // namespace velmora
