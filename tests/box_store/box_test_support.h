#pragma once

#include "box_store/binary/binary_reader.h"
#include "box_store/binary/binary_writer.h"
#include "box_store/box_store.h"
#include "box_store/box_store_error.h"
#include "box_store/file_system_error.h"
#include "box_store/internal/logger.h"
#include "core/platform_errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "support/qstring_print.h"

namespace velmora::box_store::testing {

// "17 00 00 00" -> bytes.
inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline QByteArray toBytes(std::span<const uint8_t> bytes)
{
    return QByteArray(
        reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The typed encoding of one value.
inline QByteArray encode(const BoxValue& value, const TypeRegistry* registry)
{
    BinaryWriter writer(registry);
    writer.write(value);
    return toBytes(writer.toBytes());
}

inline BoxValue decode(const QByteArray& bytes, const TypeRegistry* registry)
{
    BinaryReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()),
        static_cast<size_t>(bytes.size()), registry);
    return reader.read();
}

// A record type no adapter is registered for.
struct UnregisteredRecord {
    int x = 0;
};

// Collects the engine's log lines while it lives.
class LogCapture {
public:
    LogCapture()
    {
        m_previous = Logger::setSink([this](const QString& line) { lines.push_back(line); });
    }
    ~LogCapture() { Logger::setSink(std::move(m_previous)); }
    int count(const QString& line) const { return static_cast<int>(lines.count(line)); }
    QStringList lines;

private:
    Logger::Sink m_previous;
};

// The message of whatever `action` throws ("<none>" when it throws nothing).
inline QString thrownText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const BoxStoreError& e) {
        return e.toString();
    } catch (const FileSystemError& e) {
        return e.toString();
    } catch (const PlatformError& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<none>");
}

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// A fresh engine over a temporary folder.
class BoxFixture : public ::testing::Test {
protected:
    QString folder() const { return m_dir.path(); }
    QString boxPath(const QString& name) const { return m_dir.path() + "/" + name + ".box"; }
    std::shared_ptr<Box> open(const QString& name, std::shared_ptr<BoxCipher> cipher = nullptr)
    {
        return m_engine->openBox(name, { .path = folder(), .encryptionCipher = std::move(cipher) });
    }
    // Closes every box of the engine and starts a new one, as a restart would.
    void restart() { m_engine = std::make_unique<BoxStore>(); }
    BoxStore& engine() { return *m_engine; }

    QTemporaryDir m_dir;
    std::unique_ptr<BoxStore> m_engine = std::make_unique<BoxStore>();
};

} // namespace velmora::box_store::testing
