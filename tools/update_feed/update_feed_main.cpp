// The update feed's release tooling:
//   update_feed keygen KEYFILE                      writes a private key, prints "id:public"
//   update_feed pack --version V --from DIR --output FILE
//   update_feed delta --old FULL --new FULL --output FILE
//   update_feed publish --feed DIR --channel C --key KEYFILE --key-id ID --minimum V
//                       [--generated-at ISO] [--notes FILE] PACKAGE...
// Packages hold "Velmora.nuspec" and the application's files under "lib/app/"; a delta holds the
// new ".nuspec", the changed and added files and "removed.txt".
#include "update_package.h"

#include "core/crypto/sha256.h"
#include "core/date_time.h"
#include "core/json.h"
#include "data/services/update/app_update_service.h"
#include "data/services/update/update_feed.h"
#include "data/services/update/update_trust.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <map>
#include <optional>

using namespace velmora;
using updater::PackageEntry;

namespace {

// Hands back failWith's exit code, so a command can report and leave in one return statement.
int fail(const QString& text)
{
    return updater::failWith("update_feed", text);
}

std::optional<QString> option(const QStringList& arguments, const QString& name)
{
    return updater::optionValue(arguments, name);
}

// An unreadable file and an empty one both give an empty array; publish relies on this to refuse a
// package it cannot read.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure too, since the written count must equal the size.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

QByteArray nuspec(const QString& version)
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<package><metadata><id>Velmora</id>"
        "<version>%1</version></metadata></package>\n")
        .arg(version)
        .toUtf8();
}

// The private key is stored as one base64 line, which publish trims and decodes again. The printed
// id is the first five hex digits of the public key's SHA-256, so it can be worked out again from
// the public key alone.
int keygen(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return fail(QStringLiteral("keygen KEYFILE"));
    const Ed25519KeyPair pair = generateEd25519KeyPair();
    if (!writeAll(arguments.at(1), pair.privateKey.toBase64() + "\n"))
        return fail(QStringLiteral("cannot write ") + arguments.at(1));
    QFile::setPermissions(arguments.at(1), QFile::ReadOwner | QFile::WriteOwner);
    const QString id = sha256Hex(pair.publicKey).left(5);
    std::printf("%s:%s\n", id.toLatin1().constData(), pair.publicKey.toBase64().constData());
    return 0;
}

int pack(const QStringList& arguments)
{
    const auto version = option(arguments, QStringLiteral("--version"));
    const auto from = option(arguments, QStringLiteral("--from"));
    const auto output = option(arguments, QStringLiteral("--output"));
    if (!version || !from || !output)
        return fail(QStringLiteral("pack --version V --from DIR --output FILE"));
    // The spec goes in first and at the package root, outside "lib/app/"; delta recognises it by
    // the missing slash and the ".nuspec" ending.
    std::vector<PackageEntry> entries { { QStringLiteral("Velmora.nuspec"), nuspec(*version),
        0644 } };
    QDirIterator it(
        *from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // Keyed by relative path, so entries are packed in sorted order and not in whatever order the
    // file system lists them.
    std::map<QString, QString> files;
    while (it.hasNext()) {
        const QString path = it.next();
        // readPackage refuses link entries, so a link stops the packing here instead of being
        // followed and stored as a file.
        if (QFileInfo(path).isSymLink())
            return fail(QStringLiteral("links are not packed: ") + path);
        files[QDir(*from).relativeFilePath(path)] = path;
    }
    for (const auto& [relative, path] : files) {
        // Translates Qt's permission flags to octal mode bits. Write permission for group and
        // others is not carried over: a file with 0664 is packed as 0644, one with 0775 as 0755.
        const QFile::Permissions p = QFileInfo(path).permissions();
        unsigned mode = 0;
        if (p & QFile::ReadOwner)
            mode |= 0400;
        if (p & QFile::WriteOwner)
            mode |= 0200;
        if (p & QFile::ExeOwner)
            mode |= 0100;
        if (p & QFile::ReadGroup)
            mode |= 0040;
        if (p & QFile::ExeGroup)
            mode |= 0010;
        if (p & QFile::ReadOther)
            mode |= 0004;
        if (p & QFile::ExeOther)
            mode |= 0001;
        entries.push_back({ QStringLiteral("lib/app/") + relative, readAll(path), mode });
    }
    if (const QString error = updater::writePackage(*output, entries); !error.isEmpty())
        return fail(error);
    return 0;
}

// Compares two full packages by entry name and keeps what the new one adds or changes, plus a list
// of names it no longer has. Unchanged entries are left out altogether, so the delta is of use
// only together with the old version's files.
int delta(const QStringList& arguments)
{
    const auto oldPath = option(arguments, QStringLiteral("--old"));
    const auto newPath = option(arguments, QStringLiteral("--new"));
    const auto output = option(arguments, QStringLiteral("--output"));
    if (!oldPath || !newPath || !output)
        return fail(QStringLiteral("delta --old FULL --new FULL --output FILE"));
    const updater::ReadPackage before = updater::readPackage(*oldPath);
    const updater::ReadPackage after = updater::readPackage(*newPath);
    // Both messages are joined because either may be empty; if both packages fail, both are
    // reported.
    if (!before.error.isEmpty() || !after.error.isEmpty())
        return fail(before.error + after.error);
    // The pointers refer into before.entries, which must stay alive and unmodified while this map
    // is used.
    std::map<QString, const PackageEntry*> old;
    for (const PackageEntry& entry : before.entries)
        old[entry.name] = &entry;
    std::vector<PackageEntry> entries;
    QSet<QString> present;
    for (const PackageEntry& entry : after.entries) {
        present.insert(entry.name);
        const auto it = old.find(entry.name);
        const bool isSpec = !entry.name.contains(QLatin1Char('/'))
            && entry.name.endsWith(QStringLiteral(".nuspec"));
        // The spec is always included, as it names the new version. Mode counts as content: a file
        // going from 0644 to 0755 with the same bytes is still packed.
        if (isSpec || it == old.end() || it->second->bytes != entry.bytes
            || it->second->mode != entry.mode)
            entries.push_back(entry);
    }
    QStringList removed;
    for (const auto& [name, entry] : old) {
        const bool isSpec
            = !name.contains(QLatin1Char('/')) && name.endsWith(QStringLiteral(".nuspec"));
        // A spec that was renamed between versions is not listed for removal, since the delta
        // brings its own.
        if (!present.contains(name) && !isSpec)
            removed.append(name);
    }
    // Written even when nothing was removed, because publish tells a delta from a full package by
    // the presence of this entry. Names are separated by line feeds, in the map's sorted order.
    entries.push_back(
        { QStringLiteral("removed.txt"), removed.join(QLatin1Char('\n')).toUtf8(), 0644 });
    if (const QString error = updater::writePackage(*output, entries); !error.isEmpty())
        return fail(error);
    return 0;
}

// Builds a chain of hashes and signs its end: each package's SHA-256 goes into the release list,
// the list's SHA-256 and size go into the manifest, and the manifest's bytes are signed. Changing
// a published package or the list afterwards therefore means publishing again.
int publish(const QStringList& arguments)
{
    const auto feed = option(arguments, QStringLiteral("--feed"));
    const auto channel = option(arguments, QStringLiteral("--channel"));
    const auto keyFile = option(arguments, QStringLiteral("--key"));
    const auto keyId = option(arguments, QStringLiteral("--key-id"));
    const auto minimum = option(arguments, QStringLiteral("--minimum"));
    if (!feed || !channel || !keyFile || !keyId || !minimum)
        return fail(QStringLiteral(
            "publish --feed DIR --channel C --key KEYFILE --key-id ID --minimum V PACKAGE..."));
    const QString generatedAt = option(arguments, QStringLiteral("--generated-at"))
                                    .value_or(DateTime::nowUtc().toIso8601());
    std::optional<QString> notes;
    if (const auto notesFile = option(arguments, QStringLiteral("--notes")))
        notes = QString::fromUtf8(readAll(*notesFile));
    const QByteArray privateKey = QByteArray::fromBase64(readAll(*keyFile).trimmed());
    const QString folder = QDir(*feed).filePath(*channel);
    QDir().mkpath(folder);
    // Starts empty and is filled only from this run's arguments. Packages published earlier are
    // not read back, so one that should stay in the list has to be named again.
    UpdateFeed list;
    QString latest = QStringLiteral("0.0.0");
    // Index 0 is the command itself. Whatever is not an option or its value is taken as a package;
    // each "--" argument skips the one after it, so an option without a value would swallow a
    // package path.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.startsWith(QStringLiteral("--"))) {
            ++i;
            continue;
        }
        const QByteArray bytes = readAll(argument);
        const std::optional<QString> version = packageVersionOf(argument);
        if (bytes.isEmpty() || !version)
            return fail(QStringLiteral("not a package: ") + argument);
        const updater::ReadPackage read = updater::readPackage(argument);
        const bool isDelta = std::any_of(read.entries.begin(), read.entries.end(),
            [](const PackageEntry& e) { return e.name == QStringLiteral("removed.txt"); });
        UpdateAsset asset;
        asset.packageId = QStringLiteral("Velmora");
        asset.version = *version;
        asset.type = isDelta ? UpdateAssetType::delta : UpdateAssetType::full;
        asset.fileName = QFileInfo(argument).fileName();
        asset.sha256 = sha256Hex(bytes);
        asset.size = bytes.size();
        asset.notesMarkdown = notes;
        list.assets.push_back(asset);
        // The last full package on the command line wins, as versions are not compared: given
        // 1.2.0 and then 1.1.0, the manifest says 1.1.0. Deltas leave it alone, and with deltas
        // only it stays "0.0.0".
        if (!isDelta)
            latest = *version;
        const QString target = QDir(folder).filePath(asset.fileName);
        // QFile::copy refuses to overwrite, so a package left by an earlier run has to go first.
        QFile::remove(target);
        if (!QFile::copy(argument, target))
            return fail(QStringLiteral("cannot copy ") + argument);
    }
    // Serialised once and kept: the hash and size in the manifest describe exactly these bytes, so
    // the same array must be the one written to disk.
    const QByteArray releases = QByteArray::fromStdString(dumpJson(list.toJson()));
    SignedUpdateManifest manifest;
    manifest.schema = 1;
    manifest.channel = *channel;
    manifest.packId = QStringLiteral("Velmora");
    manifest.generatedAt = generatedAt;
    manifest.keyId = *keyId;
    manifest.latestVersion = latest;
    manifest.minimumSupportedVersion = *minimum;
    manifest.feedSha256 = sha256Hex(releases);
    manifest.feedSize = releases.size();
    manifest.signingState = QStringLiteral("signed");
    const QByteArray manifestBytes = QByteArray::fromStdString(dumpJson(manifest.toJson()));
    QByteArray signature;
    try {
        // Signing comes before the channel files are written, so a key that makes it throw leaves
        // the old list, manifest and signature in place, though the packages have already been
        // copied.
        signature = signEd25519(privateKey, manifestBytes).toBase64() + "\n";
    } catch (const std::exception& error) {
        return fail(QString::fromUtf8(error.what()));
    }
    // For channel "beta" the list is "beta/releases.beta.json" under the feed directory. The
    // signature covers manifestBytes, so that array is written unchanged, and the first failed
    // write stops the rest.
    if (!writeAll(
            QDir(folder).filePath(QStringLiteral("releases.") + *channel + QStringLiteral(".json")),
            releases)
        || !writeAll(QDir(folder).filePath(QStringLiteral("manifest.json")), manifestBytes)
        || !writeAll(QDir(folder).filePath(QStringLiteral("manifest.json.sig")), signature))
        return fail(QStringLiteral("cannot write the channel files"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Drops the program name, so the command is element 0 and its own arguments begin at 1, which
    // keygen and publish count on. With no arguments value(0) is an empty string and the usage
    // text is printed.
    const QStringList arguments = application.arguments().mid(1);
    const QString command = arguments.value(0);
    if (command == QStringLiteral("keygen"))
        return keygen(arguments);
    if (command == QStringLiteral("pack"))
        return pack(arguments);
    if (command == QStringLiteral("delta"))
        return delta(arguments);
    if (command == QStringLiteral("publish"))
        return publish(arguments);
    return fail(QStringLiteral("usage: update_feed keygen|pack|delta|publish ..."));
}
