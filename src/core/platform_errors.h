#pragma once

#include <QString>

#include <exception>
#include <string>

namespace velmora {

// The small errors for programming and decoding faults. Their text forms are embedded in other
// messages, so they are fixed:
//   ArgumentError: "Invalid argument(s): <message>"   (with a name: "Invalid argument(s) (<name>):
//   <message>") StateError:    "Bad state: <message>" FormatError:   "FormatException: <message>"
//   (with a source: "FormatException: <message>\n<source>") RangeError:    "RangeError: <message>"
class PlatformError : public std::exception {
public:
    const char* what() const noexcept override { return m_utf8.c_str(); }
    const QString& message() const { return m_message; }
    virtual QString toString() const = 0;

protected:
    explicit PlatformError(QString message);
    void setText(const QString& text);

private:
    QString m_message;
    std::string m_utf8;
};

class ArgumentError : public PlatformError {
public:
    explicit ArgumentError(QString message, QString name = {});
    const QString& name() const { return m_name; }
    QString toString() const override;

private:
    QString m_name;
};

class StateError : public PlatformError {
public:
    explicit StateError(QString message);
    QString toString() const override;
};

class FormatError : public PlatformError {
public:
    explicit FormatError(QString message, QString source = {});
    const QString& source() const { return m_source; }
    QString toString() const override;

private:
    QString m_source;
};

class RangeError : public PlatformError {
public:
    explicit RangeError(QString message);
    QString toString() const override;
};

} // namespace velmora
