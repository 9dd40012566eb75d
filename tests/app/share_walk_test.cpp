// A coach with an account shares a play from the editor as a live link, then opens that link
// in the running window as a recipient would and keeps the play after switching to the player
// role; a coach with a team shares a play with the team from the editor.
#include "app_walk.h"
#include "team_walk_steps.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QUrl>

namespace velmora::testing {
namespace {

// Its users confirm their address through the mailed link. A walk may take the stand-in
// offline: it is online again for the next one.
class ShareWalk : public AppWalk {
protected:
    static void SetUpTestSuite() { SetUpMailingSuite(); }
    void TearDown() override
    {
        control("PUT", QStringLiteral("/offline"), Json { { "offline", false } });
        AppWalk::TearDown();
    }

    // A new coach with a confirmed account of `name` (and an address made of `mailbox`) saves
    // the rugby drill and opens its share dialog.
    ::testing::AssertionResult shareDialogOfANewAccount(const QString& name, const QString& mailbox)
    {
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        const QString email = mailbox + suffix + QStringLiteral("@club.org");
        const QString password = QStringLiteral("lantern harbor quietly 42");
        if (auto started = startAsNewCoach(); !started)
            return started;
        if (auto signedUp = signUpAndConfirm(app(), name + suffix, email, password); !signedUp)
            return signedUp;
        if (auto signedIn = signInOnTab(app(), email, password, true); !signedIn)
            return signedIn;
        if (auto saved = saveRugbyDrillToPlaybook(app()); !saved)
            return saved;
        if (auto menu = click(QStringLiteral("More options")); !menu)
            return menu;
        if (auto item = waitFor(QStringLiteral("Share Strategy"), 10); !item)
            return item;
        return click(QStringLiteral("Share Strategy"));
    }
};

TEST_F(ShareWalk, ACoachCreatesALiveLinkAndOpensItAsAReceivedLink)
{
    ASSERT_TRUE(
        shareDialogOfANewAccount(QStringLiteral("Sara Share"), QStringLiteral("sara.share")));
    // Signed in with the keys unlocked, the dialog opens on live access with its form.
    ASSERT_TRUE(waitFor(QStringLiteral("Share name (optional)"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Link"), 5));
    shot(QStringLiteral("share-walk-form"));
    ASSERT_TRUE(click(QStringLiteral("Share name (optional)")));
    ASSERT_TRUE(type(QStringLiteral("Tuesday squad")));
    ASSERT_TRUE(click(QStringLiteral("Create Link")));
    // The first share shows once what recipients will see, the creation as its main button.
    ASSERT_TRUE(waitFor(QStringLiteral("What they'll see"), 20));
    shot(QStringLiteral("share-walk-gate"));
    ASSERT_TRUE(click(QStringLiteral("Create Link")));
    ASSERT_TRUE(waitFor(QStringLiteral("Share Link"), 60));
    shot(QStringLiteral("share-walk-link"));
    ASSERT_TRUE(click(QStringLiteral("Copy QR")));
    ASSERT_TRUE(waitFor(QStringLiteral("QR code copied! Paste it with Ctrl+V"), 10));
    ASSERT_TRUE(click(QStringLiteral("Copy Link")));
    ASSERT_TRUE(waitFor(QStringLiteral("Share link copied to clipboard!"), 10));
    const QString copied = send(QStringLiteral("clipboard"));
    ASSERT_TRUE(copied.startsWith(QStringLiteral("ok "))) << copied.toStdString();
    const auto parsed = nlohmann::json::parse(copied.mid(3).toStdString(), nullptr, false);
    ASSERT_TRUE(parsed.is_string()) << copied.toStdString();
    const QUrl link(QString::fromStdString(parsed.get<std::string>()));
    ASSERT_TRUE(
        link.path().startsWith(QStringLiteral("/s/")) || link.path() == QStringLiteral("/open"))
        << link.toString().toStdString();
    ASSERT_FALSE(link.fragment().isEmpty());
    ASSERT_TRUE(click(QStringLiteral("Done")));

    // The link on another device: a fresh velmora of its own data folder, started with it.
    // No role is chosen there, which counts as a coach, and the link does not allow editing.
    {
        WalkedApp::Options options = walkOptions();
        options.arguments = { link.toString() };
        WalkedApp fresh(options);
        QString failure;
        ASSERT_TRUE(fresh.start(QStringLiteral("Shared Strategy"), &failure, 60))
            << failure.toStdString();
        ASSERT_TRUE(walkToLocation(fresh, QStringLiteral("/s/"), 30));
        EXPECT_FALSE(fresh.location().contains(link.fragment()))
            << "the key never enters a location";
        ASSERT_TRUE(walkLines(fresh,
            { backendWait(QStringLiteral("Tuesday squad")),
                QStringLiteral("wait Switch to Player Role 10") }));
        fresh.shot(QStringLiteral("share-walk-fresh-received"));
        ASSERT_TRUE(walkLines(fresh,
            { QStringLiteral("click Switch to Player Role"),
                QStringLiteral("wait Switch to Player 10"),
                QStringLiteral("click Switch to Player"),
                backendWait(QStringLiteral("Import to My Strategies")),
                QStringLiteral("click Import to My Strategies"),
                backendWait(QStringLiteral("Strategy imported as static copy")) }));
        // The library lists the copy with its badge.
        ASSERT_TRUE(walkToLocation(fresh, QStringLiteral("/strategy-browser"), 20));
        ASSERT_TRUE(walkLines(fresh,
            { QStringLiteral("wait 2 v 1 Passing Drill 20"), QStringLiteral("wait STATIC 10") }));
        fresh.shot(QStringLiteral("share-walk-fresh-library"));
    }

    // Opened again, the dialog lists the play's link and shows it again from the key kept here.
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Share Strategy"), 10));
    ASSERT_TRUE(click(QStringLiteral("Share Strategy")));
    ASSERT_TRUE(waitFor(QStringLiteral("Tuesday squad")));
    ASSERT_TRUE(waitFor(QStringLiteral("Active"), 5));
    shot(QStringLiteral("share-walk-links"));
    ASSERT_TRUE(click(QStringLiteral("Show link")));
    ASSERT_TRUE(waitFor(QStringLiteral("Back to links"), 20));
    ASSERT_TRUE(click(QStringLiteral("Done")));

    // The link handed to the running window opens the received-link page.
    QString error;
    ASSERT_TRUE(app().openLink(link.toString(), &error)) << error.toStdString();
    ASSERT_TRUE(waitForLocation(QStringLiteral("/s/"), 30));
    EXPECT_FALSE(location().contains(link.fragment())) << "the key never enters a location";
    ASSERT_TRUE(waitFor(QStringLiteral("Shared Strategy"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("Tuesday squad")));
    // A coach may not import a share that does not allow editing.
    ASSERT_TRUE(waitFor(QStringLiteral("Switch to Player Role"), 10));
    shot(QStringLiteral("share-walk-received"));
    ASSERT_TRUE(click(QStringLiteral("Switch to Player Role")));
    ASSERT_TRUE(waitFor(QStringLiteral("Switch to Player"), 10));
    ASSERT_TRUE(click(QStringLiteral("Switch to Player")));
    ASSERT_TRUE(waitFor(QStringLiteral("Import with Live Updates"), 20));
    ASSERT_TRUE(click(QStringLiteral("Import with Live Updates")));
    ASSERT_TRUE(waitFor(QStringLiteral("Strategy imported with live updates!"), 40));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser"), 20));
    shot(QStringLiteral("share-walk-imported"));
}

TEST_F(ShareWalk, AGuestCreatesAnAccountFromTheShareDialog)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Share Strategy"), 10));
    ASSERT_TRUE(click(QStringLiteral("Share Strategy")));
    // Without an account the dialog opens on the snapshot; live access invites to sign up.
    ASSERT_TRUE(waitFor(QStringLiteral("QR Snapshot"), 20));
    ASSERT_TRUE(click(QStringLiteral("Live Access")));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Free Account"), 10));
    shot(QStringLiteral("share-walk-guest-invited"));
    ASSERT_TRUE(click(QStringLiteral("Create Free Account")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/auth"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Account"), 20));
    ASSERT_TRUE(waitGone(QStringLiteral("QR Snapshot"), 10)) << "the dialog closed first";
    shot(QStringLiteral("share-walk-guest-sign-up"));
}

// A coach's first link: the form, a name typed, the look at what recipients see, its "Adjust
// framing"; the connection drops while framing, and confirming brings the form back with the
// name, not a failed list of links.
TEST_F(ShareWalk, TheFramingDetourReturnsToTheFormOffline)
{
    ASSERT_TRUE(
        shareDialogOfANewAccount(QStringLiteral("Fran Frame"), QStringLiteral("fran.frame")));
    ASSERT_TRUE(waitFor(QStringLiteral("Share name (optional)"), 20));
    ASSERT_TRUE(click(QStringLiteral("Share name (optional)")));
    ASSERT_TRUE(type(QStringLiteral("Thursday backs")));
    ASSERT_TRUE(click(QStringLiteral("Create Link")));
    ASSERT_TRUE(waitFor(QStringLiteral("What they'll see"), 20));
    ASSERT_TRUE(click(QStringLiteral("Adjust framing")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue"), 10));
    ASSERT_TRUE(waitGone(QStringLiteral("What they'll see"), 10));

    control("PUT", QStringLiteral("/offline"), Json { { "offline", true } });
    ASSERT_TRUE(click(QStringLiteral("Continue")));
    ASSERT_TRUE(waitFor(QStringLiteral("Share name (optional)"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("Thursday backs"), 5)) << "what was typed is still there";
    EXPECT_FALSE(waitFor(QStringLiteral("Failed to load shares"), 2));
    shot(QStringLiteral("share-walk-framing-detour-offline"));
}

// A link from a coach with an account, opened in a window whose Playbook the recipient looked
// at before: the imported play is in the Playbook and its search at once, no restart needed.
TEST_F(ShareWalk, AnImportedPlayIsInThePlaybookAtOnce)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString email = QStringLiteral("ines.import") + suffix + QStringLiteral("@club.org");
    const QString password = QStringLiteral("lantern harbor quietly 42");
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(signUpAndConfirm(app(), QStringLiteral("Ines Import") + suffix, email, password));
    ASSERT_TRUE(signInOnTab(app(), email, password, true));
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(click(QStringLiteral("Share Strategy")));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Link"), 20));
    ASSERT_TRUE(click(QStringLiteral("Create Link")));
    ASSERT_TRUE(waitFor(QStringLiteral("What they'll see"), 20));
    ASSERT_TRUE(click(QStringLiteral("Create Link")));
    ASSERT_TRUE(waitFor(QStringLiteral("Share Link"), 60));
    ASSERT_TRUE(click(QStringLiteral("Copy Link")));
    const QString copied = send(QStringLiteral("clipboard"));
    ASSERT_TRUE(copied.startsWith(QStringLiteral("ok "))) << copied.toStdString();
    const auto parsed = nlohmann::json::parse(copied.mid(3).toStdString(), nullptr, false);
    ASSERT_TRUE(parsed.is_string()) << copied.toStdString();
    const QString link = QString::fromStdString(parsed.get<std::string>());

    // The recipient, a new player of the play's sport, has seen the empty Playbook before the
    // link comes.
    std::unique_ptr<WalkedApp> recipient = secondApp(firstScreenText());
    ASSERT_TRUE(walkLines(*recipient,
        { QStringLiteral("click Skip for now (default: Rugby)"), QStringLiteral("wait Player 10"),
            QStringLiteral("click Player"), QStringLiteral("wait Continue as Player 10"),
            QStringLiteral("click Continue as Player"), QStringLiteral("wait Decline All 10"),
            QStringLiteral("click Decline All"), QStringLiteral("wait Profile 30"),
            QStringLiteral("push /strategy-browser") }));
    ASSERT_TRUE(walkToLocation(*recipient, QStringLiteral("/strategy-browser")));
    recipient->settle(2);
    QString error;
    ASSERT_TRUE(recipient->openLink(link, &error)) << error.toStdString();
    ASSERT_TRUE(walkToLocation(*recipient, QStringLiteral("/s/"), 30));
    ASSERT_TRUE(walkLines(*recipient,
        { backendWait(QStringLiteral("Import to My Strategies")),
            QStringLiteral("click Import to My Strategies"),
            backendWait(QStringLiteral("Strategy imported as static copy")) }));
    ASSERT_TRUE(walkToLocation(*recipient, QStringLiteral("/strategy-browser"), 20));
    ASSERT_TRUE(walkLines(*recipient, { QStringLiteral("wait 2 v 1 Passing Drill 10") }))
        << "the Playbook lists the imported play at once";
    recipient->shot(QStringLiteral("share-walk-imported-at-once"));
    // Its search finds it too.
    ASSERT_TRUE(walkLines(*recipient,
        { QStringLiteral("click Search strategies..."), QStringLiteral("type Passing"),
            QStringLiteral("wait 2 v 1 Passing Drill 10") }));
}

// Its coach signs up and makes a team on the way.
class TeamShareWalk : public AppWalk { };

TEST_F(TeamShareWalk, ACoachSharesAPlayWithTheTeamFromTheEditor)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString email = QStringLiteral("tomas.team") + suffix + QStringLiteral("@club.org");
    const Outbox outbox = [](const QString& to) {
        return control("GET",
            QStringLiteral("/outbox?email=") + QString::fromLatin1(QUrl::toPercentEncoding(to)));
    };
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(openTeamTab(app()));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Team")));
    ASSERT_TRUE(signUpFromTeamTab(app(), outbox, QStringLiteral("Tomas Team") + suffix, email));
    ASSERT_TRUE(createTeam(app(), QStringLiteral("Quayside Foxes")));

    // A play of the coach's own, shared with the team from the editor's overflow menu.
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    ASSERT_TRUE(shareOpenPlayWithTeam(
        app(), QStringLiteral("Quayside Foxes"), QStringLiteral("2 v 1 Passing Drill"), true));

    // The team now holds a copy: the menu offers to update it, and the team's plans list it.
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Update Team Copy"), 30));
    ASSERT_TRUE(click(QStringLiteral("Update Team Copy")));
    ASSERT_TRUE(waitFor(QStringLiteral("\"2 v 1 Passing Drill\" updated for team"), 60));
    const Json rows = readAs(email, QStringLiteral("lantern harbor quietly 42"),
        QStringLiteral("/rest/v1/team_strategies?select=id,status"));
    ASSERT_TRUE(rows.is_array()) << rows.dump();
    EXPECT_EQ(rows.size(), 1u) << rows.dump();
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(clickHubTile(app(), QStringLiteral("Plan"), QStringLiteral("Plans")));
    ASSERT_TRUE(waitFor(QStringLiteral("New Plan"), 30));
    ASSERT_TRUE(click(QStringLiteral("New Plan")));
    ASSERT_TRUE(waitFor(QStringLiteral("Programme"), 30));
    ASSERT_TRUE(click(QStringLiteral("Add")));
    ASSERT_TRUE(waitFor(QStringLiteral("Strategies"), 5));
    ASSERT_TRUE(click(QStringLiteral("Strategies")));
    ASSERT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill"), 20));
    shot(QStringLiteral("team-share-walk-team-library"));
}

} // namespace
} // namespace velmora::testing
