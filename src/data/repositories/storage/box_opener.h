#pragma once

#include <QString>

#include <memory>

namespace velmora::box_store {
class Box;
class BoxCipher;
class BoxStore;
} // namespace velmora::box_store

namespace velmora {

// Opens the application's boxes in one folder with one cipher (the device safe's folder and key
// once it exists), or hands out the box when the engine already has it open. UI thread.
class BoxOpener {
public:
    // The engine must outlive the opener. An empty folder is the engine's home folder; no
    // cipher opens plain boxes.
    BoxOpener(
        box_store::BoxStore& engine, QString folder, std::shared_ptr<box_store::BoxCipher> cipher);

    box_store::BoxStore& engine() const { return *m_engine; }
    // The open box of that name, opened now when the engine has none; engine errors pass
    // through unchanged.
    std::shared_ptr<box_store::Box> openBox(
        const QString& name, const QString& valueType = QStringLiteral("dynamic")) const;
    bool isBoxOpen(const QString& name) const;
    // Deletes the box's files in the opener's folder; an open box closes first.
    void deleteBoxFromDisk(const QString& name) const;

private:
    box_store::BoxStore* m_engine;
    QString m_folder;
    std::shared_ptr<box_store::BoxCipher> m_cipher;
};

} // namespace velmora
