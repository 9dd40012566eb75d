#include "data/providers/team/current_team.h"
#include "data/providers/team/team_folders.h"
#include "data/services/crypto/encrypted_data.h"

#include "core/platform_errors.h"

#include "team_device.h"

namespace velmora::testing {
namespace {

// Two coaching devices edit the team's folder tree over the stand-in.
class TeamFoldersTest : public TeamStandinTest {
protected:
    void SetUp() override
    {
        TeamStandinTest::SetUp();
        coach = joined(TeamRole::coach);
    }

    TeamFolderManifest tree(TeamDevice& d)
    {
        (void)await(d.container().readFuture(currentTeamProvider));
        return await(d.container().readFuture(teamFoldersProvider));
    }
    std::shared_ptr<TeamFolders> holder(TeamDevice& d)
    {
        return d.container().notifier(teamFoldersProvider);
    }
    QStringList names(const TeamFolderManifest& m)
    {
        QStringList out;
        for (const TeamFolder& f : m.folders())
            out << f.name();
        return out;
    }
    QString failureText(Task<void> task)
    {
        const std::exception_ptr error = failureOf(std::move(task));
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const PlatformError& e) {
            return e.toString();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    const char* updatePath = "/rest/v1/rpc/update_team_folders";

    Member coach;
};

TEST_F(TeamFoldersTest, EditsAreWrittenOnTheVersionReadAndMergeAfterAConflict)
{
    TeamDevice owning(owner, crypto, signedInAs(owner.userId()));
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    // No folders yet: an empty tree at the row's version.
    EXPECT_EQ(tree(owning), TeamFolderManifest::empty());
    EXPECT_TRUE(tree(coaching).folders().empty());

    await(holder(owning)->createFolder(
        QStringLiteral(" Attack "), 0xFF00FF00, std::nullopt, QStringLiteral("set plays")));
    TeamFolderManifest mine = tree(owning);
    ASSERT_EQ(mine.folders().size(), 1u);
    EXPECT_EQ(mine.version(), 1);
    EXPECT_EQ(mine.folders()[0].name(), QStringLiteral("Attack"));
    const QString attack = mine.folders()[0].id();

    // The coach's device still holds version 0: its edit conflicts, is applied to the server's
    // tree and lands on top of it.
    await(
        holder(coaching)->createFolder(QStringLiteral("Defence"), std::nullopt, std::nullopt, {}));
    const TeamFolderManifest merged = tree(coaching);
    EXPECT_EQ(names(merged), QStringList({ "Attack", "Defence" }));
    EXPECT_EQ(merged.version(), 2);
    EXPECT_EQ(merged.folders()[1].order(), 1);

    // An edit that changes nothing writes nothing.
    control("DELETE", "/journal");
    await(holder(coaching)->editFolder(
        attack, QStringLiteral("Attack"), 0xFF00FF00, QStringLiteral("set plays")));
    EXPECT_TRUE(journal(updatePath).empty());
    await(holder(coaching)->editFolder(attack, QStringLiteral("Attack "), std::nullopt, {}));
    EXPECT_EQ(tree(coaching).byId(attack)->colorArgb(), std::nullopt);

    // A child folder, then its parent deleted: the child moves to the top.
    await(holder(coaching)->createFolder(QStringLiteral("Corners"), std::nullopt, attack, {}));
    const QString corners = tree(coaching).folders().back().id();
    EXPECT_EQ(await(holder(coaching)->deleteFolder(attack)), std::vector<QString>({ corners }));
    EXPECT_EQ(tree(coaching).byId(corners)->parentId(), std::nullopt);
    EXPECT_TRUE(await(holder(coaching)->deleteFolder(QStringLiteral("absent"))).empty());

    // The owner's device reads the tree from the row; offline it shows the one last stored.
    owning.container().invalidate(teamFoldersProvider);
    EXPECT_EQ(names(tree(owning)), QStringList({ "Defence", "Corners" }));
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/teams" } });
    owning.container().invalidate(teamFoldersProvider);
    EXPECT_EQ(names(tree(owning)), QStringList({ "Defence", "Corners" }));
    control("DELETE", "/faults");
    settle();
}

TEST_F(TeamFoldersTest, RefusedEditsChangeNothing)
{
    TeamDevice owning(owner, crypto, signedInAs(owner.userId()));
    (void)tree(owning);
    await(holder(owning)->createFolder(QStringLiteral("A"), std::nullopt, std::nullopt, {}));
    const TeamFolderManifest before = tree(owning);

    EXPECT_EQ(failureText(holder(owning)->editFolder(QStringLiteral("nope"), {}, {}, {})),
        QStringLiteral("Bad state: Folder nope not found"));
    EXPECT_EQ(failureText(holder(owning)->createFolder(
                  QStringLiteral("X"), std::nullopt, QStringLiteral("missing"), {})),
        QStringLiteral("Bad state: Maximum folder depth (5) reached"));
    EXPECT_EQ(tree(owning), before);

    // Three conflicts in a row: the edit gives up and the tree loads again.
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "POST" },
        { "path_prefix", updatePath }, { "count", 3 },
        { "body", Json { { "code", "P0001" }, { "message", "Folder manifest conflict" } } } });
    EXPECT_EQ(failureText(holder(owning)->createFolder(
                  QStringLiteral("B"), std::nullopt, std::nullopt, {})),
        QStringLiteral("TeamFolderConflictException: folder tree changed under us (team ")
            + team.id() + QLatin1Char(')'));
    EXPECT_EQ(names(tree(owning)), QStringList({ "A" }));
    control("DELETE", "/faults");

    // A tree of a newer format is shown and never edited.
    const TeamFolderManifest newer = before.copyWith({ .schema = 2 });
    const EncryptedData sealed = await(owner.teamCrypto->encryptFolderManifest(newer, gsk));
    (void)await(owner.teams->updateTeamFolders(
        team.id(), sealed.packBase64(), before.version(), sealed.nonceBase64(), 1));
    owning.container().invalidate(teamFoldersProvider);
    EXPECT_EQ(tree(owning).schema(), 2);
    EXPECT_EQ(failureText(holder(owning)->createFolder(
                  QStringLiteral("C"), std::nullopt, std::nullopt, {})),
        QStringLiteral("Bad state: This team's folders were created by a newer version of the "
                       "app. Update to edit them."));

    // Without a team nothing is edited.
    Member outsider = member(otherAccount());
    TeamDevice alone(outsider, crypto, signedInAs(outsider.userId()));
    EXPECT_EQ(tree(alone), TeamFolderManifest::empty());
    EXPECT_TRUE(await(holder(alone)->deleteFolder(QStringLiteral("x"))).empty());
    settle();
}

} // namespace
} // namespace velmora::testing
