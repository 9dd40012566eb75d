#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/widgets/foundation/app_search_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

class SearchFieldTest : public ::testing::Test {
protected:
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
    scheduler.advance(249ms);
    EXPECT_TRUE(reported.isEmpty());
    scheduler.advance(1ms);
    EXPECT_EQ(reported, QStringList { QStringLiteral("kate") });

    // A letter typed and deleted again still reports the unchanged text once.
    type(search->field(), QStringLiteral("x"));
    key(search->field(), Qt::Key_Backspace);
    scheduler.advance(250ms);
    EXPECT_EQ(reported, QStringList({ QStringLiteral("kate"), QStringLiteral("kate") }));
}

TEST_F(SearchFieldTest, EscapeClearsAtOnceThenDismisses)
{
    AppSearchField* search = make(250ms);
    type(search->field(), QStringLiteral("ab"));
    key(search->field(), Qt::Key_Escape);
    EXPECT_EQ(search->field()->text(), QString());
    EXPECT_EQ(reported, QStringList { QString() }) << "the empty text at once, no debounce";
    scheduler.advance(500ms);
    EXPECT_EQ(reported.size(), 1) << "the pending report was cancelled";
    EXPECT_EQ(dismissed, 0);
    key(search->field(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(SearchFieldTest, NoDebounceReportsEveryEditAndTheClearButtonClears)
{
    AppSearchField* search = make(0ms);
    type(search->field(), QStringLiteral("ab"));
    EXPECT_EQ(reported, QStringList({ QStringLiteral("a"), QStringLiteral("ab") }));
    search->clearButton()->click();
    EXPECT_EQ(reported.last(), QString());
    EXPECT_FALSE(search->clearButton()->isVisibleTo(search));
    search->clearButton()->click();
    EXPECT_EQ(dismissed, 1);
}

TEST_F(SearchFieldTest, TheCallersFieldOutlivesTheSearchField)
{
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
