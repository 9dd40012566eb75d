/*
 * Raises failures of many classes, puts them through the functions that turn a failure into words
 * for the screen, and checks those words. The first test crosses two tables: one makes failures
 * loaded with marker strings, the other gives each converter the same signature, and every
 * resulting text is searched for the markers. The second test goes the other way, through
 * userErrorText alone, and pins the exact text for chosen failures, including those whose own
 * words must come through unchanged. Both need the fixture, which installs the texts before each
 * test and puts the earlier lookup back afterwards.
 */
#include "core/async/timeout_error.h"
#include "core/errors/app_exception.h"
#include "core/errors/editor_exceptions.h"
#include "core/errors/error_handler.h"
#include "core/network/error_text.h"
#include "core/network/socket_exception.h"
#include "core/platform_errors.h"
#include "data/models/backup/backup_exceptions.h"
#include "data/network/executor/request_executor.h"
#include "data/services/backend/backend_errors.h"
#include "data/services/export/share_video_encoder.h"
#include "data/services/sharing/group_binary_encoder.h"
#include "data/services/team/team_hub_rules.h"
#include "i18n/error_texts.h"
#include "presentation/dialogs/restore/restore_dialog.h"
#include "presentation/field_editor/canvas_error_text.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/team/team_parts.h"
#include "presentation/widgets/timeline/internal/timeline_common.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace velmora {
namespace {

// What a failure's text form brings that people must never read: a marker in the message, the
// backend's code in a cause, a code of the system's own and the shapes of a class name.
const QString kMessage = QStringLiteral("boom-7");
// Imitates the printed form of a backend error, so one leak can trip several marks at once: the
// "Error(" shape, "invalid input syntax" and the code 22P02.
const QString kCauseText = QStringLiteral(
    "BackendQueryError(message: invalid input syntax for type uuid: \"x\", code: 22P02)");
// Goes into the code field and is no part of raw(), so finding it in a shown text means that the
// code itself was printed, not the message.
const QString kCode = QStringLiteral("RAW_CODE_9");

// Joins the marker and the cause's text, as a message built from its cause would read: "boom-7:
// BackendQueryError(message: ...". Even a converter that cuts the text at the first colon still
// shows "boom-7" and is caught.
QString raw()
{
    return kMessage + QStringLiteral(": ") + kCauseText;
}

// The same backend failure as an attached object instead of as text. It catches a converter that
// keeps the message back but prints the cause: the code 22P02 is then found, although the cause's
// message, the plain "invalid input", is not itself a forbidden mark.
ErrorCause rawCause()
{
    return ErrorCause::of(
        std::make_exception_ptr(BackendQueryError(QStringLiteral("invalid input"), "22P02")));
}

// Fits classes whose constructor takes a message and then options with a code and a cause. Naming
// E in make_exception_ptr keeps the exact class, so a converter that rethrows the pointer can
// catch it as E and not just as a base.
template<typename E> std::exception_ptr app()
{
    return std::make_exception_ptr(E(raw(), { .code = kCode, .cause = rawCause() }));
}

// The classes that fix their own code.
template<typename E> std::exception_ptr appOfItsCode()
{
    // No code is passed, so kCode cannot turn up for these classes; the marks that can leak come
    // from the message and the cause.
    return std::make_exception_ptr(E(raw(), { .cause = rawCause() }));
}

// One row of the failure table. The name is only printed when a check fails, so it need not be a
// class name, as "a failed FFmpeg run" shows.
struct Family {
    const char* name;
    // Builds a new exception on each call, so no path gets an object that an earlier path has
    // already handled.
    std::function<std::exception_ptr()> make;
};

// One of every class of the family, each raised with a message built from its cause, and the
// foreign errors the services let through.
std::vector<Family> families()
{
    // A class is covered only if it has a row here. Rows use app or appOfItsCode where the
    // constructor fits them, and a lambda where it takes other arguments.
    return {
        { "ValidationException", app<ValidationException> },
        { "DataValidationException", app<DataValidationException> },
        { "StorageException", app<StorageException> },
        { "DataIntegrityException", app<DataIntegrityException> },
        { "MigrationException", app<MigrationException> },
        { "SupabaseException", app<SupabaseException> },
        { "NetworkException", app<NetworkException> },
        { "SyncException", app<SyncException> },
        { "SyncConflictException", appOfItsCode<SyncConflictException> },
        { "SyncIdentityTakenException",
            [] {
                return std::make_exception_ptr(SyncIdentityTakenException(
                    raw(), QStringLiteral("strategy"), { .cause = rawCause() }));
            } },
        { "AuthenticationException", app<AuthenticationException> },
        { "SessionException", app<SessionException> },
        { "DeviceAuthorizationException", app<DeviceAuthorizationException> },
        { "TwoFactorException", app<TwoFactorException> },
        { "RecoveryCodeException", app<RecoveryCodeException> },
        { "BiometricException", app<BiometricException> },
        { "EncryptionException", app<EncryptionException> },
        { "DekException", app<DekException> },
        { "KeyDerivationException", app<KeyDerivationException> },
        { "SecureStorageException", app<SecureStorageException> },
        { "DeviceSafeLockedException", app<DeviceSafeLockedException> },
        { "BusinessRuleException", app<BusinessRuleException> },
        { "ShareException", app<ShareException> },
        { "ShareAccessException", appOfItsCode<ShareAccessException> },
        { "ShareDecryptionException", appOfItsCode<ShareDecryptionException> },
        { "TeamException", app<TeamException> },
        { "TeamAccessDeniedException", app<TeamAccessDeniedException> },
        { "TeamOwnershipRefusedException",
            [] {
                // This constructor takes a reason instead of a message, so "boom-7" is never put
                // in; the marker that can leak here is the code in the cause.
                return std::make_exception_ptr(TeamOwnershipRefusedException(
                    OwnershipRefusal::hasOwner, { .cause = rawCause() }));
            } },
        { "GskRotationException", app<GskRotationException> },
        { "TeamReadOnlyException", app<TeamReadOnlyException> },
        { "TeamSharingException", app<TeamSharingException> },
        { "LeaderboardDisabledException", app<LeaderboardDisabledException> },
        { "CommunityFetchException", app<CommunityFetchException> },
        { "CommunityModerationException", app<CommunityModerationException> },
        { "CommunityPublishException", app<CommunityPublishException> },
        { "CommunityReactionException", app<CommunityReactionException> },
        { "CommunityFetchException offline",
            [] {
                // Has no cause, only the code OFFLINE. Its English message is one of the forbidden
                // marks, so a path that passes the message on fails, however readable the words
                // are.
                return std::make_exception_ptr(CommunityFetchException(
                    QStringLiteral("Network unavailable"), { .code = QStringLiteral("OFFLINE") }));
            } },
        { "PerformanceException", app<PerformanceException> },
        { "editor::PerformanceException", app<editor::PerformanceException> },
        { "DecodingException", app<DecodingException> },
        { "EncodingException", app<EncodingException> },
        { "ThumbnailException", app<ThumbnailException> },
        { "FieldEditorException", app<FieldEditorException> },
        { "BackendQueryError",
            [] {
                return std::make_exception_ptr(BackendQueryError(raw(), QStringLiteral("22P02")));
            } },
        { "FormatError", [] { return std::make_exception_ptr(FormatError(raw())); } },
        { "StateError", [] { return std::make_exception_ptr(StateError(raw())); } },
        { "ArgumentError", [] { return std::make_exception_ptr(ArgumentError(raw())); } },
        { "SocketException", [] { return std::make_exception_ptr(SocketException(raw())); } },
        { "TimeoutError", [] { return std::make_exception_ptr(TimeoutError(raw())); } },
        { "GroupDecodingException",
            [] { return std::make_exception_ptr(GroupDecodingException(raw())); } },
        { "RequestOfflineException",
            [] { return std::make_exception_ptr(RequestOfflineException(raw())); } },
        { "AuthApiException",
            [] { return std::make_exception_ptr(AuthApiException(raw(), 400, kCode)); } },
        { "BackupPasswordException",
            [] { return std::make_exception_ptr(BackupPasswordException()); } },
        { "a failed FFmpeg run",
            [] {
                // The raw text starts on the second line of the argument, after "1", so a
                // converter that drops only the first line would still show the markers.
                return ffmpegFailure(QStringLiteral("libx264"), QStringLiteral("1\n") + raw());
            } },
        { "std::runtime_error",
            [] { return std::make_exception_ptr(std::runtime_error(raw().toStdString())); } },
        { "a thrown int", [] { return std::make_exception_ptr(7); } },
    };
}

// Runs `show` inside the handler of `error`, as the callers that take the caught exception do.
QString insideHandler(
    const std::exception_ptr& error, const std::function<QString(const std::exception&)>& show)
{
    // Rethrows so that the converter runs while the exception is being handled, and gets it by
    // reference with its real class intact. The pointer must not be null, since
    // std::rethrow_exception requires an exception to throw; the failure table meets this, as each
    // of its rows makes one.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return show(e);
    } catch (...) {
        // Reached by what does not derive from std::exception, such as the thrown int 7. The
        // converter needs a std::exception, so it is given this substitute and the row still
        // yields a text to check.
        return show(std::runtime_error("not an exception"));
    }
}

// One row of the converter table. The converters differ in what they take and return, so each is
// wrapped to take an exception_ptr and give back the plain string a person would see.
struct ShownPath {
    const char* name;
    std::function<QString(const std::exception_ptr&)> show;
};

// The ways the screens turn a failure into what they show.
std::vector<ShownPath> shownPaths()
{
    return {
        { "userErrorText", [](const auto& e) { return userErrorText(e); } },
        { "team join", [](const auto& e) { return classifyJoinFailure(e).message; } },
        { "team screens", [](const auto& e) { return teamFailureText(e); } },
        { "community", [](const auto& e) { return CommunityParts::errorText(e); } },
        { "library", [](const auto& e) { return browserErrorText(e); } },
        { "auth banner",
            [](const auto& e) {
                // The text is read back from a real banner, so whatever setError does to it is
                // checked too. A new banner for each failure keeps one message from being mistaken
                // for the next.
                AuthErrorBanner banner;
                banner.setError(AuthError(e));
                return banner.message();
            } },
        { "canvas banner", [](const auto& e) { return formatUserFriendlyError(e); } },
        { "restore", [](const auto& e) { return describeRestoreError(e); } },
        { "video export", [](const auto& e) { return exportFailureText(e); } },
        { "timeline",
            [](const auto& e) {
                // Takes a caught std::exception and not a pointer, hence the detour through
                // insideHandler.
                return insideHandler(e, [](const std::exception& caught) {
                    return timeline_internal::errorText(caught);
                });
            } },
    };
}

class ErrorTexts : public ::testing::Test {
protected:
    // The comma fixes the order: the current lookup is saved and an empty one set before
    // installErrorTexts runs. Were the install first, the value saved here could be the installed
    // lookup, and TearDown would not bring back what was there before the test.
    void SetUp() override { m_previous = setErrorTextLookup({}), i18n::installErrorTexts(); }
    void TearDown() override { setErrorTextLookup(m_previous); }

private:
    ErrorTextLookup m_previous;
};

TEST_F(ErrorTexts, NoExceptionTextReachesAUser)
{
    // Markers put in by the failure table, plus shapes that only a printed exception has.
    // QString::contains is case-sensitive by default, so a sentence may use the word "exception"
    // in lower case, and "Error(" leaves the bare word "Error" free.
    const QStringList forbidden { kMessage, QStringLiteral("22P02"), kCode,
        QStringLiteral("(Code: "), QStringLiteral("Exception"), QStringLiteral("Error("),
        QStringLiteral("invalid input syntax"), QStringLiteral("Network unavailable") };
    // The checks inside do not stop the test, so one run reports every failing pair of path and
    // failure, each named by `where`.
    for (const ShownPath& path : shownPaths()) {
        for (const Family& family : families()) {
            const QString shown = path.show(family.make());
            const std::string where
                = std::string(path.name) + " / " + family.name + ": " + shown.toStdString();
            // An empty text would pass every search for a mark below, so hiding a failure by
            // saying nothing has to be ruled out on its own.
            EXPECT_FALSE(shown.trimmed().isEmpty()) << where;
            // The text keys begin with "errors.", so a result that does too is a key shown in
            // place of its words.
            EXPECT_FALSE(shown.startsWith(QStringLiteral("errors."))) << where << " (a key)";
            for (const QString& mark : forbidden)
                EXPECT_FALSE(shown.contains(mark)) << where;
        }
    }
}

TEST_F(ErrorTexts, EachFailureReadsAsItsKind)
{
    // Expected texts are looked up by key when the test runs, so rewording a translation does not
    // break the rows; swapping one key for another does.
    const auto text = [](const char* key) { return i18n::currentText(QString::fromLatin1(key)); };
    // Shared by the failures that amount to being offline: the OFFLINE code and a socket failure
    // as the cause. A bare SocketException reads differently and expects
    // errors.network.checkConnection.
    const QString network = text("errors.network.connectionError");
    const struct {
        const char* name;
        std::exception_ptr error;
        // A literal here means the exception's own words must arrive unchanged; a looked-up text
        // means they must be replaced. Two rows of the same class can differ:
        // TeamAccessDeniedException keeps "You are already a member of this team", but gives the
        // general text once its message carries the cause's.
        QString expected;
    } cases[] = {
        // Offline, for want of a connection, or behind a failed socket.
        { "offline",
            std::make_exception_ptr(CommunityFetchException(
                QStringLiteral("Network unavailable"), { .code = QStringLiteral("OFFLINE") })),
            network },
        { "socket cause",
            std::make_exception_ptr(CommunityPublishException(QStringLiteral("Failed"),
                { .cause = ErrorCause::of(std::make_exception_ptr(
                      SocketException(QStringLiteral("Connection refused")))) })),
            network },
        { "socket", std::make_exception_ptr(SocketException(QStringLiteral("reset"))),
            text("errors.network.checkConnection") },
        // The system's own refusals and time-outs say what happened.
        { "time-out",
            std::make_exception_ptr(
                TimeoutError(QStringLiteral("Failed to load strategy (timeout after 10 seconds)"))),
            QStringLiteral("Failed to load strategy (timeout after 10 seconds)") },
        { "refusal", std::make_exception_ptr(StateError(QStringLiteral("Strategy not found: s1"))),
            QStringLiteral("Strategy not found: s1") },
        // A refusal that passes on a failed lookup's words names no host.
        { "refusal from a failed lookup",
            std::make_exception_ptr(
                StateError(QStringLiteral("Failed host lookup: 'api.example.com'"))),
            text("errors.network.checkConnection") },
        // Nor one that names the code's classes and calls.
        { "refusal naming the code",
            std::make_exception_ptr(StateError(QStringLiteral(
                "SupabaseClientService not initialized. Call SupabaseClientService.initialize() "
                "first."))),
            text("errors.system.systemError") },
        // A bad link's data is bad input.
        { "decoding", std::make_exception_ptr(DecodingException(QStringLiteral("bad"))),
            text("errors.validation.checkInput") },
        { "format", std::make_exception_ptr(FormatError(QStringLiteral("Invalid base64url"))),
            text("errors.validation.checkInput") },
        // A business rule's own words reach people; one built from its cause does not.
        { "business rule",
            std::make_exception_ptr(
                TeamAccessDeniedException(QStringLiteral("You are already a member of this team"))),
            QStringLiteral("You are already a member of this team") },
        { "business rule from its cause",
            std::make_exception_ptr(TeamAccessDeniedException(
                QStringLiteral("Failed to join team: ") + kCauseText, { .cause = rawCause() })),
            text("errors.business.operationFailed") },
        { "storage", std::make_exception_ptr(StorageException(QStringLiteral("x"))),
            text("errors.storage.unableToSaveStrategy") },
        { "validation of a field",
            std::make_exception_ptr(
                ValidationException(QStringLiteral("x"), { .field = QStringLiteral("name") })),
            text("errors.validation.checkField").isEmpty()
                ? QString()
                : i18n::currentText(
                    QStringLiteral("errors.validation.checkField"), QStringLiteral("name")) },
        { "nothing thrown", nullptr, text("errors.system.systemError") },
    };
    // Goes through userErrorText only, not the other paths. The last row hands it a null pointer,
    // which has to give the general system text.
    for (const auto& c : cases)
        EXPECT_EQ(userErrorText(c.error), c.expected) << c.name;
}

} // namespace
} // namespace velmora
