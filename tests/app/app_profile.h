/*
 * Prepares the folders and the environment that let a spawned application run apart from the real
 * user's files. Both functions take the same root, and makeProfileFolders() has to run before the
 * process starts, because the environment only names the folders.
 */
#pragma once

#include "app/answered_library.h"

// One profile of the application for tests that start real processes: its HOME and XDG
// folders, its environment, and a library whose user has already answered the first questions.

#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/consent/analytics_consent_service.h"
#include "data/services/init/data_initialization_service.h"
#include "data/services/safe/device_safe.h"
#include "platform/file_secure_storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace velmora::testing {

inline void makeProfileFolders(const QString& root)
{
    for (const char* sub : { "home", "data", "config", "runtime" })
        QDir().mkpath(root + QLatin1Char('/') + QString::fromLatin1(sub));
    // Owner-only access is what XDG_RUNTIME_DIR requires; mkpath() alone leaves the mode to the
    // umask.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Starts from the test's own environment and overrides single entries, so PATH and the like are
// inherited. With `configured` false the backend address is the placeholder of a project nobody
// has set up.
inline QProcessEnvironment profileEnvironment(const QString& root, bool configured = true)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SUPABASE_URL"),
        configured ? QStringLiteral("http://127.0.0.1:9")
                   : QStringLiteral("https://your-project-ref.supabase.co"));
    env.insert(QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("test-key"));
    // Replaces any inherited sanitizer options as a whole and turns off leak checking at exit.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

} // namespace velmora::testing
