#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <string>

class QVariant;

namespace velmora {

// The small errors for programming and decoding faults. Their text forms are embedded in other
// messages, so they are fixed:
//   ArgumentError: "Invalid argument(s): <message>" (with a name: "Invalid argument(s) (<name>):
//                  <message>"; with the refused value: "Invalid argument (<name>): <message>:
//                  <value>", a text value in double quotes)
//   StateError:    "Bad state: <message>"
//   FormatError:   "FormatException: <message>" (with a source: "FormatException: <message>\n
//                  <source>")
//   RangeError:    "RangeError: <message>"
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
    // An error that also carries the value that was refused.
    static ArgumentError value(QVariant invalidValue, QString name, QString message);
    const QString& name() const { return m_name; }
    bool hasInvalidValue() const { return m_invalidValue != nullptr; }
    // Only when hasInvalidValue().
    const QVariant& invalidValue() const { return *m_invalidValue; }
    QString toString() const override;

private:
    QString m_name;
    // Shared so that copying the error stays cheap and cannot throw.
    std::shared_ptr<const QVariant> m_invalidValue;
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
