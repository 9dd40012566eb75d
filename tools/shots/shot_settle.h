#pragma once
// Settling a scene under a virtual clock.
#include "core/async/microtask_queue.h"
#include "core/async/task.h"
#include "core/async/virtual_scheduler.h"

#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <cstdio>

namespace velmora::shots {

// Microtasks and events until `task` is ready, for at most `Rounds` rounds; then its result.
template<int Rounds = 1000, typename T> T waitFor(Task<T> task)
{
    for (int i = 0; i < Rounds && !task.isReady(); ++i) {
        drainMicrotasks();
        QApplication::processEvents();
    }
    return task.result();
}

// The interface language switched, once its text tree (built off the window's thread) is in.
inline void switchLanguage(i18n::AppLocale locale)
{
    Task<i18n::AppLocale> switching = i18n::LocaleSettings::instance().setLocale(locale);
    QElapsedTimer waited;
    waited.start();
    while (!switching.isReady() && waited.elapsed() < 10000) {
        drainMicrotasks();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    (void)switching.result();
}

// Microtasks, a frame and 10 ms per round.
inline void settleScene(VirtualScheduler& scheduler, int rounds = 8)
{
    for (int i = 0; i < rounds; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        scheduler.advance(std::chrono::milliseconds(10));
        QApplication::processEvents();
    }
    drainMicrotasks();
}

// Microtasks and a frame per round, the clock standing; with `deferredDeletes` the widgets
// deleted later go each round too.
inline void settleFrames(VirtualScheduler& scheduler, int rounds = 6, bool deferredDeletes = false)
{
    for (int i = 0; i < rounds; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
        if (deferredDeletes)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Writes `window` as OUT/SCENE.png and prints its path; false (after saying why) when the file
// cannot be written.
inline bool writeShot(QWidget& window, const QString& out, const QString& scene)
{
    const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
    if (!window.grab().toImage().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace velmora::shots
