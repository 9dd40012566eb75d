/*
 * Sends lines through NamedLog and DiagnosticLog::write and checks the two places they can arrive:
 * Qt's message handler, where the category's filter rules decide, and the sink, which those rules
 * do not affect. The fixture swaps in a handler that stores messages in a shared list, and the
 * tests compare that list with the lines they expect. Handler, filter rules and sink are global to
 * the process, so each has to be put back after use.
 */
#include "core/diagnostic_log.h"
#include "core/log_categories.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <vector>

namespace velmora::testing {
namespace {

// The part of a Qt message the tests compare. The defaulted operator== lets whole vectors of lines
// be compared, so a missing, extra or reordered line fails.
struct Line {
    QtMsgType type;
    QString category;
    QString text;
    friend bool operator==(const Line&, const Line&) = default;
};

// Qt takes a plain function pointer as its handler, so capture() can carry no state of its own and
// reaches the list through this function.
std::vector<Line>& captured()
{
    static std::vector<Line> lines;
    return lines;
}

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    captured().push_back({ type, QString::fromUtf8(context.category), text });
}

// Catches what reaches Qt's message handler, and restores the default rules afterwards.
class DiagnosticLogCategories : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives a single test, so lines from the one before must go first.
        captured().clear();
        m_previous = qInstallMessageHandler(capture);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(DiagnosticLogCategories, EachChannelIsOneCategoryNamedAfterIt)
{
    const QLoggingCategory& first = logCategory(QStringLiteral("HistoryManager"));
    // The addresses are compared: asking twice for a name must give the same object, not an equal
    // one.
    EXPECT_EQ(&first, &logCategory(QStringLiteral("HistoryManager")));
    // A dotted name is a channel of its own, not another view of "HistoryManager".
    EXPECT_NE(&first, &logCategory(QStringLiteral("HistoryManager.FrameAdd")));
    EXPECT_STREQ(first.categoryName(), "velmora.HistoryManager");
    EXPECT_FALSE(first.isDebugEnabled());
    EXPECT_FALSE(first.isWarningEnabled());
    EXPECT_TRUE(first.isCriticalEnabled());
}

TEST_F(DiagnosticLogCategories, LevelsMapToMessageTypesAndOnlyErrorsShowByDefault)
{
    const NamedLog log(QStringLiteral("Test.Levels"));
    log(QStringLiteral("routine"));
    log(QStringLiteral("side step"), DiagnosticLog::sideStepFailed);
    log(QStringLiteral("warning"), DiagnosticLog::warning);
    DiagnosticLog::write(
        QStringLiteral("Test.Levels"), DiagnosticLog::error, QStringLiteral("error"));
    // The three lines below error level are filtered out, so one entry is left of four writes.
    EXPECT_EQ(captured(),
        (std::vector<Line> { { QtCriticalMsg, QStringLiteral("velmora.Test.Levels"), "error" } }));

    captured().clear();
    // The log object already exists here, so new rules must reach a channel that is in use.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.Test.Levels.debug=true\n"
                                                    "velmora.Test.Levels.info=true\n"
                                                    "velmora.Test.Levels.warning=true"));
    log(QStringLiteral("routine"));
    log(QStringLiteral("side step"), DiagnosticLog::sideStepFailed);
    log(QStringLiteral("warning"), DiagnosticLog::warning);
    EXPECT_EQ(captured(),
        (std::vector<Line> { { QtDebugMsg, QStringLiteral("velmora.Test.Levels"), "routine" },
            { QtInfoMsg, QStringLiteral("velmora.Test.Levels"), "side step" },
            { QtWarningMsg, QStringLiteral("velmora.Test.Levels"), "warning" } }));
}

TEST_F(DiagnosticLogCategories, TheSinkStillGetsEveryLineWhateverTheRules)
{
    std::vector<QString> sunk;
    // The lambda refers to the local vector, so the former sink has to be back in place before the
    // test returns.
    const auto previous
        = DiagnosticLog::setSink([&](const QString& name, int level, const QString& message) {
              sunk.push_back(name + u' ' + QString::number(level) + u' ' + message);
          });
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.*=false"));
    const NamedLog log(QStringLiteral("Test.Sink"));
    log(QStringLiteral("a"));
    log(QStringLiteral("b"), DiagnosticLog::error);
    DiagnosticLog::setSink(previous);
    // A line written without a level reaches the sink as 500, an error as 1000. Qt's handler gets
    // neither, since the rule above turns off critical messages too.
    EXPECT_EQ(sunk, (std::vector<QString> { "Test.Sink 500 a", "Test.Sink 1000 b" }));
    EXPECT_TRUE(captured().empty());
}

} // namespace
} // namespace velmora::testing
