#pragma once

#include "core/async/microtask_queue.h"
#include "core/async/task.h"
#include "data/repositories/storage/storage_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmora::testing {

// Runs the event loop and the microtasks until `task` is done (20 s at most); its result.
template<typename T> T finishWalkTask(Task<T> task)
{
    QElapsedTimer timer;
    timer.start();
    while (!task.isReady() && timer.elapsed() < 20000) {
        drainMicrotasks();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return task.result();
}

// Opens the library a `velmora` process keeps under the home folder `root` (its boxes and the
// key in the data folder's secure storage, made on first use), hands it to `edit`, then flushes
// and closes every box so the next process finds the change. The consent question counts as
// answered.
void editWalkLibrary(const QString& root, const std::function<void(StorageRepository&)>& edit);

// One-window walks: the real `velmora` executable with its own HOME and XDG folders, driven by
// the walk driver's lines on standard input (VELMORA_WALK=1). The window uses the test's
// platform (xcb under xvfb-run). Each command's answer is its "ok" or "fail" line.
class AppWalk : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder holding the process's home, data, config and runtime folders.
    QString root() const { return m_dir.path(); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    // A library whose user chose `activity`, the coach role and answered the consent question;
    // `more` adds to it before the process starts.
    void prepareCoachLibrary(
        const QString& activity, const std::function<void(StorageRepository&)>& more = {});
    void start();
    // Ends the process (it keeps no unsaved state the walk needs: the boxes write through).
    void stop();
    // Sends one command and returns its answer line, or "timeout".
    QString send(const QString& line, int limitMs = 30000);
    // "ok" expected; the failure names the command.
    void expectOk(const QString& line, int limitMs = 30000);
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
};

} // namespace velmora::testing
