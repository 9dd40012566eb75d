// velmora-standin: the backend stand-in server. Secrets come from the environment
// (VELMORA_STANDIN_JWT_SECRET, VELMORA_STANDIN_CONTROL_TOKEN, VELMORA_STANDIN_ANON_KEY); any
// that is missing is made at random for this run. Prints one READY line once it listens.
#include "standin/jwt.h"
#include "standin/server.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to end 1 and the event loop watches end 0.
int g_signalPipe[2] = { -1, -1 };

// Runs in signal context, where Qt calls are not allowed; write is async-signal-safe, so one byte
// wakes the event loop and the real work happens there.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// An unset variable and an empty one both give an empty string, so main treats them alike.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Returns the exit status, so that callers can print the text and leave in one statement.
int usage()
{
    std::fprintf(stderr,
        "usage: velmora-standin --socket-dir DIR [--database NAME] [--port N]\n"
        "       [--control-port N] [--public-url URL] [--autoconfirm]\n"
        "       [--access-token-lifetime SECONDS] [--bcrypt-cost N]\n"
        "       [--email-interval SECONDS] [--allow-redirect URL]...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The plain Unix event dispatcher: fewer system calls per turn than the GLib one.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    velmora::standin::StandinSettings s;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // Takes the option's value and moves i onto it, so the loop does not read the value as an
        // option. With "--port 8080" at 1 and 2, next leaves i at 2 and the loop goes on at 3. An
        // option that ends the list without its value exits with the usage text.
        auto next = [&]() -> std::string {
            if (i + 1 >= args.size()) {
                std::exit(usage());
            }
            return args[++i].toStdString();
        };
        if (a == "--socket-dir") {
            s.socketDir = next();
        } else if (a == "--database") {
            s.database = next();
        } else if (a == "--port") {
            s.port = static_cast<unsigned short>(std::stoi(next()));
        } else if (a == "--control-port") {
            s.controlPort = static_cast<unsigned short>(std::stoi(next()));
        } else if (a == "--public-url") {
            s.publicUrl = next();
        } else if (a == "--autoconfirm") {
            s.autoconfirm = true;
        } else if (a == "--access-token-lifetime") {
            s.accessTokenLifetimeSeconds = std::stoi(next());
        } else if (a == "--bcrypt-cost") {
            s.bcryptCost = std::stoi(next());
        } else if (a == "--email-interval") {
            s.emailIntervalSeconds = std::stoi(next());
        } else if (a == "--allow-redirect") {
            // May be given several times; each use adds one entry.
            s.redirectAllowList.push_back(next());
        } else {
            return usage();
        }
    }
    // The socket directory is the one option that must be given.
    if (s.socketDir.empty()) {
        return usage();
    }
    s.jwtSecret = env("VELMORA_STANDIN_JWT_SECRET");
    s.controlToken = env("VELMORA_STANDIN_CONTROL_TOKEN");
    s.anonKey = env("VELMORA_STANDIN_ANON_KEY");
    if (s.jwtSecret.empty()) {
        // 48 random bytes become 64 base64 characters.
        s.jwtSecret = velmora::standin::randomToken(48);
    }
    if (s.controlToken.empty()) {
        s.controlToken = velmora::standin::randomToken(24);
    }
    if (s.anonKey.empty()) {
        std::string key = velmora::standin::randomToken(32);
        // Leaves only letters and digits. 32 bytes give 43 characters, so some can be dropped
        // before the cut to 31; substr accepts a shorter rest.
        std::erase_if(key, [](char c) { return c == '-' || c == '_'; });
        s.anonKey = "sb_publishable_" + key.substr(0, 31);
    }

    velmora::standin::StandinServer server(s);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "velmora-standin: %s\n", error.c_str());
        return 1;
    }
    // SIGTERM and SIGINT end the event loop, so that connections close cleanly.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        // The pair must exist before the handlers are installed, since a signal may arrive right
        // after that. The application owns the notifier.
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    // The ports are asked from the running server, not copied from the options.
    std::printf("READY port=%u control_port=%u control_token=%s anon_key=%s\n", server.port(),
        server.controlPort(), s.controlToken.c_str(), s.anonKey.c_str());
    // Output to a pipe is block-buffered, and exec does not return until shutdown, so without the
    // flush a waiting parent process would not see the line.
    std::fflush(stdout);
    return app.exec();
}
