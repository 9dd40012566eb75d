#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora::updater {

// One file of a package: its name inside the archive, its bytes and its Unix mode bits.
struct PackageEntry {
    QString name;
    QByteArray bytes;
    unsigned mode = 0644;
};

// Every file entry of a ZIP package, in archive order. Refuses (an error text) an archive that
// cannot be read, or an entry that is absolute, holds a ".." component, a backslash, or is a link.
struct ReadPackage {
    std::vector<PackageEntry> entries;
    QString error;
};
ReadPackage readPackage(const QString& path);

// Writes `entries` as a ZIP archive at `path` (through a temporary file and a rename). Returns an
// error text, empty on success.
QString writePackage(const QString& path, const std::vector<PackageEntry>& entries);

// Whether an entry name stays inside the folder it is extracted to.
bool safeEntryName(const QString& name);

// The value after `name` among a tool's arguments, if any.
std::optional<QString> optionValue(const QStringList& arguments, const QString& name);

// Writes "PROGRAM: TEXT" to standard error; returns the tools' failure status.
int failWith(const char* program, const QString& text);

} // namespace velmora::updater
