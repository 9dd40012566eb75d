#pragma once

#include "box_store/box/box.h"
#include "box_store/registry/type_registry.h"

#include <QString>

#include <map>
#include <memory>

// The box store's face: this header, box/, binary/box_key.h, box_value.h, box_object.h and the
// reader and writer (type adapters take them), registry/, adapters/, crypto/box_cipher.h and
// box_aes_cipher.h, and the two error types. Everything in internal/ is the engine's own, reached
// from its tests through BoxStoreInternal.
namespace velmora::box_store {

class BoxCipher;
class BoxStoreInternal;

struct OpenBoxOptions {
    // The box's folder; the home folder when empty.
    QString path;
    // Seals every value and seeds every checksum; none for a plain box.
    std::shared_ptr<BoxCipher> encryptionCipher;
    // The kind of value the box is opened for; a box is always asked for with the same kind.
    QString valueType = QStringLiteral("dynamic");
};

// The engine: the type registry and the registry of open boxes under a home folder. One per
// process (instance()), living for the whole process; tests may make their own. UI thread only.
// Box names are compared lower-cased; a box's files carry the lower-cased name.
class BoxStore : public TypeRegistry {
public:
    BoxStore();
    ~BoxStore() override;
    static BoxStore& instance();

    // Sets the home folder. Logs a warning when called from a thread other than the main one.
    void init(const QString& path);
    const QString& homePath() const { return m_homePath; }

    // The open box of that name, or a box opened now (lock taken, every frame loaded). When it
    // is already open, the folder and cipher given are ignored. Failures: BoxStoreError for a
    // missing folder, an unreadable first frame or another value type; FileSystemError when
    // another process holds the box; the decoder's errors for undecodable frames.
    std::shared_ptr<Box> openBox(const QString& name, const OpenBoxOptions& options = {});
    // BoxStoreError "Box not found. Did you forget to call BoxStore.openBox()?" when not open.
    std::shared_ptr<Box> box(
        const QString& name, const QString& valueType = QStringLiteral("dynamic")) const;
    bool isBoxOpen(const QString& name) const;
    // Deletes the box's files; an open box closes first.
    void deleteBoxFromDisk(const QString& name, const QString& path = {});
    // Closes the open box of that name whatever value type it was opened for; nothing when no
    // box of that name is open. The box's close errors pass through.
    void closeBox(const QString& name);

private:
    friend class BoxStoreInternal;

    void unregisterBox(const QString& name);
    // The open box of that name, or null; no value-type check.
    std::shared_ptr<Box> getBoxWithoutCheck(const QString& name) const;

    QString m_homePath;
    std::map<QString, std::shared_ptr<Box>> m_boxes;
};

// The values of a stored entry list. BoxStoreError "To use this list, you have to open the box
// "<name>" first." when that box is not open.
std::vector<BoxValue> resolveBoxList(const BoxListRef& list, const BoxStore& engine);

// Start-up of the engine for the desktop application.
struct BoxStoreSetup {
    // The user's documents folder joined with "velmora_data".
    static QString homeFolder();
    // Sets the home folder and registers the colour and time-of-day adapters (ids 200, 201)
    // unless adapters are registered under those ids. In a release build the engine's notices
    // are dropped from then on (no log sink runs there).
    static void initForApp(BoxStore& engine = BoxStore::instance());
};

} // namespace velmora::box_store
