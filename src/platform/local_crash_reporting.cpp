#include "platform/local_crash_reporting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

LocalCrashReporting::LocalCrashReporting(QString outboxPath)
    : m_outbox(std::move(outboxPath))
{
}

QString LocalCrashReporting::defaultOutbox()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("crash_outbox.log"));
}

void LocalCrashReporting::recordFatal(const QString& report)
{
    append(report);
}

void LocalCrashReporting::recordError(const QString& report)
{
    append(report);
}

void LocalCrashReporting::append(const QString& report)
{
    if (!m_enabled)
        return;
    QDir().mkpath(QFileInfo(m_outbox).absolutePath());
    const int fd = ::open(
        QFile::encodeName(m_outbox).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    const QByteArray line = report.toUtf8() + '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
}

} // namespace velmora
