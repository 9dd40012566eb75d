/*
 * Follows a request for support from the mail link to its outcome. A launcher passed to the
 * contact stands in for the desktop: if it accepts the link, the returned task finishes without a
 * dialog; if it refuses or throws, a dialog offers the address and the details, and the task stays
 * pending until that is closed. The fixture shows a help page in a navigator and makes a virtual
 * scheduler current, so timers move only when a test advances them, while drainMicrotasks() runs
 * the continuations. The last test starts real shell scripts and therefore also has to wait on the
 * wall clock.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/dialogs/support_address_dialog.h"
#include "presentation/routing/navigator.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace velmora {

using namespace std::chrono_literals;

namespace {

class SupportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1280, 800);
        navigator = new routing::Navigator;
        // The main window takes ownership of the navigator; TearDown() takes it back to delete it.
        window.setCentralWidget(navigator);
        page = new QWidget;
        navigator->go(QStringLiteral("/help"), QStringLiteral("help"), page);
        window.show();
        diagnostics.appVersion = QStringLiteral("1.0.0+3");
        diagnostics.platform = supportPlatformName();
        diagnostics.locale = QStringLiteral("en");
    }
    void TearDown() override
    {
        // The pages go, with a dialog that a failed test may have left open, while the scheduler
        // is still current. What that queues is then drained.
        delete window.takeCentralWidget();
        drainMicrotasks();
    }
    // Declared before the window: members are destroyed in reverse order, so the scheduler
    // outlives the widgets.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QMainWindow window;
    routing::Navigator* navigator = nullptr;
    QWidget* page = nullptr;
    SupportDiagnostics diagnostics;
};

TEST_F(SupportTest, AMailProgramGetsTheLinkAndNoDialogShows)
{
    QString handed;
    SupportContact contact([&handed](const QString& link) {
        handed = link;
        return true;
    });
    const Task<void> opened = contact.open(page, diagnostics);
    drainMicrotasks();
    EXPECT_TRUE(opened.isReady());
    EXPECT_TRUE(handed.startsWith(
        QStringLiteral("mailto:") + supportAddress() + QStringLiteral("?subject=")));
    // Three encoded line breaks open the body, ahead of any other text.
    EXPECT_TRUE(handed.contains(QStringLiteral("&body=%0A%0A%0A")));
    EXPECT_EQ(findWidget<SupportAddressDialog>(&window), nullptr);
}

TEST_F(SupportTest, AFailedOrThrowingLaunchShowsTheDialogAndCopyTakesTheDetails)
{
    // The return type is spelled out because a lambda that only throws would be deduced as void
    // and not fit a launcher that answers with a bool.
    SupportContact contact([](const QString&) -> bool { throw std::runtime_error("no mail"); });
    const Task<void> opened = contact.open(page, diagnostics);
    drainMicrotasks();
    auto* dialog = findWidget<SupportAddressDialog>(&window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(opened.isReady());
    const auto copies = dialog->findChildren<QPushButton*>(QStringLiteral("copy"));
    ASSERT_EQ(copies.size(), 2);
    // fontInfo() reports the font actually found, not the one asked for, so this also fails when
    // the icon font is not loaded.
    for (QPushButton* copy : copies)
        EXPECT_EQ(copy->fontInfo().family(), QStringLiteral("Material Icons Outlined"))
            << "the copy icon is the outlined one";
    // The details are copied first and the address second, so the second check also shows that a
    // new copy replaces the old one.
    copies[1]->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), diagnostics.render());
    copies[0]->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), supportAddress());
    dialog->findChild<QPushButton*>(QStringLiteral("close"))->click();
    drainMicrotasks();
    EXPECT_TRUE(opened.isReady());
}

// The dialog is as tall as its content while the window has room; in a short window it fits the
// window, keeps its title and Close button in view and its content scrolls to the last copy row.
TEST_F(SupportTest, TheDialogsContentScrollsInAShortWindow)
{
    const struct {
        int windowHeight;
        bool scrolls;
    } rows[] = { { 800, false }, { 300, true } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.windowHeight);
        window.resize(1280, row.windowHeight);
        SupportContact contact([](const QString&) { return false; });
        const Task<void> opened = contact.open(page, diagnostics);
        drainMicrotasks();
        // Moves the virtual clock on before anything is measured, so that an opening transition
        // cannot distort the sizes.
        scheduler.advance(400ms);
        QApplication::processEvents();
        auto* dialog = findWidget<SupportAddressDialog>(&window);
        ASSERT_NE(dialog, nullptr);
        auto* content = dialog->findChild<QScrollArea*>(QStringLiteral("supportContent"));
        ASSERT_NE(content, nullptr);
        // Leaves 48 pixels of the navigator's height free: at most 252 in the window of 300, if
        // the navigator fills it.
        EXPECT_LE(dialog->height(), navigator->height() - 48);
        if (!row.scrolls) {
            EXPECT_EQ(dialog->height(), dialog->sizeHint().height());
        }
        QScrollBar* bar = content->verticalScrollBar();
        // A scroll bar's maximum is above 0 only when the content is taller than its viewport.
        EXPECT_EQ(bar->maximum() > 0, row.scrolls);
        auto* close = dialog->findChild<QPushButton*>(QStringLiteral("close"));
        EXPECT_TRUE(dialog->rect().contains(QRect(close->mapTo(dialog, QPoint()), close->size())));
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        const auto copies = dialog->findChildren<QPushButton*>(QStringLiteral("copy"));
        ASSERT_EQ(copies.size(), 2);
        // In the viewport's coordinates after scrolling to the end, so the last copy button must
        // be entirely visible and not merely exist.
        const QRect last(copies[1]->mapTo(content->viewport(), QPoint()), copies[1]->size());
        EXPECT_TRUE(content->viewport()->rect().contains(last));
        close->click();
        drainMicrotasks();
        scheduler.advance(400ms);
        QApplication::processEvents();
        // processEvents() does not carry out deferred deletions, so they are forced here;
        // otherwise the next pass could find this pass's dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(opened.isReady());
    }
}

TEST_F(SupportTest, NoDialogWhenTheAskingScreenIsGone)
{
    auto* asking = new QWidget(page);
    // Deletes the asking widget during the launch and then reports failure, which would normally
    // bring up the dialog. The contact must notice that the widget is gone before using it as the
    // dialog's origin.
    SupportContact contact([asking](const QString&) {
        delete asking;
        return false;
    });
    const Task<void> opened = contact.open(asking, diagnostics);
    drainMicrotasks();
    EXPECT_TRUE(opened.isReady());
    EXPECT_EQ(findWidget<SupportAddressDialog>(&window), nullptr);
}

// A desktop opener starts fine even where no mail program is set up; only its exit says so. The
// answer is that exit, or "opened" for one still running when its patience, counted on the
// scheduler's clock, runs out (a mail program kept in front).
TEST_F(SupportTest, TheDesktopOpenersExitSaysWhetherAMailProgramTookTheMessage)
{
    QTemporaryDir dir;
    const auto opener = [&dir](const QString& name, const QByteArray& body) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        // Closed before it is run, since Linux refuses to execute a file that is open for writing.
        file.close();
        file.setPermissions(
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    };
    const QString link = QStringLiteral("mailto:help@club.org?subject=Help&body=%0A1.0.0");
    constexpr int patienceMs = 300;
    // Exit code 3 means not opened and 0 means opened. The second script also writes its first
    // argument to a file beside itself, and the third outlasts the patience.
    const struct {
        const char* name;
        QByteArray body;
        bool keptInFront;
        bool opened;
    } cases[] = {
        { "no_handler", "exit 3", false, false },
        { "handed_on", "printf '%s' \"$1\" > \"$(dirname \"$0\")/handed\"; exit 0", false, true },
        { "kept_in_front", "sleep 3", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted beforehand so that timers from elsewhere do not matter: once a script has
        // exited, the count must be back at this number.
        const int others = scheduler.pendingTimerCount();
        const Task<bool> answer = SupportContact::openOnDesktop(
            link, opener(QString::fromLatin1(c.name), c.body), patienceMs);
        // Longer than the patience on the wall clock: only the scheduler's clock counts.
        QElapsedTimer waited;
        waited.start();
        // The script kept in front is watched for 900 ms, three times the patience but well short
        // of its 3 s sleep. The others leave the loop on their exit, with 15 s as the limit for a
        // slow machine.
        while (!answer.isReady() && waited.elapsed() < (c.keptInFront ? 3 * patienceMs : 15000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            drainMicrotasks();
        }
        if (c.keptInFront) {
            EXPECT_FALSE(answer.isReady()) << "no answer before the scheduler runs the patience";
            // Stops at 299 of 300 ms, so the last millisecond shows exactly when the patience
            // ends.
            scheduler.advance(std::chrono::milliseconds(patienceMs - 1));
            EXPECT_FALSE(answer.isReady());
            scheduler.advance(1ms);
        } else {
            EXPECT_EQ(scheduler.pendingTimerCount(), others) << "the exit ends the patience";
        }
        ASSERT_TRUE(answer.isReady());
        EXPECT_EQ(answer.result(), c.opened);
    }
    QFile handed(dir.filePath(QStringLiteral("handed")));
    ASSERT_TRUE(handed.open(QIODevice::ReadOnly));
    // printf adds no line break, so the comparison is exact, and the `?` and `&` in the link show
    // that no shell has split or changed it.
    EXPECT_EQ(QString::fromUtf8(handed.readAll()), link) << "the link is the one argument";
}

} // namespace

} // namespace velmora
