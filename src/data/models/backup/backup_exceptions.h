#pragma once

#include <QString>

#include <exception>
#include <string>

namespace velmora {

// The failures of backup and restore: plain exceptions, apart from the application's coded
// family; the dialogs turn them into texts.
class BackupException : public std::exception {
public:
    const char* what() const noexcept override { return m_text.c_str(); }
    QString toString() const { return QString::fromStdString(m_text); }

protected:
    explicit BackupException(std::string text)
        : m_text(std::move(text))
    {
    }

private:
    std::string m_text;
};

enum class BackupProblem { notABackup, newerFormat, damaged };

class BackupFormatException : public BackupException {
public:
    explicit BackupFormatException(BackupProblem problem);
    BackupProblem problem() const { return m_problem; }

private:
    BackupProblem m_problem;
};

// A sealed archive was opened with a missing or wrong password (or its check value is broken:
// the two are not told apart).
class BackupPasswordException : public BackupException {
public:
    BackupPasswordException()
        : BackupException("BackupPasswordException")
    {
    }
};

// The chosen kinds hold nothing.
class BackupNothingToSaveException : public BackupException {
public:
    BackupNothingToSaveException()
        : BackupException("BackupNothingToSaveException")
    {
    }
};

} // namespace velmora
