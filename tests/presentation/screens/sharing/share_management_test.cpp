/*
 * Checks the screen that manages a coach's share links, first its plain rules and then the page
 * itself. The rule tests pass in a fixed time and hand-made lookups, so filters, counts, dates and
 * names can be compared exactly. The page tests run the screen over a fake cloud service: a test
 * fills the fake's list or sets a failure, opens the page or clicks Refresh, waits a little, and
 * then reads the visible texts, cards and recorded calls. Changing the fake alone changes nothing
 * on screen; the page has to load again before a check can see it.
 */
#include "../settings/settings_fixture.h"
#include "share_test_links.h"

#include "data/providers/sharing/share_provider.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sharing/cloud_share_service.h"
#include "presentation/screens/sharing/share_cards.h"
#include "presentation/screens/sharing/share_management.h"
#include "presentation/screens/sharing/share_management_screen.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "support/high_contrast_look.h"

#include "i18n/date_skeleton.h"
#include <thread>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace velmora::testing {
namespace {

// One fixed instant for the rule tests, so that lifecycles and relative dates never depend on when
// the tests run.
const DateTime fixedNow { 1'750'000'000'000'000, true };

TEST(ShareManagementRules, FiltersAndCountsJudgeEachLifecycle)
{
    // The last argument is the number of views. Links a and f are active and the other four are
    // not, and the views add up to 4 + 10 + 1 + 2 + 3 + 0 = 20, which gives the counts { 2, 4, 20
    // } expected below.
    const std::vector<ShareInfo> shares = {
        shareAt("a", ShareLifecycle::active, fixedNow, 4),
        shareAt("b", ShareLifecycle::viewLimit, fixedNow, 10),
        shareAt("c", ShareLifecycle::paused, fixedNow, 1),
        shareAt("d", ShareLifecycle::expired, fixedNow, 2),
        shareAt("e", ShareLifecycle::revoked, fixedNow, 3),
        shareAt("f", ShareLifecycle::active, fixedNow, 0),
    };
    // Checks the sample data before the rules: the lifecycle worked out at fixedNow has to be the
    // one the helper was asked for, or the counts below would prove nothing.
    for (const auto& [share, lifecycle] : { std::pair { shares[1], ShareLifecycle::viewLimit },
             { shares[2], ShareLifecycle::paused }, { shares[3], ShareLifecycle::expired } })
        ASSERT_EQ(share.lifecycleAt(fixedNow), lifecycle) << share.id.toStdString();
    // Paused and view-limited links are inactive; the views sum over every link.
    EXPECT_EQ(countShares(shares, fixedNow), (ShareCounts { 2, 4, 20 }));
    // Joins the IDs in list order, so the comparisons check the order kept by the filter as well
    // as its choice.
    const auto ids = [](const std::vector<ShareInfo>& list) {
        QStringList out;
        for (const ShareInfo& share : list)
            out << share.id;
        return out.join(',');
    };
    EXPECT_EQ(ids(filterShares(shares, ShareFilter::all, fixedNow)), QStringLiteral("a,b,c,d,e,f"));
    EXPECT_EQ(ids(filterShares(shares, ShareFilter::active, fixedNow)), QStringLiteral("a,f"));
    EXPECT_EQ(
        ids(filterShares(shares, ShareFilter::inactive, fixedNow)), QStringLiteral("b,c,d,e"));
    EXPECT_EQ(countShares({}, fixedNow), ShareCounts {});
}

TEST(ShareManagementRules, RelativeDatesTruncateAndTurnIntoTheStampsOwnDateAtSevenDays)
{
    // Partial units are dropped, not rounded: 119 minutes is one whole hour and 59 minutes, so it
    // reads "1 h ago", and 6 days 23 hours stays "6 d ago". Less than a minute in either direction
    // is "Now", and from 60 seconds on the minutes begin.
    const struct {
        int64_t offset;
        const char* shown;
    } cases[] = {
        { -59 * second, "Now" },
        { 59 * second, "Now" },
        { -60 * second, "1 m ago" },
        { 5 * minute + 30 * second, "In 5 m" },
        { -119 * minute, "1 h ago" },
        { 3 * hour, "In 3 h" },
        { -(6 * day + 23 * hour), "6 d ago" },
        { 2 * day, "In 2 d" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatRelativeShareDate(fixedNow.addMicroseconds(c.offset), fixedNow),
            QString::fromUtf8(c.shown))
            << c.offset;
    // From seven whole days on, the stamp's own day without a direction: a UTC stamp a minute
    // either side of midnight is never moved to the neighbouring day by the device's zone. The
    // date formats are made once per thread in the zone ICU holds then, so each zone gets a
    // thread of its own.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    // The zones lie on both sides of UTC. Los Angeles would move 00:01 on March 6 back to March 5,
    // and Kiritimati would move 23:59 on March 5 on to March 6, if the stamp were converted.
    for (const char16_t* tz : { u"UTC", u"America/Los_Angeles", u"Pacific/Kiritimati" }) {
        // adoptDefault takes ownership of the new zone, so it must not be deleted here.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString(tz)));
        QStringList shown;
        // Joined at once, so the list captured by reference is complete before it is compared, and
        // the default zone does not change while the thread formats.
        std::thread([&shown] {
            for (const char* stamp :
                { "2026-03-05T23:59:00Z", "2026-03-06T00:01:00Z", "2026-01-20T12:00:00Z" }) {
                const DateTime date = DateTime::parse(QString::fromLatin1(stamp));
                // The stamp is looked at from 30 days later, well past the seven days where
                // relative wording ends.
                shown << formatRelativeShareDate(date, date.addMicroseconds(30 * day));
            }
        }).join();
        EXPECT_EQ(shown, (QStringList { "Mar 5", "Mar 6", "Jan 20" }))
            << QString::fromUtf16(tz).toStdString();
    }
    // setDefault copies the zone, so the unique_ptr still owns and frees its own. Without this
    // step later tests in the process would run in the last zone of the loop.
    icu::TimeZone::setDefault(*zone);
}

TEST(ShareManagementRules, NamesComeFromTheLibraryThenTheRecordThenDeleted)
{
    // Names are tried in order: the library by strategy ID, then the owned record by share ID,
    // then the fixed "Deleted Strategy". The record's name is trimmed, so "  Scrum  " reads
    // "Scrum", and one made of blanks counts as no name.
    ShareLookups lookups;
    lookups.playNames.insert(QStringLiteral("strategy_p1"), QStringLiteral("Line-out"));
    lookups.owned.insert(QStringLiteral("pub_2"),
        recordOf(QStringLiteral("pub_2"), QStringLiteral("  Scrum  "), true));
    lookups.owned.insert(
        QStringLiteral("pub_3"), recordOf(QStringLiteral("pub_3"), QStringLiteral("   "), true));
    // A backend name is set in each case and must never be shown, even when neither the library
    // nor a record knows the play. The strategy ID is accepted with or without its "strategy_"
    // prefix.
    const auto named = [&lookups](const char* strategyId, const char* shareId) {
        ShareInfo share;
        share.strategyId = QString::fromLatin1(strategyId);
        share.shareId = QString::fromLatin1(shareId);
        share.strategyName = QStringLiteral("What the backend says");
        return managedStrategyName(share, lookups);
    };
    EXPECT_EQ(named("p1", "pub_1"), QStringLiteral("Line-out")) << "prefixless id";
    EXPECT_EQ(named("strategy_p1", "pub_1"), QStringLiteral("Line-out"));
    EXPECT_EQ(named("gone", "pub_2"), QStringLiteral("Scrum"));
    EXPECT_EQ(named("gone", "pub_3"), QStringLiteral("Deleted Strategy"));
    EXPECT_EQ(named("gone", "pub_none"), QStringLiteral("Deleted Strategy"));
}

TEST(ShareManagementRules, ShowLinkNeedsALiveLinkAndItsSealedKeyHere)
{
    ShareLookups lookups;
    // Links a to e have a record with a sealed key, so among them only the lifecycle decides. Link
    // g has a record without a sealed key, and f has no record at all.
    for (const char* id : { "a", "b", "c", "d", "e" })
        lookups.owned.insert(QStringLiteral("pub_") + QLatin1String(id),
            recordOf(QStringLiteral("pub_") + QLatin1String(id), QStringLiteral("P"), true));
    lookups.owned.insert(
        QStringLiteral("pub_g"), recordOf(QStringLiteral("pub_g"), QStringLiteral("P"), false));
    // A link at its view limit still offers Show link, although the filter counts it as inactive.
    // Don't replace this rule with the active filter: b would lose its button.
    const struct {
        ShareInfo share;
        bool offered;
    } cases[] = {
        { shareAt("a", ShareLifecycle::active, fixedNow), true },
        { shareAt("b", ShareLifecycle::viewLimit, fixedNow, 5), true },
        { shareAt("c", ShareLifecycle::paused, fixedNow), false },
        { shareAt("d", ShareLifecycle::expired, fixedNow), false },
        { shareAt("e", ShareLifecycle::revoked, fixedNow), false },
        { shareAt("f", ShareLifecycle::active, fixedNow), false }, // no record
        { shareAt("g", ShareLifecycle::active, fixedNow), false }, // no sealed key
    };
    for (const auto& c : cases)
        EXPECT_EQ(offersShowLink(c.share, lookups, fixedNow), c.offered)
            << c.share.id.toStdString();
}

TEST(ShareManagementRules, LiveLinkDialogWidthAndAccessIcons)
{
    // The width does not simply grow with the screen: 500 gives 450, 700 gives only 380, and from
    // 1000 on these cases give 480. The narrow screen has a rule of its own.
    for (const auto& [screen, width] :
        { std::pair { 1000, 480 }, { 700, 380 }, { 500, 450 }, { 1280, 480 } })
        EXPECT_EQ(liveLinkDialogWidth(screen), width) << screen;
    namespace Icons = SharingParts::Icons;
    EXPECT_EQ(AccessLogCompact::iconOf(QStringLiteral("view")), outlined(Icons::visibility));
    EXPECT_EQ(AccessLogCompact::iconOf(QStringLiteral("download")), outlined(Icons::download));
    EXPECT_NE(AccessLogCompact::iconOf(QStringLiteral("import")), Icons::schedule);
    // Access types are matched exactly, including case, so "View" and an empty type get the
    // fallback icon just as an unknown one does.
    for (const char* other : { "View", "share", "" })
        EXPECT_EQ(AccessLogCompact::iconOf(QString::fromLatin1(other)), Icons::schedule) << other;
}

// Runs the share management screen over the fake cloud service. Set up the fake's list and
// overrides before open() so that the first load sees them; later changes need a Refresh or Retry
// click.
class ShareManagementPage : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        ShareManagementScreen::registerRoute();
        // The provider is typed on the service's base class, so the fake's pointer is converted
        // first. Both pointers share one object, and what a test changes through cloud is what the
        // screen reads.
        overrideWith(cloudShareServiceProvider.overrideWithValue(
            std::static_pointer_cast<CloudShareService>(cloud)));
    }
    void open()
    {
        // The coach is signed in and marked as having encryption keys before the screen opens. The
        // wait afterwards lets the first load finish.
        AuthState state = signedIn(AuthStatus::authenticated, QStringLiteral("ann@club.org"));
        state.hasEncryptionKeys = true;
        openAsCoach(state, QStringLiteral("/shares"));
        advance(std::chrono::milliseconds(50));
    }
    ShareManagementScreen* page() const
    {
        return host->findChild<ShareManagementScreen*>(QStringLiteral("ShareManagementScreen"));
    }
    QList<QWidget*> cards() const
    {
        // Hidden widgets with the same name are left out, so the size is the number of cards on
        // show. Clicks and reloads can replace the cards, so call this again instead of keeping
        // the list.
        QList<QWidget*> shown;
        for (QWidget* card : host->findChildren<QWidget*>(QStringLiteral("share_card")))
            if (card->isVisible())
                shown << card;
        return shown;
    }
    QWidget* details() const { return host->findChild<QWidget*>(QStringLiteral("share_details")); }
    // Gives the badge's text, an empty string for a tab without a badge, and "<no tab>" when the
    // tab itself is missing. The last value keeps a lost tab from passing a check for no badge.
    QString badgeOf(const char* tab) const
    {
        auto* button = host->findChild<QPushButton*>(QString::fromLatin1(tab));
        if (!button)
            return QStringLiteral("<no tab>");
        auto* badge = button->findChild<QLabel*>(QStringLiteral("badge"));
        return badge ? badge->text() : QString();
    }
    // Searches below the given root only, which picks the right button when a card, the details
    // and a question share a label. The ASSERT stops the click on a null widget but does not end
    // the calling test.
    void clickIn(QWidget* root, const QString& label)
    {
        QWidget* found = shown(root, label);
        ASSERT_TRUE(found) << label.toStdString();
        click(found);
    }

    std::shared_ptr<FakeCloudShares> cloud = std::make_shared<FakeCloudShares>();
};

TEST_F(ShareManagementPage, ShowsCountsBadgesAndFiltersTheList)
{
    const DateTime now = DateTime::now();
    // Views of 3 + 10 + 2 give the total of 15. One link is active and two are not, which matches
    // the badges checked below; the All tab has no badge.
    cloud->listed = { shareAt("a", ShareLifecycle::active, now, 3),
        shareAt("b", ShareLifecycle::viewLimit, now, 10),
        shareAt("e", ShareLifecycle::revoked, now, 2) };
    open();
    ASSERT_TRUE(page());
    EXPECT_GE(cloud->lists, 1) << "the list reloads as the screen opens";
    const QStringList texts = shownTexts(host.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("My Shares")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Total Views")));
    EXPECT_TRUE(texts.contains(QStringLiteral("15")));
    EXPECT_TRUE(texts.contains(QStringLiteral("No new access")));
    EXPECT_EQ(cards().size(), 3);
    EXPECT_EQ(badgeOf("filter_all"), QString());
    EXPECT_EQ(badgeOf("filter_active"), QStringLiteral("1"));
    EXPECT_EQ(badgeOf("filter_inactive"), QStringLiteral("2"));
    // The view-limited link shows its views against the limit with a full bar.
    EXPECT_TRUE(texts.contains(QStringLiteral("10/10")));

    click(host->findChild<QPushButton*>(QStringLiteral("filter_inactive")));
    EXPECT_EQ(page()->filter(), ShareFilter::inactive);
    EXPECT_EQ(cards().size(), 2);
    // The tabs change their looks over 200 ms: the new one lights up, the old one fades.
    const auto lookOf = [this](const char* tab) {
        for (QPushButton* found : host->findChildren<QPushButton*>(QString::fromLatin1(tab)))
            if (found->isVisible())
                return found->property("look").toDouble();
        return -1.0;
    };
    // 100 ms falls in the middle of the 200 ms change, so both tabs must be strictly between their
    // ends; another 150 ms makes 250 and takes them past it. The Active tab takes no part and
    // stays at 0.
    advance(std::chrono::milliseconds(100));
    EXPECT_GT(lookOf("filter_inactive"), 0.0);
    EXPECT_LT(lookOf("filter_inactive"), 1.0);
    EXPECT_GT(lookOf("filter_all"), 0.0);
    EXPECT_LT(lookOf("filter_all"), 1.0);
    EXPECT_EQ(lookOf("filter_active"), 0.0);
    advance(std::chrono::milliseconds(150));
    EXPECT_EQ(lookOf("filter_inactive"), 1.0);
    EXPECT_EQ(lookOf("filter_all"), 0.0);
    click(host->findChild<QPushButton*>(QStringLiteral("filter_active")));
    EXPECT_EQ(cards().size(), 1);

    // No active link left: the filter shows its empty state and the badge goes.
    cloud->listed = { shareAt("e", ShareLifecycle::revoked, now) };
    // The new list reaches the page only through this reload. The Active filter stays chosen, so
    // the remaining revoked link is filtered out and the empty state is that of the filter, not of
    // an empty library.
    click(shown(host.get(), QStringLiteral("Refresh")));
    advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(shownTexts(host.get()).contains(QStringLiteral("No active shares")));
    EXPECT_EQ(badgeOf("filter_active"), QString());
}

// With high contrast a link's card is outlined in the theme's card border and its divider is
// two thick; the usual themes keep the hairline of a card at rest and a one pixel divider.
TEST_F(ShareManagementPage, TheCardsAreOutlinedAndTheirDividersThickInHighContrastOnly)
{
    cloud->listed = { shareAt("e", ShareLifecycle::revoked, DateTime::now(), 2) };
    // Gives two facts about the single card: whether it is outlined and how high its divider is.
    // The divider has no name to look for, so it is taken to be a frame of fixed height, at most
    // two pixels.
    const auto look = [this] {
        const QList<QWidget*> shown = cards();
        EXPECT_EQ(shown.size(), 1);
        int divider = 0;
        if (!shown.isEmpty())
            for (QFrame* frame : shown.front()->findChildren<QFrame*>())
                if (frame->maximumHeight() <= 2 && frame->minimumHeight() == frame->maximumHeight())
                    divider = frame->height();
        return std::pair(!shown.isEmpty() && outlinedAsCard(shown.front()), divider);
    };
    open();
    ASSERT_TRUE(page());
    EXPECT_EQ(look(), std::pair(false, 1));
    // The contrast changes while the page is already open, so this also covers a page built under
    // the usual theme. The revoked link passes the Inactive filter chosen next, so there is still
    // one card to look at.
    const ScopedContrast scoped(true);
    click(host->findChild<QPushButton*>(QStringLiteral("filter_inactive")));
    advance(std::chrono::milliseconds(50));
    EXPECT_EQ(look(), std::pair(true, 2));
}

// The bar casts the theme's scrolled elevation once the links scroll under it, eight with high
// contrast.
TEST_F(ShareManagementPage, TheBarCastsItsShadowOnceTheLinksScrollUnderIt)
{
    // The shadow can only be seen to follow the scrolling if the list is longer than its view,
    // hence a dozen links.
    for (int i = 0; i < 12; ++i)
        cloud->listed.push_back(shareAt(
            QString::number(i).toStdString().c_str(), ShareLifecycle::active, DateTime::now()));
    const ScopedContrast scoped(true);
    open();
    ASSERT_TRUE(page());
    expectBarShadowFollows(
        page(), page()->findChild<QAbstractScrollArea*>(QStringLiteral("shares_list")));
}

TEST_F(ShareManagementPage, NoLinksShowsTheEmptyStateAndAFailedReloadOffersRetry)
{
    // The fake lists nothing by default, so the page opens on the empty state with its way back.
    open();
    EXPECT_TRUE(shownTexts(host.get()).contains(QStringLiteral("No shares yet")));
    EXPECT_TRUE(shown(host.get(), QStringLiteral("Go Back")));

    cloud->listed = { shareAt("a", ShareLifecycle::active, DateTime::now()) };
    click(shown(host.get(), QStringLiteral("Refresh")));
    advance(std::chrono::milliseconds(50));
    EXPECT_EQ(cards().size(), 1);

    // A failed reload replaces the cards that were already shown with the error and its Retry
    // button; old links are not left standing as if they were current.
    cloud->listFailure = "HTTP 503";
    click(shown(host.get(), QStringLiteral("Refresh")));
    advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(shownTexts(host.get()).contains(QStringLiteral("Failed to load shares")));
    EXPECT_EQ(cards().size(), 0);
    // The failure stays set on the fake until it is cleared, so without this line Retry would fail
    // again.
    cloud->listFailure.reset();
    clickIn(host.get(), QStringLiteral("Retry"));
    advance(std::chrono::milliseconds(50));
    EXPECT_EQ(cards().size(), 1);
}

// Every button of the screen is of its kind, whichever state shows it; the grave ends are red.
TEST_F(ShareManagementPage, ItsButtonsAreOfTheirKindsInEveryState)
{
    // Reports a missing label as a failure and then returns an empty string, so the test goes on
    // with the other buttons instead of crashing.
    const auto kindOf = [this](QWidget* root, const char* label) {
        QWidget* found = shown(root, QString::fromUtf8(label));
        EXPECT_TRUE(found) << label;
        return found ? found->property("buttonKind").toString() : QString();
    };
    // The page is led through its states one after another: empty, failed, one card, details,
    // question. Each step needs the one before, so the order can't be changed freely.
    open();
    EXPECT_EQ(kindOf(host.get(), "Go Back"), "filled");
    cloud->listFailure = "HTTP 503";
    click(shown(host.get(), QStringLiteral("Refresh")));
    advance(std::chrono::milliseconds(50));
    EXPECT_EQ(kindOf(host.get(), "Retry"), "filled");
    cloud->listFailure.reset();
    cloud->listed = { shareAt("a", ShareLifecycle::active, DateTime::now()) };
    clickIn(host.get(), QStringLiteral("Retry"));
    advance(std::chrono::milliseconds(50));
    ASSERT_EQ(cards().size(), 1);
    // The same word can have a different kind depending on where it stands: Revoke is plain text
    // on a card but destructive in the question, where the click really ends the link. Delete is
    // plain text on the card and in the details.
    const struct {
        const char* label;
        const char* kind;
    } onCard[] = { { "Revoke", "text" }, { "Delete", "text" } },
      inDetails[] = { { "Revoke Share", "destructive" }, { "Delete", "text" } },
      asking[] = { { "Revoke", "destructive" }, { "Cancel", "text" } };
    for (const auto& c : onCard)
        EXPECT_EQ(kindOf(cards()[0], c.label), c.kind) << "card " << c.label;
    click(cards()[0]);
    advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(details());
    for (const auto& c : inDetails)
        EXPECT_EQ(kindOf(details(), c.label), c.kind) << "details " << c.label;
    clickIn(details(), QStringLiteral("Revoke Share"));
    // The question is searched for from the whole window. The card's own Revoke is of the text
    // kind, so finding a destructive one shows that the question's button was met and not the
    // card's.
    for (const auto& c : asking)
        EXPECT_EQ(kindOf(host.get(), c.label), c.kind) << "question " << c.label;
    clickIn(host.get(), QStringLiteral("Cancel"));
}

TEST_F(ShareManagementPage, RevokeAndDeleteAskFirstAndReportTheOutcome)
{
    const DateTime now = DateTime::now();
    // The first link is active and goes through both actions; the second is already revoked and is
    // there to show that such a card has no Revoke button.
    cloud->listed
        = { shareAt("a", ShareLifecycle::active, now), shareAt("e", ShareLifecycle::revoked, now) };
    open();
    ASSERT_EQ(cards().size(), 2);
    // A link that no longer serves offers only Delete.
    EXPECT_FALSE(shown(cards()[1], QStringLiteral("Revoke")));
    ASSERT_TRUE(shown(cards()[0], QStringLiteral("Revoke")));

    struct Step {
        const char* button;
        const char* answer; // "Cancel", "" to dismiss by Escape, else the confirming button
        std::optional<std::string> failure;
        const char* snack;
    };
    // The steps build on each other: cancelled, dismissed, failed and at last successful revokes
    // of the same link, and then the same for Delete without the dismissal. The backend's own
    // words, such as "boom", must not appear in the message shown.
    const Step steps[] = {
        { "Revoke", "Cancel", {}, "" },
        { "Revoke", "", {}, "" },
        { "Revoke", "Revoke", "boom",
            "Failed to revoke: System error occurred. Please restart the app and try again." },
        { "Revoke", "Revoke", {}, "Share revoked successfully" },
        { "Delete", "Cancel", {}, "" },
        { "Delete", "Delete", "gone wrong",
            "Failed to delete: System error occurred. Please restart the app and try again." },
        { "Delete", "Delete", {}, "Share deleted successfully" },
    };
    size_t calls = 0;
    for (const Step& step : steps) {
        // Both failures are set from the step each time, so a failure from an earlier step is
        // cleared when the next one has none.
        cloud->revokeFailure = step.failure;
        cloud->deleteFailure = step.failure;
        clickIn(cards()[0], QString::fromLatin1(step.button));
        const QStringList asked = shownTexts(host.get());
        EXPECT_TRUE(asked.contains(QString::fromLatin1(step.button) + QStringLiteral(" Share?")))
            << step.button;
        // No record or library entry exists for the link, so the question names it "Deleted
        // Strategy".
        if (QString::fromLatin1(step.button) == QLatin1String("Revoke")) {
            EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const QString& text) {
                return text.endsWith(QStringLiteral("Strategy: Deleted Strategy"));
            }));
        }
        if (*step.answer) {
            // The confirmation's buttons are the last ones drawn.
            clickIn(host.get(), QString::fromLatin1(step.answer));
        } else {
            router->navigator()->pop();
            settle();
        }
        advance(std::chrono::milliseconds(50));
        // Counts the calls that reached the fake. One more is expected only when the answer is the
        // button's own word: Cancel and dismissal add none, while a call that fails is counted
        // too.
        const size_t made = cloud->revoked.size() + cloud->deleted.size();
        EXPECT_EQ(
            made, calls + (QString::fromLatin1(step.answer) == QLatin1String(step.button) ? 1 : 0))
            << step.button << "/" << step.answer;
        calls = made;
        EXPECT_EQ(snackText(), QString::fromUtf8(step.snack)) << step.button << "/" << step.answer;
        // The message is removed before the next step, since a step with an empty snack expects to
        // find none and would otherwise read the previous one.
        if (SnackBar* bar = AppSnack::current(host.get()))
            bar->close(SnackBar::Closed::removed);
        settle();
    }
    // Two entries each, because the failed attempt and the successful one were both sent. The
    // cancelled and dismissed questions left no trace.
    EXPECT_EQ(cloud->revoked, (std::vector<QString> { QStringLiteral("a"), QStringLiteral("a") }));
    EXPECT_EQ(cloud->deleted, (std::vector<QString> { QStringLiteral("a"), QStringLiteral("a") }));
    EXPECT_EQ(cards().size(), 1) << "the deleted card is gone";
}

TEST_F(ShareManagementPage, DetailsShowTheNewestAccessesAndCloseOnlyAfterASuccessfulRevoke)
{
    const DateTime now = DateTime::now();
    ShareInfo share = shareAt("a", ShareLifecycle::active, now, 3);
    share.maxViews = 10;
    share.importCount = 2;
    share.permissions = { true, true };
    cloud->listed = { share };
    // Fifty entries are far more than the details show; three icons are expected below. The newest
    // comes first, each a minute older than the one before, and the special cases sit in the first
    // three places so that they are visible.
    for (int i = 0; i < 50; ++i) {
        ShareAccessEntry entry;
        entry.id = QString::number(i);
        entry.accessedAt = now.addMicroseconds(-i * minute);
        if (i == 1)
            entry.accessorId = QStringLiteral("user-9");
        entry.accessType = i == 2 ? QStringLiteral("share") : QStringLiteral("view");
        entry.deviceType = i == 0 ? std::optional(QStringLiteral("iPhone")) : std::nullopt;
        cloud->log.push_back(entry);
    }
    open();
    ASSERT_EQ(cards().size(), 1);
    click(cards()[0]);
    advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(details());
    // The access log is read by the share ID, "pub_a", while revoke and delete are sent with the
    // link's own ID, "a".
    EXPECT_EQ(cloud->logsRead, (std::vector<QString> { QStringLiteral("pub_a") }));
    const QStringList texts = shownTexts(details());
    for (const char* expected : { "3 / 10", "Imports", "View", "Copying", "Editing",
             "Recent Access", "Anonymous", "User", "iPhone", "Unknown" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected)))
            << expected << " in " << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Opened after it ended")));
    // The permission chips wrap where their row is narrow.
    QWidget* editing = shown(details(), QStringLiteral("Editing"));
    ASSERT_TRUE(editing);
    // Climbs from the label until a parent holds at least three widgets, which finds the row of
    // chips without relying on how deeply each chip is nested.
    QWidget* chips = editing->parentWidget();
    while (chips && chips->findChildren<QWidget*>().size() < 3)
        chips = chips->parentWidget();
    ASSERT_TRUE(chips);
    // The row is asked for its height at two widths. At 40 pixels the three chips can't share a
    // line, so it must come out taller than at 600.
    EXPECT_GT(chips->heightForWidth(40), chips->heightForWidth(600)) << "more lines when narrow";
    // Each chip is a whole pill: its corners show the box under it, its sides the chip's tint.
    const QImage drawn = host->grab().toImage();
    for (const char* label : { "View", "Copying", "Editing" }) {
        SCOPED_TRACE(label);
        QWidget* chip = shown(details(), QString::fromLatin1(label));
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->height(), 18);
        const QRect at(chip->mapTo(host.get(), QPoint(0, 0)), chip->size());
        // The box is sampled three pixels outside the chip and the tint two pixels inside its left
        // side at mid height, where a rounded end does not cut it away.
        const QColor box = drawn.pixelColor(at.left() - 3, at.center().y());
        const QColor side = drawn.pixelColor(at.left() + 2, at.center().y());
        EXPECT_NE(side, box) << "the tint";
        for (const QPoint corner :
            { at.topLeft(), at.topRight(), at.bottomLeft(), at.bottomRight() })
            EXPECT_EQ(drawn.pixelColor(corner), box) << "a round corner";
    }
    EXPECT_EQ(details()->findChildren<QWidget*>(QStringLiteral("access_icon")).size(), 3);
    const auto bars = details()->findChildren<QProgressBar*>();
    ASSERT_EQ(bars.size(), 1);
    // Three of ten allowed views give 3 / 10 = 0.3.
    EXPECT_DOUBLE_EQ(bars[0]->property("progress").toDouble(), 0.3);

    // A failed revoke leaves the details open; a successful one closes them.
    cloud->revokeFailure = "nope";
    clickIn(details(), QStringLiteral("Revoke Share"));
    clickIn(host.get(), QStringLiteral("Revoke"));
    advance(std::chrono::milliseconds(50));
    EXPECT_EQ(snackText(),
        QStringLiteral(
            "Failed to revoke: System error occurred. Please restart the app and try again."));
    ASSERT_TRUE(details());
    cloud->revokeFailure.reset();
    // The details close only now that the fake accepts the call. After the failure above they
    // stayed open, so the button could be used again without finding the card once more.
    clickIn(details(), QStringLiteral("Revoke Share"));
    clickIn(host.get(), QStringLiteral("Revoke"));
    advance(std::chrono::milliseconds(50));
    EXPECT_EQ(snackText(), QStringLiteral("Share revoked successfully"));
    EXPECT_FALSE(details());
    EXPECT_TRUE(shownTexts(host.get()).contains(QStringLiteral("Revoked")));

    // Reopened, the log is read again; its failure is said inside the dialog.
    cloud->logFails = true;
    // Opening the details a second time reads the log a second time, which makes two reads in all.
    // The failed log spoils only its own section; the dialog still opens.
    click(cards()[0]);
    advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(details());
    EXPECT_EQ(cloud->logsRead.size(), 2u);
    EXPECT_TRUE(shownTexts(details()).contains(QStringLiteral("Failed to load access log")));
    EXPECT_FALSE(shown(details(), QStringLiteral("Revoke Share"))) << "a revoked link only deletes";
}

// Open while the server's clock is still being read, the details follow it once it is known: a
// link that ends in half an hour by this device's clock has ended by the server's.
TEST_F(ShareManagementPage, TheDetailsFollowTheServerClockOnceItIsKnown)
{
    // Holds back the answer to the clock measurement until the test completes it, so the page and
    // its details can be opened while the offset is still unknown.
    Completer<void> measured;
    overrideWith(serverTimeOffsetProvider.overrideWith([&measured](state::Ref&) -> Task<int64_t> {
        Task<void> answered = measured.task();
        co_await answered;
        co_return hour;
    }));
    ShareInfo share = shareAt("a", ShareLifecycle::active, DateTime::now());
    // The link ends 30 minutes from now. With the offset of one hour added, the time is 30 minutes
    // past the end, so the status must change from Active to Expired.
    share.expiresAt = DateTime::now().addMicroseconds(hour / 2);
    cloud->listed = { share };
    open();
    ASSERT_EQ(cards().size(), 1);
    click(cards()[0]);
    advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(details());
    // Until the offset arrives the device's own clock decides, and by that the link still has half
    // an hour left.
    EXPECT_TRUE(shownTexts(details()).contains(QStringLiteral("Active")));
    measured.complete();
    advance(std::chrono::milliseconds(50));
    // The same dialog must still be open: its content is brought up to date in place, without
    // being closed and opened again.
    ASSERT_TRUE(details());
    const QStringList texts = shownTexts(details());
    EXPECT_TRUE(texts.contains(QStringLiteral("Expired"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Active")));
}

TEST_F(ShareManagementPage, ALinkWhoseKeyDoesNotOpenHereIsNotShown)
{
    cloud->listed = { shareAt("a", ShareLifecycle::active, DateTime::now()) };
    open();
    // A record whose sealed key cannot be opened on this device.
    await(valueOf(roleAwareStorageRepositoryProvider)
              ->ownedShares()
              .createOwnedShare(recordOf(QStringLiteral("pub_a"), QStringLiteral("Drift"), true)));
    // The record was stored after the page had loaded, so the reload is what brings in its name
    // and the Show link button.
    click(shown(host.get(), QStringLiteral("Refresh")));
    advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(shownTexts(host.get()).contains(QStringLiteral("Drift")));
    // The button is offered because the record has a sealed key; whether that key can be opened is
    // found out only on the click, and the message then takes the place of the link.
    clickIn(cards()[0], QStringLiteral("Show link"));
    advance(std::chrono::milliseconds(50));
    EXPECT_EQ(snackText(), QStringLiteral("This link cannot be shown on this device."));
}

// A long play name (a 150-character one) once made the cards wider than the window, Revoke and
// Delete off screen, and the details' footer lay over their body.
TEST_F(ShareManagementPage, ALongPlayNameKeepsCardsAndDetailsInTheirRoom)
{
    const DateTime now = DateTime::now();
    ShareInfo share = shareAt("a", ShareLifecycle::active, now, 3);
    // The optional values are filled in so that the card and the details have as much as possible
    // to fit beside the long name.
    share.maxViews = 10;
    share.importCount = 1;
    share.lastAccessedAt = now;
    share.expiresAt = now.addMicroseconds(3 * day);
    share.permissions = { true, true };
    cloud->listed = { share };
    for (int i = 0; i < 3; ++i) {
        ShareAccessEntry entry;
        entry.id = QString::number(i);
        entry.accessedAt = now.addMicroseconds(-i * minute);
        entry.accessType = QStringLiteral("view");
        cloud->log.push_back(entry);
    }
    open();
    // "Phase play " has 11 characters, so 14 copies make 154, and the cut leaves exactly 150.
    const QString longName = QString(QStringLiteral("Phase play ")).repeated(14).left(150);
    await(valueOf(roleAwareStorageRepositoryProvider)
              ->ownedShares()
              .createOwnedShare(recordOf(QStringLiteral("pub_a"), longName, true)));
    click(shown(host.get(), QStringLiteral("Refresh")));
    advance(std::chrono::milliseconds(50));
    ASSERT_EQ(cards().size(), 1);
    QWidget* card = cards()[0];
    EXPECT_LE(card->width(), host->width());
    for (const char* label : { "Revoke", "Delete" }) {
        QWidget* button = shown(card, QString::fromLatin1(label));
        ASSERT_TRUE(button) << label;
        // The button's right edge is mapped into window coordinates, because its own x is relative
        // to its parent and would say nothing about being off screen.
        EXPECT_LE(button->mapTo(host.get(), QPoint(button->width(), 0)).x(), host->width())
            << label;
    }

    click(card);
    advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(details());
    EXPECT_LE(details()->height(), host->height());
    QWidget* revoke = shown(details(), QStringLiteral("Revoke Share"));
    ASSERT_TRUE(revoke);
    auto* body = details()->findChild<QScrollArea*>();
    ASSERT_TRUE(body);
    // The lower edge of the scrolling part in window coordinates. The footer buttons must start at
    // or below it, or they would cover the text.
    const int bodyBottom = body->mapTo(host.get(), QPoint(0, body->height())).y();
    for (QWidget* footer : { revoke, shown(details(), QStringLiteral("Show link")) }) {
        // Show link is missing when the link does not offer it, and is then skipped; Revoke Share
        // was asserted above and is always checked.
        if (!footer)
            continue;
        EXPECT_GE(footer->mapTo(host.get(), QPoint(0, 0)).y(), bodyBottom)
            << footer->objectName().toStdString();
    }
    // Together with the check on the dialog's height, this keeps the footer inside the dialog and
    // the dialog within the window's height.
    EXPECT_LE(revoke->mapTo(host.get(), QPoint(0, revoke->height())).y(),
        details()->mapTo(host.get(), QPoint(0, details()->height())).y());
}

TEST_F(ShareManagementPage, ALongListMakesItsCardsAsTheyComeIntoView)
{
    const DateTime now = DateTime::now();
    std::vector<ShareInfo> many;
    // The views run from 0 to 59, so no card shows 60 as its number of views. The text "60" looked
    // for below has to come from the counts.
    for (int i = 0; i < 60; ++i) {
        const std::string id = "l" + std::to_string(i);
        many.push_back(shareAt(id.c_str(), ShareLifecycle::active, now, i));
    }
    cloud->listed = many;
    open();
    ASSERT_TRUE(page());
    // Taken before any scrolling. At least 8 cards show that the view was filled, and fewer than
    // 60 show that the rest are left for later.
    const int first = int(cards().size());
    EXPECT_GE(first, 8);
    EXPECT_LT(first, 60) << "not every card up front";
    EXPECT_TRUE(shownTexts(host.get()).contains(QStringLiteral("60"))) << "counts over all";
    auto* list = host->findChild<QScrollArea*>(QStringLiteral("shares_list"));
    ASSERT_TRUE(list);
    // Each jump to the end can bring in more cards and so move the end further down, which is why
    // the maximum is read again every round. The limit of 40 rounds lets the test fail, not hang,
    // if cards stop coming.
    for (int round = 0; round < 40 && cards().size() < 60; ++round) {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        settle();
    }
    EXPECT_EQ(cards().size(), 60);
}

} // namespace
} // namespace velmora::testing
