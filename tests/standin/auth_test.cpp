#include "standin/jwt.h"
#include "standin/raw_http.h"
#include "standin/standin_fixture.h"

#include <QUrl>
#include <QUrlQuery>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// Tests built on this take a new address from uniqueEmail() for each account, so mail counts and
// links found by address belong to that account alone.
class AuthTest : public StandinSuite {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the control call after it already needs client().
        StandinSuite::SetUp();
        // Tests that turn autoconfirm off leave it off, so it has to be set here each time. With
        // it on, a sign-up answers with a session and no link has to be opened.
        setAutoconfirm(true);
    }
    void setAutoconfirm(bool on)
    {
        // The answer is not checked, so a setting that was not taken shows only as a later
        // expectation failing.
        client().control("PUT", "/settings", { { "autoconfirm", on } });
    }

    // The path may carry its own query, as in /token?grant_type=password. Leave the token out for
    // calls that have no session.
    HttpResult post(const QString& path, const Json& body, const QString& token = {})
    {
        return client().send(
            "POST", "/auth/v1" + path, QByteArray::fromStdString(body.dump()), {}, token);
    }
    // The path and query of the newest mail's link to this address.
    QString lastLink(const QString& email)
    {
        const Json mails = client().control("GET", "/outbox?email=" + email).json();
        // Without mail the result is an empty string; back() on an empty array would be undefined
        // behaviour.
        if (mails.empty()) {
            return {};
        }
        const QUrl link(QString::fromStdString(mails.back()["link"].get<std::string>()));
        // Scheme, host and port are dropped, so the result fits both client().send() and a raw
        // request line. The query stays encoded for the same reason.
        return link.path() + "?" + link.query(QUrl::FullyEncoded);
    }
    int mailCount(const QString& email)
    {
        return static_cast<int>(client().control("GET", "/outbox?email=" + email).json().size());
    }
    static QString fragmentValue(const QByteArray& location, const QString& key)
    {
        const QUrl url(QString::fromUtf8(location));
        return QUrlQuery(url.fragment(QUrl::FullyDecoded)).queryItemValue(key);
    }
};

TEST_F(AuthTest, SignUpWithEmailConfirmation)
{
    // Has to come before the sign-up, since SetUp has just turned autoconfirm on.
    setAutoconfirm(false);
    const QString email = uniqueEmail("confirm");
    HttpResult r = post("/signup",
        { { "email", email.toStdString() }, { "password", "first-password" },
            { "data", { { "display_name", "Coach" }, { "pending_handle", "coach_x" } } } });
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    Json user = r.json();
    // While confirmation is pending the reply is the bare user, so its fields sit at the top
    // level. A sign-up that gives a session nests them under "user" instead.
    EXPECT_FALSE(user.contains("access_token"));
    EXPECT_EQ(user["email"], email.toStdString());
    EXPECT_EQ(user["user_metadata"]["pending_handle"], "coach_x");
    EXPECT_EQ(user["identities"].size(), 1u);
    EXPECT_TRUE(user["email_confirmed_at"].is_null());

    // The password is right, so the refusal comes from the missing confirmation alone, and its
    // error code differs from the one for wrong credentials.
    r = post("/token?grant_type=password",
        { { "email", email.toStdString() }, { "password", "first-password" } });
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["error_code"], "email_not_confirmed");

    const QString link = lastLink(email);
    ASSERT_TRUE(link.contains("type=signup")) << link.toStdString();
    // Opened as a mail client or browser opens it: no key, no token.
    RawConnection browser(s_standin->port());
    browser.write(RawConnection::request("GET", link.toUtf8(), {}, {}));
    const RawConnection::Answer opened = browser.read();
    ASSERT_EQ(opened.status, 303) << opened.body.toStdString();
    QByteArray location;
    for (const QByteArray& line : opened.head.split('\n')) {
        // Header names ignore case, so a lowered copy is compared while the value is cut from the
        // original line; the token in it is case-sensitive. "location:" is 9 characters long, and
        // trimmed() removes the space after it and a '\r' left over from splitting at '\n'.
        if (line.toLower().startsWith("location:")) {
            location = line.mid(9).trimmed();
        }
    }
    EXPECT_TRUE(location.startsWith("velmora://auth/callback#")) << location.toStdString();
    EXPECT_FALSE(fragmentValue(location, "access_token").isEmpty());
    EXPECT_EQ(fragmentValue(location, "type"), "signup");
    // The link works once.
    r = client().send("GET", link);
    // A used link still redirects with 303, as a good one does. Only the fragment tells the two
    // apart, so checking the status is not enough.
    EXPECT_EQ(r.status, 303);
    EXPECT_EQ(fragmentValue(r.header("Location"), "error_code"), "otp_expired");

    // Opening the link a second time must not undo the confirmation.
    EXPECT_FALSE(client().signIn(email, "first-password").accessToken.isEmpty());
    // The address now belongs to a confirmed account: a second sign-up answers without
    // identities and without a session, and sends nothing.
    const int mails = mailCount(email);
    r = post("/signup", { { "email", email.toStdString() }, { "password", "another-password" } });
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["identities"], Json::array());
    EXPECT_FALSE(r.json().contains("access_token"));
    EXPECT_EQ(mailCount(email), mails);
    // The second sign-up carried another password. That the first one still signs in shows the
    // stored password was not replaced.
    EXPECT_FALSE(client().signIn(email, "first-password").accessToken.isEmpty());
}

TEST_F(AuthTest, SignUpWithoutConfirmationAndPasswordGrant)
{
    const QString email = uniqueEmail("direct");
    // The address is sent in upper case with spaces around it, and the reply must hold it as
    // uniqueEmail() gave it, so the server has to trim and lower it before storing.
    HttpResult r = post("/signup",
        { { "email", ("  " + email.toUpper() + " ").toStdString() },
            { "password", "pass-word-1" } });
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json session = r.json();
    EXPECT_EQ(session["token_type"], "bearer");
    EXPECT_EQ(session["expires_in"], 3600);
    EXPECT_EQ(session["user"]["email"], email.toStdString());
    EXPECT_FALSE(session["user"]["email_confirmed_at"].is_null());

    // With autoconfirm on, a repeated sign-up is refused openly with 422. With confirmation
    // required, the same situation gives a 200 with empty identities, as the test above checks.
    r = post("/signup", { { "email", email.toStdString() }, { "password", "pass-word-1" } });
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(r.json()["error_code"], "user_already_exists");

    struct Case {
        QString email;
        const char* password;
        int status;
    };
    // The first row shows that sign-in ignores the case of the address. The other three are a
    // wrong password, an unknown address and an empty password, and they share one error code, so
    // the reply does not tell which part was wrong.
    const Case cases[] = { { email.toUpper(), "pass-word-1", 200 }, { email, "pass-word-2", 400 },
        { "nobody@example.test", "pass-word-1", 400 }, { email, "", 400 } };
    for (const auto& c : cases) {
        r = post("/token?grant_type=password",
            { { "email", c.email.toStdString() }, { "password", c.password } });
        EXPECT_EQ(r.status, c.status) << c.email.toStdString();
        if (c.status == 400) {
            EXPECT_EQ(r.json()["error_code"], "invalid_credentials");
        }
    }
    // A malformed address gives 400, while a password that is too short gives 422 with a code of
    // its own.
    r = post("/signup", { { "email", "not-an-address" }, { "password", "pass-word-1" } });
    EXPECT_EQ(r.status, 400);
    r = post("/signup", { { "email", uniqueEmail("short").toStdString() }, { "password", "123" } });
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(r.json()["error_code"], "weak_password");
}

TEST_F(AuthTest, AnonymousUsersAndTheirUpgrade)
{
    // A sign-up with neither address nor password creates an anonymous user, who gets a session at
    // once.
    HttpResult r = post("/signup", { { "data", Json::object() } });
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QString token = QString::fromStdString(r.json()["access_token"].get<std::string>());
    EXPECT_EQ(r.json()["user"]["is_anonymous"], true);
    const QString email = uniqueEmail("upgraded");
    // The anonymous user's own token is what ties the new address and password to the existing
    // account. Autoconfirm is on, so no link has to be opened before they work.
    r = client().send("PUT", "/auth/v1/user",
        QByteArray::fromStdString(Json { { "email", email.toStdString() },
            { "password", "upgrade-pass" }, { "data", { { "display_name", "Anon" } } } }
                                      .dump()),
        {}, token);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["is_anonymous"], false);
    EXPECT_EQ(r.json()["email"], email.toStdString());
    EXPECT_EQ(r.json()["user_metadata"]["display_name"], "Anon");
    // Signing in with the new credentials must reach the same user id, which shows that the
    // upgrade kept the account and did not create a second one.
    const Account signedIn = client().signIn(email, "upgrade-pass");
    EXPECT_EQ(signedIn.userId.toStdString(), r.json()["id"].get<std::string>());

    // The setting stays in the server until changed, so it is turned back on below. The check in
    // between is an EXPECT and not an ASSERT, so that the restoring call runs even if the check
    // fails.
    client().control("PUT", "/settings", { { "anonymous_sign_ins", false } });
    EXPECT_EQ(post("/signup", Json::object()).status, 422);
    client().control("PUT", "/settings", { { "anonymous_sign_ins", true } });
}

TEST_F(AuthTest, RefreshRotatesAndReuseEndsTheSession)
{
    const Account a = client().signUp(uniqueEmail("refresh"));
    HttpResult r = post(
        "/token?grant_type=refresh_token", { { "refresh_token", a.refreshToken.toStdString() } });
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const std::string next = r.json()["refresh_token"];
    EXPECT_NE(next, a.refreshToken.toStdString());
    // Kept so that the end of the test can show the revocation reaching an access token that
    // worked a moment ago.
    const QString newAccess = QString::fromStdString(r.json()["access_token"].get<std::string>());
    EXPECT_EQ(client().send("GET", "/auth/v1/user", {}, {}, newAccess).status, 200);

    // Presents the first refresh token again, although the exchange above has already replaced it.
    r = post(
        "/token?grant_type=refresh_token", { { "refresh_token", a.refreshToken.toStdString() } });
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["error_code"], "refresh_token_already_used");
    // The reuse revoked the whole session, so the rotated token is dead too.
    r = post("/token?grant_type=refresh_token", { { "refresh_token", next } });
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["error_code"], "session_expired");
    // An access token whose session has ended gives 403. A request with no token gives 401, as
    // GetAndUpdateTheUser checks.
    EXPECT_EQ(client().send("GET", "/auth/v1/user", {}, {}, newAccess).status, 403);

    // A token that was never issued has a third error code, apart from those for a used token and
    // for an ended session.
    r = post("/token?grant_type=refresh_token", { { "refresh_token", "made-up" } });
    EXPECT_EQ(r.json()["error_code"], "refresh_token_not_found");
}

TEST_F(AuthTest, PkceSignUpThroughTheCallbackAddress)
{
    setAutoconfirm(false);
    // The challenge is the base64url form of the verifier's SHA-256 hash. The sign-up sends only
    // the challenge; the verifier itself follows when the code is exchanged, and the server can
    // then hash it and compare.
    const std::string verifier = standin::randomToken(48);
    const std::string challenge = standin::base64Url(standin::sha256Bytes(verifier));
    // Both sign-ups below share one challenge, so the same verifier fits either code. The redirect
    // is percent-encoded to keep its "://" and slashes inside a single query value.
    auto signUp = [&](const QString& email, const QString& redirect) {
        return client().send("POST",
            "/auth/v1/signup?redirect_to=" + QUrl::toPercentEncoding(redirect),
            QByteArray::fromStdString(Json { { "email", email.toStdString() },
                { "password", "pkce-password" }, { "code_challenge", challenge },
                { "code_challenge_method",
                    "s256" } }.dump()));
    };
    const QString email = uniqueEmail("pkce");
    ASSERT_EQ(signUp(email, "velmora://auth/callback").status, 200);
    HttpResult r = client().send("GET", lastLink(email));
    ASSERT_EQ(r.status, 303);
    // In this flow the redirect carries a code in its query and not tokens in its fragment, so the
    // URL is read directly and fragmentValue() is not used.
    const QUrl location(QString::fromUtf8(r.header("Location")));
    EXPECT_EQ(location.scheme(), "velmora");
    EXPECT_EQ(location.host(), "auth");
    EXPECT_EQ(location.path(), "/callback");
    const QString code = QUrlQuery(location).queryItemValue("code");
    ASSERT_FALSE(code.isEmpty());
    r = post("/token?grant_type=pkce",
        { { "auth_code", code.toStdString() }, { "code_verifier", verifier } });
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["user"]["email"], email.toStdString());
    r = post("/token?grant_type=pkce",
        { { "auth_code", code.toStdString() }, { "code_verifier", verifier } });
    EXPECT_EQ(r.status, 404); // single use

    // A wrong verifier fails; a redirect that is not allowed falls back to the callback.
    const QString other = uniqueEmail("pkce-wrong");
    ASSERT_EQ(signUp(other, "https://elsewhere.example/steal").status, 200);
    // Decoded fully, because the expected address is written without percent-encoding.
    EXPECT_EQ(QUrlQuery(QUrl(lastLink(other))).queryItemValue("redirect_to", QUrl::FullyDecoded),
        "velmora://auth/callback");
    r = client().send("GET", lastLink(other));
    const QString otherCode
        = QUrlQuery(QUrl(QString::fromUtf8(r.header("Location")))).queryItemValue("code");
    ASSERT_FALSE(otherCode.isEmpty());
    // This code is fresh and unused, so the extra "x" on the verifier is the only reason left for
    // a refusal.
    r = post("/token?grant_type=pkce",
        { { "auth_code", otherCode.toStdString() }, { "code_verifier", verifier + "x" } });
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["error_code"], "bad_code_verifier");
}

TEST_F(AuthTest, GetAndUpdateTheUser)
{
    const QString email = uniqueEmail("profile");
    const Account a = client().signUp(email, "old-password");
    HttpResult r = client().send("GET", "/auth/v1/user", {}, {}, a.accessToken);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["id"], a.userId.toStdString());
    r = client().send("PUT", "/auth/v1/user",
        QByteArray::fromStdString(
            Json { { "data", { { "pending_handle", "h" }, { "display_name", "D" } } } }.dump()),
        {}, a.accessToken);
    ASSERT_EQ(r.status, 200);
    // The first update stored two metadata keys and this one names only pending_handle. The checks
    // below expect display_name to stay "D", so data is merged key by key and not replaced as a
    // whole.
    r = client().send("PUT", "/auth/v1/user",
        QByteArray::fromStdString(Json { { "data", { { "pending_handle", nullptr } } },
            { "password",
                "new-password" } }.dump()),
        {}, a.accessToken);
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.json()["user_metadata"]["pending_handle"].is_null());
    EXPECT_EQ(r.json()["user_metadata"]["display_name"], "D");
    // A refused signIn() returns an account with an empty access token, so the token is what both
    // checks look at. The old password must stop working as soon as the new one is set.
    EXPECT_TRUE(client().signIn(email, "old-password").accessToken.isEmpty());
    EXPECT_FALSE(client().signIn(email, "new-password").accessToken.isEmpty());
    EXPECT_EQ(client().send("GET", "/auth/v1/user").status, 401);
}

TEST_F(AuthTest, ResendIsRateLimitedAndRecoverSendsALink)
{
    setAutoconfirm(false);
    const QString email = uniqueEmail("resend");
    ASSERT_EQ(
        post("/signup", { { "email", email.toStdString() }, { "password", "resend-password" } })
            .status,
        200);
    // Saved now, because lastLink() returns only the newest mail's link and a second mail is about
    // to be sent.
    const QString firstLink = lastLink(email);
    // The sign-up has just sent a mail to this address, so an immediate resend comes too early.
    // The count below confirms that the refused call sent nothing.
    HttpResult r = post("/resend", { { "type", "signup" }, { "email", email.toStdString() } });
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.json()["error_code"], "over_email_send_rate_limit");
    EXPECT_EQ(mailCount(email), 1);
    // A minute later (by the server's clock) the mail goes out again and replaces the link.
    client().control("PUT", "/clock", { { "offset_ms", 61000 } });
    r = post("/resend", { { "type", "signup" }, { "email", email.toStdString() } });
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(mailCount(email), 2);
    EXPECT_EQ(fragmentValue(client().send("GET", firstLink).header("Location"), "error_code"),
        "otp_expired");
    EXPECT_EQ(client().send("GET", lastLink(email)).status, 303);
    // The offset stays in force until it is set again, so it goes back to 0 before recovery is
    // tested.
    client().control("PUT", "/clock", { { "offset_ms", 0 } });

    // Recovery: a link that signs the user in for a new password; unknown addresses get the
    // same answer and no mail.
    r = post("/recover", { { "email", email.toStdString() } });
    EXPECT_EQ(r.status, 200);
    // The newest mail is now the recovery one. The type in its redirect tells it apart from the
    // sign-up mails sent before.
    r = client().send("GET", lastLink(email));
    ASSERT_EQ(r.status, 303);
    EXPECT_EQ(fragmentValue(r.header("Location"), "type"), "recovery");
    EXPECT_EQ(post("/recover", { { "email", "nobody-here@example.test" } }).status, 200);
    EXPECT_EQ(mailCount("nobody-here@example.test"), 0);
}

TEST_F(AuthTest, LogoutEndsTheSession)
{
    const Account a = client().signUp(uniqueEmail("logout"));
    // A second sign-in to the same account opens a separate session with its own tokens, which the
    // local sign-out below must leave alone.
    const Account other = client().signIn(a.email);
    EXPECT_EQ(
        client().send("POST", "/auth/v1/logout?scope=local", {}, {}, a.accessToken).status, 204);
    EXPECT_EQ(client().send("GET", "/auth/v1/user", {}, {}, a.accessToken).status, 403);
    // The refresh token has to end with its session too, or the client could fetch a new access
    // token after signing out.
    EXPECT_EQ(post("/token?grant_type=refresh_token",
                  { { "refresh_token", a.refreshToken.toStdString() } })
                  .status,
        400);
    // The other session of the account lives on until a global sign-out.
    EXPECT_EQ(client().send("GET", "/auth/v1/user", {}, {}, other.accessToken).status, 200);
    EXPECT_EQ(
        client().send("POST", "/auth/v1/logout?scope=global", {}, {}, other.accessToken).status,
        204);
    EXPECT_EQ(client().send("GET", "/auth/v1/user", {}, {}, other.accessToken).status, 403);
}

TEST_F(AuthTest, AccessTokensAreSignedAndExpire)
{
    // The lifetime counts at the moment a token is issued. It is 120 seconds for this sign-up only
    // and returns to 3600 right after, yet the token must still run out after 120.
    client().control("PUT", "/settings", { { "access_token_lifetime_seconds", 120 } });
    const Account a = client().signUp(uniqueEmail("expiry"));
    client().control("PUT", "/settings", { { "access_token_lifetime_seconds", 3600 } });
    // The untouched token has to work first, so that the refusals below can be put down to the
    // changed payload and to the clock.
    EXPECT_EQ(client().rest("GET", "/strategies", &a).status, 200);
    // A token with a changed payload fails the signature check.
    QStringList parts = a.accessToken.split('.');
    // The token is three parts joined by dots: header, payload and signature. Only the payload is
    // swapped, so the old signature no longer matches it, and the far-off exp rules out expiry as
    // the cause of the 401.
    parts[1] = QString::fromStdString(
        standin::base64Url(R"({"sub":"x","role":"authenticated","exp":9999999999})"));
    // The changed token goes into a copy, because the original account is needed again for the
    // expiry check.
    Account forged = a;
    forged.accessToken = parts.join('.');
    EXPECT_EQ(client().rest("GET", "/strategies", &forged).status, 401);
    // Past its lifetime by the server's clock, the token is refused.
    client().control("PUT", "/clock", { { "offset_ms", 121000 } });
    // The offset of 121000 ms lies one second past the 120-second lifetime.
    const HttpResult r = client().rest("GET", "/strategies", &a);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json()["code"], "PGRST303");
    client().control("PUT", "/clock", { { "offset_ms", 0 } });
    // The clock is back at 0 and no token is sent, so this refusal is about the wrong apikey.
    EXPECT_EQ(
        client().send("GET", "/rest/v1/strategies", {}, { { "apikey", "wrong" } }).status, 401);
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

// Adds nothing to AuthTest. The separate name gives the test its own suite while it keeps the same
// helpers.
class EmailCheckTest : public AuthTest { };

// The verification screen's poll answers true only for a fresh confirmation of that address.
TEST_F(EmailCheckTest, TrueOnlyForAFreshConfirmationAndLimitedPerAddress)
{
    // The call carries no session and must answer 200 whatever the address, so the result is only
    // in the body. Comparing with true makes a reply of another JSON type count as false.
    auto verified = [&](const QString& email) {
        const HttpResult r = client().send("POST", "/rest/v1/rpc/check_email_verified",
            QByteArray::fromStdString(Json { { "check_email", email.toStdString() } }.dump()));
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.json() == true;
    };
    setAutoconfirm(false);
    const QString email = uniqueEmail("poll");
    ASSERT_EQ(
        post("/signup", { { "email", email.toStdString() }, { "password", "pass-word-1" } }).status,
        200);
    // The account exists but its link has not been opened, so the answer is still false.
    EXPECT_FALSE(verified(email));
    RawConnection browser(s_standin->port());
    browser.write(RawConnection::request("GET", lastLink(email).toUtf8(), {}, {}));
    ASSERT_EQ(browser.read().status, 303);
    EXPECT_TRUE(verified(email));
    EXPECT_TRUE(verified(email.toUpper()));

    // Accounts confirmed without a mail, or long ago, and addresses nobody has look the same.
    setAutoconfirm(true);
    const QString direct = uniqueEmail("direct");
    ASSERT_FALSE(client().signUp(direct).accessToken.isEmpty());
    EXPECT_FALSE(verified(direct));
    EXPECT_FALSE(verified("nobody-at-all@example.test"));
    // Moves the confirmation three days back in the database, which makes it stale without
    // touching the clock. The address is lowered to match the stored form.
    ASSERT_EQ(client()
                  .control("POST", "/sql",
                      { { "sql",
                          "UPDATE auth.users SET email_confirmed_at = now() - interval '3 days' "
                          "WHERE email = '"
                              + email.toLower().toStdString() + "'" } })
                  .status,
        200);
    EXPECT_FALSE(verified(email));

    // More than twenty questions a minute about one address are answered false.
    const QString busy = uniqueEmail("busy");
    // Autoconfirm goes off again because an account confirmed without a mail would answer false
    // from the start. The address is new because the questions above already counted against the
    // first one.
    setAutoconfirm(false);
    ASSERT_EQ(
        post("/signup", { { "email", busy.toStdString() }, { "password", "pass-word-1" } }).status,
        200);
    RawConnection again(s_standin->port());
    again.write(RawConnection::request("GET", lastLink(busy).toUtf8(), {}, {}));
    ASSERT_EQ(again.read().status, 303);
    // Each true adds 1 to the sum. Of the 25 questions the first 20 are answered true and the last
    // 5 false, which gives 20. The loop relies on finishing within the one-minute window.
    int trues = 0;
    for (int i = 0; i < 25; ++i) {
        trues += verified(busy);
    }
    EXPECT_EQ(trues, 20);
}

} // namespace
} // namespace velmora::test
