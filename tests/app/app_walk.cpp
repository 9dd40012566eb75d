#include "app/app_walk.h"

#include "presentation/widgets/tutorial/tutorial_sequences.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>

namespace velmora::testing {
namespace {

// An answer slower than this is named on standard error.
constexpr qint64 kSlowAnswerMs = 10000;

// A DISPLAY that is set but empty counts as no display, and the walk then runs offscreen.
bool onDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace

WalkedApp::WalkedApp(Options options)
    : m_options(std::move(options))
{
}

// The process has to end before the members are destroyed, since it works in the folders of
// m_profile.
WalkedApp::~WalkedApp()
{
    stop();
}

// Later inserts replace earlier ones, so the order is the priority: the inherited environment,
// then the walk's settings, then the pairs from the options. English is forced because the
// commands find controls by their English text.
QProcessEnvironment WalkedApp::environment() const
{
    const QString root = m_profile.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    // Walks run side by side: a shared temporary folder let one app's cache clearing remove
    // another's export before it was delivered.
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
        onDisplay() ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SUPABASE_URL"), m_options.backendUrl);
    env.insert(QStringLiteral("SUPABASE_ANON_KEY"), m_options.anonKey);
    env.insert(QStringLiteral("VELMORA_WALK"), QStringLiteral("1"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    for (const QString& pair : m_options.environment) {
        // Splits at the first equals sign, so "A=b=c" sets A to "b=c". An entry with no sign, or
        // with nothing before it, is ignored.
        const qsizetype at = pair.indexOf(QLatin1Char('='));
        if (at > 0)
            env.insert(pair.left(at), pair.mid(at + 1));
    }
    return env;
}

// Starts the executable a second time on the same profile with the link as its argument. Success
// means that this second process ended by itself with exit code 0 within kBackendSeconds; it does
// not show that the first window has acted on the link, which the caller has to wait for.
bool WalkedApp::openLink(const QString& link, QString* error)
{
    QProcessEnvironment env = environment();
    // The second start only hands the link to the running window.
    env.remove(QStringLiteral("VELMORA_WALK"));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VELMORA_EXE), { link });
    QElapsedTimer clock;
    clock.start();
    while (second.state() != QProcess::NotRunning && clock.elapsed() < kBackendSeconds * 1000) {
        // Short waits let the test's own events run in between; one long wait would hold them up
        // until the process ended.
        second.waitForFinished(50);
        QCoreApplication::processEvents();
    }
    if (second.state() == QProcess::NotRunning && second.exitStatus() == QProcess::NormalExit
        && second.exitCode() == 0)
        return true;
    // The exit code and the output are read before the kill, which would change the exit state.
    if (error)
        *error = QStringLiteral("second start: %1 %2")
                     .arg(second.exitCode())
                     .arg(QString::fromUtf8(second.readAllStandardError().right(2000)));
    second.kill();
    second.waitForFinished(2000);
    return false;
}

// Returns true only once `readyText` is on screen, so the caller can send commands straight away.
// After a failed wait the process is left running, and stop() or the destructor ends it.
bool WalkedApp::start(const QString& readyText, QString* error, int seconds)
{
    const QString root = m_profile.path();
    for (const char* sub : { "home", "data", "config", "cache", "runtime", "tmp" })
        QDir().mkpath(root + QLatin1Char('/') + QString::fromLatin1(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QProcessEnvironment env = environment();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    m_startedAtMs = QDateTime::currentMSecsSinceEpoch();
    m_process->start(
        m_options.executable.isEmpty() ? QStringLiteral(VELMORA_EXE) : m_options.executable,
        m_options.arguments);
    if (!m_process->waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("velmora did not start: ") + m_process->errorString();
        return false;
    }
    // The command carries its own limit in seconds, and send() adds kBackendSeconds on top, so the
    // application normally reports a missing text itself before send() gives up.
    const QString answer = send(QStringLiteral("wait %1 %2").arg(readyText).arg(seconds));
    if (answer == QStringLiteral("ok"))
        return true;
    if (error)
        *error = QStringLiteral("first screen not shown (%1): %2").arg(answer, errors());
    return false;
}

// Writes one command and returns the answer that belongs to it. The command must not contain a
// line break, since the newline ends it. The reasons made up here ("not running", "exited",
// "timeout") have the same "fail " form as the application's own, so callers need one check for
// both. A `timeoutMs` below answerLimitMs() has no effect, because the larger limit counts.
QString WalkedApp::send(const QString& command, int timeoutMs)
{
    if (!isRunning())
        return QStringLiteral("fail not running");
    m_process->write(command.toUtf8() + '\n');
    const int limitMs = std::max(timeoutMs, answerLimitMs(command));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        // Only complete lines are taken. If "ok /set" arrives first and "tings\n" later, the first
        // part stays in m_pending until the newline comes, and the two are read as one answer.
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            // Other reports of the process may share its output.
            if (line == QStringLiteral("ok") || line.startsWith(QStringLiteral("ok "))
                || line.startsWith(QStringLiteral("fail "))) {
                // Commands that timed out may still be answered, and answers carry no number. If A
                // timed out, m_owed is 1: while B waits, A's late "ok" is dropped into m_errors,
                // m_owed falls to 0, and the next answer is B's. Without the count, later answers
                // would be matched to the wrong commands.
                if (m_owed > 0) {
                    --m_owed;
                    m_errors += "late answer: " + line.toUtf8() + '\n';
                    continue;
                }
                // What a busy machine slows down, named where a walk's output shows it.
                if (clock.elapsed() >= kSlowAnswerMs && line.startsWith(QStringLiteral("ok")))
                    std::fprintf(stderr, "walk: %s answered after %.1f s\n", qPrintable(command),
                        clock.elapsed() / 1000.0);
                return line;
            }
            // Kept for failure messages beside what the process wrote on standard error.
            m_errors += "stdout: " + line.toUtf8() + '\n';
        }
        // Tested after the buffered lines, so an answer that has already been read wins over the
        // exit.
        if (m_process->state() == QProcess::NotRunning)
            return QStringLiteral("fail exited");
        // The 50 ms bound keeps the time limit and the exit check working while the application is
        // silent. Both channels are emptied on each pass.
        m_process->waitForReadyRead(50);
        m_pending += m_process->readAllStandardOutput();
        m_errors += m_process->readAllStandardError();
        // The test's own events (its application object) keep flowing.
        QCoreApplication::processEvents();
    }
    // The command was written and may yet be answered, so the next call has to skip one answer.
    ++m_owed;
    return QStringLiteral("fail timeout");
}

// "ok /settings" gives "/settings". Any other answer gives an empty string, which no polling loop
// with a non-empty prefix takes for a match.
QString WalkedApp::location()
{
    const QString answer = send(QStringLiteral("location"));
    return answer.startsWith(QStringLiteral("ok ")) ? answer.mid(3) : QString();
}

// The answer is expected to be a failure and is dropped. The pause is made by the application, so
// when it is not running this returns at once without waiting.
void WalkedApp::settle(double seconds)
{
    // Waiting for a text nobody shows lets transitions and fades run out.
    send(QStringLiteral("wait \u0001 %1").arg(seconds));
}

// Returns the path of the picture, or an empty string if the application did not confirm it. The
// pause comes first so that a running transition is not caught halfway.
QString WalkedApp::shot(const QString& name)
{
    settle(1.5);
    QDir().mkpath(shotFolder());
    const QString file = QDir(shotFolder()).filePath(name + QStringLiteral(".png"));
    const QString answer = send(QStringLiteral("shot ") + file);
    return answer == QStringLiteral("ok") ? file : QString();
}

// Named after the running test, for example "failed-AppWalk.DeclinedConsentSendsNothing.png".
// Outside a test, such as during suite set-up, GoogleTest has no current test and the plain name
// is used.
QString WalkedApp::failureShot()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return shot(test ? QStringLiteral("failed-%1.%2")
                           .arg(QString::fromLatin1(test->test_suite_name()),
                               QString::fromLatin1(test->name()))
                     : QStringLiteral("failed"));
}

// Gives the last 4000 bytes of what has been collected: standard error, together with the stray
// output lines and late answers that send() put there. Nothing is cleared, so repeated calls
// return overlapping text.
QString WalkedApp::errors()
{
    if (m_process)
        m_errors += m_process->readAllStandardError();
    return QString::fromUtf8(m_errors.right(4000));
}

bool WalkedApp::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

// Asks first and forces later: standard input is closed and a terminate request sent, and only
// after 5 s is the process killed. Output not yet read is lost with the process object, so call
// errors() before this. A second call finds no process and does nothing.
void WalkedApp::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel();
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
}

// VELMORA_WALK_SHOTS redirects the pictures; unset or empty, they go to the build folder.
QString WalkedApp::shotFolder()
{
    const QString set = qEnvironmentVariable("VELMORA_WALK_SHOTS");
    return set.isEmpty() ? test::buildPath(QStringLiteral("walk-shots")) : set;
}

// Takes the wording from the tutorial definitions themselves, so a walk follows a changed text
// without being edited. An unknown step marks the test as failed but lets it go on with an empty
// string.
QString lessonStepText(const QString& lesson, const char* stepId, bool title)
{
    for (const TutorialStepDefinition& step : TutorialSequences::forTutorial(lesson))
        if (step.id == QLatin1String(stepId))
            return title ? step.title : step.text;
    ADD_FAILURE() << "no step " << stepId << " in " << lesson.toStdString();
    return QString();
}

// For texts that appear only after the backend has answered, where a short fixed limit would fail
// on a busy machine.
QString backendWait(const QString& text)
{
    return QStringLiteral("wait %1 %2").arg(text).arg(kBackendSeconds);
}

// The limit for a wait is its own seconds plus kBackendSeconds. The number is read after the last
// space, so "wait 2 v 1 Passing Drill 30" gives 30 s and the digits in the label do not matter. A
// wait with no number at its end gets the plain limit, as other commands do.
int answerLimitMs(const QString& line)
{
    if (line.startsWith(QStringLiteral("wait "))) {
        bool ok = false;
        const double seconds = line.mid(line.lastIndexOf(QLatin1Char(' ')) + 1).toDouble(&ok);
        if (ok)
            return int(seconds * 1000) + kBackendSeconds * 1000;
    }
    return kBackendSeconds * 1000;
}

::testing::AssertionResult walkLines(WalkedApp& app, const QStringList& lines)
{
    // Stops at the first answer that is not exactly "ok", because later lines depend on the screen
    // the earlier ones reached. A command that returns a value, such as "location", answers "ok
    // <value>" and would count as failed here.
    for (const QString& line : lines) {
        const QString answer = app.send(line);
        if (answer != QStringLiteral("ok")) {
            app.failureShot();
            return ::testing::AssertionFailure()
                << line.toStdString() << ": " << answer.toStdString() << "\n--- velmora said:\n"
                << app.errors().toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult walkToLocation(WalkedApp& app, const QString& prefix, int seconds)
{
    // Polls about five times a second. The match is by prefix, so "/settings" also accepts
    // "/settings?tab=1" and "/settings/team". With `seconds` at 0 the location is never asked for
    // and the result is a failure.
    QElapsedTimer clock;
    clock.start();
    QString now;
    while (clock.elapsed() < seconds * 1000) {
        now = app.location();
        if (now.startsWith(prefix))
            return ::testing::AssertionSuccess();
        app.settle(0.2);
    }
    return ::testing::AssertionFailure()
        << "location " << now.toStdString() << ", not " << prefix.toStdString();
}

::testing::AssertionResult walkAsNewCoach(WalkedApp& app, const QString& activity)
{
    // The consent question comes once, after the first role is chosen; nothing is collected.
    return walkLines(app,
        { QStringLiteral("click ") + activity, QStringLiteral("wait Continue as Coach 10"),
            QStringLiteral("click Continue as Coach"), QStringLiteral("wait Decline All 10"),
            QStringLiteral("click Decline All"), QStringLiteral("wait Profile 30") });
}

::testing::AssertionResult saveRugbyDrillToPlaybook(WalkedApp& app)
{
    return walkLines(app,
        { QStringLiteral("push /help?tab=library&activity=rugby&from=playbook"),
            QStringLiteral("wait 2 v 1 Passing Drill 30"),
            QStringLiteral("click 2 v 1 Passing Drill"),
            QStringLiteral("wait Save to my Playbook 10"),
            QStringLiteral("click Save to my Playbook"), QStringLiteral("wait More options 30") });
}

::testing::AssertionResult signUpFromSettings(
    WalkedApp& app, const QString& name, const QString& email, const QString& password)
{
    ::testing::AssertionResult done = walkLines(app,
        { QStringLiteral("click Profile"), QStringLiteral("wait Sign In 20"),
            QStringLiteral("click Sign In"), QStringLiteral("wait Sign Up 20"),
            QStringLiteral("click Sign Up"), QStringLiteral("wait Display Name (optional) 10"),
            QStringLiteral("click Display Name (optional)"), QStringLiteral("type ") + name,
            backendWait(QStringLiteral("Available!")), QStringLiteral("click Email"),
            QStringLiteral("type ") + email, QStringLiteral("click Password"),
            QStringLiteral("type ") + password, QStringLiteral("click Confirm Password"),
            QStringLiteral("type ") + password, QStringLiteral("click I agree to the"),
            QStringLiteral("click Create Account"),
            backendWait(QStringLiteral("Check Your Email")) });
    if (!done)
        return done;
    // The text has appeared by now; the route is checked as well, so that the walk is known to
    // stand on the verification page.
    return walkToLocation(app, QStringLiteral("/auth/verify-email"));
}

::testing::AssertionResult createLibraryFolders(WalkedApp& app, const QStringList& names)
{
    ::testing::AssertionResult done = walkLines(
        app, { QStringLiteral("push /strategy-browser"), QStringLiteral("wait Create Folder 30") });
    if (!done)
        return done;
    // The tour may or may not show. send() is used directly because walkLines() would take its
    // absence for a failure and save a picture; here it costs 3 s and the walk goes on.
    if (app.send(QStringLiteral("wait Dismiss 3")).startsWith(QStringLiteral("ok"))) {
        if (done = walkLines(app, { QStringLiteral("click Dismiss") }); !done)
            return done;
    }
    // One folder at a time: its name has to show before the next dialog is opened. An empty list
    // succeeds once the library is open.
    for (const QString& name : names) {
        done = walkLines(app,
            { QStringLiteral("click Create Folder"), QStringLiteral("wait Folder name 20"),
                QStringLiteral("click Folder name"), QStringLiteral("type ") + name,
                QStringLiteral("click Save"),
                QStringLiteral("wait ") + name + QStringLiteral(" 20") });
        if (!done)
            return done;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult signInOnTab(WalkedApp& app, const QString& email,
    const QString& password, bool savesCodes, const QString& landing)
{
    // Expects the sign-in page to be on its way to the screen, and waits for it rather than
    // opening it.
    QStringList lines { backendWait(QStringLiteral("Welcome Back")), QStringLiteral("click Email"),
        QStringLiteral("type ") + email, QStringLiteral("click Password"),
        QStringLiteral("type ") + password,
        // The password's Return signs in (the tab bar reads "Sign In" too).
        QStringLiteral("key Return") };
    // With `savesCodes` the recovery-codes page must appear or the walk fails; without it the page
    // is not looked for.
    if (savesCodes)
        lines += { backendWait(QStringLiteral("Save Your Recovery Codes")),
            QStringLiteral("click I've Saved My Codes") };
    ::testing::AssertionResult done = walkLines(app, lines);
    if (!done)
        return done;
    return walkToLocation(app, landing, kBackendSeconds);
}

// Blocks until the reply is finished and has no limit of its own, so the manager must have been
// through patientManager(), whose timeout cancels a silent request. `status` is 0 when no HTTP
// answer came. The reply is deleted only later by the event loop, so a caller may still read its
// headers right after this returns.
QByteArray awaitReply(QNetworkReply* reply, int* status)
{
    while (!reply->isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (reply->error() == QNetworkReply::OperationCanceledError)
        std::fprintf(stderr, "walk: no answer to %s within %d s\n", qPrintable(reply->url().path()),
            kBackendSeconds);
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// Every manager whose replies go to awaitReply() needs this; it is the only thing that ends the
// wait for a backend that does not answer.
void patientManager(QNetworkAccessManager& manager)
{
    manager.setTransferTimeout(kBackendSeconds * 1000);
}

Json AppWalk::control(const QByteArray& method, const QString& path, const Json& body)
{
    QNetworkAccessManager manager;
    patientManager(manager);
    QNetworkRequest request(QUrl(s_current->controlUrl() + path));
    request.setRawHeader("Authorization", "Bearer " + s_current->controlToken().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray payload
        = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    // Parsing without exceptions: an empty or malformed answer becomes a discarded value, so
    // callers test is_array() or is_object() before they use it.
    return Json::parse(
        awaitReply(manager.sendCustomRequest(request, method, payload)).toStdString(), nullptr,
        false);
}

Json readAsUser(const QString& baseUrl, const QString& anonKey, const QString& email,
    const QString& password, const QString& path)
{
    return sendAsUser(baseUrl, anonKey, email, password, "GET", path, nullptr);
}

// Signs in anew on each call and sends the request with the token it gets, so row access is judged
// as for that user. A failed sign-in is printed and gives a discarded value, not an empty list,
// which lets a caller tell "no rows" from "not signed in".
Json sendAsUser(const QString& baseUrl, const QString& anonKey, const QString& email,
    const QString& password, const QByteArray& method, const QString& path, const Json& body)
{
    QNetworkAccessManager manager;
    patientManager(manager);
    QNetworkRequest signIn(QUrl(baseUrl + "/auth/v1/token?grant_type=password"));
    signIn.setRawHeader("apikey", anonKey.toUtf8());
    signIn.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray credentials = QByteArray::fromStdString(
        Json { { "email", email.toStdString() }, { "password", password.toStdString() } }.dump());
    int status = 0;
    const QByteArray answer = awaitReply(manager.post(signIn, credentials), &status);
    const Json session = Json::parse(answer.toStdString(), nullptr, false);
    if (!session.is_object() || !session.contains("access_token")) {
        std::fprintf(stderr, "walk: the sign-in of %s answered %d %s\n", qPrintable(email), status,
            answer.left(300).constData());
        return Json(Json::value_t::discarded);
    }
    QNetworkRequest request(QUrl(baseUrl + path));
    request.setRawHeader("apikey", anonKey.toUtf8());
    request.setRawHeader("Authorization",
        "Bearer " + QByteArray::fromStdString(session["access_token"].get<std::string>()));
    // A null body selects a plain GET, and `method` is not used then.
    if (body.is_null())
        return Json::parse(awaitReply(manager.get(request)).toStdString(), nullptr, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Asks for the changed rows in the answer. By default a write returns an empty body, which
    // would parse to a discarded value.
    request.setRawHeader("Prefer", "return=representation");
    return Json::parse(awaitReply(manager.sendCustomRequest(
                                      request, method, QByteArray::fromStdString(body.dump())))
                           .toStdString(),
        nullptr, false);
}

QString followMailLink(
    const test::StandinProcess& standin, const QString& email, const QString& kind)
{
    QNetworkAccessManager http;
    patientManager(http);
    QNetworkRequest ask(QUrl(standin.controlUrl() + QStringLiteral("/outbox?email=")
        + QString::fromLatin1(QUrl::toPercentEncoding(email))));
    ask.setRawHeader("Authorization", "Bearer " + standin.controlToken().toUtf8());
    const Json parsed = Json::parse(awaitReply(http.get(ask)).toStdString(), nullptr, false);
    if (!parsed.is_array())
        return QString();
    std::string link;
    // No break on a match: with several mails of the same kind, the last one in the list is
    // followed.
    for (const Json& mail : parsed) {
        if (mail.is_object() && mail.value("kind", "") == kind.toStdString())
            link = mail.value("link", "");
    }
    if (link.empty())
        return QString();
    QNetworkRequest open(QUrl(QString::fromStdString(link)));
    // The redirect itself is the result. If it were followed, the final reply would no longer
    // carry the Location that is returned below.
    open.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = http.get(open);
    awaitReply(reply);
    return QString::fromUtf8(reply->rawHeader("Location"));
}

Json AppWalk::readAs(const QString& email, const QString& password, const QString& path)
{
    return readAsUser(s_current->baseUrl(), s_current->anonKey(), email, password, path);
}

// Reads at least once, then every half second until `holds` is true or the time is up. The last
// rows are returned either way, so the test must still check them. `holds` also gets the discarded
// value of a failed read and has to cope with it.
Json AppWalk::readAsUntil(const QString& email, const QString& password, const QString& path,
    const std::function<bool(const Json&)>& holds)
{
    QElapsedTimer clock;
    clock.start();
    Json rows = readAs(email, password, path);
    while (!holds(rows) && clock.elapsed() < kBackendSeconds * 1000) {
        m_app->settle(0.5);
        rows = readAs(email, password, path);
    }
    return rows;
}

Json AppWalk::sendAs(const QString& email, const QString& password, const QByteArray& method,
    const QString& path, const Json& body)
{
    return sendAsUser(
        s_current->baseUrl(), s_current->anonKey(), email, password, method, path, body);
}

// Counts by prefix, so "/rest/v1/rpc/ingest_events" also matches the same target with a query. It
// goes over all that the journal holds, not just the requests of the present test.
int AppWalk::requestsTo(const QString& prefix)
{
    const Json all = control("GET", QStringLiteral("/journal"));
    // Accepts both an object with "entries" and a bare list.
    const Json& entries = all.is_object() && all.contains("entries") ? all["entries"] : all;
    int count = 0;
    for (const Json& entry : entries) {
        if (entry.is_object()
            && QString::fromStdString(entry.value("target", std::string())).startsWith(prefix))
            ++count;
    }
    return count;
}

WalkedApp::Options AppWalk::walkOptions()
{
    WalkedApp::Options options;
    options.backendUrl = s_current->baseUrl();
    options.anonKey = s_current->anonKey();
    return options;
}

namespace {

void startOnce(std::unique_ptr<test::StandinProcess>& standin, bool autoconfirm)
{
    if (standin)
        return;
    test::StandinProcess::Options options;
    options.autoconfirm = autoconfirm;
    standin = std::make_unique<test::StandinProcess>(options);
    QString error;
    if (!standin->start(&error)) {
        standin.reset();
        ADD_FAILURE() << "stand-in: " << error.toStdString();
    }
}

} // namespace

void AppWalk::SetUpTestSuite()
{
    startOnce(s_standin, true);
    s_current = s_standin.get();
}

// The counterpart for suites that follow confirmation mails: accounts are not confirmed
// automatically here. It has its own process, so both kinds can run in one test program, and
// s_current, which owns nothing, points to the one in use.
void AppWalk::SetUpMailingSuite()
{
    startOnce(s_mailing, false);
    s_current = s_mailing.get();
}

QString AppWalk::followMail(const QString& email, const QString& kind)
{
    return followMailLink(*s_current, email, kind);
}

Json AppWalk::outbox(const QString& email)
{
    return control("GET",
        QStringLiteral("/outbox?email=") + QString::fromLatin1(QUrl::toPercentEncoding(email)));
}

::testing::AssertionResult AppWalk::signUpAndConfirm(
    WalkedApp& app, const QString& name, const QString& email, const QString& password)
{
    if (auto done = signUpFromSettings(app, name, email, password); !done)
        return done;
    // The outbox is asked once, without polling; this works because the walk has by now reached
    // the page that follows a finished sign-up.
    if (followMail(email, QStringLiteral("signup")).isEmpty())
        return ::testing::AssertionFailure() << "no confirmation mail for " << email.toStdString();
    // The verification page asks the backend every 5 s whether the address is confirmed.
    return walkLines(app, { backendWait(QStringLiteral("Welcome Back")) });
}

void AppWalk::TearDownTestSuite() { }

// A fatal failure here makes GoogleTest skip the test body, so tests can rely on m_app showing the
// first screen.
void AppWalk::SetUp()
{
    ASSERT_TRUE(s_current) << "no stand-in";
    m_app = std::make_unique<WalkedApp>(walkOptions());
    QString error;
    ASSERT_TRUE(m_app->start(firstScreenText(), &error)) << error.toStdString();
}

void AppWalk::TearDown()
{
    m_app.reset();
}

// A further application on the same backend, as a second device would be. A failed start marks the
// test as failed but still returns the object, so the pointer is never null.
std::unique_ptr<WalkedApp> AppWalk::secondApp(const QString& readyText)
{
    auto app = std::make_unique<WalkedApp>(walkOptions());
    QString error;
    EXPECT_TRUE(app->start(readyText, &error)) << error.toStdString();
    return app;
}

QString AppWalk::firstScreenText()
{
    return QStringLiteral("Choose your activity");
}

::testing::AssertionResult AppWalk::startAsNewCoach(const QString& activity)
{
    return walkAsNewCoach(*m_app, activity);
}

::testing::AssertionResult AppWalk::newPlayFromPlaybook(const QString& name)
{
    // Works only on the first visit to the library, since a tour that does not appear ends the
    // walk as a failure. Each step returns its own failure, so the message names the command that
    // went wrong.
    if (auto step = click(QStringLiteral("Playbook")); !step)
        return step;
    // The library's first-visit tour is dismissed by its pill.
    if (auto step = waitFor(QStringLiteral("Dismiss")); !step)
        return step;
    if (auto step = click(QStringLiteral("Dismiss")); !step)
        return step;
    if (auto step = click(QStringLiteral("Create")); !step)
        return step;
    // The create button's fan opens before its entries take a click.
    m_app->settle(0.6);
    if (auto step = click(QStringLiteral("New Strategy")); !step)
        return step;
    if (auto step = waitFor(QStringLiteral("Cancel")); !step)
        return step;
    // The field is selected first so that typing replaces the proposed name; an empty `name` keeps
    // the proposal.
    if (!name.isEmpty()) {
        if (auto step = key(QStringLiteral("Ctrl+A")); !step)
            return step;
        if (auto step = type(name); !step)
            return step;
    }
    if (auto step = key(QStringLiteral("Return")); !step)
        return step;
    // The dialog must be gone before the caller's next click, which could otherwise land on it.
    return waitGone(QStringLiteral("Cancel"));
}

::testing::AssertionResult AppWalk::expectOk(const QString& command, int timeoutMs)
{
    // The fixture's single commands end here, so a failed one leaves a picture and the
    // application's own output in the test report.
    const QString answer = m_app->send(command, timeoutMs);
    if (answer == QStringLiteral("ok"))
        return ::testing::AssertionSuccess();
    m_app->failureShot();
    return ::testing::AssertionFailure()
        << command.toStdString() << ": " << answer.toStdString() << "\n--- velmora said:\n"
        << m_app->errors().toStdString();
}

::testing::AssertionResult AppWalk::click(const QString& text)
{
    return expectOk(QStringLiteral("click ") + text);
}

::testing::AssertionResult AppWalk::type(const QString& text)
{
    return expectOk(QStringLiteral("type ") + text);
}

::testing::AssertionResult AppWalk::key(const QString& name)
{
    return expectOk(QStringLiteral("key ") + name);
}

::testing::AssertionResult AppWalk::waitFor(const QString& text, int seconds)
{
    return expectOk(QStringLiteral("wait %1 %2").arg(text).arg(seconds));
}

::testing::AssertionResult AppWalk::waitGone(const QString& text, int seconds)
{
    // The driver waits for what appears; what goes is asked for until it is gone.
    const QString gone = QStringLiteral("fail not shown ") + text;
    // Asks with a wait of 0 seconds, which answers at once. Only the exact "fail not shown <text>"
    // counts as gone: a process that has ended answers "fail not running" and is not mistaken for
    // a text that disappeared. The last answer goes into the failure message.
    QElapsedTimer clock;
    clock.start();
    QString answer;
    while (clock.elapsed() < seconds * 1000) {
        answer = m_app->send(QStringLiteral("wait %1 0").arg(text));
        if (answer == gone)
            return ::testing::AssertionSuccess();
        m_app->settle(0.2);
    }
    return ::testing::AssertionFailure()
        << text.toStdString() << " still shown: " << answer.toStdString();
}

::testing::AssertionResult AppWalk::waitForLocation(const QString& prefix, int seconds)
{
    // Keeps the last location seen for the message, so a failure tells where the walk got stuck.
    QElapsedTimer clock;
    clock.start();
    QString now;
    while (clock.elapsed() < seconds * 1000) {
        now = m_app->location();
        if (now.startsWith(prefix))
            return ::testing::AssertionSuccess();
        m_app->settle(0.2);
    }
    return ::testing::AssertionFailure()
        << "location " << now.toStdString() << ", not " << prefix.toStdString();
}

} // namespace velmora::testing
