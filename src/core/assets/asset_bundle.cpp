/*
 * Turns a path inside the package into a Qt resource or a file below a folder; one helper checks,
 * opens and decodes both. The root bundle is shared by the process behind a mutex. Readers get a
 * shared pointer, so theirs stays alive when another thread replaces the root.
 */
#include "core/assets/asset_bundle.h"

#include "core/platform_errors.h"

#include <QFile>
#include <QMutex>

namespace velmora {

namespace {

QMutex rootMutex;

std::shared_ptr<const AssetBundle>& rootSlot()
{
    static std::shared_ptr<const AssetBundle> slot = std::make_shared<ResourceAssetBundle>();
    return slot;
}

// Errors name the package path, not filePath. Only a whole ".." segment is refused: "a/../b"
// throws, "a..b" passes.
QString readFile(const QString& filePath, const QString& path)
{
    // A path that climbs out of the bundle names no packaged file.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/'))
        || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        throw FormatError(QStringLiteral("Unable to load asset: ") + path);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatError(QStringLiteral("Unable to load asset: ") + path);
    return QString::fromUtf8(file.readAll());
}

} // namespace

std::shared_ptr<const AssetBundle> AssetBundle::root()
{
    QMutexLocker lock(&rootMutex);
    return rootSlot();
}

void AssetBundle::setRoot(std::shared_ptr<const AssetBundle> bundle)
{
    QMutexLocker lock(&rootMutex);
    // Null brings the compiled-in resources back, so root() never returns null.
    rootSlot() = bundle ? std::move(bundle) : std::make_shared<ResourceAssetBundle>();
}

QString ResourceAssetBundle::readText(const QString& path) const
{
    return readFile(QStringLiteral(":/") + path, path);
}

FolderAssetBundle::FolderAssetBundle(QString folder)
    : m_folder(std::move(folder))
{
}

QString FolderAssetBundle::readText(const QString& path) const
{
    return readFile(m_folder + QLatin1Char('/') + path, path);
}

} // namespace velmora
