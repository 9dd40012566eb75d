#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Writes the dumpJson text of a value piece by piece, without building its JSON tree first:
// for large payloads that are written far more often than read (a sealed plan). The bytes equal
// dumpJson's for the same values, so readers of either form need not know which wrote it.
// Keys are plain ASCII names.
class JsonTextWriter {
public:
    explicit JsonTextWriter(std::string& out)
        : m_out(out)
    {
    }

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(const char* name);

    void value(const QString& text);
    void value(const std::optional<QString>& text);
    void value(int64_t number);
    void value(bool flag);
    void value(const QStringList& texts);
    // A record writes itself through its writeJson.
    template<typename Record> void value(const Record& record) { record.writeJson(*this); }
    template<typename Record> void value(const std::vector<Record>& records)
    {
        beginArray();
        for (const Record& record : records)
            record.writeJson(*this);
        endArray();
    }

    // An object of the (name, value) pairs a record's field list hands out, in their order.
    template<typename Fields> void object(const Fields& fields)
    {
        beginObject();
        fields([this](const char* name, const auto& v) {
            key(name);
            value(v);
        });
        endObject();
    }

private:
    void separate()
    {
        if (m_afterValue)
            m_out += ',';
    }

    std::string& m_out;
    // A comma goes before the next key or element: false at a container's start and after a key.
    bool m_afterValue = false;
};

} // namespace velmora
