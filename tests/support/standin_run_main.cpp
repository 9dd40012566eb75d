// standin_run COMMAND [ARGS...]: starts a backend stand-in on its own database clone, runs the
// command with SUPABASE_URL, SUPABASE_ANON_KEY, STANDIN_CONTROL_URL and STANDIN_CONTROL_TOKEN
// set, stops the stand-in and exits with the command's status.
#include "support/standin_process.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: standin_run COMMAND [ARGS...]\n");
        return 2;
    }
    velmora::test::StandinProcess standin;
    QString error;
    if (!standin.start(&error)) {
        std::fprintf(stderr, "standin_run: %s\n", qPrintable(error));
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SUPABASE_URL", standin.baseUrl());
    env.insert("SUPABASE_ANON_KEY", standin.anonKey());
    env.insert("STANDIN_CONTROL_URL", standin.controlUrl());
    env.insert("STANDIN_CONTROL_TOKEN", standin.controlToken());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString program = args.takeFirst();
    child.start(program, args);
    if (!child.waitForStarted(30000)) {
        std::fprintf(stderr, "standin_run: cannot start %s\n", qPrintable(program));
        return 1;
    }
    child.waitForFinished(-1);
    const int code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    standin.stop();
    return code;
}
