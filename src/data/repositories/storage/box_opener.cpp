/*
 * Hands out engine boxes under one fixed folder and cipher: a box that is already open is reused
 * by name, and one that is not is opened with the stored settings.
 */
#include "data/repositories/storage/box_opener.h"

#include "box_store/box_store.h"

namespace velmora {

BoxOpener::BoxOpener(
    box_store::BoxStore& engine, QString folder, std::shared_ptr<box_store::BoxCipher> cipher)
    : m_engine(&engine)
    , m_folder(std::move(folder))
    , m_cipher(std::move(cipher))
{
}

std::shared_ptr<box_store::Box> BoxOpener::openBox(
    const QString& name, const QString& valueType) const
{
    // An open box is returned as it stands, so this opener's folder and cipher play no part in
    // that case.
    if (m_engine->isBoxOpen(name))
        return m_engine->box(name, valueType);
    return m_engine->openBox(
        name, { .path = m_folder, .encryptionCipher = m_cipher, .valueType = valueType });
}

bool BoxOpener::isBoxOpen(const QString& name) const
{
    return m_engine->isBoxOpen(name);
}

void BoxOpener::deleteBoxFromDisk(const QString& name) const
{
    m_engine->deleteBoxFromDisk(name, m_folder);
}

} // namespace velmora
