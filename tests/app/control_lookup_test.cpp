/*
 * Builds a small window of real Qt widgets and checks which control a lookup by visible text
 * returns, and what a click by that text does. Each test gets a fresh window from the fixture,
 * adds its own overlay, menu, popup or dialog, and runs the event loop so that geometry and
 * visibility are settled before it looks anything up. Lookups start from the root widget even when
 * the expected hit lies in another window. Helper widgets record the presses they receive, and a
 * custom accessibility interface gives names to painted areas that have no widget of their own.
 */
#include "app/walk/control_lookup.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace velmora::walk {
namespace {

// A row that takes presses itself, holding a plain label (as list rows do).
class PressRow : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A QLabel leaves a plain press unaccepted, so Qt passes it on to this parent. Accepting
        // it here ends the journey at the row.
        ++presses;
        event->accept();
    }
};

// Two painted halves named only through accessibility.
class PaintedHalves : public QWidget {
public:
    using QWidget::QWidget;
    // Starts outside the widget, so a test that expects x to be at least 0 fails if no press
    // arrived.
    QPoint lastPress { -1, -1 };

protected:
    void mousePressEvent(QMouseEvent* event) override { lastPress = event->position().toPoint(); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::gray); }
};

// One named area inside a painted widget. It has no QObject, so a lookup can know it only by its
// name and rectangle, and must go to its parent to find the widget that takes the press.
class HalfAccessible : public QAccessibleInterface {
public:
    HalfAccessible(QAccessibleInterface* parent, bool right)
        : m_parent(parent)
        , m_right(right)
    {
    }
    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_parent; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Answers only for the name; other kinds of text, such as the description or value, come back
    // empty.
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name
            ? (m_right ? QStringLiteral("Right") : QStringLiteral("Left"))
            : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    // Accessibility rectangles are in screen coordinates, hence the mapping. For a widget 580
    // wide, half is 290: the left part covers x 0 to 289 and the right part 290 to 579 before
    // mapping.
    QRect rect() const override
    {
        // The cast relies on the parent being the interface of a live QWidget, as HalvesAccessible
        // is.
        auto* widget = static_cast<QWidget*>(m_parent->object());
        const int half = widget->width() / 2;
        const QRect local(m_right ? half : 0, 0, half, widget->height());
        return QRect(widget->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override { return {}; }

private:
    // Not owned. The parent holds both halves as members, so it outlives them.
    QAccessibleInterface* m_parent;
    bool m_right;
};

// Adds two children to the standard widget interface. They are stored by value and die with it, so
// callers must not delete what child() returns. The constructor passes them this, which they only
// store.
class HalvesAccessible : public QAccessibleWidget {
public:
    explicit HalvesAccessible(QWidget* widget)
        : QAccessibleWidget(widget)
        , m_left(this, false)
        , m_right(this, true)
    {
    }
    int childCount() const override { return 2; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? const_cast<HalfAccessible*>(&m_left)
                          : const_cast<HalfAccessible*>(&m_right);
    }

private:
    HalfAccessible m_left;
    HalfAccessible m_right;
};

// Qt offers objects to this factory by class name, but PaintedHalves has no Q_OBJECT macro and
// reports itself as a QWidget, so the type is tested with a cast. Returning null lets Qt try its
// other factories.
QAccessibleInterface* halvesFactory(const QString&, QObject* object)
{
    if (auto* halves = dynamic_cast<PaintedHalves*>(object))
        return new HalvesAccessible(halves);
    return nullptr;
}

class ControlLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static initialiser runs once per process, while SetUp runs before each test of the
        // fixture.
        static const bool installed = [] {
            QAccessible::installFactory(halvesFactory);
            return true;
        }();
        (void)installed;
        root = std::make_unique<QWidget>();
        root->resize(600, 400);
        auto* column = new QVBoxLayout(root.get());
        // The ampersand marks the keyboard shortcut and is not shown as text; the tests ask for
        // "Sign In" without it.
        button = new QPushButton(QStringLiteral("&Sign In"), root.get());
        column->addWidget(button);
        disabled = new QPushButton(QStringLiteral("Later"), root.get());
        disabled->setEnabled(false);
        column->addWidget(disabled);
        hidden = new QPushButton(QStringLiteral("Secret"), root.get());
        column->addWidget(hidden);
        // An explicit hide survives the parent's show() below, so this button stays out of sight.
        hidden->hide();
        email = new QLineEdit(root.get());
        email->setPlaceholderText(QStringLiteral("Email"));
        column->addWidget(email);
        help = new QToolButton(root.get());
        help->setToolTip(QStringLiteral("Help and answers"));
        column->addWidget(help);
        row = new PressRow(root.get());
        row->setMinimumHeight(40);
        auto* rowLayout = new QHBoxLayout(row);
        // Rich text: the lookup has to match the words without their tags.
        rowLayout->addWidget(new QLabel(QStringLiteral("<b>Theme Style</b>"), row));
        column->addWidget(row);
        halves = new PaintedHalves(root.get());
        halves->setMinimumHeight(40);
        column->addWidget(halves);
        root->show();
        // Delivers the pending show and layout events, so the widgets have their final geometry
        // before a test looks for them.
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> root;
    // This pointer and those below belong to root through Qt's parent links and are valid only
    // while it lives.
    QPushButton* button = nullptr;
    QPushButton* disabled = nullptr;
    QPushButton* hidden = nullptr;
    QLineEdit* email = nullptr;
    QToolButton* help = nullptr;
    PressRow* row = nullptr;
    PaintedHalves* halves = nullptr;
};

TEST_F(ControlLookup, FindsShownEnabledControlsByWhatAUserReads)
{
    EXPECT_EQ(findControl(root.get(), QStringLiteral("Sign In"))->widget, button);
    EXPECT_EQ(findControl(root.get(), QStringLiteral(" Sign In "))->widget, button);
    EXPECT_EQ(findControl(root.get(), QStringLiteral("Email"))->widget, email);
    EXPECT_EQ(findControl(root.get(), QStringLiteral("Help and answers"))->widget, help);
    // The hit is the label itself, not the row around it, so the row is checked as its parent.
    EXPECT_EQ(findControl(root.get(), QStringLiteral("Theme Style"))->widget->parentWidget(), row);
    // "Later" is disabled, "Secret" is hidden and "Sign" is only part of a button's text, which
    // must not count as a match.
    for (const char* absent : { "Later", "Secret", "Sign", "", "Nothing here" })
        EXPECT_FALSE(findControl(root.get(), QString::fromUtf8(absent))) << absent;
}

// Two buttons that read alike: the one assistive technology names otherwise is reached by that
// name, and the other one by the text they share, whatever their order.
TEST_F(ControlLookup, OfTwoAlikeTheOneNamedOtherwiseGoesByItsName)
{
    auto* named = new QPushButton(QStringLiteral("Add"), root.get());
    named->setAccessibleName(QStringLiteral("Add Objective"));
    auto* plain = new QPushButton(QStringLiteral("Add"), root.get());
    root->layout()->addWidget(named);
    root->layout()->addWidget(plain);
    // A layout shows widgets added to a visible window through a queued call, so they appear only
    // once events run.
    QApplication::processEvents();
    EXPECT_EQ(findControl(root.get(), QStringLiteral("Add"))->widget, plain);
    EXPECT_EQ(findControl(root.get(), QStringLiteral("Add Objective"))->widget, named);
    // Deleting the button also takes it out of its parent and layout, which leaves one button
    // reading "Add".
    delete plain;
    EXPECT_EQ(findControl(root.get(), QStringLiteral("Add"))->widget, named) << "alone, it reads";
}

TEST_F(ControlLookup, ClickingPressesAndReleasesAtTheCentre)
{
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    EXPECT_TRUE(clickControl(root.get(), QStringLiteral("Sign In")));
    EXPECT_EQ(clicks, 1);
    // A label's press travels on to the row that holds it.
    EXPECT_TRUE(clickControl(root.get(), QStringLiteral("Theme Style")));
    EXPECT_EQ(row->presses, 1);
    // A press on a text field gives it the focus, as a real click does.
    EXPECT_TRUE(clickControl(root.get(), QStringLiteral("Email")));
    // Asks the window for its focus widget instead of calling hasFocus(), which would also need
    // the window to be active.
    EXPECT_EQ(root->focusWidget(), email);
    EXPECT_FALSE(clickControl(root.get(), QStringLiteral("Later")));
    // Still 1: the refused click on the disabled button reached no row either.
    EXPECT_EQ(row->presses, 1);
}

TEST_F(ControlLookup, ReachesPaintedPartsThroughTheirAccessibleNames)
{
    const auto right = findControl(root.get(), QStringLiteral("Right"));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->widget, halves);
    // The hit's rectangle is in the widget's own coordinates, although the accessible interface
    // reports screen coordinates.
    EXPECT_EQ(right->rect.left(), halves->width() / 2);
    EXPECT_TRUE(clickControl(root.get(), QStringLiteral("Left")));
    // With a width of 580, the centre of the left half is x 144 and that of the right half x 434,
    // on either side of the middle at 290.
    EXPECT_LT(halves->lastPress.x(), halves->width() / 2);
    EXPECT_GE(halves->lastPress.x(), 0);
    EXPECT_TRUE(clickControl(root.get(), QStringLiteral("Right")));
    EXPECT_GT(halves->lastPress.x(), halves->width() / 2);
}

TEST_F(ControlLookup, AControlOverTheOthersWins)
{
    // An in-window dialog over the page with its own "Sign In".
    auto* overlay = new QWidget(root.get());
    // The overlay is in no layout, so it is sized by hand to cover the whole page.
    overlay->setGeometry(root->rect());
    overlay->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(overlay);
    auto* top = new QPushButton(QStringLiteral("Sign In"), overlay);
    column->addWidget(top);
    overlay->show();
    overlay->raise();
    QApplication::processEvents();
    EXPECT_EQ(findControl(root.get(), QStringLiteral("Sign In"))->widget, top);
    int underneath = 0;
    QObject::connect(button, &QPushButton::clicked, [&underneath] { ++underneath; });
    EXPECT_TRUE(clickControl(root.get(), QStringLiteral("Sign In")));
    EXPECT_EQ(underneath, 0);
}

// A window-modal dialog (opened with open(), a window of its own) keeps its owner's controls out
// of reach, as the window system does: its own "Sign In" wins.
TEST_F(ControlLookup, AModalDialogKeepsItsOwnersControlsOutOfReach)
{
    auto* dialog = new QDialog(root.get());
    auto* column = new QVBoxLayout(dialog);
    auto* inDialog = new QPushButton(QStringLiteral("Sign In"), dialog);
    column->addWidget(inDialog);
    // open() returns at once, so the test can go on; exec() would block here in its own event
    // loop.
    dialog->open();
    QApplication::processEvents();
    EXPECT_EQ(findControl(root.get(), QStringLiteral("Sign In"))->widget, inDialog);
    // reject() hides the dialog without deleting it, so the owner's button must be found again
    // while the dialog still exists.
    dialog->reject();
    QApplication::processEvents();
    EXPECT_EQ(findControl(root.get(), QStringLiteral("Sign In"))->widget, button);
    delete dialog;
}

// A menu's entries are actions drawn by the menu, not widgets; a walk presses them by their text,
// whether the menu belongs to the window or was opened without an owner.
TEST_F(ControlLookup, ReachesTheEntriesOfAnOpenMenu)
{
    struct Case {
        const char* name;
        bool owned;
    };
    for (const Case& c : { Case { "owned", true }, Case { "ownerless", false } }) {
        SCOPED_TRACE(c.name);
        // An owned menu is destroyed at the end of each round, before root. Its destructor removes
        // it from its parent, so it is not deleted twice.
        auto menu = std::make_unique<QMenu>(c.owned ? root.get() : nullptr);
        QAction* rename = menu->addAction(QStringLiteral("&Rename"));
        menu->addSeparator();
        QAction* exportVideo = menu->addAction(QStringLiteral("Export as video"));
        QAction* later = menu->addAction(QStringLiteral("Archive"));
        later->setEnabled(false);
        int exported = 0;
        int renamed = 0;
        QObject::connect(exportVideo, &QAction::triggered, [&exported] { ++exported; });
        QObject::connect(rename, &QAction::triggered, [&renamed] { ++renamed; });
        EXPECT_FALSE(findControl(root.get(), QStringLiteral("Export as video")));
        menu->popup(root->mapToGlobal(QPoint(20, 20)));
        QApplication::processEvents();
        const auto hit = findControl(root.get(), QStringLiteral("Export as video"));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->widget, menu.get());
        // An entry has no widget, so the hit is the menu plus the entry's rectangle in menu
        // coordinates.
        EXPECT_EQ(hit->rect, menu->actionGeometry(exportVideo));
        EXPECT_FALSE(findControl(root.get(), QStringLiteral("Archive")));
        // While the menu is open it takes the press, not the window's own "Sign In".
        EXPECT_TRUE(clickControl(root.get(), QStringLiteral("Export as video")));
        QApplication::processEvents();
        EXPECT_EQ(exported, 1);
        EXPECT_EQ(renamed, 0);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_FALSE(findControl(root.get(), QStringLiteral("Export as video")));
    }
}

// A combo box's choices are rows of a list in a popup: a walk opens the box by its shown text and
// presses a choice by its text, as a user picks one.
TEST_F(ControlLookup, PicksAChoiceOfAnOpenComboBox)
{
    auto* modes = new QComboBox(root.get());
    modes->addItems({ QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System") });
    root->layout()->addWidget(modes);
    QApplication::processEvents();
    // activated is emitted when a user picks a choice, not when code sets the index, so -1 means
    // that no pick was made.
    int activated = -1;
    QObject::connect(modes, &QComboBox::activated, [&activated](int index) { activated = index; });
    EXPECT_FALSE(findControl(root.get(), QStringLiteral("Dark")))
        << "closed, its rows are not shown";
    ASSERT_TRUE(clickControl(root.get(), QStringLiteral("Light")));
    QApplication::processEvents();
    ASSERT_TRUE(modes->view()->isVisible());
    const auto hit = findControl(root.get(), QStringLiteral("Dark"));
    ASSERT_TRUE(hit);
    // The rows are drawn on the view's viewport, which is the widget that receives their mouse
    // events.
    EXPECT_EQ(hit->widget, modes->view()->viewport());
    // A release right after the opening press is the same click; a user's pick comes later.
    QElapsedTimer pause;
    pause.start();
    // Keeps handling events while it waits, so the popup's own timers can run out. With an
    // interval of 400 ms, the wait is at least 500 ms.
    while (pause.elapsed() < QApplication::doubleClickInterval() + 100)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(clickControl(root.get(), QStringLiteral("Dark")));
    QApplication::processEvents();
    // Indexes count from zero: "Light" is 0 and "Dark" is 1.
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(modes->currentText(), QStringLiteral("Dark"));
    EXPECT_FALSE(modes->view()->isVisible());
}

// A snack bar paints its text; a walk waits for the message a user reads on it.
TEST_F(ControlLookup, ReadsASnackBarsMessage)
{
    // Checked before the bar exists, so the later hit can come only from the bar.
    EXPECT_FALSE(findControl(root.get(), QStringLiteral("Display name updated")));
    SnackBar* bar
        = AppSnack::of(button).show(AppSnackKind::success, QStringLiteral("Display name updated"));
    ASSERT_TRUE(bar);
    QApplication::processEvents();
    const auto hit = findControl(root.get(), QStringLiteral("Display name updated"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->widget, bar);
}

// A dialog opened without an owner is a window of its own that a walk still reaches.
TEST_F(ControlLookup, ReachesADialogWithoutAnOwner)
{
    // Without a parent, root does not delete the dialog, so the test owns it. It is also outside
    // root's widget tree, though the lookup starts there.
    auto dialog = std::make_unique<QDialog>();
    auto* column = new QVBoxLayout(dialog.get());
    auto* field = new QLineEdit(dialog.get());
    field->setPlaceholderText(QStringLiteral("Backup password"));
    column->addWidget(field);
    dialog->open();
    QApplication::processEvents();
    EXPECT_EQ(findControl(root.get(), QStringLiteral("Backup password"))->widget, field);
    EXPECT_TRUE(clickControl(root.get(), QStringLiteral("Backup password")));
    EXPECT_EQ(dialog->focusWidget(), field);
    dialog->reject();
    QApplication::processEvents();
    // The dialog is still alive here; being closed is enough to put its field out of reach.
    EXPECT_FALSE(findControl(root.get(), QStringLiteral("Backup password")));
}

} // namespace
} // namespace velmora::walk
