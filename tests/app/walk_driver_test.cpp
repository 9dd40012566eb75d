/*
 * Feeds text commands to a WalkDriver over a small live window and compares its one-line answers,
 * and what the widgets received, with what is expected. The fixture builds a fresh window and
 * driver for each test; the driver's callback appends to a shared list of answers. run() empties
 * that list, feeds its lines and turns the event loop until the answers are complete. Tests that
 * need more than one field and one button add their own dialogs, labels or pointer boards first,
 * and the commands then find them by placeholder, text or accessible name.
 */
#include "app/walk/walk_driver.h"

#include "core/async/scheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace velmora::walk {
namespace {

class WalkDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        auto* column = new QVBoxLayout(window.get());
        name = new QLineEdit(window.get());
        name->setPlaceholderText(QStringLiteral("Display Name"));
        column->addWidget(name);
        save = new QPushButton(QStringLiteral("Save"), window.get());
        column->addWidget(save);
        window->show();
        // Lets the show and the layout take effect, so that the controls have their real places
        // before a command aims at one.
        QApplication::processEvents();
        // The second argument yields no router, which is why "location" answers "fail no router"
        // in these tests.
        driver = std::make_unique<WalkDriver>(
            window.get(), [] { return nullptr; },
            [this](const QString& line) { answers.append(line); });
    }
    // Feeds the lines and runs the event loop until each has its answer.
    QStringList run(const QStringList& lines)
    {
        // The loop below compares counts, so answers left from an earlier run would end it too
        // early.
        answers.clear();
        for (const QString& line : lines)
            driver->feed(line);
        // All lines are fed before the loop turns, so a line that waits has the later ones queued
        // behind it. After five seconds the list is returned as it is, and the caller's comparison
        // fails on the short list instead of the test hanging.
        QElapsedTimer clock;
        clock.start();
        while (answers.size() < lines.size() && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return answers;
    }

    // Declared before the driver, and so destroyed after it: the driver was built on this raw
    // pointer.
    std::unique_ptr<QWidget> window;
    // The field and the button are children of the window, which deletes them.
    QLineEdit* name = nullptr;
    QPushButton* save = nullptr;
    std::unique_ptr<WalkDriver> driver;
    QStringList answers;
};

TEST_F(WalkDriverTest, AnswersEachLineInOrder)
{
    int saved = 0;
    QObject::connect(save, &QPushButton::clicked, [&saved] { ++saved; });
    QGuiApplication::clipboard()->setText(QStringLiteral("1. alpha\n2. beta"));
    // A failing line must not stop the ones after it. Backspace turns "Ann Coach" into "Ann Coac",
    // and the clipboard's line break comes back as a backslash and an n, so the answer stays on
    // one line.
    const QStringList answered
        = run({ "click Display Name", "type Ann Coach", "key Backspace", "wait Save 1",
            "click Save", "click Nowhere", "wait Nowhere 0", "location", "clipboard", "dance" });
    EXPECT_EQ(answered,
        (QStringList { "ok", "ok", "ok", "ok", "ok", "fail no shown control Nowhere",
            "fail not shown Nowhere", "fail no router", R"(ok "1. alpha\n2. beta")",
            "fail unknown command dance" }));
    EXPECT_EQ(name->text(), "Ann Coac");
    EXPECT_EQ(saved, 1);
}

// Dialogs are windows of their own: a shot shows them over the window where they stand, and the
// typed text reaches the dialog's field the walk pressed, not the window's.
TEST_F(WalkDriverTest, ShotsShowDialogsAndTypingReachesTheirFields)
{
    auto* dialog = new QDialog(window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAutoFillBackground(true);
    // A colour the window does not have lets a single pixel of the shot prove that the dialog was
    // drawn.
    QPalette red = dialog->palette();
    red.setColor(QPalette::Window, QColor(200, 0, 0));
    dialog->setPalette(red);
    auto* column = new QVBoxLayout(dialog);
    auto* first = new QLineEdit(dialog);
    first->setPlaceholderText(QStringLiteral("Enter Password"));
    column->addWidget(first);
    auto* second = new QLineEdit(dialog);
    second->setPlaceholderText(QStringLiteral("Confirm Password"));
    column->addWidget(second);
    // Leaves bare background under the fields, where the pixel is read later.
    column->addSpacing(80);
    dialog->resize(200, 160);
    // open() returns at once, where exec() would hold the test here in a loop of its own.
    dialog->open();
    QApplication::processEvents();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("shot.png"));
    EXPECT_EQ(run({ "click Enter Password", "type one two", "click Confirm Password",
                  "type one two", "shot " + file }),
        (QStringList { "ok", "ok", "ok", "ok", "ok" }));
    EXPECT_EQ(first->text(), QStringLiteral("one two"));
    EXPECT_EQ(second->text(), QStringLiteral("one two"));
    EXPECT_TRUE(name->text().isEmpty());
    const QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), window->size());
    // The shot is in window coordinates, so the dialog's point (100, 150) goes through global
    // ones. The window system chooses where the dialog stands, hence the check that the point
    // falls inside the shot.
    const QPoint below = dialog->mapToGlobal(QPoint(100, 150)) - window->mapToGlobal(QPoint(0, 0));
    ASSERT_TRUE(shot.rect().contains(below));
    EXPECT_EQ(shot.pixelColor(below), QColor(200, 0, 0));
    // Closing also deletes the dialog and its fields, because of WA_DeleteOnClose, so they must
    // not be used after this.
    dialog->reject();
}

// A notice that stands for a moment after a click: the watch armed before the click meets it
// and keeps the window as it was then, also where it is shown and taken away within the same
// event, never painted, which it tells apart.
TEST_F(WalkDriverTest, AWatchArmedBeforeAClickMeetsABriefNotice)
{
    auto* notice = new QLabel(QStringLiteral("Saving..."), window.get());
    notice->setAutoFillBackground(true);
    QPalette green = notice->palette();
    green.setColor(QPalette::Window, QColor(0, 160, 0));
    notice->setPalette(green);
    // Placed by hand, outside the layout, so the pixel read at (5, 255) is known to lie in the
    // label's top left corner, away from its vertically centred text.
    notice->setGeometry(0, 250, 400, 50);
    notice->hide();
    // True keeps the notice up for 30 ms after the click; false hides it again inside the click
    // handler. The handler reads it by reference, so each round below can switch it.
    bool brief = true;
    QObject::connect(
        save, &QPushButton::clicked, window.get(), [notice = QPointer<QLabel>(notice), &brief] {
            notice->show();
            if (!brief) {
                notice->hide();
                return;
            }
            // The timer may outlive the label, so the pointer is guarded and tested before use.
            Scheduler::current().singleShot(Scheduler::Milliseconds { 30 }, [notice] {
                if (notice)
                    notice->hide();
            });
        });
    QTemporaryDir folder;
    for (const bool standing : { true, false }) {
        brief = standing;
        const QString file = folder.filePath(QStringLiteral("notice-%1.png").arg(standing));
        // The watch has to come before the click: in the second round the notice is already hidden
        // again when the click returns, and a later look could not find it.
        EXPECT_EQ(run({ "watch Saving...", "click Save", "seen 2 " + file }),
            (QStringList { "ok", "ok", standing ? "ok standing" : "ok shown" }))
            << standing;
        // The first round's notice is taken down by its timer. The next round must start with it
        // hidden, or its show() would change nothing.
        QElapsedTimer clock;
        clock.start();
        while (!notice->isHidden() && clock.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(notice->isHidden());
        const QImage shot(file);
        ASSERT_FALSE(shot.isNull()) << standing;
        EXPECT_EQ(shot.pixelColor(5, 255), QColor(0, 160, 0)) << standing;
    }
    // A "seen" uses up its watch, met or not: the first one here finds nothing armed although the
    // loop armed two, and the last finds nothing because "seen 0.5" spent "Done" and the empty
    // "watch" armed nothing.
    EXPECT_EQ(run({ "seen 1", "watch Done", "click Save", "seen 0.5", "watch", "seen x" }),
        (QStringList { "fail nothing watched", "ok", "ok", "fail not seen Done",
            "fail watch needs TEXT", "fail nothing watched" }));
}

// A board a user works by position: it notes where the button went down, moved and came up.
class PointerBoard : public QWidget {
public:
    using QWidget::QWidget;
    QStringList seen;

protected:
    void mousePressEvent(QMouseEvent* e) override { note("press", e); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Moves without the left button held are not part of a drag and are not counted.
        if (e->buttons() & Qt::LeftButton)
            ++moves;
        last = e->position().toPoint();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // All moves of a drag become one entry just before the release, so a test can expect
        // "moved 12" without listing the path; a plain tap adds none.
        if (moves)
            seen.append(QStringLiteral("moved %1").arg(moves));
        moves = 0;
        note("release", e);
    }

private:
    void note(const char* what, QMouseEvent* e)
    {
        const QPoint p = e->position().toPoint();
        seen.append(QStringLiteral("%1 %2,%3").arg(QLatin1String(what)).arg(p.x()).arg(p.y()));
    }
    int moves = 0;
    QPoint last;
};

TEST_F(WalkDriverTest, TapsAndDragsLandAtFractionsOfTheControl)
{
    auto* board = new PointerBoard(window.get());
    board->setAccessibleName(QStringLiteral("Quiz board"));
    // Fractions run over the size less one: 0.5 of 200 is 100, and 1 gives 200, the last pixel
    // still inside the board.
    board->setFixedSize(201, 101);
    window->layout()->addWidget(board);
    QApplication::processEvents();
    EXPECT_EQ(run({ "tap Quiz board @ 0.5 0.5", "drag Quiz board @ 0 0 1 1",
                  "tap Quiz board @ 1.5 0", "drag Quiz board @ 0 0", "tap Nowhere @ 0 0" }),
        (QStringList { "ok", "ok", "fail tap needs TEXT @ X Y (0 to 1)",
            "fail drag needs TEXT @ X1 Y1 X2 Y2 (0 to 1)", "fail no shown control Nowhere" }));
    // The tap at 1.5 and the drag with two numbers leave no trace here: bad arguments are refused
    // before any button goes down.
    EXPECT_EQ(board->seen,
        (QStringList {
            "press 100,50", "release 100,50", "press 0,0", "moved 12", "release 200,100" }));
}

// A right click lands where asked, followed by the context menu request a real one brings.
TEST_F(WalkDriverTest, ASecondaryClickPressesTheRightButtonAndAsksForTheMenu)
{
    class MenuBoard : public PointerBoard {
    public:
        using PointerBoard::PointerBoard;

    protected:
        void mousePressEvent(QMouseEvent* e) override
        {
            // Noted ahead of the base class's entry, so the list shows the button first and then
            // the place.
            seen.append(e->button() == Qt::RightButton ? "right" : "other");
            PointerBoard::mousePressEvent(e);
        }
        void contextMenuEvent(QContextMenuEvent* e) override
        {
            seen.append(QStringLiteral("menu %1,%2").arg(e->pos().x()).arg(e->pos().y()));
        }
    };
    auto* board = new MenuBoard(window.get());
    board->setAccessibleName(QStringLiteral("Quiz board"));
    board->setFixedSize(201, 101);
    window->layout()->addWidget(board);
    QApplication::processEvents();
    EXPECT_EQ(run({ "secondary Quiz board @ 1 0.5", "secondary Quiz board @ 0.5",
                  "secondary Nowhere @ 0 0" }),
        (QStringList {
            "ok", "fail secondary needs TEXT @ X Y (0 to 1)", "fail no shown control Nowhere" }));
    // The menu request comes between press and release, at the same point as both.
    EXPECT_EQ(
        board->seen, (QStringList { "right", "press 200,50", "menu 200,50", "release 200,50" }));
}

// A drag from one control onto another: the press lands on the first, the moves and the
// release go to it too (as under the window system's grab), at the second's point.
TEST_F(WalkDriverTest, ADragFromOneControlEndsOnAnother)
{
    auto* handle = new PointerBoard(window.get());
    handle->setAccessibleName(QStringLiteral("Row handle"));
    handle->setFixedSize(21, 21);
    window->layout()->addWidget(handle);
    auto* target = new PointerBoard(window.get());
    target->setAccessibleName(QStringLiteral("Other row"));
    target->setFixedSize(101, 41);
    window->layout()->addWidget(target);
    QApplication::processEvents();
    // The point (50, 0) is 0.5 and 0 of the target's 101 by 41. The two boards are siblings, so it
    // is mapped through their window into the handle's coordinates, where it lies outside the
    // handle.
    const QPoint end = handle->mapFrom(window.get(), target->mapTo(window.get(), QPoint(50, 0)));
    // When either end is missing the answer names both controls, without telling which one was not
    // found.
    EXPECT_EQ(run({ "drag Row handle @ 0.5 0.5 onto Other row @ 0.5 0",
                  "drag Row handle @ 0.5 0.5 onto Nowhere @ 0 0",
                  "drag Row handle @ 0.5 onto Other row @ 0 0" }),
        (QStringList { "ok", "fail no shown control Row handle or Nowhere",
            "fail drag needs TEXT @ X1 Y1 onto TEXT2 @ X2 Y2 (0 to 1)" }));
    EXPECT_EQ(handle->seen,
        (QStringList { "press 10,10", "moved 12",
            QStringLiteral("release %1,%2").arg(end.x()).arg(end.y()) }));
    EXPECT_TRUE(target->seen.isEmpty());
}

// The variable is read again at each call, so changing it within one process takes effect; unset
// and "0" both mean off. It is unset at the end so that later tests do not inherit it.
TEST_F(WalkDriverTest, IsOffUnlessAskedFor)
{
    qunsetenv("VELMORA_WALK");
    EXPECT_FALSE(WalkDriver::enabled());
    qputenv("VELMORA_WALK", "0");
    EXPECT_FALSE(WalkDriver::enabled());
    qputenv("VELMORA_WALK", "1");
    EXPECT_TRUE(WalkDriver::enabled());
    qunsetenv("VELMORA_WALK");
}

} // namespace
} // namespace velmora::walk
