#pragma once

#include <QString>

namespace velmora {

// A copy of the secure storage's one data file ("<file>.bak", written through "<file>.bak.tmp"),
// from which a missing or empty data file is restored. Both files hold the secrets in the same
// form as the data file, so they are owner-only (0600). Every failure of its own file work is
// ignored. UI thread.
class SecureStorageBackup {
public:
    // An empty path switches the backup off.
    explicit SecureStorageBackup(QString dataFilePath);

    const QString& dataFile() const { return m_dataFile; }
    QString copyPath() const { return m_dataFile + QStringLiteral(".bak"); }
    QString tempCopyPath() const { return m_dataFile + QStringLiteral(".bak.tmp"); }
    bool isSwitchedOff() const { return m_switchedOff; }
    void switchOff() { m_switchedOff = true; }

    // Copies the copy over a data file that is missing or empty; whether it did.
    bool restoreIfMissing();
    // Brings the copy up to date (always after a change; otherwise only when it is missing or
    // older than the data file); removes it when the data file is missing or empty.
    void refresh(bool changed);
    // Removes the copy and the temporary copy.
    void drop();

private:
    QString m_dataFile;
    bool m_switchedOff = false;
};

// Writes `bytes` to `path` as an owner-only file (created 0600, existing files set to 0600);
// false on any failure.
bool writeOwnerOnlyFile(const QString& path, const QByteArray& bytes);

} // namespace velmora
