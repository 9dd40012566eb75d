#pragma once

#include <QByteArray>

#include <functional>

namespace velmora {

// Sees every CryptoService::secureWipe before it happens: the bytes and whether another handle
// still shared them (a task awaited by name keeps one), whose copy the wipe then cannot reach.
// Tests check that a key's only buffer is the one wiped; empty in the application. UI thread.
using SecureWipeWatch = std::function<void(const QByteArray& bytes, bool shared)>;
void setSecureWipeWatch(SecureWipeWatch watch);

} // namespace velmora
