/*
 * Exercises the template form in two ways. The first two tests build the dialog directly, fill its
 * fields and call submitted(), which checks the name and gives either a result or an error text.
 * The last two open it over a routed page with CreateTemplateDialog::show, under a virtual clock
 * that has to be advanced before the dialog is looked up. The fixture supplies one activity with a
 * half field and one without, and the tests switch between them.
 */
#include "activities/core/activity_registry.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/dialogs/activity_choice_fields.h"
#include "presentation/dialogs/create_template_dialog.h"
#include "presentation/dialogs/half_field_sports.h"
#include "presentation/routing/navigator.h"
#include "presentation/widgets/editor/properties/panel_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

class CreateTemplateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::tie(withHalf, withoutHalf) = halfFieldSports();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty activity id.
        ASSERT_FALSE(withHalf.isEmpty());
        ASSERT_FALSE(withoutHalf.isEmpty());
    }
    void choose(CreateTemplateDialog& dialog, const QString& activity)
    {
        // findData gives -1 for an id the box does not list, and that would clear the selection,
        // so the id has to be one the box offers.
        dialog.activityBox()->setCurrentIndex(dialog.activityBox()->findData(activity));
    }

    QString withHalf;
    QString withoutHalf;
};

TEST_F(CreateTemplateDialogTest, NamesAreCheckedOnlyWhenCreating)
{
    struct Row {
        QString name;
        QString error;
    };
    // An empty error means the name is accepted. Length counts after trimming: " ab " has four
    // characters but two remain, one short of the minimum, while "abc" just reaches it.
    const Row rows[] = {
        { QString(), QStringLiteral("Template name is required") },
        { QStringLiteral("   "), QStringLiteral("Template name is required") },
        { QStringLiteral(" ab "), QStringLiteral("Name must be at least 3 characters") },
        { QStringLiteral("abc"), QString() },
        { QString(120, QLatin1Char('x')), QString() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        // Each row gets a new dialog, so an error left by the row before cannot show up in the
        // check made while typing.
        CreateTemplateDialog dialog({}, withoutHalf);
        dialog.nameField()->setText(row.name);
        EXPECT_TRUE(dialog.nameError().isEmpty()) << "nothing while typing";
        // submitted() also sets the error text, so it has to run before nameError() is compared.
        const auto result = dialog.submitted();
        EXPECT_EQ(dialog.nameError(), row.error);
        EXPECT_EQ(result.has_value(), row.error.isEmpty());
    }
}

TEST_F(CreateTemplateDialogTest, ResultCarriesTrimmedTextsFolderAndHalfField)
{
    const std::vector<TemplateGroup> groups
        = { TemplateGroup::createRoot(QStringLiteral("Attack"), QString(), 0xFFFF0000),
              TemplateGroup::createRoot(QStringLiteral("Defence"), QString(), std::nullopt) };
    CreateTemplateDialog dialog(groups, withoutHalf);
    ASSERT_EQ(dialog.groupBox()->count(), 3);
    EXPECT_EQ(dialog.groupBox()->itemText(0), QStringLiteral("Uncategorized"));
    EXPECT_FALSE(dialog.showsHalfField());
    dialog.nameField()->setText(QStringLiteral("  Press  "));
    auto result = dialog.submitted();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result,
        (TemplateCreationResult {
            QStringLiteral("Press"), QString(), withoutHalf, std::nullopt, false }))
        << "a blank description is empty text; Uncategorized is no folder";

    // The dialog stays usable after a submit: the name typed above is still in its field, and the
    // next submit reads all fields again.
    choose(dialog, withHalf);
    EXPECT_TRUE(dialog.showsHalfField());
    EXPECT_TRUE(dialog.halfFieldSwitch()->isChecked()) << "on where the activity has it";
    dialog.descriptionField()->setPlainText(QStringLiteral(" Two lines\nof notes "));
    // Entry 0 is Uncategorized, so the groups are shifted by one: entry 2 is groups[1], "Defence".
    dialog.groupBox()->setCurrentIndex(2);
    result = dialog.submitted();
    ASSERT_TRUE(result);
    // Trimming takes the outer blanks and leaves the line break inside the text.
    EXPECT_EQ(result->description, QStringLiteral("Two lines\nof notes"));
    EXPECT_EQ(result->groupId, std::optional(groups[1].id()));
    EXPECT_TRUE(result->halfFieldMode);

    // The switch was on a moment ago, but an activity without a half field must still give false
    // in the result.
    choose(dialog, withoutHalf);
    EXPECT_FALSE(dialog.showsHalfField());
    EXPECT_FALSE(dialog.submitted()->halfFieldMode);

    // With no activity given, the form starts on the registry's default one.
    CreateTemplateDialog fallback({}, std::nullopt);
    EXPECT_EQ(fallback.activityBox()->currentData().toString(),
        *ActivityRegistry::instance().defaultActivityId());
}

// In a low window the form scrolls instead of squeezing its fields: every field keeps its own
// height, the buttons stay in sight; in a tall one nothing scrolls.
TEST_F(CreateTemplateDialogTest, TheFormScrollsInALowWindow)
{
    // The scheduler is declared before the scope that installs it, so it outlives the scope.
    // Advancing it passes the 300 ms without a real wait.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope(scheduler);
    for (const int height : { 420, 900 }) {
        SCOPED_TRACE(height);
        routing::Navigator navigator;
        navigator.resize(1280, height);
        auto* page = new QLabel(QStringLiteral("page"));
        navigator.go(QStringLiteral("/a"), QStringLiteral("a"), page);
        navigator.show();
        Task<std::optional<TemplateCreationResult>> shown
            = CreateTemplateDialog::show(page, {}, withoutHalf);
        scheduler.advance(300ms);
        QApplication::processEvents();
        CreateTemplateDialog* dialog = nullptr;
        for (QWidget* child : navigator.findChildren<QWidget*>()) {
            if (auto* found = dynamic_cast<CreateTemplateDialog*>(child))
                dialog = found;
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_LE(dialog->height(), height);
        auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("templateFormScroll"));
        ASSERT_TRUE(scroll);
        const auto* description
            = dialog->findChild<QWidget*>(QStringLiteral("templateDescription"));
        ASSERT_TRUE(description);
        EXPECT_EQ(description->height(), description->minimumHeight())
            << "three lines, not squeezed";
        const QWidget* form = scroll->widget();
        EXPECT_GE(form->height(), form->minimumSizeHint().height());
        // A scroll bar's maximum is above zero just when the content is taller than its viewport:
        // expected at 420, not at 900.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, height < 600);
        const QPushButton* create = dialog->button(QStringLiteral("Create Template"));
        ASSERT_TRUE(create);
        // The button's lower edge is mapped into the dialog's coordinates, which shows it is not
        // cut off at the bottom.
        EXPECT_LE(create->mapTo(dialog, QPoint(0, create->height())).y(), dialog->height());
        dialog->button(QStringLiteral("Cancel"))->click();
        scheduler.advance(300ms);
    }
}

TEST_F(CreateTemplateDialogTest, CancelOrEscapeCompleteWithNone)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope(scheduler);
    for (const bool escape : { false, true }) {
        SCOPED_TRACE(escape);
        routing::Navigator navigator;
        navigator.resize(1280, 800);
        auto* page = new QLabel(QStringLiteral("page"));
        navigator.go(QStringLiteral("/a"), QStringLiteral("a"), page);
        navigator.show();
        Task<std::optional<TemplateCreationResult>> shown
            = CreateTemplateDialog::show(page, {}, withoutHalf);
        scheduler.advance(300ms);
        // The dialog has no meta-object of its own, so findChild would take any widget.
        CreateTemplateDialog* dialog = nullptr;
        for (QWidget* child : navigator.findChildren<QWidget*>()) {
            if (auto* found = dynamic_cast<CreateTemplateDialog*>(child))
                dialog = found;
        }
        ASSERT_NE(dialog, nullptr);
        if (escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // The key goes to the dialog's parent widget rather than to the dialog, and it is sent
            // directly, so the test does not depend on which widget has the focus.
            QApplication::sendEvent(dialog->parentWidget(), &press);
        } else {
            dialog->button(QStringLiteral("Cancel"))->click();
        }
        // The task's completion is delivered through the microtask queue, so the queue is drained
        // before the task is read. Leaving is a value, an empty optional, and not an error.
        drainMicrotasks();
        ASSERT_TRUE(shown.hasValue());
        EXPECT_FALSE(shown.result().has_value());
    }
}

} // namespace

} // namespace velmora
