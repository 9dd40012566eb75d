#pragma once

#include <QString>

#include <ostream>

// Readable QStrings in test failures; one definition for every test helper that wants it.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
