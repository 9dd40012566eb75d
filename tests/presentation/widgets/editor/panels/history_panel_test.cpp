/*
 * Drives the history panel through the real history manager: actions are recorded, undone and
 * redone, and the panel must follow. Its content is checked as text lines, while colours, outlines
 * and the divider are read from grabbed pixels and child widgets. Every change has to be settled
 * before the panel is read, which the fixture's helpers do themselves. The closing test needs
 * neither a panel nor a container and checks the age and name texts alone.
 */
#include "panel_fixture.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/history/history_panel.h"
#include "presentation/widgets/foundation/one_line_label.h"

#include "domain/editor/history_manager_provider.h"

#include "core/json.h"
#include "support/drawn_rule.h"
#include "support/high_contrast_look.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

class HistoryPanelTest : public test::PanelFixture {
protected:
    std::shared_ptr<HistoryManagerComponent> history()
    {
        return container.read(historyManagerProvider).component;
    }
    // Each action gets a fresh id (a1, a2 and so on) from the counter below. An empty description
    // is allowed and makes the panel fall back to a name for the type.
    void record(const char* description, HistoryActionType type = HistoryActionType::frameSwitch)
    {
        history()->recordAction(
            HistoryAction(QStringLiteral("a%1").arg(++m_ids), type, DateTime::now(),
                JsonMap(parseJson(R"({"note":1})")), JsonMap(), QString::fromUtf8(description)));
        settle();
    }
    // Undo and redo are tasks that finish only as microtasks and virtual time move on. The loop
    // allows 20 rounds of 100 ms, 2 s in all; a task still unfinished then counts as false, and
    // its result is not read.
    bool step(bool undo)
    {
        Task<bool> task = undo ? history()->undo() : history()->redo();
        for (int i = 0; i < 20 && !task.isReady(); ++i) {
            drainMicrotasks();
            scheduler.advance(100ms);
        }
        settle();
        return task.isReady() && task.result();
    }
    // The lines without the ages, which move with the wall clock.
    QStringList shown(const HistoryPanel& panel) const
    {
        QStringList out;
        // Keeps what stands before the first " | "; lines without that separator, such as the
        // headers, come through whole.
        for (const QString& line : panel.lines())
            out << line.section(QStringLiteral(" | "), 0, 0);
        return out;
    }
    int m_ids = 0;
};

TEST_F(HistoryPanelTest, EmptyStateCountsAndSectionOrderAfterUndo)
{
    HistoryPanel panel(container, host());
    panel.show();
    settle();
    EXPECT_EQ(panel.lines(), QStringList { "empty" });

    record("A");
    EXPECT_EQ(shown(panel), (QStringList { "header 1 0", "section Undo History (1)", "undo A" }));
    record("B");
    record("C");
    record("", HistoryActionType::objectModify);
    // The header gives the undo count and then the redo count, and the latest action comes first.
    EXPECT_EQ(shown(panel),
        (QStringList { "header 4 0", "section Undo History (4)", "undo Modify Object", "undo C",
            "undo B", "undo A" }));

    // Four undos empty the undo side (0 and 4), then one redo brings back the oldest action, A,
    // which leaves 1 and 3.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(step(true)) << i;
    ASSERT_TRUE(step(false));
    // A stays undone last of all; the next to redo (B) is at the bottom of its section.
    EXPECT_EQ(shown(panel),
        (QStringList { "header 1 3", "section Redo History (3)", "redo Modify Object", "redo C",
            "redo B", "section Undo History (1)", "undo A" }));

    history()->clearAllHistory();
    settle();
    EXPECT_EQ(panel.lines(), QStringList { "empty" });
}

TEST_F(HistoryPanelTest, ANarrowPanelCutsTheTitleWithAnEllipsis)
{
    HistoryPanel panel(container, host());
    record("A");
    panel.resize(150, 400);
    panel.show();
    settle();
    const auto labels = panel.findChildren<OneLineLabel*>();
    // Looked up by the full text, because text() holds the shortened form once the title has been
    // cut.
    const auto title = std::find_if(labels.begin(), labels.end(),
        [](const OneLineLabel* label) { return label->fullText() == "Action History"; });
    ASSERT_NE(title, labels.end());
    EXPECT_TRUE((*title)->text().endsWith(QChar(0x2026))) << (*title)->text().toStdString();
    EXPECT_LE((*title)->width(), 150);
}

// The two sections' cards differ by their ground: undo on the primary's container on the panel's
// page colour, redo on the highest surface container.
TEST_F(HistoryPanelTest, UndoCardsStandOnThePrimaryContainer)
{
    HistoryPanel panel(container, host());
    panel.resize(320, 400);
    panel.show();
    record("Kept");
    record("Undone");
    // One undo takes the latest action, so "Undone" moves to the redo section and "Kept" stays
    // where it was.
    ASSERT_TRUE(step(true));
    const AppTheme& theme = currentTheme();
    const std::pair<const char*, QColor> cases[] = {
        { "Kept", Tones::containerOn(theme.scheme.primary, theme.scaffoldBackground).fill },
        { "Undone", theme.scheme.surfaceContainerHighest },
    };
    for (const auto& [name, ground] : cases) {
        const auto labels = panel.findChildren<QLabel*>();
        const auto title = std::find_if(labels.begin(), labels.end(),
            [name](const QLabel* label) { return label->text() == QString::fromLatin1(name); });
        ASSERT_NE(title, labels.end()) << name;
        QWidget* card = (*title)->parentWidget();
        const QImage face = card->grab().toImage();
        // Samples 4 px in from the left at half height, on the card's ground. name() compares the
        // colours as #rrggbb, without alpha.
        EXPECT_EQ(face.pixelColor(4, face.height() / 2).name(), ground.name()) << name;
    }
}

// With high contrast both sections' cards are the theme's raised cards in its card border and
// the divider under the header is two thick; the usual themes keep neither.
TEST_F(HistoryPanelTest, TheCardsAreOutlinedAndTheDividerThickInHighContrastOnly)
{
    record("Kept");
    record("Undone");
    ASSERT_TRUE(step(true));
    for (const bool contrast : { false, true }) {
        SCOPED_TRACE(contrast ? "high contrast" : "normal");
        // Set before the panel is built and declared ahead of it, so the panel is also destroyed
        // before the contrast goes back.
        const ScopedContrast scoped(contrast);
        HistoryPanel panel(container, host());
        panel.resize(320, 400);
        panel.show();
        settle();
        for (const char* name : { "Kept", "Undone" }) {
            const auto labels = panel.findChildren<QLabel*>();
            const auto title = std::find_if(labels.begin(), labels.end(),
                [name](const QLabel* label) { return label->text() == QString::fromLatin1(name); });
            ASSERT_NE(title, labels.end()) << name;
            EXPECT_EQ(outlinedAsCard((*title)->parentWidget()), contrast) << name;
        }
        const std::vector<QFrame*> rules = test::horizontalRules(&panel);
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ(test::drawnRuleRows(rules.front()), contrast ? 2 : 1);
    }
}

TEST(HistoryPanelTexts, AgesAndKindNames)
{
    const DateTime now = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000);
    // Ages are cut down to whole units, never rounded up: 59,999 ms is still 59s, 23 h 59 min is
    // 23h, and 49 hours make 2d. Each pair around a limit checks both of its sides.
    struct Case {
        int64_t ageMs;
        const char* text;
    } cases[] = {
        { 0, "0s ago" },
        { 59'999, "59s ago" },
        { 60'000, "1m ago" },
        { 3'599'999, "59m ago" },
        { 3'600'000, "1h ago" },
        { (23 * 60 + 59) * 60'000, "23h ago" },
        { 24 * 3'600'000, "1d ago" },
        { 49 * 3'600'000, "2d ago" },
    };
    for (const Case& c : cases) {
        // The clock value is kept in microseconds, so it is divided by 1000 before the age in
        // milliseconds is taken off.
        const DateTime stamped
            = DateTime::fromMillisecondsSinceEpoch(now.microsecondsSinceEpoch / 1000 - c.ageMs);
        EXPECT_EQ(HistoryPanel::formatAge(stamped, now), QString::fromLatin1(c.text)) << c.ageMs;
    }
    // The shown names are worded for the user and need not follow the enum's: trajectoryClear
    // reads as straightening, and a duration change as tempo.
    EXPECT_EQ(HistoryPanel::actionTypeName(HistoryActionType::trajectoryClear),
        QStringLiteral("Straighten trajectory"));
    EXPECT_EQ(HistoryPanel::actionTypeName(HistoryActionType::frameDurationChange),
        QStringLiteral("Frame Tempo"));
}

} // namespace
} // namespace velmora
