/*
 * Turns a list of command-line arguments into one JSON message and back. The two directions are
 * not symmetric: encoding applies no length limit, while decoding refuses messages of 16,384 bytes
 * or more.
 */
#include "core/platform/pipe_message.h"

#include <nlohmann/json.hpp>

namespace velmora {

QByteArray PipeMessage::encode(const QStringList& arguments)
{
    nlohmann::json list = nlohmann::json::array();
    for (const QString& argument : arguments)
        list.push_back(argument.toStdString());
    return QByteArray::fromStdString(list.dump());
}

std::optional<QStringList> PipeMessage::decode(const QByteArray& message)
{
    if (message.size() >= kLimitBytes)
        return std::nullopt;
    // With exceptions switched off, malformed input yields a discarded value, which the next check
    // turns into nullopt.
    const nlohmann::json parsed = nlohmann::json::parse(
        message.constData(), message.constData() + message.size(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return std::nullopt;
    QStringList out;
    // For example, ["a", 5, null] gives the texts a, 5 and null.
    for (const nlohmann::json& element : parsed) {
        if (element.is_string())
            out.append(QString::fromStdString(element.get<std::string>()));
        else
            out.append(QString::fromStdString(
                element.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    }
    return out;
}

} // namespace velmora
