#pragma once

#include <QString>

#include <memory>

namespace velmora {

// The application's packaged files, read by their path inside the package
// ("assets/defaults/manifest.json"). The running application reads its compiled-in resources;
// tests read a folder so that they can ship broken files. Reads are synchronous and may run on
// any thread.
class AssetBundle {
public:
    virtual ~AssetBundle() = default;
    // The file's text as UTF-8. Throws FormatError "Unable to load asset: <path>" when the file
    // is absent or unreadable.
    virtual QString readText(const QString& path) const = 0;

    // The bundle every reader uses unless it was given one; the compiled-in resources until
    // `setRoot` replaces them.
    static std::shared_ptr<const AssetBundle> root();
    static void setRoot(std::shared_ptr<const AssetBundle> bundle);
};

// The compiled-in resources: `path` is read at ":/" + path.
class ResourceAssetBundle final : public AssetBundle {
public:
    QString readText(const QString& path) const override;
};

// The files under a folder: `path` is read at folder + "/" + path.
class FolderAssetBundle final : public AssetBundle {
public:
    explicit FolderAssetBundle(QString folder);
    QString readText(const QString& path) const override;

private:
    QString m_folder;
};

} // namespace velmora
