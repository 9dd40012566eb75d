#include "panel_fixture.h"

#include "presentation/field_editor/canvas_fixture.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/text_input_fix.h"
#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/note_text_field.h"
#include "presentation/widgets/editor/properties/text_annotation_input_widget.h"
#include "presentation/widgets/editor/properties/turn_buttons.h"
#include "presentation/widgets/editor/rail/panel_shadow.h"
#include "presentation/widgets/editor/toolbars/editor_icon_button.h"
#include "presentation/widgets/editor/toolbars/editor_toolbar.h"
#include "presentation/widgets/editor/zoom/editor_zoom_menu.h"
#include "presentation/widgets/timeline/timeline_branch_view.h"
#include "presentation/widgets/timeline/timeline_header_widget.h"
#include "presentation/widgets/timeline/timeline_widget.h"
#include "presentation/widgets/widget_lookup.h"

#include "support/window_pixels.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>

#include <numbers>

namespace velmora {
namespace {

// Delivers one key press straight to the target, whether or not it has the focus, and returns once
// the press is handled. No release follows. A held key is imitated by passing autoRepeat.
void key(QWidget* target, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
    const QString& text = {}, bool autoRepeat = false)
{
    QKeyEvent down(QEvent::KeyPress, code, modifiers, text, autoRepeat);
    QApplication::sendEvent(target, &down);
}

// Sends one press for each UTF-16 unit. Qt's codes for letters equal their upper-case characters,
// so 'a' travels as code 0x41 with the text "a". A character of two units would arrive as two
// presses.
void type(QWidget* target, const QString& text)
{
    for (const QChar c : text)
        key(target, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// Gives each test a visible canvas that can hold the focus, in the top left 100 by 100 of the
// host. Tests that click elsewhere keep their widgets clear of that square or give them a place of
// their own.
class SmallControls : public test::PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // A widget reports hasFocus() only inside the active window, so without this the focus
        // checks below would fail whatever the widgets do.
        QApplication::setActiveWindow(&window);
        canvas = new QWidget(host());
        // A plain QWidget has the policy NoFocus; this lets the canvas take the focus by Tab and
        // by click as well as from setFocus().
        canvas->setFocusPolicy(Qt::StrongFocus);
        canvas->setGeometry(0, 0, 100, 100);
        canvas->show();
    }
    // Owned by the host it is parented to, so the tests must not delete it.
    QWidget* canvas = nullptr;
};

// Checks both the sizes chosen from the window and the form chosen from the height left for the
// menu. Each form is tried at its exact limit and one unit below it.
TEST_F(SmallControls, ZoomMenuFormsFollowTheAvailableHeight)
{
    // A window of diagonal 500 takes buttons of 40.
    window.resize(400, 300);
    settle();
    EXPECT_EQ(EditorZoomMenu::fullSize({ 400, 300 }), (EditorZoomMenu::FullSize { 20, 16, 40 }));
    // The diagonals here are exact: 540 by 720 gives 900 and buttons of 44, and 780 by 1040 gives
    // 1300 and buttons of 46.
    EXPECT_EQ(EditorZoomMenu::fullSize({ 540, 720 }), (EditorZoomMenu::FullSize { 22, 18, 44 }));
    EXPECT_EQ(EditorZoomMenu::fullSize({ 780, 1040 }), (EditorZoomMenu::FullSize { 28, 20, 46 }));
    // A column is five buttons plus 4: 5 * 32 + 4 = 164 for small buttons and 5 * 40 + 4 = 204 for
    // full ones. At 163 the column no longer fits and the menu becomes a row 32 + 5 + 32 + 32 =
    // 101 wide. The row needs a height of 32, so 31 leaves nothing. At 400 the buttons stay at 40,
    // because the window caps them.
    struct Case {
        double available;
        EditorZoomMenu::Form form;
        int width;
        int height;
    } cases[] = {
        { 164, EditorZoomMenu::Form::column, 32, 5 * 32 + 4 },
        { 163, EditorZoomMenu::Form::row, 32 + 5 + 32 + 32, 32 },
        { 204, EditorZoomMenu::Form::column, 40, 5 * 40 + 4 },
        { 400, EditorZoomMenu::Form::column, 40, 5 * 40 + 4 },
        { 100, EditorZoomMenu::Form::row, 32 + 5 + 32 + 32, 32 },
        { 32, EditorZoomMenu::Form::row, 32 + 5 + 32 + 32, 32 },
        { 31, EditorZoomMenu::Form::nothing, 0, 0 },
    };
    for (const Case& c : cases) {
        EditorZoomMenu menu({ .availableHeight = c.available }, host());
        menu.show();
        settle();
        EXPECT_EQ(menu.form(), c.form) << c.available;
        EXPECT_EQ(menu.size(), QSize(c.width, c.height)) << c.available;
    }
}

// Follows the row form through its toggle: the extra controls appear, the box grows with its
// bottom right corner fixed, and every command runs its own callback once.
TEST_F(SmallControls, ZoomMenuCommandsLockAndTheMoreToggle)
{
    window.resize(400, 300);
    std::vector<QString> ran;
    // The inner lambda keeps a reference to ran and a copy of the name pointer. Both stay valid
    // because ran outlives the menu and the names are string literals.
    const auto log = [&](const char* name) { return [&ran, name] { ran.push_back(name); }; };
    // A height of 100 is below the 164 a column needs, so the menu starts as a row with part of
    // its controls behind the toggle.
    EditorZoomMenu::Inputs in { .availableHeight = 100,
        .isViewLocked = false,
        .onZoomIn = log("in"),
        .onZoomOut = log("out"),
        .onToggleLock = log("lock"),
        .onRotate = log("rotate"),
        .onFit = log("fit") };
    EditorZoomMenu menu(in, host());
    menu.show();
    menu.move(300, 200);
    settle();
    EXPECT_EQ(menu.button(QStringLiteral("Lock View")), nullptr) << "behind the toggle";
    // Taken after settle(), once the row has its final size and place. The growth checks below
    // compare against this rectangle.
    const QRect before = menu.geometry();
    canvas->setFocus();
    test::click(menu.button(QStringLiteral("More view controls")));
    settle();
    EXPECT_TRUE(menu.showsMore());
    EXPECT_EQ(menu.geometry().bottomRight(), before.bottomRight()) << "grows to the left";
    // Its box grows over 200 ms, the controls already in their places inside it.
    EXPECT_LT(menu.width(), menu.contentSize().width());
    // Halfway through the 200 ms the width must lie strictly between the closed and the open one,
    // which tells an animation from a jump at either end.
    scheduler.advance(std::chrono::milliseconds(100));
    settle();
    EXPECT_GT(menu.width(), before.width());
    EXPECT_LT(menu.width(), menu.contentSize().width());
    EXPECT_EQ(menu.geometry().bottomRight(), before.bottomRight());
    // The total is now 220 ms, past the end of the growth, so the box must equal its content
    // exactly.
    scheduler.advance(std::chrono::milliseconds(120));
    settle();
    EXPECT_EQ(menu.size(), menu.contentSize());
    EXPECT_EQ(menu.geometry().bottomRight(), before.bottomRight());
    // The clicks follow the order expected in ran, so a swapped callback shows up as a wrong name.
    // The tips go through fromUtf8 because the degree sign is not ASCII.
    for (const char* tip :
        { "Zoom In", "Zoom Out", "Lock View", "Rotate Field 90°", "Fit to Screen" })
        test::click(menu.button(QString::fromUtf8(tip)));
    EXPECT_EQ(ran, (std::vector<QString> { "in", "out", "lock", "rotate", "fit" }));
    settle();
    EXPECT_TRUE(canvas->hasFocus()) << "the clicked buttons leave the keys with the canvas";
    // The toggle changes its name once the menu is open, so looking it up by the old tip would no
    // longer describe what it does.
    ASSERT_NE(menu.button(QStringLiteral("Fewer view controls")), nullptr);

    // The inputs are replaced as a whole, so the changed copy still carries the callbacks and the
    // height.
    in.isViewLocked = true;
    menu.setInputs(in);
    EXPECT_EQ(menu.button(QStringLiteral("Lock View")), nullptr);
    EXPECT_NE(menu.button(QStringLiteral("Unlock View")), nullptr);
}

// The filter sits on the menu and not on the button, so it records paints of the menu itself.
// Passing therefore means that the menu redraws the area under the button.
TEST_F(SmallControls, TheZoomMenuPaintsAButtonAgainWhenThePointerComesOrGoes)
{
    window.resize(400, 300);
    EditorZoomMenu menu({ .availableHeight = 300 }, host());
    menu.show();
    settle();
    QWidget* zoomIn = menu.button(QStringLiteral("Zoom In"));
    ASSERT_NE(zoomIn, nullptr);
    test_support::PaintLog log;
    menu.installEventFilter(&log);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), zoomIn->mapToGlobal(QPointF(5, 5)));
    QEvent leave(QEvent::Leave);
    // The cast gives the list one element type, since the two addresses have different pointer
    // types.
    for (QEvent* event : { static_cast<QEvent*>(&enter), &leave }) {
        SCOPED_TRACE(event->type());
        // Without clearing, the paint caused by the enter event would satisfy the check for the
        // leave event too.
        log.areas.clear();
        QApplication::sendEvent(zoomIn, event);
        settle();
        ASSERT_FALSE(log.areas.empty());
        // geometry() is in the parent's coordinates, which is the space the menu's paint areas are
        // compared in.
        EXPECT_TRUE(log.areas.back().contains(zoomIn->geometry()));
    }
}

// Covers the keys that the note field treats specially: Enter submits, Shift+Enter inserts a line
// feed, and both line feeds and letters count towards the limit.
TEST_F(SmallControls, NoteFieldEnterShiftEnterAndTheLengthLimit)
{
    int submits = 0;
    std::vector<QString> changes;
    NoteTextField field({ .onSubmit = [&] { ++submits; },
                            .onChanged = [&](const QString& t) { changes.push_back(t); },
                            .maxLength = 50,
                            .returnFocus = canvas },
        host());
    field.setGeometry(0, 200, 300, 120);
    field.show();
    QPlainTextEdit* input = field.input();
    input->setFocus();
    EXPECT_TRUE(field.isHintLineShown());

    type(input, QStringLiteral("abcd"));
    EXPECT_EQ(changes.back(), QStringLiteral("abcd"));
    key(input, Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(field.text(), QStringLiteral("abcd")) << "a plain Enter adds no line feed";
    // Repeats of both Enter keys are sent, the main one and the keypad one, and neither may submit
    // again.
    key(input, Qt::Key_Return, Qt::NoModifier, {}, true);
    key(input, Qt::Key_Enter, Qt::KeypadModifier, {}, true);
    EXPECT_EQ(submits, 1) << "held Enter submits once";

    // textCursor() returns a copy, so moving it has no effect on the field until setTextCursor()
    // hands it back. Position 2 lies between b and c.
    QTextCursor caret = input->textCursor();
    caret.setPosition(2);
    input->setTextCursor(caret);
    key(input, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field.text(), QStringLiteral("ab\ncd"));
    EXPECT_EQ(input->textCursor().position(), 3);
    EXPECT_EQ(changes.back(), QStringLiteral("ab\ncd"));
    caret.setPosition(0);
    // KeepAnchor leaves the anchor at 0 and selects "ab". The line feed replaces those two letters
    // in "ab\ncd", which gives "\n\ncd". The press is a repeat, so a held Shift+Enter goes on
    // inserting where a held Enter is ignored.
    caret.setPosition(2, QTextCursor::KeepAnchor);
    input->setTextCursor(caret);
    key(input, Qt::Key_Return, Qt::ShiftModifier, {}, true);
    EXPECT_EQ(field.text(), QStringLiteral("\n\ncd")) << "the selection is replaced";

    // One below the limit of 50: the first line feed fits and brings the text to 50, and the next
    // line feed and the letter y are both refused.
    field.setText(QString(49, u'x'));
    key(input, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field.text().size(), 50);
    key(input, Qt::Key_Return, Qt::ShiftModifier);
    type(input, QStringLiteral("y"));
    EXPECT_EQ(field.text().size(), 50) << "neither a line feed nor a letter past 50";
}

// Leaving the field trims its text and reports the trimmed form if it differs. The focus then
// returns to returnFocus, unless another field has taken it meanwhile.
TEST_F(SmallControls, NoteFieldTrimsOnLeavingAndHandsTheFocusBack)
{
    std::vector<QString> changes;
    NoteTextField field(
        { .onChanged = [&](const QString& t) { changes.push_back(t); }, .returnFocus = canvas },
        host());
    field.setGeometry(0, 200, 300, 120);
    field.show();
    QLineEdit other(host());
    other.setGeometry(0, 400, 100, 30);
    other.show();

    field.input()->setFocus();
    type(field.input(), QStringLiteral("  hello "));
    EXPECT_EQ(changes.back(), QStringLiteral("  hello "));
    // Counts the reports so far, so that the one caused by trimming can be told from those caused
    // by typing.
    const std::size_t typed = changes.size();
    // The text is checked with no settle() after this, so trimming has to happen during the focus
    // change itself.
    canvas->setFocus();
    EXPECT_EQ(field.text(), QStringLiteral("hello"));
    ASSERT_EQ(changes.size(), typed + 1);
    EXPECT_EQ(changes.back(), QStringLiteral("hello"));
    EXPECT_FALSE(field.isHintLineShown());

    // Leaving a clean text sends nothing more; the canvas gets the focus after the frame.
    field.input()->setFocus();
    type(field.input(), QStringLiteral("!"));
    other.setFocus();
    // One report came from trimming and one from the "!". Leaving "hello!" adds none, because it
    // has no blanks at its ends.
    EXPECT_EQ(changes.size(), typed + 2);
    settle();
    EXPECT_TRUE(other.hasFocus()) << "a field the user moved to keeps the focus";
    field.input()->setFocus();
    // This leaves no widget with the focus, unlike the move to the other field above, so the
    // canvas is given it.
    field.input()->clearFocus();
    settle();
    EXPECT_TRUE(canvas->hasFocus());

    // The byte-order mark and the no-break space are trimmed as every other text is.
    field.input()->setFocus();
    field.input()->selectAll();
    type(field.input(), QString::fromUtf16(u"\uFEFFgo\u00A0"));
    canvas->setFocus();
    EXPECT_EQ(field.text(), QStringLiteral("go"));
    EXPECT_EQ(changes.back(), QStringLiteral("go"));
}

// The pattern is matched against single characters and the length is limited separately.
TEST_F(SmallControls, TextInputFixFiltersCharactersAndLength)
{
    QLineEdit jersey(host());
    jersey.show();
    jersey.setFocus();
    std::vector<QString> changes;
    TextInputFix::attach(&jersey,
        { .allowedCharacters = QRegularExpression(QStringLiteral("^[0-9]$")),
            .maxLength = 3,
            .onChanged = [&](const QString& t) { changes.push_back(t); } });
    // Of the six keys, 'a' and '!' fail the pattern and '4' would be a fourth character. Three
    // edits remain, and a refused key must not report the unchanged text.
    type(&jersey, QStringLiteral("1a2!34"));
    EXPECT_EQ(jersey.text(), QStringLiteral("123"));
    EXPECT_EQ(changes, (std::vector<QString> { "1", "12", "123" }));
    jersey.setText(QStringLiteral("9"));
    EXPECT_EQ(changes.size(), 3u) << "the caller's own writes are not reported";
}

// Runs each editing key on "abc" and checks the text, the caret and the reports together, since a
// key can leave the right text with the caret in the wrong place.
TEST_F(SmallControls, TextInputFixLeavesTheEditingKeysToTheFieldAndReportsOnlyEdits)
{
    // start and selected describe the state before the key, and text and caret the state after it.
    // For example, Backspace at 2 removes b and leaves "ac" with the caret at 1. With "bc"
    // selected it leaves "a", not an empty field.
    struct Case {
        const char* what;
        int start;
        int selected;
        int code;
        const char* text;
        int caret;
        bool reported;
    };
    // On "abc"; a selection deletes itself alone, never the character before it as well.
    const Case cases[] = {
        { "backspace after b", 2, 0, Qt::Key_Backspace, "ac", 1, true },
        { "backspace over bc", 1, 2, Qt::Key_Backspace, "a", 1, true },
        { "backspace at the start", 0, 0, Qt::Key_Backspace, "abc", 0, false },
        { "delete before b", 1, 0, Qt::Key_Delete, "ac", 1, true },
        { "delete at the end", 3, 0, Qt::Key_Delete, "abc", 3, false },
        { "left", 2, 0, Qt::Key_Left, "abc", 1, false },
        { "left at the start", 0, 0, Qt::Key_Left, "abc", 0, false },
        { "right", 1, 0, Qt::Key_Right, "abc", 2, false },
        { "right at the end", 3, 0, Qt::Key_Right, "abc", 3, false },
        { "home", 2, 0, Qt::Key_Home, "abc", 0, false },
        { "end", 1, 0, Qt::Key_End, "abc", 3, false },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        QLineEdit field(host());
        field.show();
        field.setFocus();
        std::vector<QString> changes;
        TextInputFix::attach(&field,
            { .maxLength = 3, .onChanged = [&](const QString& t) { changes.push_back(t); } });
        // Written after attach() on purpose: the empty lists expected below also prove that this
        // write was not reported.
        field.setText(QStringLiteral("abc"));
        if (row.selected > 0)
            field.setSelection(row.start, row.selected);
        else
            field.setCursorPosition(row.start);
        key(&field, row.code);
        EXPECT_EQ(field.text(), QString::fromLatin1(row.text));
        EXPECT_EQ(field.cursorPosition(), row.caret);
        EXPECT_FALSE(field.hasSelectedText());
        // Compares the whole list, so an edit that is reported twice fails just as a missing
        // report does.
        EXPECT_EQ(changes,
            row.reported ? std::vector<QString> { QString::fromLatin1(row.text) }
                         : std::vector<QString> {});
    }
}

// A line edit that records the keys that reach it.
class KeyCountingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Counts presses that arrive at keyPressEvent. A key consumed earlier leaves it unchanged,
    // which is how the next test sees who handled the key.
    int keysSeen = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keysSeen;
        QLineEdit::keyPressEvent(event);
    }
};

// Separates the keys the fix handles itself from those it leaves to QLineEdit. Plain typing and
// plain deletions with something to delete are taken; shortcuts, selecting, Enter and deletions at
// an end pass through.
TEST_F(SmallControls, TextInputFixTakesTheEditingKeysAndPassesOnlyTheRestToTheField)
{
    // Positions count UTF-16 units. After "a" and the two-unit character the caret is at 1 + 2 =
    // 3, and one Backspace must remove both units, as half a pair is not valid text.
    struct Case {
        const char* what;
        QString before;
        int start;
        int selected;
        int code;
        Qt::KeyboardModifiers modifiers;
        QString typed;
        QString after;
        bool fieldSeesIt;
    };
    const QString pair = QString::fromUtf8("\xF0\x9F\x8F\x88"); // a character of two units
    const Case cases[] = {
        { "typed letter", "ab", 1, 0, Qt::Key_X, {}, "x", "axb", false },
        { "typed over a selection", "abc", 1, 2, Qt::Key_X, {}, "x", "ax", false },
        { "backspace", "abc", 2, 0, Qt::Key_Backspace, {}, {}, "ac", false },
        { "backspace at the start", "abc", 0, 0, Qt::Key_Backspace, {}, {}, "abc", true },
        { "delete at the end", "abc", 3, 0, Qt::Key_Delete, {}, {}, "abc", true },
        { "backspace after a two-unit character", "a" + pair, 3, 0, Qt::Key_Backspace, {}, {}, "a",
            false },
        { "delete before a two-unit character", pair + "b", 0, 0, Qt::Key_Delete, {}, {}, "b",
            false },
        { "shift+left selects", "abc", 2, 0, Qt::Key_Left, Qt::ShiftModifier, {}, "abc", true },
        { "ctrl+backspace deletes a word", "ab cd", 5, 0, Qt::Key_Backspace, Qt::ControlModifier,
            {}, "ab ", true },
        { "shift+delete cuts", "abc", 1, 2, Qt::Key_Delete, Qt::ShiftModifier, {}, "a", true },
        { "enter", "abc", 1, 0, Qt::Key_Return, {}, "\r", "abc", true },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        KeyCountingField field(host());
        field.show();
        field.setFocus();
        std::vector<QString> changes;
        TextInputFix::attach(
            &field, { .onChanged = [&](const QString& t) { changes.push_back(t); } });
        field.setText(row.before);
        if (row.selected > 0)
            field.setSelection(row.start, row.selected);
        else
            field.setCursorPosition(row.start);
        key(&field, row.code, row.modifiers, row.typed);
        EXPECT_EQ(field.text(), row.after);
        EXPECT_EQ(field.keysSeen, row.fieldSeesIt ? 1 : 0);
        // Reports are compared just for the keys the fix takes; for a key passed on, this table
        // checks the text and who saw the key.
        if (!row.fieldSeesIt) {
            EXPECT_EQ(changes, std::vector<QString> { row.after });
        }
    }

    // The edits the fix makes stay in the field's own undo history.
    KeyCountingField field(host());
    field.show();
    field.setFocus();
    TextInputFix::attach(&field, {});
    type(&field, QStringLiteral("ab"));
    key(&field, Qt::Key_Backspace);
    ASSERT_EQ(field.text(), QStringLiteral("a"));
    // QLineEdit::setText() clears the undo history, so an edit applied that way would leave
    // nothing to undo here. undo() is called directly, which keeps keysSeen at 0.
    field.undo();
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    EXPECT_EQ(field.keysSeen, 0);
}

// A text of blanks neither enables the Add button nor submits on Enter. The card calls its two
// callbacks and is still usable after an add, as the later click on Cancel shows.
TEST_F(SmallControls, TextCardAddsTrimmedTextAndStaysOpenForBlanks)
{
    std::vector<QString> submitted;
    int cancels = 0;
    TextAnnotationInputWidget card(
        [&](const QString& t) { submitted.push_back(t); }, [&] { ++cancels; }, canvas, host());
    card.show();
    settle();
    QPlainTextEdit* input = card.field()->input();
    EXPECT_TRUE(input->hasFocus()) << "focused as soon as shown";
    EXPECT_FALSE(card.addButton()->isEnabled());
    EXPECT_EQ(card.cancelButton()->property("buttonKind").toString(), QStringLiteral("text"));
    // property() returns an invalid QVariant for a name that was never set, so this checks that
    // the button carries no kind at all.
    EXPECT_FALSE(card.addButton()->property("buttonKind").isValid()) << "the raised button";

    type(input, QStringLiteral("  "));
    key(input, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(card.addButton()->isEnabled());
    key(input, Qt::Key_Return);
    EXPECT_TRUE(submitted.empty());

    // The blanks typed before are still in the field, so it ends as "  \ntwo\nlines ". Trimming
    // removes the spaces and the line feed at the start and the space at the end, but keeps the
    // line feed between the words.
    type(input, QStringLiteral("two"));
    key(input, Qt::Key_Return, Qt::ShiftModifier);
    type(input, QStringLiteral("lines "));
    EXPECT_TRUE(card.addButton()->isEnabled());
    test::click(card.addButton());
    EXPECT_EQ(submitted, std::vector<QString> { QStringLiteral("two\nlines") });
    test::click(card.cancelButton());
    EXPECT_EQ(cancels, 1);
}

// A press must change the player's rotation and add exactly one entry to the global undo stack, so
// that one undo takes back one turn.
TEST_F(SmallControls, EachTurnButtonPressIsOneHistoryEntry)
{
    container.notifier(activeFieldConfigurationProvider)->set(test::field2000x1400());
    Json play = parseJson(R"({"id":"s","objects":{}})");
    // The key under "objects" is the same id the player is built with, and the same one the state
    // manager and the buttons are given below.
    play["objects"]["p1"] = StrategyObject::player(
        QStringLiteral("p1"), QStringLiteral("7"), 0xFFFFFFFF, QStringLiteral("P"), 0xFF2196F3)
                                .toJson();
    container.notifier(currentStrategyProvider)->updateStrategy(play, true);
    const auto recorded = [&] {
        return container.read(historyManagerProvider).component->globalStack().undoQueue().size();
    };
    // Taken after the play is loaded, so entries from that step do not count towards the turns.
    const std::size_t before = recorded();
    const auto states = container.read(objectStateManagerProvider);
    states->setObjectState(QStringLiteral("p1"), ObjectState::atPosition(Position(0.5, 0.5)));
    // remainder() folds the angle into the range from -pi to pi, so a rotation stored as 3 * pi /
    // 2 reads as -pi / 2. The checks hold whichever full turn the stored value is in.
    const auto facing = [&] {
        return std::remainder(
            states->getObjectState(QStringLiteral("p1"))->rotation(), 2 * std::numbers::pi);
    };

    TurnButtons turns(container, { QStringLiteral("p1") }, host());
    test::click(turns.button(0));
    EXPECT_NEAR(facing(), -std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(recorded(), before + 1);
    // The second button turns the opposite way, so the player faces 0 again while the history
    // still grows by one.
    test::click(turns.button(1));
    EXPECT_NEAR(facing(), 0, 1e-9);
    EXPECT_EQ(recorded(), before + 2);
    EXPECT_EQ(turns.button(2)->toolTip(), QStringLiteral("Turn around"));
}

TEST_F(SmallControls, TheAppBarShowsOneToolbarAtATimeAcrossReadOnlyChanges)
{
    EditorAppBar::Callbacks callbacks;
    callbacks.toolbar.inputs = [] { return ToolbarInputs {}; };
    auto* bar = new EditorAppBar(container, callbacks, host());
    bar->setGeometry(0, 0, 900, 48);
    bar->show();
    settle();
    // Collects every visible toolbar instead of the first one found, so two toolbars shown at once
    // give a list of two and fail the comparison.
    const auto shown = [bar] {
        std::vector<EditorToolbar::Mode> modes;
        for (auto* toolbar : findWidgets<EditorToolbar>(bar))
            if (toolbar->isVisible())
                modes.push_back(toolbar->mode());
        return modes;
    };
    using Mode = EditorToolbar::Mode;
    EXPECT_EQ(shown(), std::vector { Mode::edit });
    // Before the event loop has deleted the one replaced, as in the frame that follows.
    for (const bool readOnly : { true, false, true }) {
        SCOPED_TRACE(readOnly);
        bar->setReadOnly(readOnly);
        EXPECT_EQ(shown(), std::vector { readOnly ? Mode::viewControls : Mode::edit });
    }
}

// The row rebuilt by a tool switch keeps every control in a place of its own: a click on the
// stroke width's drop-down arrow reaches that button, not the next divider or the paths toggle.
TEST_F(SmallControls, TheToolbarRowRebuiltByAToolSwitchOverlapsNothing)
{
    EditorAppBar::Callbacks callbacks;
    callbacks.toolbar.inputs = [] { return ToolbarInputs {}; };
    auto* bar = new EditorAppBar(container, callbacks, host());
    bar->setGeometry(0, 0, 1280, 56);
    bar->show();
    settle();
    container.notifier(currentToolProvider)->setTool(QStringLiteral("draw"));
    settle();
    EditorToolbar* toolbar = nullptr;
    // A replaced toolbar may still be among the children, so the visible one is the one to test.
    for (auto* candidate : findWidgets<EditorToolbar>(bar))
        if (candidate->isVisible())
            toolbar = candidate;
    ASSERT_TRUE(toolbar);
    QWidget* width = toolbar->item(QStringLiteral("stroke_width"));
    ASSERT_TRUE(width && width->isVisible());
    QWidget* row = width->parentWidget();
    // Direct children share the row's coordinates, so their geometries can be compared without
    // mapping.
    for (QWidget* child : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == width || !child->isVisible())
            continue;
        EXPECT_FALSE(child->geometry().intersects(width->geometry()))
            << child->metaObject()->className() << " " << child->toolTip().toStdString();
    }
    // A point 9 pixels in from the right edge, at half the height. childAt() returns the topmost
    // child there, so a neighbour lying over the arrow would be returned instead.
    const QPoint arrow(width->width() - 9, width->height() / 2);
    EXPECT_EQ(row->childAt(width->mapToParent(arrow)), width);

    // Its menu: the slider's value label and the preview row follow the slider.
    QMenu* menu = toolbar->openStrokeWidthMenu();
    ASSERT_TRUE(menu);
    auto* slider = menu->findChild<QSlider*>(QStringLiteral("stroke_width_slider"));
    auto* value = menu->findChild<QLabel*>(QStringLiteral("stroke_width_value"));
    auto* preview = menu->findChild<QLabel*>(QStringLiteral("stroke_width_preview"));
    auto* strokeBar = menu->findChild<QWidget*>(QStringLiteral("stroke_width_bar"));
    ASSERT_TRUE(slider && value && preview && strokeBar);
    EXPECT_EQ(value->text(), QStringLiteral("2px"));
    EXPECT_EQ(preview->width(), 40);
    EXPECT_EQ(strokeBar->height(), 20);
    // setValue() emits its change signal before it returns, so both labels and the provider are
    // read without a settle().
    slider->setValue(6);
    EXPECT_EQ(value->text(), QStringLiteral("6px"));
    EXPECT_EQ(preview->text(), QStringLiteral("6px"));
    EXPECT_EQ(container.read(currentStrokeWidthProvider), 6.0);
    menu->close();
}

// Rebuilding the row replaces the button objects, so comparing their identity shows whether a
// rebuild took place.
TEST_F(SmallControls, TheToolbarKeepsItsButtonsUntilWhatTheyShowChanges)
{
    EditorToolbarActions actions;
    actions.inputs = [] { return ToolbarInputs {}; };
    auto* toolbar = new EditorToolbar(container, EditorToolbar::Mode::edit, actions, host());
    toolbar->setGeometry(0, 0, 1280, 56);
    toolbar->show();
    settle();
    // A QPointer turns null when its widget is deleted. A plain pointer could match by accident if
    // a new button were created at the old address.
    const QPointer<QWidget> grid = toolbar->item(QStringLiteral("grid"));
    ASSERT_TRUE(grid);
    toolbar->refresh();
    settle();
    EXPECT_EQ(toolbar->item(QStringLiteral("grid")), grid.data()) << "nothing changed";

    // A switch the row shows makes it again, with the button in its new colour.
    const auto glyphOf = [&](const char* name) {
        // The cast is unchecked, so the name passed in must belong to an EditorIconButton.
        return static_cast<EditorIconButton*>(toolbar->item(QString::fromLatin1(name)))
            ->glyphColor();
    };
    // Read before the toggle and kept by value, since the button it came from is gone after the
    // rebuild.
    const QColor off = glyphOf("grid");
    container.notifier(showGridProvider)->toggle();
    settle();
    ASSERT_TRUE(toolbar->item(QStringLiteral("grid")));
    EXPECT_NE(toolbar->item(QStringLiteral("grid")), grid.data());
    EXPECT_NE(glyphOf("grid"), off);
    EXPECT_EQ(glyphOf("grid"), editorAccent(currentTheme()));
    // So does a new tool that brings the colour and width controls.
    container.notifier(currentToolProvider)->setTool(QStringLiteral("draw"));
    settle();
    EXPECT_TRUE(toolbar->item(QStringLiteral("stroke_width")));
}

// Opens the colour menu once for each colour, draws the selected swatch to an image and counts
// near-black and near-white pixels to learn which mark was used.
TEST_F(SmallControls, TheSelectedSwatchChecksInBlackOrWhiteWhicheverReadsBetter)
{
    EditorToolbarActions actions;
    actions.inputs = [] { return ToolbarInputs {}; };
    EditorToolbar toolbar(container, EditorToolbar::Mode::edit, actions, host());
    // Red is the closest case: its WCAG contrast is about 5.3 with black and 4.0 with white. Brown
    // goes the other way, with about 3.2 against 6.6.
    const struct {
        int64_t color;
        bool blackMark;
    } cases[] = {
        { 0xFFFF0000, true },
        { 0xFF2196F3, true },
        { 0xFFFFEB3B, true },
        { 0xFFFFFFFF, true },
        { 0xFF795548, false },
        { 0xFF9C27B0, false },
        { 0xFF000000, false },
    };
    for (const auto& c : cases) {
        // The colour is set before the menu opens, so that the menu is built with this swatch
        // selected.
        container.notifier(currentDrawingColorProvider)->setState(c.color);
        QMenu* menu = toolbar.openColorMenu();
        ASSERT_TRUE(menu);
        settle();
        QWidget* swatch = nullptr;
        // Swatches are told apart by their tooltips, which hold the colour's hex name.
        for (auto* button : menu->findChildren<QAbstractButton*>())
            if (button->toolTip() == paletteHexName(c.color))
                swatch = button;
        ASSERT_TRUE(swatch) << paletteHexName(c.color).toStdString();
        // Inside the border only the swatch's colour and the mark are drawn.
        const QImage face = swatch->grab().toImage().copy(swatch->rect().adjusted(8, 8, -8, -8));
        int black = 0;
        int white = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const QColor pixel = face.pixelColor(x, y);
                // A pixel counts when all three channels pass, so pure red, with one channel at
                // 255 and two at 0, counts as neither. The softened edges of the mark fall between
                // the limits and are left out.
                black += pixel.red() < 24 && pixel.green() < 24 && pixel.blue() < 24;
                white += pixel.red() > 232 && pixel.green() > 232 && pixel.blue() > 232;
            }
        const int mark = c.blackMark ? black : white;
        const int other = c.blackMark ? white : black;
        // Asking for more than 20 pixels makes a real mark necessary; a few stray ones are not
        // enough.
        EXPECT_GT(mark, 20) << paletteHexName(c.color).toStdString();
        // On the white and the black swatch the face itself fills the other count, so that count
        // says nothing about the mark.
        if (c.color != 0xFFFFFFFF && c.color != 0xFF000000) {
            EXPECT_EQ(other, 0) << paletteHexName(c.color).toStdString();
        }
        menu->close();
        // Closing a menu hides it; deleting it also frees its swatches before the next colour
        // opens a menu of its own.
        delete menu;
    }
}

// A press on these controls must not take the focus from the canvas, or its keyboard shortcuts
// would stop working after every click. Buttons and the empty scroll area around them are both
// tried.
TEST_F(SmallControls, ClicksOnTheToolbarAndTheTimelineLeaveTheKeysWithTheCanvas)
{
    Json play = parseJson(R"({"id":"s","objects":{}})");
    addObject(play, "p", StrategyObjectType::player, Json::object());
    loadPlay(play, Position(0.5, 0.5));
    container.read(frameStoreProvider)->addFrame(QStringLiteral("main"));
    EditorToolbarActions actions;
    actions.inputs = [] { return ToolbarInputs {}; };
    auto* toolbar = new EditorToolbar(container, EditorToolbar::Mode::edit, actions, host());
    // All five widgets start at x = 100, to the right of the canvas, and are stacked downwards, so
    // none covers the canvas or another.
    toolbar->setGeometry(100, 0, 600, 48);
    EditorAppBar::Callbacks bar;
    bar.toolbar = actions;
    auto* appBar = new EditorAppBar(container, bar, host());
    appBar->setGeometry(100, 50, 900, 48);
    auto* header = new TimelineHeaderWidget(container, {}, host());
    header->setGeometry(100, 100, 900, TimelineHeaderWidget::expandedHeight);
    auto* strip = new TimelineWidget(container, {}, host());
    strip->setGeometry(100, 200, 900, 150);
    auto* branches = new TimelineBranchView(container, {}, host());
    branches->setGeometry(100, 360, 900, 400);
    for (QWidget* widget : { static_cast<QWidget*>(toolbar), static_cast<QWidget*>(appBar),
             static_cast<QWidget*>(header), static_cast<QWidget*>(strip),
             static_cast<QWidget*>(branches) })
        widget->show();
    settle();

    // Each target is looked up just before its press and not stored up front, because an earlier
    // press may have led its row to be rebuilt.
    struct Target {
        const char* name;
        std::function<QWidget*()> find;
    } targets[] = {
        { "toolbar button", [&] { return toolbar->item(QStringLiteral("undo")); } },
        { "toolbar row", [&] { return toolbar->scrollArea()->viewport(); } },
        { "overflow button",
            [&] { return appBar->findChild<QWidget*>(QStringLiteral("overflow_menu")); } },
        { "header button",
            [&] { return header->findChild<QWidget*>(QStringLiteral("duplicate_frame")); } },
        { "header row", [&] { return header->expandedScroller()->viewport(); } },
        { "frame", [&] { return strip->thumbnail(0); } },
        { "add tile",
            [&] { return strip->findChild<QWidget*>(QStringLiteral("add_frame_tile")); } },
        { "branch rows",
            [&] {
                return branches->findChild<QScrollArea*>(QStringLiteral("branch_rows_scroller"))
                    ->viewport();
            } },
        { "branch button",
            [&] { return branches->findChild<QWidget*>(QStringLiteral("create_branch")); } },
    };
    for (const Target& t : targets) {
        canvas->setFocus();
        settle();
        ASSERT_TRUE(canvas->hasFocus()) << t.name;
        QWidget* target = t.find();
        ASSERT_NE(target, nullptr) << t.name;
        // The press may delete the widget it lands on. The guard then turns null and the release
        // is skipped.
        const QPointer<QWidget> pressed(target);
        test::press(target, QRectF(target->rect()).center());
        // Checked between press and release because Qt moves the focus for a click on the press.
        EXPECT_TRUE(canvas->hasFocus()) << t.name;
        // Let go outside, so that no command runs.
        if (pressed)
            test::release(pressed, QPointF(-5, -5));
        settle();
    }
}

} // namespace
} // namespace velmora

namespace velmora {

namespace {

// A raised panel's shadow lies beside it in the layer under it, falling to the side of its
// offset, and follows the panel when it moves or hides.
TEST(PanelShadowTest, CastsBesideThePanelTowardsItsOffsetAndFollowsIt)
{
    // A plain top-level widget with a white background, so any lightness below 255 beside the
    // panel comes from the shadow.
    QWidget layer;
    layer.resize(240, 160);
    layer.setAutoFillBackground(true);
    QPalette white = layer.palette();
    white.setColor(QPalette::Window, Qt::white);
    layer.setPalette(white);
    auto* panel = new QWidget(&layer);
    panel->setGeometry(60, 40, 100, 60);
    auto* shadow
        = new PanelShadow(panel, &layer, EditorChrome::editorPanelShadow(QPointF(2, 0)), 0);
    layer.show();
    // Each call renders the layer anew, so a reading reflects the state at that moment and not an
    // earlier paint.
    const auto lightness
        = [&](int x, int y) { return layer.grab().toImage().pixelColor(x, y).lightness(); };
    // The panel covers x from 60 to 159. The points 162 and 57 are each three pixels outside it,
    // at half its height, so a difference between them comes from the offset of 2 to the right.
    const int right = lightness(162, 70);
    const int left = lightness(57, 70);
    EXPECT_LT(right, 250) << "a shadow beside the panel";
    EXPECT_LT(right, left) << "darker on the side of its offset";
    EXPECT_EQ(lightness(230, 70), 255) << "and nothing far off";
    panel->move(20, 40);
    QApplication::processEvents();
    // After the move the panel ends at x = 119, so 122 is again three pixels outside. Before it,
    // this point lay within the panel.
    EXPECT_LT(lightness(122, 70), 250) << "it follows the panel";
    panel->hide();
    // No events are processed after hide(), so the shadow has to disappear together with the
    // panel.
    EXPECT_FALSE(shadow->isVisible());
}

} // namespace

} // namespace velmora
