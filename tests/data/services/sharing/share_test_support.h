#pragma once

#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"

#include "data/repositories/storage_test_support.h"

#include <memory>

namespace velmora::testing {

// A library of the storage tests for fixtures that are not storage tests themselves (the
// sharing fixtures run against the stand-in).
struct Library final : StorageTest {
    void TestBody() override { }
    using StorageTest::SetUp;
    using StorageTest::storage;
    using StorageTest::TearDown;
};

// A key manager whose data key is 32 bytes of `fill`.
inline std::shared_ptr<KeyManager> keysWith(char fill)
{
    auto keys = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    keys->setActiveDek(QByteArray(32, fill));
    return keys;
}

} // namespace velmora::testing
