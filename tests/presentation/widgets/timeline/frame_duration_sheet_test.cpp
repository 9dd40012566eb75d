/*
 * Drives the frame duration sheet with synthetic mouse events and checks what it shows, what it
 * commits and when it closes. The fixture puts a page in a navigator inside a window; open() shows
 * the sheet for that page and records its callbacks in commits, opened and ownTempo, which the
 * tests then compare. Scheduled work runs on a VirtualScheduler, so it waits until settle() or a
 * helper lets it run. One test builds the sheet directly, without a navigator, to measure its
 * layout.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/routing/navigator.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/timeline/frame_duration_sheet.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// One call of the commit callback. The defaulted == lets whole vectors be compared, order
// included.
struct Commit {
    int64_t ms;
    TempoScope scope;
    friend bool operator==(const Commit&, const Commit&) = default;
};

class FrameDurationSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1280, 800);
        navigator = new routing::Navigator;
        window.setCentralWidget(navigator);
        page = new QWidget;
        navigator->go(QStringLiteral("/e"), QStringLiteral("editor"), page);
        window.show();
        settle();
    }
    void TearDown() override
    {
        // takeCentralWidget() hands ownership back to the caller, so the navigator is deleted
        // here, and microtasks it leaves behind run while the scheduler still exists.
        delete window.takeCentralWidget();
        drainMicrotasks();
    }
    void settle()
    {
        // Work done in one round may queue microtasks or events for the next, hence several
        // rounds.
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
        scheduler.advance(400ms);
        QApplication::processEvents();
    }
    // Opens the sheet for frame 3, the number the titles show. The returned task becomes ready
    // once the sheet has closed, so tests keep it to tell open from closed.
    Task<void> open(int64_t arrivalMs, bool paced = false)
    {
        Task<void> shown = FrameDurationSheet::show(
            page, arrivalMs, 3,
            [this](int64_t ms, TempoScope s) {
                commits.push_back({ ms, s });
            },
            [this](QWidget* sheet) { opened.push_back(sheet); }, [this] { ++ownTempo; }, paced);
        settle();
        return shown;
    }
    // Looked up anew on each call and null when no sheet is found; child() passes that null on.
    FrameDurationSheet* sheet() const { return findWidget<FrameDurationSheet>(&window); }
    template<typename W> W* child(const char* name) const
    {
        return sheet() ? sheet()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }
    // sendEvent() delivers straight to the target without a hit test, so the click arrives even if
    // another widget covers it.
    static void click(QWidget* target)
    {
        const QPoint at = target->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        drainMicrotasks();
    }
    // Presses the slider's thumb, moves it by each of `steps` pixels in turn, then releases.
    void dragSlider(QSlider* slider, const std::vector<int>& steps, bool release = true)
    {
        // QSlider::initStyleOption() is protected, so the option is filled in by hand. The style
        // needs range, position and orientation to say where the thumb is, and the drag has to
        // start there.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        const QRect handle = slider->style()->subControlRect(
            QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        QPoint at = handle.center();
        QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &press);
        for (const int dx : steps) {
            // The steps add up: 7, 9 and 13 end 29 pixels to the right of the press.
            at += QPoint(dx, 0);
            QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
        }
        if (release) {
            QMouseEvent up(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton,
                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &up);
        }
        drainMicrotasks();
    }
    // Needs an open sheet. The values come in the order of FrameDurationSheet::presets.
    std::vector<int64_t> checkedPresets() const
    {
        std::vector<int64_t> checked;
        for (const int64_t ms : FrameDurationSheet::presets) {
            auto* chip = sheet()->findChild<QPushButton*>(
                QStringLiteral("tempo_preset_") + QString::number(ms));
            if (chip && chip->isChecked())
                checked.push_back(ms);
        }
        return checked;
    }

    // Destruction runs in reverse: the window goes before the scope, and the scope before the
    // scheduler it refers to.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QMainWindow window;
    routing::Navigator* navigator = nullptr;
    QWidget* page = nullptr;
    std::vector<Commit> commits;
    std::vector<QWidget*> opened;
    int ownTempo = 0;
};

TEST_F(FrameDurationSheetTest, OpensAtTheClampedArrivalWithTheMatchingPresetChosen)
{
    struct Row {
        int64_t arrival;
        int64_t working;
        const char* title;
        std::vector<int64_t> checked;
    };
    // The rows pin the limits: 50 is raised to 100 and 9000 lowered to 5000. 1234 is kept exactly,
    // though the title rounds it to 1.2 s.
    const Row rows[] = {
        { 1234, 1234, "Frame 3 · 1.2 s", {} },
        { 50, 100, "Frame 3 · 0.1 s", {} },
        { 9000, 5000, "Frame 3 · 5.0 s", {} },
        { 1500, 1500, "Frame 3 · 1.5 s", { 1500 } },
    };
    for (const Row& row : rows) {
        Task<void> shown = open(row.arrival);
        ASSERT_NE(sheet(), nullptr);
        EXPECT_EQ(sheet()->objectName(), FrameDurationSheet::contentKey);
        EXPECT_EQ(sheet()->workingMs(), row.working) << row.arrival;
        EXPECT_EQ(child<QLabel>("title")->text(), QString::fromUtf8(row.title));
        EXPECT_EQ(
            child<QLabel>("subtitle")->text(), QStringLiteral("Time from the previous frame"));
        EXPECT_EQ(child<QSlider>("tempo_slider")->value(), row.working);
        EXPECT_EQ(checkedPresets(), row.checked) << row.arrival;
        navigator->pop();
        drainMicrotasks();
        EXPECT_TRUE(shown.isReady());
        // No event loop runs here to carry out deferred deletes, so they are forced; otherwise
        // sheet() could find a closed sheet in the next pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Opening commits nothing, even when the arrival had to be clamped; each show is told once.
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(opened.size(), 4U);
}

TEST_F(FrameDurationSheetTest, PresetsCommitWithTheChosenScopeAndTheSheetStaysOpen)
{
    Task<void> shown = open(1234);
    click(child<QPushButton>("tempo_scope_all"));
    EXPECT_TRUE(commits.empty()) << "choosing the scope alone commits nothing";
    EXPECT_EQ(sheet()->scope(), TempoScope::all);
    click(child<QPushButton>("tempo_preset_2000"));
    EXPECT_EQ(commits, (std::vector<Commit> { { 2000, TempoScope::all } }));
    EXPECT_EQ(checkedPresets(), (std::vector<int64_t> { 2000 }));
    EXPECT_EQ(child<QLabel>("title")->text(), QString::fromUtf8("Frame 3 · 2.0 s"));
    // The chosen chip again commits again; back to "This frame" for the next one.
    click(child<QPushButton>("tempo_preset_2000"));
    click(child<QPushButton>("tempo_scope_frame"));
    click(child<QPushButton>("tempo_preset_500"));
    EXPECT_EQ(commits,
        (std::vector<Commit> {
            { 2000, TempoScope::all }, { 2000, TempoScope::all }, { 500, TempoScope::frame } }));
    EXPECT_EQ(checkedPresets(), (std::vector<int64_t> { 500 }));
    EXPECT_FALSE(shown.isReady());
    // Closing after several commits keeps them all: the sheet never takes one back.
    navigator->pop();
    drainMicrotasks();
    EXPECT_TRUE(shown.isReady());
    EXPECT_EQ(commits.size(), 3U);
}

TEST_F(FrameDurationSheetTest, TheSliderSnapsToStepsAndCommitsOnceOnRelease)
{
    Task<void> shown = open(1234);
    QSlider* slider = child<QSlider>("tempo_slider");
    ASSERT_NE(slider, nullptr);
    // 1234 is no multiple of 100, so a working value that is one shows the drag has snapped. Where
    // exactly it lands depends on the slider's width and style, so the test reads the value
    // instead of naming it.
    dragSlider(slider, { 7, 9, 13 }, false);
    EXPECT_TRUE(commits.empty()) << "moving the thumb commits nothing";
    const int64_t moving = sheet()->workingMs();
    EXPECT_EQ(moving % 100, 0) << moving;
    EXPECT_GT(moving, 1234);
    EXPECT_EQ(child<QLabel>("tempo_slider_label")->text(),
        QString::number(double(moving) / 1000.0, 'f', 1) + QStringLiteral(" s"));
    // The release comes at the slider's top left corner, away from the last move. The commit still
    // has to carry the value shown last, with the frame scope that applies when none was chosen.
    QMouseEvent up(QEvent::MouseButtonRelease, QPoint(), QPoint(), Qt::LeftButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(slider, &up);
    drainMicrotasks();
    EXPECT_EQ(commits, (std::vector<Commit> { { moving, TempoScope::frame } }));
}

TEST(FrameDurationSheetLayout, ANarrowSheetCutsItsTitleAndWrapsItsPresets)
{
    // The sixteen digits make a title too long for the narrowest sheet but short enough for 700
    // pixels.
    const int64_t frame = 1'000'000'000'000'000;
    for (const bool narrow : { false, true }) {
        SCOPED_TRACE(narrow);
        FrameDurationSheet sheet(frame, 1000, [](int64_t, TempoScope) {}, false, {});
        // As narrow as the sheet may become: its slider and scope rows set that.
        const int width = narrow ? sheet.minimumSizeHint().width() : 700;
        sheet.resize(width, 400);
        // Qualified because the class has a static show() of its own, which hides QWidget's.
        sheet.QWidget::show();
        QApplication::processEvents();
        const auto* first = sheet.findChild<QPushButton*>(QStringLiteral("tempo_preset_500"));
        const auto* last = sheet.findChild<QPushButton*>(QStringLiteral("tempo_preset_3000"));
        const auto* title = sheet.findChild<QLabel*>(QStringLiteral("title"));
        ASSERT_TRUE(first && last && title);
        if (narrow) {
            EXPECT_GE(last->y(), first->y() + first->height() + 4) << "a second line of chips";
            // x() would be relative to the chip's parent, so the corner is mapped to the sheet
            // before it is compared with the edge.
            EXPECT_LE(last->mapTo(&sheet, last->rect().topRight()).x(), sheet.width() - 20);
        } else {
            EXPECT_EQ(last->y(), first->y()) << "one line where there is room";
        }
        EXPECT_EQ(title->text().endsWith(QChar(0x2026)), narrow) << title->text().toStdString();
        EXPECT_EQ(title->toolTip(), QString::fromUtf8("Frame 1000000000000000 · 1.0 s"));
    }
}

TEST_F(FrameDurationSheetTest, ThePacedFormOnlyOffersToGoBackToTheOwnTempo)
{
    // An unpaced sheet would raise 40 to 100 and show 0.1 s; here 0.04 s rounds to 0.0.
    Task<void> shown = open(40, true);
    ASSERT_NE(sheet(), nullptr);
    // The video's time is shown as it is, not clamped.
    EXPECT_EQ(child<QLabel>("title")->text(), QString::fromUtf8("Frame 3 · 0.0 s"));
    EXPECT_EQ(child<QLabel>("subtitle")->text(), QStringLiteral("The video sets this pace."));
    EXPECT_EQ(child<QSlider>("tempo_slider"), nullptr);
    EXPECT_EQ(child<QWidget>("tempo_scope"), nullptr);
    EXPECT_EQ(child<QPushButton>("tempo_preset_1000"), nullptr);
    auto* button = child<QPushButton>("tempo_sync_off");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Use my own tempo"));
    EXPECT_EQ(button->property("buttonKind").toString(), QStringLiteral("filled"));
    // The button reports through ownTempo and closes the sheet, with no commit on the way.
    click(button);
    settle();
    EXPECT_EQ(ownTempo, 1);
    EXPECT_TRUE(shown.isReady());
    EXPECT_TRUE(commits.empty());
}

} // namespace

} // namespace velmora
