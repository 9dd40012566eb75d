/*
 * Tests the planner's list, detail and editor screens by opening them at route locations inside a
 * host widget and then reading or working the widgets found there. Two fixtures supply the data:
 * one replaces the plans' holder with a fixed list of three sessions, whose loads can be made to
 * fail and whose saves can be held back; the other keeps the real holder over a local cache. Both
 * register the routes before a screen opens and clear them afterwards. The order in a test
 * matters: switches such as the save gate are set first, then the app is started, the providers
 * are loaded and the location is shown. Work that a test starts without awaiting is given time
 * through settle() or advance() before its outcome is read.
 */
#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "core/platform_errors.h"
#include "data/providers/auth_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/planner/personal_plan_providers.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/repositories/planner/local_personal_plan_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "presentation/screens/planner/personal_plan_detail_screen.h"
#include "presentation/screens/planner/personal_plan_editor_screen.h"
#include "presentation/screens/planner/personal_plan_list_screen.h"
#include "presentation/services/planner/session_sheet_action.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/planner/strategy_picker_sheet.h"
#include "presentation/widgets/plans/plan_step_sheet.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/high_contrast_look.h"

#include "../routed_screen_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <QFontInfo>
#include <QKeyEvent>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace velmora::testing {
namespace {

// Answers loads from a list held in memory. The gate and the flag are borrowed pointers, so
// whatever they point to has to outlive the loads and saves that go through this object.
class HeldPlans final : public PersonalPlans {
public:
    // A save waits for `gate` (when given) and stores nothing; with `fails` set, no load works.
    HeldPlans(std::vector<PersonalPlan> plans, Completer<void>* gate = nullptr,
        const bool* fails = nullptr)
        : m_plans(std::move(plans))
        , m_gate(gate)
        , m_fails(fails)
    {
    }
    Task<std::vector<PersonalPlan>> build() override
    {
        // The flag is read through its pointer on each load, not copied at construction. A test
        // can therefore let the first load fail, clear the flag and have the next load succeed on
        // the same object.
        if (m_fails && *m_fails)
            return Task<std::vector<PersonalPlan>>::failed(StateError(QStringLiteral("disk gone")));
        // The list is passed on without being moved from, so a later load answers with the same
        // plans again.
        return Task<std::vector<PersonalPlan>>::ready(m_plans);
    }
    Task<void> savePlan(PersonalPlan plan) override
    {
        // Without a gate the base class does the saving. With one, the plan passed in is dropped
        // and the caller gets the gate's task, so the save stays pending until the test completes
        // the gate.
        if (!m_gate)
            return PersonalPlans::savePlan(std::move(plan));
        return m_gate->task();
    }

private:
    std::vector<PersonalPlan> m_plans;
    Completer<void>* m_gate;
    const bool* m_fails;
};

// A library that holds one play, "s-known". Any other id used in a plan, such as "s-gone", has no
// match here, which is how the tests get a play that counts as deleted.
class OneKnownPlay final : public StrategiesMetadataCache {
public:
    Task<MetadataList> build() override
    {
        return Task<MetadataList>::ready(
            MetadataList { StrategyMetadata({ .id = "s-known", .name = "Lineout: front ball" }) });
    }
};

// Builds a plan whose texts and step ids follow from its arguments, so that tests can name them
// literally. For the id "plays" with two plays, the name is "Session plays", the description
// "About plays", and the steps have orders 0 and 1 with uids "u-0" and "u-1".
PersonalPlan session(const char* id, QStringList objectives, std::vector<const char*> plays,
    std::optional<DateTime> at = std::nullopt)
{
    std::vector<PersonalPlanItem> items;
    int64_t order = 0;
    for (const char* play : plays) {
        // The first play carries notes, for the step card's notes box.
        items.emplace_back(PersonalPlanItem::Fields { .strategyId = QString::fromLatin1(play),
            .order = order,
            .notes = order == 0 ? QStringLiteral("Call it early") : QString(),
            .uid = QStringLiteral("u-") + QString::number(order) });
        // Raised only after the item is built, so the item's order, its uid and the choice of who
        // gets notes all use the same number.
        ++order;
    }
    return PersonalPlan(PersonalPlan::Fields { .id = QString::fromLatin1(id),
        .ownerId = QStringLiteral("local"),
        .name = QStringLiteral("Session ") + QString::fromLatin1(id),
        .description = QStringLiteral("About ") + QString::fromLatin1(id),
        .items = std::move(items),
        .objectives = std::move(objectives),
        .type = TrainingPlanType::match,
        .scheduledAt = at });
}

// Fixture with three sessions: "bare" has neither objectives nor plays, "aims" has one objective,
// and "plays" has two plays and a date. Many expectations below rest on these counts, so a change
// to the list has to be carried through to them.
class PersonalPlanScreensTest : public RoutedScreenTest {
protected:
    void SetUp() override
    {
        RoutedScreenTest::SetUp();
        // The factories are reached through static calls and so are shared between tests. They are
        // cleared before registering, so that only the routes registered on the next line are in
        // place.
        routing::AppRouter::clearScreenFactoriesForTesting();
        // This one registration serves the detail and editor locations as well as the list; the
        // tests register nothing else.
        PersonalPlanListScreen::registerRoutes();
        // The lambda runs when the provider is first built, not here. That is why a test may still
        // set saveGate in its body, as long as it does so before the plans are loaded. loadsFail
        // goes in by address and so can change at any time.
        overrideWith(personalPlansProvider.overrideWith([this] {
            return std::make_shared<HeldPlans>(
                std::vector<PersonalPlan> {
                    session("bare", {}, {}),
                    session("aims", { QStringLiteral("Win our own ball") }, {}),
                    session("plays", {}, { "s-known", "s-gone" },
                        DateTime::parse(u"2025-03-11T18:00:00")),
                },
                saveGate, &loadsFail);
        }));
        overrideWith(strategiesMetadataCacheProvider.overrideWith(
            [] { return std::make_shared<OneKnownPlay>(); }));
    }
    void TearDown() override
    {
        // The base fixture is torn down first, while the factories are still registered; clearing
        // them last leaves none behind for the next test.
        RoutedScreenTest::TearDown();
        routing::AppRouter::clearScreenFactoriesForTesting();
    }
    void open(const QString& location)
    {
        // Has to come first, because the reads below go through the container of the started app.
        startUp();
        // The screens read the plans as they stand: the lists are loaded first.
        (void)await(container().readFuture(personalPlansProvider));
        (void)await(container().readFuture(strategiesMetadataCacheProvider));
        showAt(location, false);
    }
    // Gives null when no such screen is in the host, so callers assert on the result before they
    // use it.
    template<typename Screen> Screen* shown() const { return findWidget<Screen>(host.get()); }
    // Saves wait for it when set before the screens open.
    Completer<void>* saveGate = nullptr;
    // While set, the plans do not load.
    bool loadsFail = false;
    // Gathers the texts of visible labels first and of visible push buttons after them, so the
    // order is not that of the screen. Text drawn by other kinds of widget is not included.
    QStringList visibleTexts() const
    {
        QStringList out;
        for (QLabel* label : host->findChildren<QLabel*>()) {
            // isVisibleTo() asks whether the label would show if the host were shown. The answer
            // thus does not depend on the host itself being on screen, while a label inside a
            // hidden parent still drops out.
            if (label->isVisibleTo(host.get()) && !label->text().isEmpty())
                out << label->text();
        }
        for (QPushButton* button : host->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(host.get()) && !button->text().isEmpty())
                out << button->text();
        }
        return out;
    }
    // Looks actions up by accessible name, which also finds buttons that show only an icon. A
    // widget that exists but is hidden counts as absent.
    bool hasAction(const QString& name) const
    {
        for (QWidget* widget : host->findChildren<QWidget*>()) {
            if (widget->accessibleName() == name && widget->isVisibleTo(host.get()))
                return true;
        }
        return false;
    }
};

// One row of the detail test. Entries of shows and hides are compared with whole texts, so
// "Programme" would not match a label that reads "Programme 2".
struct DetailCase {
    const char* name;
    const char* location;
    const char* title;
    std::vector<const char*> shows;
    std::vector<const char*> hides;
};

// Named once because rows use it on both sides: the "bare" row proves that the screen really uses
// this wording, which gives the rows that expect it to be missing their meaning.
constexpr const char* kNoContent = "This plan has no content yet.";
constexpr const char* kProgramme = "Programme";

// An empty id and an unknown id must end in the same "not found" view. Of the three held sessions
// only "plays" has a date, so it is the one row that expects "No date set" to be missing.
const DetailCase kDetailCases[] = {
    { "no id", "/planner/", "Session Not Found", { "This session may have been deleted." }, {} },
    { "an id the plans lack", "/planner/gone", "Session Not Found",
        { "This session may have been deleted." }, {} },
    { "neither objectives nor programme", "/planner/bare", "Session bare",
        { kNoContent, "No date set" }, { kProgramme } },
    { "objectives without a programme", "/planner/aims", "Session aims", { "Win our own ball" },
        { kProgramme, kNoContent } },
    { "a known and a deleted play", "/planner/plays", "Session plays",
        { kProgramme, "Lineout: front ball", "Deleted strategy", "View Strategy" },
        { kNoContent, "No date set" } },
};

// The base is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class PersonalPlanDetailCases : public PersonalPlanScreensTest,
                                public ::testing::WithParamInterface<DetailCase> { };

TEST_P(PersonalPlanDetailCases, TheDetailShowsWhatTheSessionHolds)
{
    const DetailCase& c = GetParam();
    // The instances are named by index only, so this trace is what tells the reader of a failure
    // which row it came from.
    SCOPED_TRACE(c.name);
    open(QString::fromUtf8(c.location));
    auto* detail = shown<PersonalPlanDetailScreen>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->title(), QString::fromUtf8(c.title));
    const QStringList texts = visibleTexts();
    // These are EXPECT checks, so one run reports every text that is missing and prints the whole
    // list of texts beside it.
    for (const char* text : c.shows)
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text)))
            << text << " in " << qPrintable(texts.join(" | "));
    for (const char* text : c.hides)
        EXPECT_FALSE(texts.contains(QString::fromUtf8(text))) << text;
}

// GoogleTest allows only letters, digits and underscores in these names. The rows' own names
// contain spaces, so the index is used: the last row runs as instance 4.
INSTANTIATE_TEST_SUITE_P(Sessions, PersonalPlanDetailCases, ::testing::ValuesIn(kDetailCases),
    [](const auto& info) { return std::to_string(info.index); });

// The header's date and total, and each step's minutes, lead with their icons; a step's notes
// sit in a muted box across the card.
TEST_F(PersonalPlanScreensTest, TheDetailMarksDatesAndMinutesWithIconsAndBoxesNotes)
{
    open(QStringLiteral("/planner/plays"));
    ASSERT_NE(shown<PersonalPlanDetailScreen>(), nullptr);
    // Counted over the whole host, so an extra icon anywhere on the page fails the test just as a
    // missing one does.
    int calendars = 0;
    int timers = 0;
    for (const IconLabel* icon : findWidgets<IconLabel>(host.get())) {
        calendars += icon->codePoint() == ShellIcons::calendarToday ? 1 : 0;
        timers += icon->codePoint() == ShellIcons::timer ? 1 : 0;
    }
    EXPECT_EQ(calendars, 1);
    EXPECT_EQ(timers, 3) << "the plan's total and each of its two steps";
    QLabel* notes = nullptr;
    // Keeps the last label with this text and leaves the pointer null if there is none, which the
    // assertion below catches. The text is the note that session() gives to the first play.
    for (QLabel* label : host->findChildren<QLabel*>())
        notes = label->text() == QStringLiteral("Call it early") ? label : notes;
    ASSERT_NE(notes, nullptr);
    QWidget* card = notes->parentWidget();
    // Up to 24 pixels may be lost to inner space: in a card with 400 pixels of content width, the
    // label has to be at least 376 wide.
    EXPECT_GE(notes->width(), card->contentsRect().width() - 24) << "across the card";
    // The box shows on the card: inside it, clear of the text, the pixels differ from the
    // card's ground just above it.
    const QImage drawn = card->grab().toImage();
    // Both points share the same x, 6 pixels in from the label's right edge. One lies at half the
    // label's height, the other 3 pixels above its top, so the comparison is between the box and
    // the card right beside it.
    const QPoint inBox = notes->mapTo(card, QPoint(notes->width() - 6, notes->height() / 2));
    const QPoint onCard = notes->mapTo(card, QPoint(notes->width() - 6, -3));
    EXPECT_NE(drawn.pixel(inBox), drawn.pixel(onCard)) << "a box of its own shade";
}

// The plans' list cards and the plan's detail cards are the theme's cards with high contrast:
// outlined and raised.
TEST_F(PersonalPlanScreensTest, ThePlanCardsAreRaisedAndOutlinedInHighContrastOnly)
{
    // Finds cards by object name and keeps only the visible ones. The result may be empty, so it
    // is checked before front() is called on it.
    const auto cards = [this](const char* name) {
        QList<QWidget*> shown;
        for (QWidget* card : host->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (card->isVisible())
                shown << card;
        return shown;
    };
    // Declared outside the block so that the same card can be looked at again once high contrast
    // has ended.
    QWidget* detail = nullptr;
    {
        // Set before the screen opens, so the cards are built under high contrast. It ends with
        // the block, which is what the last check of this test relies on.
        const ScopedContrast scoped(true);
        open(QStringLiteral("/planner/plays"));
        ASSERT_FALSE(cards("planDetailCard").isEmpty());
        detail = cards("planDetailCard").front();
        EXPECT_TRUE(outlinedAsCard(detail)) << "detail card";
        EXPECT_TRUE(raisedAsCard(detail)) << "detail card";
        // Owns the list card through the Qt parent link, so the card is destroyed together with it
        // at the end of the block.
        QWidget ground;
        ground.resize(400, 120);
        auto* listCard = new PlanTapCard(
            QStringLiteral("Session"), [] {}, &ground);
        // Leaves bare ground around the card: on a ground of 400 by 120, that is 20 pixels at the
        // left, top and right and 36 below.
        listCard->setGeometry(20, 20, 360, 64);
        ground.show();
        settle();
        EXPECT_TRUE(outlinedAsCard(listCard)) << "list card";
        EXPECT_TRUE(raisedAsCard(listCard)) << "list card";
    }
    // Only the detail card can be checked here, as the list card went away with its ground. The
    // screen is not opened again, so the card has to follow the change of theme by itself.
    EXPECT_FALSE(raisedAsCard(detail)) << "the normal theme";
}

// The plan's bar casts the theme's scrolled elevation once the plan scrolls under it, eight with
// high contrast.
TEST_F(PersonalPlanScreensTest, TheBarCastsItsShadowOnceThePlanScrollsUnderIt)
{
    const ScopedContrast scoped(true);
    open(QStringLiteral("/planner/plays"));
    // The window is made only 200 pixels high so that the plan is taller than its view; without a
    // scroll range nothing could move under the bar. The navigator is resized along with the host,
    // and settle() lets the layout catch up.
    host->resize(1280, 200);
    router->navigator()->resize(1280, 200);
    settle();
    auto* detail = shown<PersonalPlanDetailScreen>();
    ASSERT_NE(detail, nullptr);
    // The first scroll area found in the detail is taken to be the one that holds the plan.
    expectBarShadowFollows(detail, detail->findChild<QScrollArea*>());
}

TEST_F(PersonalPlanScreensTest, OnlyAKnownPlayOffersItsView)
{
    open(QStringLiteral("/planner/plays"));
    // One play of two is in the library: one "View Strategy" button.
    int views = 0;
    for (QPushButton* button : host->findChildren<QPushButton*>())
        views += button->text() == QStringLiteral("View Strategy") ? 1 : 0;
    EXPECT_EQ(views, 1);
    // Printing and editing depend on the session and not on its plays, so both are offered
    // although one play is gone.
    EXPECT_TRUE(hasAction(QStringLiteral("Print this session (PDF)")));
    EXPECT_TRUE(hasAction(QStringLiteral("Edit Session")));
}

// The sheet of a plan the user no longer holds: its detail offers no print, and the export
// action itself, asked for that plan, writes nothing and says nothing.
TEST_F(PersonalPlanScreensTest, TheSheetOfAPlanNoLongerHeldPrintsNothing)
{
    open(QStringLiteral("/planner/gone"));
    EXPECT_FALSE(hasAction(QStringLiteral("Print this session (PDF)")));
    // Finds no play for any id. The lambda captures nothing, so its coroutine does not depend on
    // the closure staying alive.
    const SessionSheetExporter::PlayLoader loader
        = [](QString) -> Task<std::optional<Strategy>> { co_return std::nullopt; };
    EXPECT_FALSE(await(exportSessionSheet(host.get(), container(), loader,
        personalSheetReader(container(), QStringLiteral("gone")))));
    // A message could also appear a little later, so pending work runs before the check that no
    // snack bar is up.
    settle();
    EXPECT_EQ(AppSnack::current(host.get()), nullptr);
}

// One row of the editor test: a query, and the state the editor should open in. The items field
// counts the steps of all blocks together.
struct EditorCase {
    const char* name;
    const char* location;
    const char* title;
    bool editing;
    const char* nameText;
    bool scheduled;
    int items;
};

// The row with both id and copy shows which one wins: "aims" has no steps, so 0 items and its own
// name mean the copy was ignored, while "plays" would have given 2. A copy starts without the
// original's date and has one only if the query gives it; a date that does not parse counts as
// none.
const EditorCase kEditorCases[] = {
    { "new", "/planner/edit", "New Session", false, "", false, 0 },
    { "an id not among the plans", "/planner/edit?id=gone", "New Session", false, "", false, 0 },
    { "edit", "/planner/edit?id=plays", "Edit Session", true, "Session plays", true, 2 },
    { "id and copy edit the id", "/planner/edit?id=aims&copy=plays", "Edit Session", true,
        "Session aims", false, 0 },
    { "a copy has no schedule", "/planner/edit?copy=plays", "Copy of the plan", false,
        "Session plays", false, 2 },
    { "a copy with a day", "/planner/edit?copy=plays&date=2025-04-01T00:00:00", "Copy of the plan",
        false, "Session plays", true, 2 },
    { "a date that does not parse", "/planner/edit?date=tuesday", "New Session", false, "", false,
        0 },
};

class PersonalPlanEditorCases : public PersonalPlanScreensTest,
                                public ::testing::WithParamInterface<EditorCase> { };

// Only an edited session can be deleted.
TEST_P(PersonalPlanEditorCases, TheEditorOpensInTheModeItsQueryNames)
{
    const EditorCase& c = GetParam();
    SCOPED_TRACE(c.name);
    open(QString::fromUtf8(c.location));
    auto* editor = shown<PersonalPlanEditorScreen>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), QString::fromUtf8(c.title));
    EXPECT_EQ(editor->editing(), c.editing);
    // Compares presence with the mode, so a delete action in a new or copied session fails as
    // surely as a missing one in an edited session.
    EXPECT_EQ(hasAction(QStringLiteral("Delete Session")), c.editing);
    if (c.editing) {
        // The outlined bin, drawn from the outlined font.
        QToolButton* bin = nullptr;
        for (auto* button : host->findChildren<QToolButton*>()) {
            if (button->accessibleName() == QStringLiteral("Delete Session"))
                bin = button;
        }
        ASSERT_TRUE(bin);
        EXPECT_EQ(bin->text(), glyphText(outlined(ShellIcons::deleteIcon)));
        // QFontInfo reports the font that is really in use. If the icon font were not loaded, Qt
        // would fall back to another family and this check would fail, while the button's
        // requested font would still look right.
        EXPECT_EQ(QFontInfo(bin->font()).family(), QStringLiteral("Material Icons Outlined"));
    }
    EXPECT_EQ(editor->scheduledAt().has_value(), c.scheduled);
    // Steps are spread over blocks, so the count is a sum over them; an editor without any step
    // gives 0.
    int items = 0;
    for (const auto& block : editor->outline().outline().blocks)
        items += int(block.steps.size());
    EXPECT_EQ(items, c.items);
    // Relies on the name field being the first line edit in the host. A field added ahead of it
    // would be picked up here instead.
    const auto* nameField = host->findChild<QLineEdit*>();
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(nameField->text(), QString::fromUtf8(c.nameText));
}

// Named by index for the same reason as the detail cases: the rows' names contain spaces.
INSTANTIATE_TEST_SUITE_P(Queries, PersonalPlanEditorCases, ::testing::ValuesIn(kEditorCases),
    [](const auto& info) { return std::to_string(info.index); });

// The heading counts the steps and adds through one menu: "Strategies", "Free step", "Section".
TEST_F(PersonalPlanScreensTest, TheProgrammeHeadingCountsStepsAndAddsThroughOneMenu)
{
    open(QStringLiteral("/planner/edit?id=plays"));
    auto* heading = findWidget<PlanProgrammeHeading>(host.get());
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->countBadge()->isVisibleTo(host.get()));
    EXPECT_EQ(heading->countBadge()->text(), QStringLiteral("2"));
    EXPECT_EQ(heading->addButton()->text(), QStringLiteral("Add"));
    QStringList entries;
    for (QAction* action : heading->addMenu()->actions())
        entries << action->text();
    // The order is checked too, because the test triggers an entry by its position further down.
    EXPECT_EQ(entries, (QStringList { "Strategies", "Free step", "Section" }));
    // Menu entries are actions, which visibleTexts() does not gather. A hit here would therefore
    // be a separate label or button on the page.
    for (const char* gone : { "Add Strategies", "Section", "Free step" })
        EXPECT_FALSE(visibleTexts().contains(QString::fromLatin1(gone))) << gone;

    // A step more shows at once; none shows no badge.
    heading->addMenu()->actions()[1]->trigger();
    // Entry 1 of the menu is "Free step"; its sheet is looked for only after pending work has run.
    settle();
    auto* sheet = findWidget<PlanStepSheet>(host.get());
    ASSERT_NE(sheet, nullptr) << "the free step's sheet";
    QPushButton* done = nullptr;
    // Searched within the sheet alone, so a "Done" elsewhere in the window cannot be pressed by
    // mistake.
    for (QPushButton* button : sheet->findChildren<QPushButton*>())
        done = button->text() == QStringLiteral("Done") ? button : done;
    ASSERT_NE(done, nullptr);
    done->click();
    settle();
    // The session's two steps and the new free one make 3. The heading found before the step was
    // added is read again, so it has to update in place.
    EXPECT_EQ(heading->countBadge()->text(), QStringLiteral("3"));
}

TEST_F(PersonalPlanScreensTest, AProgrammeWithoutStepsShowsNoCount)
{
    open(QStringLiteral("/planner/edit"));
    auto* heading = findWidget<PlanProgrammeHeading>(host.get());
    ASSERT_NE(heading, nullptr);
    // The badge still exists when there are no steps; it is hidden instead of showing a zero.
    EXPECT_FALSE(heading->countBadge()->isVisibleTo(host.get()));
}

// A tap on a play's row edits it without a field.
// A session's card ends in the chevron icon and takes the keyboard's focus.
TEST_F(PersonalPlanScreensTest, AListCardEndsInTheChevronIconAndTakesTheFocus)
{
    open(QStringLiteral("/planner"));
    ASSERT_NE(shown<PersonalPlanListScreen>(), nullptr);
    PlanTapCard* card = nullptr;
    // Picks the card by type and accessible name; the name the card exposes is that of its
    // session.
    for (QWidget* w : host->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<PlanTapCard*>(w);
            found && found->accessibleName() == QStringLiteral("Session plays"))
            card = found;
    ASSERT_NE(card, nullptr);
    bool chevron = false;
    for (QWidget* child : card->findChildren<QWidget*>())
        if (auto* icon = dynamic_cast<IconLabel*>(child))
            chevron = chevron || icon->codePoint() == ShellIcons::chevronRight;
    EXPECT_TRUE(chevron);
    // U+203A is the single angle sign that resembles a chevron. A label with exactly this text
    // would mean the icon is drawn as a character.
    for (QLabel* label : card->findChildren<QLabel*>())
        EXPECT_NE(label->text(), QString(QChar(0x203A))) << "no sign stands in for the icon";
    // Reached and opened like any card of the planner: as one focusable button.
    EXPECT_EQ(card->focusPolicy(), Qt::StrongFocus);
}

TEST_F(PersonalPlanScreensTest, APlaysRowEditsOnATap)
{
    open(QStringLiteral("/planner/edit?id=plays"));
    auto* editor = shown<PersonalPlanEditorScreen>();
    ASSERT_NE(editor, nullptr);
    QWidget* row = nullptr;
    // Keeps the first visible row: once row is set, the condition is false for all that follow.
    // The search loops for buttons in this file mostly keep the last match instead.
    for (QWidget* found : host->findChildren<QWidget*>(QStringLiteral("planItemRow")))
        row = !row && found->isVisibleTo(host.get()) ? found : row;
    ASSERT_NE(row, nullptr);
    // The events carry both the row's own position and the matching global one. The release lists
    // no held buttons, since by then the left one is up.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), row->mapToGlobal(QPointF(4, 4)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), row->mapToGlobal(QPointF(4, 4)),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Sent straight to the row, so a child widget that lies under the point (4, 4) does not
    // receive them first. sendEvent() returns after delivery, which keeps the press ahead of the
    // release.
    QApplication::sendEvent(row, &press);
    QApplication::sendEvent(row, &release);
    settle();
    auto* sheet = findWidget<PlanStepSheet>(host.get());
    ASSERT_NE(sheet, nullptr) << "a tap edits the play";
    // A null spotlight means the sheet opened for the step as a whole and was not pointed at one
    // of its fields.
    EXPECT_EQ(sheet->spotlight(), nullptr) << "no field asked";
    popModalOf(sheet);
    settle();
}

TEST_F(PersonalPlanScreensTest, ThePickerMarksEveryPlayWithItsOwnSport)
{
    // The registry is a single instance for the whole process, so another test may have filled it
    // already. Registering only when it is empty avoids doing it twice.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    std::vector<StrategyPickerSheet::Offer> offers;
    QStringList sports;
    // The activity's id serves as the offer's id, name and sport alike, so the list of ids is also
    // the list of icons expected.
    for (const auto& activity : ActivityRegistry::instance().getAllActivities()) {
        sports << activity->id();
        offers.push_back(
            { .id = activity->id(), .name = activity->id(), .activityId = activity->id() });
    }
    // Guards the comparison below: with an empty registry, two empty lists would be equal and the
    // test would prove nothing.
    ASSERT_GE(sports.size(), 16);
    StrategyPickerSheet picker(container(), std::move(offers));
    QStringList shown;
    for (const SportIcon* icon : findWidgets<SportIcon>(&picker))
        shown << icon->activityId();
    // Comparing whole lists checks the order and the number as well: one sport icon for each
    // offer, in the order in which the offers were given.
    EXPECT_EQ(shown, sports);
}

// A long name stays on one line cut with an ellipsis: the sheet never scrolls sideways. A press
// on the name ticks its box; a play already in the plan says so in the muted colour.
TEST_F(PersonalPlanScreensTest, ThePickersNamesAreOneLineAndAPressOnOneTicksIt)
{
    // Forty times eight characters less the trailing space makes 319 characters, far more than
    // fits on one line of a picker 420 pixels wide.
    const QString longName = QStringLiteral("Overlap ").repeated(40).trimmed();
    std::vector<StrategyPickerSheet::Offer> offers;
    offers.push_back({ .id = "a", .name = longName, .activityId = "soccer" });
    offers.push_back(
        { .id = "b", .name = QStringLiteral("Kept"), .activityId = "soccer", .inPlan = true });
    StrategyPickerSheet picker(container(), std::move(offers));
    // The positions measured below need a finished layout, so the picker is given a size and
    // shown, and its events are processed first.
    picker.resize(420, 500);
    picker.show();
    QApplication::processEvents();
    // A one-line label that has been cut no longer holds its full name in text(), so it is matched
    // by fullText(). Other labels are matched by their plain text.
    const auto named = [&](const QString& text) -> QLabel* {
        for (QLabel* label : picker.findChildren<QLabel*>()) {
            if (auto* line = dynamic_cast<OneLineLabel*>(label); line && line->fullText() == text)
                return label;
            if (label->text() == text)
                return label;
        }
        return nullptr;
    };
    QLabel* title = named(longName);
    ASSERT_TRUE(title);
    // U+2026 is the ellipsis. The label was found by its full name, so this shows that the cut
    // affects only the text on display.
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
    // The label's right edge is mapped into the picker's coordinates; it may touch the picker's
    // edge but not pass it.
    EXPECT_LE(title->mapTo(&picker, QPoint(title->width(), 0)).x(), picker.width());
    // A horizontal maximum of 0 means there is nothing to scroll to sideways.
    for (auto* scroll : picker.findChildren<QScrollArea*>())
        EXPECT_FALSE(scroll->horizontalScrollBar()->maximum() > 0);
    ASSERT_TRUE(picker.box(0));
    // A checkbox row: the box ends the row, after the name.
    EXPECT_GT(picker.box(0)->mapTo(&picker, QPoint()).x(),
        title->mapTo(&picker, QPoint(title->width() - 1, 0)).x());
    const QPoint at = title->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, title->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, title->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    // The events go to the name's label and not to the checkbox, so a tick afterwards shows that
    // the name passes the press on.
    QApplication::sendEvent(title, &press);
    QApplication::sendEvent(title, &release);
    EXPECT_TRUE(picker.box(0)->isChecked());
    QLabel* already = named(QStringLiteral("Already in this plan"));
    ASSERT_TRUE(already);
    // Read from the palette's Disabled group by name, as that group can hold a different colour
    // from the active one.
    EXPECT_EQ(already->palette().color(QPalette::Disabled, QPalette::WindowText),
        currentTheme().scheme.onSurfaceVariant);
}

TEST_F(PersonalPlanScreensTest, TheOnePlayAddedOpensItsSheetAtOnce)
{
    // "bare" starts without plays, so the play shown in the sheet at the end can only be the one
    // added here.
    open(QStringLiteral("/planner/edit?id=bare"));
    auto* editor = shown<PersonalPlanEditorScreen>();
    ASSERT_NE(editor, nullptr);
    (void)editor->addStrategies();
    // The call above is not awaited: it is still under way while the test works the picker that it
    // opened.
    settle();
    auto* picker = findWidget<StrategyPickerSheet>(host.get());
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->box(0));
    // The library holds one play, so box 0 is "Lineout: front ball".
    picker->box(0)->click();
    picker->addButton()->click();
    settle();
    auto* sheet = findWidget<PlanStepSheet>(host.get());
    ASSERT_NE(sheet, nullptr) << "one play added: its sheet at once";
    QStringList texts;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Lineout: front ball")));
}

TEST_F(PersonalPlanScreensTest, ACopyKeepsTheStepsIdentities)
{
    open(QStringLiteral("/planner/edit?copy=plays"));
    auto* editor = shown<PersonalPlanEditorScreen>();
    ASSERT_NE(editor, nullptr);
    QStringList uids;
    for (const auto& block : editor->outline().outline().blocks) {
        for (const auto& step : block.steps) {
            // A step need not have a plan item behind it; item() is null for such a step and it is
            // passed over.
            if (const PersonalPlanItem* item = step.item())
                uids << item->uid();
        }
    }
    // These are the uids that session() gave to the original's steps. A copy that made new ones,
    // or changed the order of the steps, would fail here.
    EXPECT_EQ(uids, (QStringList { QStringLiteral("u-0"), QStringLiteral("u-1") }));
}

TEST_F(PersonalPlanScreensTest, ANameOfOnlySpacesIsRefused)
{
    open(QStringLiteral("/planner/edit"));
    auto* editor = shown<PersonalPlanEditorScreen>();
    ASSERT_NE(editor, nullptr);
    // Three spaces are not an empty string, so a plain check for emptiness would let them through;
    // the name has to be judged without its surrounding spaces.
    host->findChild<QLineEdit*>()->setText(QStringLiteral("   "));
    (void)editor->save();
    settle();
    const SnackBar* bar = AppSnack::current(host.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Please enter a session name"));
    // Nothing was stored and the editor stays.
    EXPECT_EQ(valueOf(personalPlansProvider).size(), 3u);
    EXPECT_EQ(location(), QStringLiteral("/planner/edit"));
}

// While a save runs, Save shows the editors' progress ring (20 by 20, stroke 2) in place of its
// label, keeps its width and takes no second press.
TEST_F(PersonalPlanScreensTest, SaveShowsTheProgressRingWhileItRuns)
{
    Completer<void> gate;
    // Set before open(), because the holder copies this pointer when the plans are first loaded; a
    // later assignment would not reach it.
    saveGate = &gate;
    open(QStringLiteral("/planner/edit?id=plays"));
    auto* editor = shown<PersonalPlanEditorScreen>();
    ASSERT_NE(editor, nullptr);
    // A QPointer turns null when its button is destroyed. The editor may close and take the button
    // with it, so a raw pointer could dangle by the time of the last checks.
    QPointer<QPushButton> save;
    for (QPushButton* button : host->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Save"))
            save = button;
    ASSERT_TRUE(save);
    EXPECT_EQ(save->property("buttonKind").toString(), "filled");
    // Measured while the button still has its label, for the comparison once the ring has taken
    // its place.
    const int width = save->width();
    // Started without waiting, since the save cannot finish before the gate is completed further
    // down. Awaiting it here would never get that far.
    editor->save().then([](const Task<void>&) {});
    // The gate is still closed, so this brings the editor into its busy state and no further.
    settle();
    const BusyRing* ring = buttonBusyRing(save);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->diameter(), 20);
    EXPECT_EQ(ring->strokeWidth(), 2.0);
    EXPECT_TRUE(save->text().isEmpty());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->width(), width);
    // Lets the held save finish; the settle() that follows gives the editor time to react.
    gate.complete();
    settle();
    // Saved, the editor closes; a button still shown has its label back.
    if (save) {
        EXPECT_EQ(buttonBusyRing(save), nullptr);
        EXPECT_EQ(save->text(), QStringLiteral("Save"));
    }
}

// A failed load: the error icon in the error colour, the text and a tonal Retry that loads again.
TEST_F(PersonalPlanScreensTest, AFailedLoadShowsTheErrorPanelWithATonalRetry)
{
    // Set ahead of the first load. The test starts the app by itself instead of calling open(),
    // which would await the plans and meet the failure there.
    loadsFail = true;
    startUp();
    // A failed load is the list's to show, not an error left unhandled.
    container().readFuture(personalPlansProvider).then([](const auto& done) {
        (void)done.error();
    });
    // Lets the load fail before the list is shown, so the screen meets a finished error and not a
    // load in progress.
    settle();
    showAt(QStringLiteral("/planner"), false);
    auto* panel = findWidget<ErrorStateView>(host.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("Failed to load your planner"));
    auto* icon = findWidget<IconLabel>(panel);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->codePoint(), ShellIcons::errorOutline);
    QPushButton* retry = panel->retryButton();
    EXPECT_EQ(retry->text(), QStringLiteral("Retry"));
    EXPECT_EQ(retry->property("buttonKind").toString(), QStringLiteral("tonal"));
    // Cleared before the press, as the load started by Retry reads the flag again.
    loadsFail = false;
    retry->click();
    settle();
    EXPECT_EQ(findWidget<ErrorStateView>(host.get()), nullptr) << "loaded again";
    // Three plans, the fixture's full list, show that Retry ran the load again and did not merely
    // take the panel away.
    EXPECT_EQ(valueOf(personalPlansProvider).size(), 3u);
    // "New Session" leads with the plus icon; no "+" sign stands in for it.
    auto* fab = host->findChild<QPushButton*>(QStringLiteral("plannerNewSession"));
    ASSERT_TRUE(fab);
    EXPECT_EQ(fab->text(), QStringLiteral("New Session"));
    EXPECT_FALSE(fab->icon().isNull());
}

// The real holder over the local cache: a side changed on the detail is stored with the plan.
class PersonalPlanSidesTest : public RoutedScreenTest {
protected:
    // Differs from the fixture above in leaving the plans' provider alone; what is replaced here
    // is the surroundings that the real holder works with.
    void SetUp() override
    {
        RoutedScreenTest::SetUp();
        routing::AppRouter::clearScreenFactoriesForTesting();
        PersonalPlanListScreen::registerRoutes();
        overrideWith(strategiesMetadataCacheProvider.overrideWith(
            [] { return std::make_shared<OneKnownPlay>(); }));
        // Hands the base fixture's opener to the repositories, so the local cache keeps its boxes
        // where the test wants them.
        overrideWith(
            boxOpenerProvider.overrideWithValue(std::make_shared<const BoxOpener>(opener())));
        // Signed out: the plan stays in the local cache; no backend is reached.
        // (Built by the holder: an empty optional moved into an override trips GCC 12's
        // maybe-uninitialized at -O1.)
        overrideWith(currentUserIdProvider.overrideWith(
            [](state::Ref&) -> std::optional<QString> { return std::nullopt; }));
        // The key manager and the remote repository are both given as null pointers, so the holder
        // has to manage without either of them.
        overrideWith(backendKeyManagerProvider.overrideWithValue(std::shared_ptr<KeyManager>()));
        overrideWith(remotePersonalPlanRepositoryProvider.overrideWithValue(
            std::shared_ptr<RemotePersonalPlanRepository>()));
    }
    void TearDown() override
    {
        RoutedScreenTest::TearDown();
        routing::AppRouter::clearScreenFactoriesForTesting();
    }
};

TEST_F(PersonalPlanSidesTest, SidesAdjustedOnTheDetailAreStoredWithThePlan)
{
    startUp();
    const PlanSide orange(PlanSide::Fields { .id = "side-a", .bib = "orange" });
    const PlanSide blue(PlanSide::Fields { .id = "side-b", .bib = "blue" });
    // The entry "u-0" is the uid that session() gives to its first play; this is what ties the
    // block and its two sides to that step.
    const PlanBlock block(PlanBlock::Fields {
        .id = "b1", .title = "Attack shape", .entries = { "u-0" }, .sides = { orange, blue } });
    // session() makes plans without a layout, so the layout is added through copyWith(). The id
    // "shape" is also the last part of the location opened below.
    const PersonalPlan stored
        = session("shape", {}, { "s-known" })
              .copyWith({ .layout = PlanLayout(PlanLayout::Fields { { block } }) });
    // The order counts: the repository is initialised before it is written to, and the plan is
    // cached before the provider loads, because the holder reads the cache at that point.
    await(container().read(localPersonalPlanRepositoryProvider)->initialize());
    await(container().read(localPersonalPlanRepositoryProvider)->cachePlan(stored));
    (void)await(container().readFuture(personalPlansProvider));
    (void)await(container().readFuture(strategiesMetadataCacheProvider));
    showAt(QStringLiteral("/planner/shape"), false);

    QPushButton* adjust = nullptr;
    for (QPushButton* button : host->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Adjust sides"))
            adjust = button;
    }
    ASSERT_NE(adjust, nullptr);
    adjust->click();
    advance(std::chrono::milliseconds(500));

    // A guest on the first side, then "Done".
    QLineEdit* guest = nullptr;
    // Searched from the window and not from the host, so the sheet is found even if it is not a
    // child of the host. The first match is kept, which is the field of the first side.
    for (QLineEdit* field : host->window()->findChildren<QLineEdit*>()) {
        if (field->placeholderText() == QStringLiteral("A player not on the app") && !guest)
            guest = field;
    }
    ASSERT_NE(guest, nullptr);
    guest->setText(QStringLiteral("Sam Guest"));
    // The signal is raised by hand in place of a key press. setText() does not emit it, so the
    // name would stay mere text in the field without this line.
    Q_EMIT guest->returnPressed();
    settle();
    QPushButton* done = nullptr;
    // Hidden buttons are skipped, because a "Done" that is not on show could otherwise be the one
    // pressed.
    for (QPushButton* button : host->window()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Done") && button->isVisible())
            done = button;
    }
    ASSERT_NE(done, nullptr);
    done->click();
    advance(std::chrono::milliseconds(500));

    const SnackBar* bar = AppSnack::current(host.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Sides updated"));
    const std::vector<PersonalPlan> plans = valueOf(personalPlansProvider);
    // Still one plan: the change replaced the plan under its id and did not add a second one.
    ASSERT_EQ(plans.size(), 1u);
    ASSERT_TRUE(plans.front().layout().has_value());
    const std::vector<PlanSide>& sides = plans.front().layout()->blocks().front().sides();
    ASSERT_EQ(sides.size(), 2u);
    // The guest is on the first side alone. The second side is checked as well, so a name that was
    // given to both sides would be noticed.
    EXPECT_EQ(sides[0].guests(), QStringList { QStringLiteral("Sam Guest") });
    EXPECT_TRUE(sides[1].guests().isEmpty());
}

} // namespace
} // namespace velmora::testing
