#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string_view>

namespace velmora {

// SHA-256 of the bytes, as 64 lower-case hexadecimal digits. Never fails. Any thread.
QString sha256Hex(std::string_view bytes);
QString sha256Hex(const QByteArray& bytes);
// The 32 raw bytes of the digest.
QByteArray sha256(QByteArrayView bytes);

// SHA-256 of bytes handed over piece by piece, for texts too large to hold whole. One thread at
// a time; after hexDigest the stream is spent.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void add(std::string_view bytes);
    // The digest of everything added, as sha256Hex gives it.
    QString hexDigest();

private:
    struct Context;
    Context* m;
};

} // namespace velmora
