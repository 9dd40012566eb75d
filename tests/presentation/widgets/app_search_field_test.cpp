/*
 * Drives a search field with synthetic key events and virtual time, then renders it to check its
 * frame. The fixture builds the field inside a shared window and collects what the callbacks
 * report in a text list and a dismiss counter. Edits become reports after a debounce that moves
 * only when a test advances the scheduler, so delays are exact and nothing sleeps. The last test
 * switches the application's theme and measures pixels instead of callbacks.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_search_field.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// Members are destroyed in reverse order, so the window and the search field in it go while the
// virtual scheduler is still the current one. Moving `window` above `scheduler` would turn that
// round.
class SearchFieldTest : public ::testing::Test {
protected:
    // The window owns the new search field through its parent pointer, so a test need not delete
    // it. A null `given` leaves the search field to supply its own line edit, which the tests
    // reach through `field()`.
    AppSearchField* make(Scheduler::Milliseconds debounce, QLineEdit* given = nullptr)
    {
        AppSearchField::Options options;
        options.hint = QStringLiteral("Search members");
        options.debounce = debounce;
        options.field = given;
        options.onChanged = [this](const QString& text) { reported << text; };
        options.onDismiss = [this] { ++dismissed; };
        auto* field = new AppSearchField(std::move(options), &window);
        window.resize(400, 80);
        field->resize(360, 48);
        window.show();
        field->field()->setFocus();
        return field;
    }
    // A user's keystroke: the field's own editing, reported as an edit.
    void type(QLineEdit* field, const QString& text)
    {
        // One event per character, so "ab" is two edits and not one insertion. The key code is 0
        // because the line edit inserts the event's text.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
    void key(QLineEdit* field, int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
    }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QWidget window;
    QStringList reported;
    int dismissed = 0;
};

TEST_F(SearchFieldTest, DebounceReportsTheLastTextOnce)
{
    AppSearchField* search = make(250ms);
    EXPECT_EQ(search->field()->placeholderText(), QStringLiteral("Search members"));
    EXPECT_FALSE(search->clearButton()->isVisibleTo(search));
    type(search->field(), QStringLiteral("kate"));
    EXPECT_TRUE(search->clearButton()->isVisibleTo(search));
    // The two steps pin the edge of the delay: nothing at 249 ms, the report at 250 ms. All four
    // letters are typed at the same virtual instant, yet only one report comes.
    scheduler.advance(249ms);
    EXPECT_TRUE(reported.isEmpty());
    scheduler.advance(1ms);
    EXPECT_EQ(reported, QStringList { QStringLiteral("kate") });

    // A letter typed and deleted again still reports the unchanged text once.
    type(search->field(), QStringLiteral("x"));
    // The text goes kate, katex, kate within one delay. The field does not compare with its last
    // report, so "kate" arrives a second time.
    key(search->field(), Qt::Key_Backspace);
    scheduler.advance(250ms);
    EXPECT_EQ(reported, QStringList({ QStringLiteral("kate"), QStringLiteral("kate") }));
}

TEST_F(SearchFieldTest, EscapeClearsAtOnceThenDismisses)
{
    AppSearchField* search = make(250ms);
    type(search->field(), QStringLiteral("ab"));
    // Escape depends on the text: with "ab" present it clears and reports the empty text, and on
    // the already empty field further down it dismisses instead.
    key(search->field(), Qt::Key_Escape);
    EXPECT_EQ(search->field()->text(), QString());
    EXPECT_EQ(reported, QStringList { QString() }) << "the empty text at once, no debounce";
    // Twice the debounce, long enough for a leftover report of "ab" to show itself.
    scheduler.advance(500ms);
    EXPECT_EQ(reported.size(), 1) << "the pending report was cancelled";
    EXPECT_EQ(dismissed, 0);
    key(search->field(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(SearchFieldTest, NoDebounceReportsEveryEditAndTheClearButtonClears)
{
    // With a zero debounce reports come within the edit itself; the scheduler is never advanced
    // here.
    AppSearchField* search = make(0ms);
    type(search->field(), QStringLiteral("ab"));
    EXPECT_EQ(reported, QStringList({ QStringLiteral("a"), QStringLiteral("ab") }));
    search->clearButton()->click();
    EXPECT_EQ(reported.last(), QString());
    EXPECT_FALSE(search->clearButton()->isVisibleTo(search));
    // `click()` works on a hidden button as long as it is enabled. The text is already empty, so
    // this takes the same dismiss path as the second Escape.
    search->clearButton()->click();
    EXPECT_EQ(dismissed, 1);
}

TEST_F(SearchFieldTest, TheCallersFieldOutlivesTheSearchField)
{
    // This line edit lives on the stack, so the search field must let go of it before dying. If it
    // were still a child then, Qt would delete an object it did not allocate.
    QLineEdit given;
    given.setText(QStringLiteral("kept"));
    AppSearchField* search = make(0ms, &given);
    EXPECT_EQ(search->field(), &given);
    EXPECT_TRUE(search->clearButton()->isVisibleTo(search));
    delete search;
    EXPECT_EQ(given.text(), QStringLiteral("kept"));
    EXPECT_EQ(given.parent(), nullptr);
}

} // namespace

} // namespace velmora

namespace velmora {
namespace {

// The largest difference in one colour channel, alpha ignored. For (10, 20, 30) and (12, 50, 29)
// the differences are 2, 30 and 1, so the result is 30.
int apart(QColor a, QColor b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
        std::abs(a.blue() - b.blue()) });
}

// Under the application's style sheet the search field draws one rounded frame: its inner text
// field adds no border or focus outline of its own, focused or not, in either theme. The clear
// button's tooltip is the toolkit's own delete text.
TEST_F(SearchFieldTest, DrawsOneFrameFocusedOrNot)
{
    // The theme is application-wide, so the one found here is put back after the loop for the
    // tests that follow.
    const AppTheme before = currentTheme();
    for (const bool dark : { false, true }) {
        const AppTheme theme = dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme();
        ThemeHost::instance().setTheme(theme, false);
        ASSERT_FALSE(qApp->styleSheet().isEmpty());
        AppSearchField* search = make(0ms);
        search->ensurePolished();
        search->field()->ensurePolished();
        EXPECT_EQ(search->clearButton()->toolTip(), QLineEdit::tr("Delete"));
        for (const bool focused : { false, true }) {
            SCOPED_TRACE(::testing::Message()
                << (dark ? "dark " : "light ") << (focused ? "focused" : "unfocused"));
            if (focused) {
                window.activateWindow();
                // A widget holds keyboard focus only in the active window, hence the activation
                // before `setFocus`.
                QApplication::setActiveWindow(&window);
                search->field()->setFocus();
                ASSERT_TRUE(search->field()->hasFocus());
            } else
                search->field()->clearFocus();
            QImage image(search->size(), QImage::Format_ARGB32);
            image.fill(theme.scheme.surface);
            search->render(&image);
            // The inner field on the surround's ground draws no border of its own: its outer
            // ring stays the ground.
            QLineEdit* inner = search->field();
            QImage alone(inner->size(), QImage::Format_ARGB32);
            alone.fill(theme.scheme.surfaceContainerHigh);
            // Leaving out the window-background flag keeps the fill made above, so only what the
            // line edit paints itself can differ from it.
            inner->render(&alone, {}, {}, QWidget::DrawChildren);
            int ring = 0;
            // Looks at a band three pixels wide along all four edges. Each pixel further than 24
            // from the ground adds one; smaller differences are tolerated.
            for (int y = 0; y < alone.height(); ++y)
                for (int x = 0; x < alone.width(); ++x)
                    if (x < 3 || y < 3 || x >= alone.width() - 3 || y >= alone.height() - 3)
                        ring += apart(alone.pixelColor(x, y), theme.scheme.surfaceContainerHigh)
                            > 24;
            EXPECT_EQ(ring, 0);
            // The one frame round it is drawn: near the top, a pixel nearer the outline's
            // colour than the surround's ground.
            const QColor outline = focused ? theme.scheme.primary : theme.scheme.outlineVariant;
            const int x = search->width() / 2;
            int nearest = 255;
            for (int y = 0; y < 4; ++y)
                nearest = std::min(nearest, apart(image.pixelColor(x, y), outline));
            // The closest of the four rows must lie about halfway or nearer to the outline colour.
            // If outline and ground are 100 apart, 50 passes (100 < 102) and 51 fails. The 2 keeps
            // the test passable when the two colours are equal.
            EXPECT_LT(nearest * 2, apart(outline, theme.scheme.surfaceContainerHigh) + 2);
        }
        // Both themes share the fixture's window, so the first field must go before the next is
        // made.
        delete search;
    }
    ThemeHost::instance().setTheme(before, false);
}

} // namespace
} // namespace velmora
