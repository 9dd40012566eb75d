// A coach opens a play from the library card's menu, copies its data link from its QR snapshot
// and imports it from the bottom bar's central button; the same link handed to a fresh velmora
// asks for a role first.
#include "app_walk.h"

#include <nlohmann/json.hpp>

#include <QUrl>
#include <QUrlQuery>

namespace velmora::testing {
namespace {

class ImportWalk : public AppWalk { };

TEST_F(ImportWalk, ACoachPastesAnEditableLinkAndAFreshStartImportsItAsAPlayer)
{
    // Rugby, so that the library lists the rugby drill saved into it.
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    // The play again from the library: its card's actions menu opens it in the editor.
    ASSERT_TRUE(send(QStringLiteral("push /strategy-browser")).startsWith("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill"), 20));
    // The library's one-time tip first.
    if (waitFor(QStringLiteral("Strategy Collections"), 3)) {
        ASSERT_TRUE(click(QStringLiteral("Dismiss")));
        ASSERT_TRUE(waitGone(QStringLiteral("Strategy Collections"), 5));
    }
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Edit"), 10));
    ASSERT_TRUE(click(QStringLiteral("Edit")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("More options"), 30));
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Share Strategy"), 10));
    ASSERT_TRUE(click(QStringLiteral("Share Strategy")));
    // Signed out: the QR snapshot, whose link carries the whole play.
    ASSERT_TRUE(waitFor(QStringLiteral("Allow editing"), 20));
    ASSERT_TRUE(click(QStringLiteral("Allow editing")));
    app().settle(2);
    ASSERT_TRUE(waitFor(QStringLiteral("Copy QR"), 20));
    ASSERT_TRUE(click(QStringLiteral("Copy QR")));
    ASSERT_TRUE(waitFor(QStringLiteral("QR code copied! Paste it with Ctrl+V"), 10));
    ASSERT_TRUE(waitFor(QStringLiteral("Copy Link"), 20));
    ASSERT_TRUE(click(QStringLiteral("Copy Link")));
    ASSERT_TRUE(waitFor(QStringLiteral("Link copied to clipboard!"), 10));
    const QString copied = send(QStringLiteral("clipboard"));
    ASSERT_TRUE(copied.startsWith(QStringLiteral("ok "))) << copied.toStdString();
    const auto parsed = nlohmann::json::parse(copied.mid(3).toStdString(), nullptr, false);
    ASSERT_TRUE(parsed.is_string()) << copied.toStdString();
    const QUrl link(QString::fromStdString(parsed.get<std::string>()));
    const QString data = QUrlQuery(link).queryItemValue(QStringLiteral("data"));
    ASSERT_FALSE(data.isEmpty()) << link.toString().toStdString();
    ASSERT_TRUE(click(QStringLiteral("Done")));

    // Out of the editor to the bar, then its central button's import.
    for (int step = 0; step < 3 && !waitFor(QStringLiteral("Create"), 3); ++step)
        ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(click(QStringLiteral("Create")));
    ASSERT_TRUE(waitFor(QStringLiteral("Import Strategy"), 10));
    ASSERT_TRUE(click(QStringLiteral("Import Strategy")));
    ASSERT_TRUE(waitFor(QStringLiteral("Paste Deep Link"), 10));
    ASSERT_TRUE(click(QStringLiteral("Paste")));
    ASSERT_TRUE(click(QStringLiteral("Import")));
    ASSERT_TRUE(waitFor(QStringLiteral("Yes - Can be edited"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("Coach strategies"), 5));
    shot(QStringLiteral("import-walk-preview"));
    ASSERT_TRUE(click(QStringLiteral("Import")));
    // The bar's import opens the editor on the copy by its id.
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?id=strategy_"), 30));
    ASSERT_TRUE(waitFor(QStringLiteral("More options"), 30));
    shot(QStringLiteral("import-walk-editor"));

    // A fresh velmora started with the app link: no role yet, so the role comes first.
    WalkedApp::Options options = walkOptions();
    options.arguments = { QStringLiteral("velmora://open?data=") + data };
    WalkedApp fresh(options);
    QString error;
    ASSERT_TRUE(fresh.start(QStringLiteral("Welcome to Velmora!"), &error, 60))
        << error.toStdString();
    fresh.shot(QStringLiteral("import-walk-role"));
    ASSERT_TRUE(walkLines(fresh,
        { QStringLiteral("click Player"), QStringLiteral("wait Coach strategies 20"),
            QStringLiteral("wait Yes - Can be edited 5") }));
    fresh.shot(QStringLiteral("import-walk-fresh-preview"));
    ASSERT_TRUE(walkLines(fresh, { QStringLiteral("click Import") }));
    ASSERT_TRUE(walkToLocation(fresh, QStringLiteral("/strategy-editor/strategy_"), 30));
    fresh.shot(QStringLiteral("import-walk-fresh-editor"));
}

} // namespace
} // namespace velmora::testing
