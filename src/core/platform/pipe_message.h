#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The message a later start sends to the running instance: its command-line arguments as one
// UTF-8 JSON array of strings, shorter than 16,384 bytes.
struct PipeMessage {
    static constexpr qsizetype kLimitBytes = 16384;

    // The arguments as the JSON array.
    static QByteArray encode(const QStringList& arguments);
    // The list a received message carries, each element as text (a string as it is, any other
    // value as its JSON text); nothing for a message that is too long, not JSON or not a list.
    static std::optional<QStringList> decode(const QByteArray& message);
};

} // namespace velmora
