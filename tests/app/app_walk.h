#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::testing {

// One walk through the real window: the `velmora` program itself, started with a temporary
// HOME and XDG folders (so its boxes are real and its own) and its line driver on, on the X
// display when there is one (the walks run under xvfb-run) and offscreen otherwise. Each step
// is a driver line; the answer is read back before the next step goes.
class AppWalk : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends one driver line and returns its answer ("ok ..." or "fail ..."); "fail timeout"
    // when none came within `limitMs`.
    QString send(const QString& line, int limitMs = 30000);
    // The steps a user takes; each reports what failed.
    ::testing::AssertionResult click(const QString& text);
    ::testing::AssertionResult waitFor(const QString& text, int seconds = 20);
    ::testing::AssertionResult type(const QString& text);
    QString location();
    // Writes the window to OUT/NAME.png under the build's walk folder (for a look afterwards).
    void shot(const QString& name);
    // Waits until the location starts with `prefix`.
    ::testing::AssertionResult waitForLocation(const QString& prefix, int seconds = 20);

    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_pending;
};

} // namespace velmora::testing
