#pragma once

// What the benchmarks against the backend stand-in share: pumping the event loop and the
// microtasks until a task is done, and the application, its scheduler and a stand-in with one
// freshly signed-up account.

#include "core/async/microtask_queue.h"
#include "core/async/qt_scheduler.h"
#include "core/async/task.h"
#include "data/network/transport/resilient_http_client.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "support/standin_process.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace velmora::bench {

template<typename Done> void pumpUntil(Done done)
{
    while (!done()) {
        // Without a time limit: the limited overload never waits, and a busy pump would share
        // the core with the stand-in it waits for.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Objects released from here (outside any event, such as the bare replies below) are
        // deleted as the application's running loop deletes them: processEvents alone keeps
        // them queued, and every later pass of the queue walks over all of them again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainMicrotasks();
    }
}

// A request sent by hand (the bare roads the client's are measured against), waited for: its
// status and body. The reply is released.
struct BareAnswer {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    QByteArray body;
};
inline BareAnswer awaitReply(QNetworkReply* reply)
{
    bool finished = false;
    QObject::connect(reply, &QNetworkReply::finished, [&finished] { finished = true; });
    pumpUntil([&] { return finished; });
    BareAnswer answer { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        reply->error(), reply->errorString(), reply->readAll() };
    reply->deleteLater();
    return answer;
}

template<typename T> T awaitTask(Task<T> task)
{
    pumpUntil([&] { return task.isReady(); });
    return task.result();
}

// The application with the event-loop scheduler current, a running stand-in and a client signed
// in to a new account named after `prefix` and the process id. `ok()` is false (the reason
// printed) when the stand-in did not start. One per benchmark's main().
struct StandinSession {
    QCoreApplication app;
    QtScheduler scheduler;
    ScopedCurrentScheduler current { scheduler };
    test::StandinProcess standin;
    ResilientHttpClient http;
    std::unique_ptr<BackendClient> client;
    QString userId;

    StandinSession(int& argc, char** argv, const char* prefix)
        : app(argc, argv)
    {
        QString error;
        if (!standin.start(&error)) {
            std::fprintf(stderr, "cannot start the stand-in: %s\n", qPrintable(error));
            return;
        }
        client = std::make_unique<BackendClient>(QUrl(standin.baseUrl()), standin.anonKey(), http);
        const QString email
            = QStringLiteral("%1-%2@example.test").arg(QLatin1String(prefix)).arg(::getpid());
        awaitTask(client->auth().signUp(email, QStringLiteral("bench-password-9")));
        userId = client->auth().currentSession()->userId();
    }
    bool ok() const { return client != nullptr; }
};

} // namespace velmora::bench
