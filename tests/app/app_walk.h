#pragma once

#include "core/json.h"
#include "support/standin_process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmora::testing {

// How long a walk waits for what needs the backend's answer (a sign-in, a handle check, a sync,
// a team's change, a read of the stand-in): the application gives one call up to 60 s, and on a
// busy machine it may hold a call that long while it believes itself offline, until its
// recovery probe answers. A shorter wait fails a walk that a slow machine only delays.
constexpr int kBackendSeconds = 90;

// The driver line that waits kBackendSeconds for `text`.
QString backendWait(const QString& text);

// How long the test waits for the answer to driver line `line`: a "wait TEXT N" its N seconds,
// and any line kBackendSeconds more. The window answers every line once its own work lets it (a
// wait once its text shows or its N seconds have passed): on a busy machine the work after a
// sign-in or a sync can keep it from answering for tens of seconds, and no answer at all within
// this time means it hangs.
int answerLimitMs(const QString& line);

// One real `velmora` process with a profile of its own (HOME and XDG folders in a temporary
// folder), against a stand-in, driven through its walk driver: each command line is answered
// with "ok", "ok VALUE" or "fail REASON". The window is the one users get: the same start-up
// sequence, real boxes, real screens. On xcb when a display is set (under xvfb-run), offscreen
// otherwise. Several may run at once against one stand-in (a walk with two devices).
class WalkedApp {
public:
    struct Options {
        QString backendUrl;
        QString anonKey;
        QStringList arguments;
        // Extra environment (name=value), e.g. a build setting a walk needs.
        QStringList environment;
        // The program to start; velmora of this build when empty.
        QString executable;
    };

    explicit WalkedApp(Options options);
    ~WalkedApp();
    WalkedApp(const WalkedApp&) = delete;
    WalkedApp& operator=(const WalkedApp&) = delete;

    // Starts the process and waits until `readyText` is shown (the first screen's text);
    // false with the reason (and what the process printed) otherwise.
    bool start(const QString& readyText, QString* error, int seconds = 30);
    // Sends one command and returns its answer; "fail timeout" when none comes within
    // `timeoutMs` or answerLimitMs(command), whichever is longer.
    QString send(const QString& command, int timeoutMs = 0);
    // The answer's value after "ok ", or an empty text on failure.
    QString location();
    // Lets the window run for `seconds` (transitions, fades, answers on their way).
    void settle(double seconds);
    // Writes the window to `name`.png in the walk's shot folder (WalkedApp::shotFolder()), once
    // transitions have run out.
    QString shot(const QString& name);
    // A second start of velmora on this profile with `link` as its argument, as a browser or the
    // desktop hands over a velmora:// link; waits until that start has ended.
    bool openLink(const QString& link, QString* error = nullptr);
    // A shot named after the running test ("failed-SUITE.NAME"), taken where a step failed.
    QString failureShot();
    // What the process wrote on standard error so far (for failure messages).
    QString errors();
    // The profile folder (home, data, config, runtime below it).
    QString profile() const { return m_profile.path(); }
    bool isRunning() const;
    // When the process was started (milliseconds since the epoch, this machine's clock).
    qint64 startedAtMs() const { return m_startedAtMs; }
    // Ends the process: closes its input, waits, kills it when it does not end.
    void stop();

    // Where walks put their screenshots: $VELMORA_WALK_SHOTS, else the build's walk-shots folder.
    static QString shotFolder();

private:
    QProcessEnvironment environment() const;

    Options m_options;
    QTemporaryDir m_profile;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_pending;
    QByteArray m_errors;
    // Answers still to come for commands whose answer came too late: the driver answers each
    // command once, in order, so the next that many are theirs, not the next command's.
    int m_owed = 0;
    qint64 m_startedAtMs = 0;
};

// Runs driver lines in order ("wait TEXT N" may take its N seconds); the first that does not
// answer "ok", with what velmora said.
::testing::AssertionResult walkLines(WalkedApp& app, const QStringList& lines);

// The title (else the text) of step `stepId` of lesson `lesson`, as its card shows it; a
// failure of the running test when the lesson has no such step.
QString lessonStepText(const QString& lesson, const char* stepId, bool title = true);
// Asks for the location until it starts with `prefix`.
::testing::AssertionResult walkToLocation(
    WalkedApp& app, const QString& prefix, int seconds = kBackendSeconds);
// The body of `reply` once it has finished, its HTTP status in `status` (0 when no answer came);
// the reply is released. Asleep between the reply's events, as a polling wait would take a core
// from the stand-in it waits for: the reply's manager must end a silent transfer (see
// patientManager).
QByteArray awaitReply(QNetworkReply* reply, int* status = nullptr);
// A manager whose requests a stand-in may answer as late as kBackendSeconds.
void patientManager(QNetworkAccessManager& manager);

// Signs in to the backend at `baseUrl` as `email` and reads `path` (a REST table query) as that
// user; a discarded value when the sign-in is refused or the backend does not answer within
// kBackendSeconds (the reason on standard error).
Json readAsUser(const QString& baseUrl, const QString& anonKey, const QString& email,
    const QString& password, const QString& path);
// The same for a write (`body` as JSON, the written rows answered), as a modified client sends
// it: `method` on `path` (REST table or "/rest/v1/rpc/..."), signed in as `email`.
Json sendAsUser(const QString& baseUrl, const QString& anonKey, const QString& email,
    const QString& password, const QByteArray& method, const QString& path, const Json& body);
// The newest mail of `kind` ("signup", "recovery") that `standin` sent to `email`, its link
// requested as a browser would (no redirect followed); the velmora:// target it sends the
// browser on, empty when there is none.
QString followMailLink(
    const test::StandinProcess& standin, const QString& email, const QString& kind);
// The first screens a new coach passes on `app` (see AppWalk::startAsNewCoach).
::testing::AssertionResult walkAsNewCoach(WalkedApp& app, const QString& activity);
// A drill of the built-in rugby library saved as a play of the user's own ("Save to my
// Playbook"); ends in the editor of the copy.
::testing::AssertionResult saveRugbyDrillToPlaybook(WalkedApp& app);
// A new account from the settings page (bottom navigation "Profile"): the sign-up tab's name,
// address, password twice and the terms, "Create Account"; ends on the e-mail verification page.
::testing::AssertionResult signUpFromSettings(
    WalkedApp& app, const QString& name, const QString& email, const QString& password);
// New top-level folders of the library, one per name, made through "Create Folder" (a banner's
// "Dismiss" first, when one shows); ends with the last one listed.
::testing::AssertionResult createLibraryFolders(WalkedApp& app, const QStringList& names);
// The sign-in tab's address and password and its Return; when `savesCodes`, the new recovery
// codes are saved ("I've Saved My Codes"). Ends once the location starts with `landing`.
::testing::AssertionResult signInOnTab(WalkedApp& app, const QString& email,
    const QString& password, bool savesCodes, const QString& landing = QStringLiteral("/settings"));

// A one-window walk: a stand-in per test executable, a new profile and a new `velmora` per
// test, started at what a new user sees first.
class AppWalk : public ::testing::Test {
protected:
    // The suite's stand-in confirms new addresses by itself.
    static void SetUpTestSuite();
    // For suites whose users confirm their address through the mailed link, as users of the
    // local stand-in do: a suite calls it from its own SetUpTestSuite.
    static void SetUpMailingSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    WalkedApp& app() { return *m_app; }
    static test::StandinProcess& standin() { return *s_current; }

    // The steps a user takes; each answers whether it worked and, when not, what velmora said.
    ::testing::AssertionResult click(const QString& text);
    ::testing::AssertionResult type(const QString& text);
    ::testing::AssertionResult key(const QString& name);
    // Waits end as soon as what they wait for is so; by default they wait as long as a backend
    // answer may take (kBackendSeconds), as much of what a walk waits for comes from one.
    ::testing::AssertionResult waitFor(const QString& text, int seconds = kBackendSeconds);
    ::testing::AssertionResult waitGone(const QString& text, int seconds = kBackendSeconds);
    // Waits until the location starts with `prefix`.
    ::testing::AssertionResult waitForLocation(
        const QString& prefix, int seconds = kBackendSeconds);
    QString location() { return m_app->location(); }
    // One driver line and its answer (see WalkedApp::send).
    QString send(const QString& line, int timeoutMs = 0) { return m_app->send(line, timeoutMs); }
    void shot(const QString& name) { m_app->shot(name); }
    QString folder() const { return m_app->profile(); }
    // The first screens a new coach passes: the activity, the role, the consent question
    // (declined); ends on the coach's home with the bottom navigation shown.
    ::testing::AssertionResult startAsNewCoach(const QString& activity = QStringLiteral("Soccer"));
    // From the bottom navigation's "Playbook" (its tour skipped), the create button's "New
    // Strategy" named `name` (the offered name when empty); ends in the editor of the new play.
    ::testing::AssertionResult newPlayFromPlaybook(const QString& name = {});
    // A new app on a further profile, for walks with two devices.
    std::unique_ptr<WalkedApp> secondApp(const QString& readyText);
    // A call on the stand-in's control port (journal, faults, SQL); its parsed answer.
    static Json control(const QByteArray& method, const QString& path, const Json& body = nullptr);
    // Signs in to the stand-in as `email` and reads `path` (a REST table query) as that user.
    static Json readAs(const QString& email, const QString& password, const QString& path);
    // The same, read again while the window runs until `holds` is true of the answer (what a
    // sync or a change the window sent must have left in the cloud) or kBackendSeconds pass;
    // the last answer.
    Json readAsUntil(const QString& email, const QString& password, const QString& path,
        const std::function<bool(const Json&)>& holds);
    // See sendAsUser (the suite's stand-in).
    static Json sendAs(const QString& email, const QString& password, const QByteArray& method,
        const QString& path, const Json& body);
    // See followMailLink (the suite's stand-in).
    static QString followMail(const QString& email, const QString& kind);
    // The stand-in's mails to `email` (the suite's stand-in).
    static Json outbox(const QString& email);
    // A new account from the settings page on `app`, confirmed through its mailed link (a
    // mailing suite); ends on the sign-in tab.
    static ::testing::AssertionResult signUpAndConfirm(
        WalkedApp& app, const QString& name, const QString& email, const QString& password);
    // How many requests the stand-in received whose target starts with `prefix`.
    static int requestsTo(const QString& prefix);
    // A profile against this executable's stand-in.
    static WalkedApp::Options walkOptions();
    // The text new users see first, which SetUp waits for.
    static QString firstScreenText();

    // "ok" expected from one driver line.
    ::testing::AssertionResult expectOk(const QString& command, int timeoutMs = 0);

private:
    static inline std::unique_ptr<test::StandinProcess> s_standin;
    static inline std::unique_ptr<test::StandinProcess> s_mailing;
    static inline test::StandinProcess* s_current = nullptr;
    std::unique_ptr<WalkedApp> m_app;
};

} // namespace velmora::testing
