/*
 * Checks the help centre: its catalogue of questions, the category chips and search that filter
 * them, the links into and out of the page, and its look with high contrast. Page tests open the
 * screen on top of the settings page through a small fixture and read back what it shows. The
 * category and the query work together: typing a real query drops the category, but a category
 * picked afterwards narrows the results again. A separate test covers the support report, which
 * has to wait for the user's role.
 */
#include "settings_fixture.h"

#include "core/async/microtask_queue.h"
#include "core/support/support_mailto.h"
#include "data/providers/auth_provider.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/screens/help/help_centre_screen.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/foundation/app_search_field.h"
#include "support/high_contrast_look.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

class HelpCentre : public SettingsScreenTest {
protected:
    void open(const QString& location)
    {
        // The settings page stays underneath, so going back from the help centre has a known place
        // to land.
        openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
        router->push(location);
        settle();
        ASSERT_NE(screen(), nullptr);
    }
    // Null when another page is on top. After a second push it gives the new page, not the one
    // opened first.
    HelpCentreScreen* screen() const { return dynamic_cast<HelpCentreScreen*>(topPage()); }
    void type(const QString& text)
    {
        QLineEdit* field = screen()->searchField()->field();
        // Inserted one character at a time, so the field reports a change for each letter, as with
        // real typing. The page settles once, after the last.
        for (const QChar c : text)
            field->insert(QString(c));
        settle();
    }
    // Counted from the catalogue itself, so a test of the filter need not change when a category
    // gains a question.
    static int count(FaqCategory category)
    {
        const auto items = faqItems();
        return int(std::count_if(items.begin(), items.end(),
            [category](const FAQItem& item) { return item.category == category; }));
    }
};

TEST(HelpCatalogue, HoldsThirtyOneQuestionsInSevenCategoriesWithWireNames)
{
    const std::vector<FAQItem> items = faqItems();
    ASSERT_EQ(items.size(), 31u);
    EXPECT_EQ(items.front().question, "How do I create a new strategy?");
    EXPECT_EQ(faqQuestionWireName(items.front().id), "create_strategy");
    // The wire name is not always the enumerator in snake case: exportOptions is sent as "export".
    EXPECT_EQ(faqQuestionWireName(FaqQuestion::exportOptions), "export");
    EXPECT_EQ(faqQuestionWireName(items.back().id), "language");
    EXPECT_EQ(faqCategoryName(FaqCategory::cloudSync), "Cloud and sync");
    for (const FAQItem& item : items) {
        EXPECT_FALSE(item.answer.startsWith(QStringLiteral("discover.")))
            << item.question.toStdString();
        EXPECT_NE(item.icon, 0u);
    }
    // Topics match on the exact wire name. The enumerator's spelling, a capital letter, an empty
    // text and no text all give no topic rather than an error.
    const struct {
        std::optional<QString> text;
        std::optional<FaqCategory> topic;
    } topics[] = {
        { QStringLiteral("cloud_sync"), FaqCategory::cloudSync },
        { QStringLiteral("getting_started"), FaqCategory::gettingStarted },
        { QStringLiteral("account"), FaqCategory::account },
        { QStringLiteral("cloudSync"), std::nullopt },
        { QStringLiteral("Account"), std::nullopt },
        { QStringLiteral(""), std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& each : topics)
        EXPECT_EQ(HelpCentreScreen::topicFrom(each.text), each.topic)
            << each.text.value_or("<none>").toStdString();
}

// A support request made while the role is still loading waits for it, so the report names the
// role; a role that turns out to be none, or cannot be read, is left out.
TEST(SupportReport, WaitsForTheRole)
{
    const struct {
        const char* name;
        std::optional<UserRole> role;
        bool fails;
        std::optional<QString> reported;
    } cases[] = {
        { "coach", UserRole::coach, false, QStringLiteral("coach") },
        { "player", UserRole::player, false, QStringLiteral("player") },
        { "none", std::nullopt, false, std::nullopt },
        { "unreadable", std::nullopt, true, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Left unfinished, so the role stays in its loading state until this test completes it,
        // with a value or with an error.
        auto pending = std::make_shared<Completer<std::optional<UserRole>>>();
        state::ProviderContainer container(
            { userRoleDataProvider.overrideWith([pending] {
                 class Loading final : public UserRoleData {
                 public:
                     explicit Loading(std::shared_ptr<Completer<std::optional<UserRole>>> pending)
                         : m_pending(std::move(pending))
                     {
                     }
                     // Hands out the test's own task, so completing `pending` below is what ends
                     // the loading.
                     Task<std::optional<UserRole>> build() override { return m_pending->task(); }
                     std::shared_ptr<Completer<std::optional<UserRole>>> m_pending;
                 };
                 return std::make_shared<Loading>(pending);
             }),
                authProvider.overrideWith([] {
                    class SignedOut final : public Auth {
                    public:
                        Task<AuthState> build() override
                        {
                            return Task<AuthState>::ready(AuthState::signedOut());
                        }
                    };
                    return std::make_shared<SignedOut>();
                }) });
        const Task<SupportDiagnostics> report = describeSupport(container);
        // Runs everything that can run without the role. If the report were ready here, it would
        // have been made without waiting.
        drainMicrotasks();
        EXPECT_FALSE(report.isReady());
        if (c.fails)
            pending->completeError(std::runtime_error("storage closed"));
        else
            pending->complete(c.role);
        // Completing the task merely queues what waits for it; the report is finished once the
        // queue has run.
        drainMicrotasks();
        ASSERT_TRUE(report.isReady());
        const SupportDiagnostics diagnostics = report.result();
        EXPECT_EQ(diagnostics.role, c.reported);
        // With no role the whole line is left out, not printed with an empty value.
        EXPECT_EQ(diagnostics.render().contains(QStringLiteral("Role: ")), c.reported.has_value());
    }
}

TEST_F(HelpCentre, ATopicSelectsItsChipInViewAndAnUnknownOneShowsAll)
{
    open(QStringLiteral("/help-centre?topic=cloud_sync"));
    EXPECT_EQ(screen()->category(), FaqCategory::cloudSync);
    EXPECT_EQ(screen()->shownQuestions(),
        (std::vector {
            FaqQuestion::cloudSync, FaqQuestion::exportOptions, FaqQuestion::community }));
    // The strip needs a moment to bring the selected chip into view, so its place is checked after
    // this.
    advance(250ms);
    EXPECT_TRUE(screen()->chips()->chip(FaqCategory::cloudSync)->isChecked());
    EXPECT_TRUE(screen()->chips()->selectedChipInView());
    EXPECT_FALSE(screen()->chips()->chip(std::nullopt)->isChecked());

    // The first page is taken away before the second opens, so the checks below read a page that
    // never had a topic.
    router->pop();
    router->push(QStringLiteral("/help-centre?topic=cloudSync"));
    settle();
    EXPECT_EQ(screen()->category(), std::nullopt);
    EXPECT_EQ(screen()->shownQuestions().size(), 31u);
    EXPECT_TRUE(screen()->chips()->chip(std::nullopt)->isChecked());
}

// The chip strip fades at an edge while chips lie beyond it, and the wheel turned down moves it
// along.
TEST_F(HelpCentre, TheChipStripFadesAtItsEdgesAndScrollsWithTheWheel)
{
    open(QStringLiteral("/help-centre"));
    advance(250ms);
    FaqCategoryChips* chips = screen()->chips();
    auto* fades = chips->findChild<EdgeFadeScrollHint*>();
    ASSERT_NE(fades, nullptr);
    EXPECT_GT(chips->strip()->height(), 20) << "the strip keeps its chips' height";
    QScrollBar* bar = chips->strip()->horizontalScrollBar();
    // Without overflow there would be no fade and nothing to scroll, so the test stops here
    // instead of passing for the wrong reason.
    ASSERT_GT(bar->maximum(), 0) << "more chips than fit";
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(fades->showsStart());
    EXPECT_TRUE(fades->showsEnd());
    QWidget* viewport = chips->strip()->viewport();
    // An ordinary wheel turns vertically, and the strip has to turn that into a horizontal move.
    QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(),
        QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    // Gives the strip time to move before its position is read.
    advance(200ms);
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(fades->showsStart());
}

TEST_F(HelpCentre, ANewSearchLooksInEveryCategory)
{
    open(QStringLiteral("/help-centre?topic=editor_tools"));
    // Spaces alone search nothing and keep the chip.
    type(QStringLiteral("  "));
    EXPECT_EQ(screen()->category(), FaqCategory::editorTools);
    EXPECT_EQ(int(screen()->shownQuestions().size()), count(FaqCategory::editorTools));
    // Removes the two spaces, so the next query is "branch" alone.
    screen()->searchField()->clear();
    settle();
    type(QStringLiteral("branch"));
    EXPECT_EQ(screen()->category(), std::nullopt);
    const auto shown = screen()->shownQuestions();
    EXPECT_NE(std::find(shown.begin(), shown.end(), FaqQuestion::branches), shown.end());
    // Goes through the whole catalogue in both directions: a question is shown exactly when its
    // text or its answer contains the word, so both a missing and a surplus result fail.
    // Lower-casing both texts makes the comparison ignore case.
    for (const FAQItem& item : faqItems()) {
        const bool matches = item.question.toLower().contains("branch")
            || item.answer.toLower().contains("branch");
        EXPECT_EQ(std::find(shown.begin(), shown.end(), item.id) != shown.end(), matches)
            << item.question.toStdString();
    }
    // Clearing the search does not bring the category back.
    screen()->searchField()->clear();
    settle();
    EXPECT_EQ(screen()->category(), std::nullopt);
    EXPECT_EQ(screen()->shownQuestions().size(), 31u);
}

TEST_F(HelpCentre, NoMatchShowsTheEmptyStateAndStillTheFooter)
{
    open(QStringLiteral("/help-centre"));
    EXPECT_FALSE(screen()->showsEmptyState());
    // A string of letters chosen to occur in no question or answer.
    type(QStringLiteral("zqxwv"));
    EXPECT_TRUE(screen()->shownQuestions().empty());
    EXPECT_TRUE(screen()->showsEmptyState());
    EXPECT_TRUE(shownTexts(screen()).contains("No questions found"));
    EXPECT_TRUE(screen()->footer()->isVisible());
    EXPECT_TRUE(shownTexts(screen()).contains("Still stuck?"));
}

// With high contrast the question cards and the footer are outlined as the theme's cards and
// the footer's divider is two thick; the usual themes keep their hairlines.
TEST_F(HelpCentre, TheCardsAreOutlinedAndTheDividerThickInHighContrastOnly)
{
    // Finds the divider by its shape, as the first child whose height is fixed at two or less.
    // Zero means none was found, which fails either comparison below.
    const auto dividerOf = [](QWidget* footer) {
        for (QWidget* child : footer->findChildren<QWidget*>())
            if (child->maximumHeight() <= 2 && child->minimumHeight() == child->maximumHeight())
                return child->height();
        return 0;
    };
    open(QStringLiteral("/help-centre"));
    FaqExpansionTile* tile = screen()->tile(FaqQuestion::ballMagnetism);
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(outlinedAsCard(tile));
    EXPECT_FALSE(outlinedAsCard(screen()->footer(), 0.25));
    EXPECT_EQ(dividerOf(screen()->footer()), 1);
    // High contrast lasts until this object goes out of scope, so the usual look has to be checked
    // before it.
    const ScopedContrast scoped(true);
    EXPECT_TRUE(outlinedAsCard(tile)) << "repainted in the new theme";
    // The tile above is the one from the first page, which shows that an open page takes on the
    // new theme. The footer is read from a second page, built with high contrast already on.
    router->push(QStringLiteral("/help-centre"));
    settle();
    EXPECT_TRUE(outlinedAsCard(screen()->footer(), 0.25));
    EXPECT_EQ(dividerOf(screen()->footer()), 2);
}

// The page's head casts the theme's scrolled elevation once the questions scroll under it,
// eight with high contrast.
TEST_F(HelpCentre, TheHeadCastsItsShadowOnceTheQuestionsScrollUnderIt)
{
    // Switched on before the page opens, so its head is built with the high contrast theme.
    const ScopedContrast scoped(true);
    open(QStringLiteral("/help-centre"));
    expectBarShadowFollows(
        screen(), screen()->findChild<QAbstractScrollArea*>(QStringLiteral("faqScroll")));
}

TEST_F(HelpCentre, EveryOpeningOfAnAnswerIsRecorded)
{
    open(QStringLiteral("/help-centre"));
    // Drops whatever was recorded while the page opened.
    events.clear();
    FaqExpansionTile* tile = screen()->tile(FaqQuestion::ballMagnetism);
    ASSERT_NE(tile, nullptr);
    for (int i = 0; i < 2; ++i) {
        // The first label in the tile is clicked, as a user would press the question.
        click(tile->findChild<QLabel*>());
        EXPECT_TRUE(tile->isExpanded());
        EXPECT_TRUE(tile->answerLabel()->isVisible());
        // Closing is not recorded: the count below stays at two for two openings and two closings.
        tile->setExpanded(false);
    }
    EXPECT_EQ(std::count(events.begin(), events.end(),
                  QStringLiteral(R"(help_faq_opened {"question":"ball_magnetism"})")),
        2);
    // An open answer stays open on its question while the filter changes.
    tile->setExpanded(true);
    // The same tile pointer is used after filtering, so the page has to hide and show its tiles
    // instead of building new ones, which would lose the open state.
    type(QStringLiteral("magnet"));
    EXPECT_TRUE(tile->isVisible());
    EXPECT_TRUE(tile->isExpanded());
}

TEST_F(HelpCentre, ALanguageSwitchKeepsTheSearchAndTheChip)
{
    open(QStringLiteral("/help-centre"));
    click(screen()->chips()->chip(FaqCategory::account));
    EXPECT_EQ(screen()->category(), FaqCategory::account);
    type(QStringLiteral("the"));
    // A search typed with a category chosen first clears it; choose it again.
    click(screen()->chips()->chip(FaqCategory::account));
    const auto before = screen()->shownQuestions();
    // The change is waited for; the short advance after it lets the page redraw in German before
    // its texts are read.
    await(container().notifier(localePreferenceProvider)->setLocale(QStringLiteral("de")));
    advance(10ms);
    EXPECT_EQ(screen()->query(), "the");
    EXPECT_EQ(screen()->category(), FaqCategory::account);
    EXPECT_EQ(screen()->searchField()->field()->text(), "the");
    // The language has to have really changed, or keeping the search and the chip would prove
    // nothing.
    EXPECT_NE(screen()->tile(FaqQuestion::createStrategy)->item().question,
        "How do I create a new strategy?");
    EXPECT_NE(screen()->chips()->chip(std::nullopt)->text(), "All");
    // Clears the chosen language again, so the test does not end in German.
    await(container().notifier(localePreferenceProvider)->setLocale(std::nullopt));
    advance(10ms);
    (void)before;
}

TEST_F(HelpCentre, TheLessonsRowGoesBackToTheLessonsOrOpensThem)
{
    // With back=lessons the row returns to the page that opened the help centre, here the
    // settings. Without it, as below, the row opens the tutorial tab.
    open(QStringLiteral("/help-centre?back=lessons"));
    click(QStringLiteral("Watch the lessons"));
    EXPECT_EQ(location(), "/settings");
    router->push(QStringLiteral("/help-centre"));
    settle();
    click(QStringLiteral("Watch the lessons"));
    EXPECT_EQ(location(), "/help?tab=tutorial");
}

} // namespace
} // namespace velmora::testing
