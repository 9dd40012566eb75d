/*
 * Throws typed errors into the error handler and checks what comes back: the user's message, the
 * recovery actions, the log map and the log line. The fixture swaps the process-wide error text
 * lookup for the i18n texts before each test and puts the earlier one back afterwards, so the
 * expected messages do not depend on what ran before. Foreign errors are sorted by the words in
 * their text, the program's own exceptions by their class.
 */
#include "core/errors/app_exception.h"
#include "core/errors/error_handler.h"
#include "core/platform_errors.h"
#include "i18n/error_texts.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <stdexcept>

namespace velmora {

namespace {

class ErrorHandlerTest : public ::testing::Test {
protected:
    // The assignment binds tighter than the comma, so the earlier lookup is saved first and the
    // i18n texts are installed after it. In the reverse order m_previous would hold the texts just
    // installed, and TearDown would leave them in place.
    void SetUp() override { m_previous = setErrorTextLookup({}), i18n::installErrorTexts(); }
    void TearDown() override { setErrorTextLookup(m_previous); }
    template<typename E> static HandledError handle(E error)
    {
        // The exception pointer is made from the concrete type E, so the handler can still tell a
        // StateError from a ValidationException. The stack text is fixed so that the log map test
        // can compare it.
        return ErrorHandler::handleError(
            std::make_exception_ptr(std::move(error)), QStringLiteral("#0 main"));
    }

private:
    ErrorTextLookup m_previous;
};

TEST_F(ErrorHandlerTest, IdsAreUniqueWithinOneMillisecond)
{
    const QRegularExpression form(QStringLiteral("^ERR_(\\d+)_(\\d{4,})$"));
    const QString a = ErrorHandler::nextErrorId();
    const QString b = ErrorHandler::nextErrorId();
    const auto ma = form.match(a);
    const auto mb = form.match(b);
    // Both matches must hold before the captures are read, since a failed match gives empty
    // captures that convert to 0.
    ASSERT_TRUE(ma.hasMatch()) << a.toStdString();
    ASSERT_TRUE(mb.hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
    // The second number grows by exactly one per call, for example 0007 and then 0008. The pattern
    // asks for four digits or more, so the number may outgrow its padding.
    EXPECT_EQ(mb.captured(2).toLongLong(), ma.captured(2).toLongLong() + 1);
}

TEST_F(ErrorHandlerTest, ForeignErrorsAreClassifiedInOrder)
{
    struct Case {
        const char* text;
        ErrorCategory category;
        ErrorSeverity severity;
        bool recoverable;
        const char* message;
        QStringList actions;
    };
    // The second text names both a file and the network and must come out as network, so the order
    // of the checks matters. "boom" matches no group and falls back to system.
    const std::vector<Case> cases = {
        { "SocketException: Connection refused", ErrorCategory::network, ErrorSeverity::error, true,
            "Network connection error. Please check your internet connection.",
            { QStringLiteral("Check your internet connection"), QStringLiteral("Try again") } },
        { "file read failed over network", ErrorCategory::network, ErrorSeverity::error, true,
            "Network connection error. Please check your internet connection.",
            { QStringLiteral("Check your internet connection"), QStringLiteral("Try again") } },
        { "Permission denied", ErrorCategory::storage, ErrorSeverity::error, false,
            "Unable to save your data. Please try again.",
            { QStringLiteral("Check storage space"), QStringLiteral("Try again") } },
        { "Invalid value", ErrorCategory::validation, ErrorSeverity::warning, true,
            "Please check your input and try again.",
            { QStringLiteral("Check your input"), QStringLiteral("Try again") } },
        { "boom", ErrorCategory::system, ErrorSeverity::error, false,
            "System error occurred. Please restart the app and try again.",
            { QStringLiteral("Restart the app"),
                QStringLiteral("Contact support if problems persist") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ErrorClassification kind = ErrorHandler::classify(QString::fromUtf8(c.text));
        EXPECT_EQ(kind.category, c.category);
        EXPECT_EQ(kind.severity, c.severity);
        EXPECT_EQ(kind.isRecoverable, c.recoverable);
        // The same text goes through the whole handler as a thrown error, which ties the messages
        // and actions to the classification above.
        const HandledError handled = handle(std::runtime_error(c.text));
        EXPECT_EQ(handled.userMessage, QString::fromUtf8(c.message));
        EXPECT_EQ(handled.recoveryActions, c.actions);
    }
}

TEST_F(ErrorHandlerTest, ForeignLogMapHasItsKeysInOrderAndNoCodeOrContext)
{
    const HandledError handled = handle(StateError(QStringLiteral("no play")));
    std::vector<std::string> keys;
    for (const auto& [k, v] : handled.logData->items())
        keys.push_back(k);
    // The list is not alphabetical, so it holds only if the log map keeps insertion order;
    // nlohmann's default object sorts its keys. Comparing whole vectors also rules out extra
    // entries.
    EXPECT_EQ(keys,
        (std::vector<std::string> { "error_type", "message", "severity", "category",
            "is_recoverable", "original_error", "stack_trace", "timestamp", "error_id" }));
    EXPECT_EQ((*handled.logData)["error_type"], "StateError");
    EXPECT_EQ((*handled.logData)["message"], "Bad state: no play");
    EXPECT_EQ((*handled.logData)["stack_trace"], "#0 main");
    EXPECT_EQ(handled.logLine,
        QStringLiteral("[%1] StateError: Bad state: no play").arg(handled.errorId));
}

TEST_F(ErrorHandlerTest, OwnExceptionsUseTheirCategoryAndClass)
{
    const HandledError business
        = handle(BusinessRuleException(QStringLiteral("Cannot delete the last frame in a branch")));
    // A business rule's own text reaches the user unchanged, unlike the texts of the other classes
    // below.
    EXPECT_EQ(business.userMessage, QStringLiteral("Cannot delete the last frame in a branch"));
    EXPECT_EQ(business.recoveryActions,
        (QStringList { QStringLiteral("Review the operation requirements"),
            QStringLiteral("Try again with different parameters") }));
    const auto keys = [](const HandledError& h) {
        std::vector<std::string> out;
        for (const auto& [k, v] : h.logData->items())
            out.push_back(k);
        return out;
    };
    EXPECT_EQ(keys(business).back(), "error_id");

    // With a field name the message points at that field; without one it falls back to the general
    // sentence checked next.
    EXPECT_EQ(handle(ValidationException(
                         QStringLiteral("bad"), { .field = QStringLiteral("frameIndex") }))
                  .userMessage,
        QStringLiteral("Please check the frameIndex field and try again."));
    EXPECT_EQ(handle(ValidationException(QStringLiteral("bad"))).userMessage,
        QStringLiteral("Please check your input and try again."));
    const HandledError locked = handle(DeviceSafeLockedException(QStringLiteral("locked")));
    EXPECT_EQ(locked.userMessage,
        QStringLiteral("Security error occurred. Please restart the app or contact support."));
    EXPECT_EQ(locked.recoveryActions,
        (QStringList { QStringLiteral("Restart the app"),
            QStringLiteral("Sign in again if prompted"),
            QStringLiteral("Contact support if problems persist") }));
    // The program's own storage error speaks of the strategy, while a foreign "Permission denied"
    // gets the shorter sentence about data.
    EXPECT_EQ(handle(StorageException(QStringLiteral("x"))).userMessage,
        QStringLiteral("Unable to save your strategy. Please ensure you have sufficient storage "
                       "space and try again."));
}

} // namespace

} // namespace velmora
