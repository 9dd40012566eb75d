/*
 * Covers the dialog that asks for a strategy's name and, when told to, its sport. The length rule
 * is tested three ways: as a static check of trimmed text, as a limit on typing and pasting, and
 * on submit for names that came in too long. The sport tests pick their two sports from the
 * registry through halfFieldSports and follow the choice into creationResult. The last test
 * measures the scrolling content against the size of the parent window.
 */
#include "activities/core/activity_registry.h"
#include "presentation/dialogs/half_field_sports.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/theme/floating_label.h"
#include "presentation/widgets/common/text_input_fix.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora {

namespace {

TEST(StrategyNameDialogTest, NamesAreTrimmedAndCheckedByLength)
{
    struct Row {
        QString typed;
        QString error; // empty: accepted
    };
    // Length is taken after trimming: "  ab  " has six characters but counts as 2 and is refused.
    // 50 is the longest accepted length and 51 is refused, while 50 letters between two spaces, 52
    // typed, pass.
    const Row rows[] = {
        { QStringLiteral("  ab  "), QStringLiteral("Strategy name must be at least 3 characters") },
        { QStringLiteral("  abc  "), QString() },
        { QStringLiteral("   "), QStringLiteral("Strategy name cannot be empty") },
        { QString(50, QLatin1Char('n')), QString() },
        { QString(51, QLatin1Char('n')),
            QStringLiteral("Strategy name must be less than 50 characters") },
        { QStringLiteral(" ") + QString(50, QLatin1Char('n')) + QStringLiteral(" "), QString() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        EXPECT_EQ(StrategyNameDialog::validate(row.typed).value_or(QString()), row.error);
    }
    // The constructor does not cut a given name, so 100 characters reach submit and are refused
    // there.
    StrategyNameDialog dialog(
        QStringLiteral("Rename"), QStringLiteral("Rename"), QString(100, 'x'));
    dialog.submit();
    EXPECT_EQ(dialog.errorText(), QStringLiteral("Strategy name must be less than 50 characters"));
    dialog.nameField()->setText(QStringLiteral("Short"));
    EXPECT_TRUE(dialog.errorText().isEmpty()) << "an edit clears the message at once";
    // The result follows the field as it stands; no second submit is needed.
    EXPECT_EQ(dialog.creationResult().name, QStringLiteral("Short"));
}

TEST(StrategyNameDialogTest, TheFieldIsLabelledAndCountsItsFiftyCharacters)
{
    StrategyNameDialog dialog(QStringLiteral("Rename"), QStringLiteral("Rename"), QString(60, 'x'));
    // Labelled by the field's own floating label.
    FloatingLabel* label = nullptr;
    // Keeps the first match: once label is set, the later children are no longer cast.
    for (QWidget* child : dialog.nameField()->findChildren<QWidget*>())
        label = label ? label : dynamic_cast<FloatingLabel*>(child);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->label(), QStringLiteral("Strategy name"));
    EXPECT_EQ(dialog.nameField()->accessibleName(), QStringLiteral("Strategy name"));
    // The fix is looked for among the direct children as a plain QObject, so it need not be a
    // widget.
    const QObjectList helpers = dialog.nameField()->children();
    EXPECT_TRUE(std::any_of(helpers.begin(), helpers.end(), [](QObject* o) {
        return dynamic_cast<TextInputFix*>(o) != nullptr;
    })) << "the name field wears the text input fix";
    auto* counter = dialog.findChild<QLabel*>(QStringLiteral("strategyNameCounter"));
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->text(), QStringLiteral("60/50")) << "a longer stored name is kept";
    dialog.nameField()->setText(QStringLiteral("Overlap"));
    EXPECT_EQ(counter->text(), QStringLiteral("7/50"));
    // Sized to what it holds: its height follows the content, not a fixed box.
    dialog.adjustSize();
    EXPECT_EQ(dialog.height(), dialog.sizeHint().height());
}

TEST(StrategyNameDialogTest, TypingStopsAtFiftyAndALongerStoredNameIsOnlyShortened)
{
    // Sends real key events, so the text takes the path of user input, which setText would bypass.
    // sendEvent handles the event before it returns, so an event on the stack is enough.
    const auto type = [](QLineEdit* field, const QString& keys) {
        for (const QChar key : keys) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
            QApplication::sendEvent(field, &press);
        }
    };
    const auto backspace = [](QLineEdit* field) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
    };
    StrategyNameDialog fresh(QStringLiteral("New"), QStringLiteral("Create"), QString());
    // 55 keys are sent and the last five have no effect.
    type(fresh.nameField(), QString(55, QLatin1Char('n')));
    EXPECT_EQ(fresh.nameField()->text().size(), 50);
    // A paste that would pass the limit keeps what fits.
    fresh.nameField()->clear();
    type(fresh.nameField(), QStringLiteral("Lineout "));
    // "Lineout " takes 8 of the 50 places, so 42 of the 60 pasted letters fit. The paste is
    // shortened, not refused as a whole.
    fresh.nameField()->insert(QString(60, QLatin1Char('p')));
    EXPECT_EQ(
        fresh.nameField()->text(), QStringLiteral("Lineout ") + QString(42, QLatin1Char('p')));

    StrategyNameDialog stored(QStringLiteral("Rename"), QStringLiteral("Rename"), QString(60, 'x'));
    QLineEdit* field = stored.nameField();
    // Places the cursor at the end, so the typed letter would be appended and the backspace
    // removes the last character.
    field->setCursorPosition(60);
    type(field, QStringLiteral("y"));
    EXPECT_EQ(field->text(), QString(60, 'x')) << "nothing is added past the limit";
    // From 60 to 59 is still over the limit. The field must not cut the rest down to 50, since
    // that would drop nine more characters than the user deleted; submit goes on refusing the name
    // until it is short enough.
    backspace(field);
    EXPECT_EQ(field->text(), QString(59, 'x')) << "a shortening is never cut further";
    stored.submit();
    EXPECT_EQ(stored.errorText(), QStringLiteral("Strategy name must be less than 50 characters"));
}

TEST(StrategyNameDialogTest, SportChoiceDrivesTheHalfFieldSwitch)
{
    // Sports are looked up by what they support, not by a fixed id. An id stays empty when no
    // registered sport fits, hence the two assertions.
    const auto [withHalf, withoutHalf] = halfFieldSports();
    ASSERT_FALSE(withHalf.isEmpty());
    ASSERT_FALSE(withoutHalf.isEmpty());

    StrategyNameDialog::Options options;
    options.showActivitySelection = true;
    // Starting from the sport without a half field shows that the later choice, not the
    // constructor, brings the switch up.
    options.initialActivityId = withoutHalf;
    StrategyNameDialog dialog(QStringLiteral("New"), QStringLiteral("Create"),
        QStringLiteral("My Strategy"), nullptr, options);
    ASSERT_NE(dialog.activityBox(), nullptr);
    EXPECT_EQ(dialog.activityBox()->currentData().toString(), withoutHalf) << "preselected";
    EXPECT_FALSE(dialog.showsHalfField());
    dialog.activityBox()->setCurrentIndex(dialog.activityBox()->findData(withHalf));
    EXPECT_TRUE(dialog.showsHalfField());
    // Nobody has touched the switch, yet the mode is true: choosing a sport with a half field
    // turns it on by default.
    EXPECT_EQ(dialog.creationResult(),
        (StrategyCreationResult { QStringLiteral("My Strategy"), withHalf, true }));
    dialog.activityBox()->setCurrentIndex(dialog.activityBox()->findData(withoutHalf));
    EXPECT_FALSE(dialog.showsHalfField());
    EXPECT_FALSE(dialog.creationResult().halfFieldMode);

    // Without the choice neither the drop-down nor the switch shows, whatever the sport.
    options.showActivitySelection = false;
    options.initialActivityId = withHalf;
    StrategyNameDialog rename(QStringLiteral("Rename"), QStringLiteral("Rename"),
        QStringLiteral("Old"), nullptr, options);
    EXPECT_EQ(rename.activityBox(), nullptr);
    EXPECT_FALSE(rename.showsHalfField());

    // With no initial sport and no drop-down, the result takes the registry's default sport.
    options.initialActivityId.reset();
    StrategyNameDialog fallback(
        QStringLiteral("New"), QStringLiteral("Create"), QStringLiteral("x"), nullptr, options);
    EXPECT_EQ(
        fallback.creationResult().activityId, *ActivityRegistry::instance().defaultActivityId());
}

TEST(StrategyNameDialogTest, TheContentTakesSevenTenthsOfTheWindowAndScrollsWithinSixTenths)
{
    const auto [withHalf, withoutHalf] = halfFieldSports();
    StrategyNameDialog::Options options;
    options.showActivitySelection = true;
    options.initialActivityId = withHalf;
    // Seven tenths of 1280 is 896 and of 1000 is 700. For 500 it would be 350, less than the
    // dialog's least width leaves, so that width minus 48 applies.
    const struct {
        QSize window;
        int contentWidth;
        bool scrolls;
    } cases[] = {
        { { 1280, 800 }, 896, false },
        { { 1000, 700 }, 700, false },
        // Narrow and low: the dialog keeps its least width, the fields scroll in 60 %.
        { { 500, 300 }, StrategyNameDialog::minimumWidth - 48, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        QWidget window;
        window.resize(c.window);
        // The window owns the dialog as its parent and deletes it when it goes out of scope at the
        // end of each round.
        auto* dialog = new StrategyNameDialog(QStringLiteral("New"), QStringLiteral("Create"),
            QStringLiteral("My Strategy"), &window, options);
        window.show();
        dialog->QWidget::show();
        QApplication::processEvents();
        QScrollArea* content = dialog->content();
        ASSERT_TRUE(content);
        EXPECT_EQ(content->width(), c.contentWidth);
        EXPECT_TRUE(content->widget()->isAncestorOf(dialog->nameField()));
        // The height limits come to 480, 420 and 180 for the three windows.
        EXPECT_LE(content->height(), c.window.height() * 6 / 10);
        // A scroll bar has a maximum above 0 only when the fields are taller than the area that
        // shows them.
        EXPECT_EQ(content->verticalScrollBar()->maximum() > 0, c.scrolls);
    }
    // The dialog follows the window it is shown in.
    QWidget window;
    window.resize(1280, 800);
    auto* dialog = new StrategyNameDialog(
        QStringLiteral("Rename"), QStringLiteral("Rename"), QStringLiteral("Old"), &window);
    window.show();
    dialog->QWidget::show();
    QApplication::processEvents();
    // Only the width changes, from 1280 to 1000, so the content must shrink from 896 to 700 while
    // the dialog stays open.
    window.resize(1000, 800);
    QApplication::processEvents();
    EXPECT_EQ(dialog->content()->width(), 700);
}

} // namespace

} // namespace velmora
