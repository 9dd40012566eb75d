#include "platform/xdg_url_scheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace velmora {

namespace {
const QString kDesktopFile = QStringLiteral("velmora-url.desktop");
const QString kMimeType = QStringLiteral("x-scheme-handler/velmora");
const QString kDefaultGroup = QStringLiteral("[Default Applications]");

QString homeBased(const char* variable, const char* fallback)
{
    const QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return set;
    return QDir::home().filePath(QString::fromLatin1(fallback));
}

bool writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The mimeapps.list text with our default line set (or removed when `set` is false), every
// other line kept as it was.
QString withDefaultLine(const QString& existing, bool set)
{
    QStringList lines = existing.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const QString ours = kMimeType + QLatin1Char('=') + kDesktopFile;
    qsizetype group = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == kDefaultGroup) {
            group = i;
            break;
        }
    }
    const auto isOurKey = [](const QString& line) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        return eq > 0 && line.left(eq).trimmed() == kMimeType;
    };
    if (group < 0) {
        if (!set)
            return existing;
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(kDefaultGroup);
        lines.append(ours);
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    qsizetype end = group + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('[')))
        ++end;
    bool placed = false;
    for (qsizetype i = group + 1; i < end;) {
        if (isOurKey(lines[i])) {
            if (set && !placed) {
                lines[i] = ours;
                placed = true;
                ++i;
            } else {
                lines.removeAt(i);
                --end;
            }
        } else {
            ++i;
        }
    }
    if (set && !placed)
        lines.insert(group + 1, ours);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
} // namespace

XdgUrlScheme::XdgUrlScheme(QString executable)
    : m_executable(std::move(executable))
{
}

QString XdgUrlScheme::desktopFilePath() const
{
    return QDir(homeBased("XDG_DATA_HOME", ".local/share"))
        .filePath(QStringLiteral("applications/") + kDesktopFile);
}

QString XdgUrlScheme::mimeAppsPath() const
{
    return QDir(homeBased("XDG_CONFIG_HOME", ".config")).filePath(QStringLiteral("mimeapps.list"));
}

QString XdgUrlScheme::quoteExecArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The Exec value is itself a string value, whose own escape rules double each backslash.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

QString XdgUrlScheme::execLine() const
{
    QString executable = m_executable;
    if (executable.isEmpty())
        executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return QStringLiteral("Exec=") + quoteExecArgument(executable) + QStringLiteral(" %u");
}

void XdgUrlScheme::registerScheme()
{
    try {
        const QString exec = execLine();
        const QString current = readText(desktopFilePath());
        const bool entryCurrent = current.split(QLatin1Char('\n')).contains(exec);
        if (!entryCurrent) {
            const QString entry = QStringLiteral("[Desktop Entry]\n"
                                                 "Type=Application\n"
                                                 "Name=Velmora\n"
                                                 "NoDisplay=true\n")
                + exec
                + QStringLiteral("\nMimeType=x-scheme-handler/velmora;\n"
                                 "Terminal=false\n");
            if (!writeText(desktopFilePath(), entry))
                return;
        }
        const QString list = readText(mimeAppsPath());
        const QString updated = withDefaultLine(list, true);
        if (updated != list)
            writeText(mimeAppsPath(), updated);
    } catch (...) {
    }
}

void XdgUrlScheme::unregisterScheme()
{
    try {
        QFile::remove(desktopFilePath());
        const QString list = readText(mimeAppsPath());
        if (!list.isEmpty()) {
            const QString updated = withDefaultLine(list, false);
            if (updated != list)
                writeText(mimeAppsPath(), updated);
        }
    } catch (...) {
    }
}

} // namespace velmora
