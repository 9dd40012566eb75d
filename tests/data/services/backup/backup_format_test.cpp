#include "data/models/backup/backup_exceptions.h"
#include "data/models/backup/backup_manifest.h"
#include "data/services/backup/backup_archive.h"
#include "data/services/backup/backup_cipher.h"
#include "data/services/crypto/crypto_service.h"

#include "core/compression.h"
#include "core/json.h"

#include "backup_test_support.h"
#include "support/test_paths.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace velmora {
namespace {

using testing::CountingDeriver;
using testing::kSmallKdf;
using testing::problemOf;
using testing::settle;
using testing::zipOf;

const QString kPassword = QStringLiteral("correct horse");

std::pair<std::unique_ptr<BackupCipher>, BackupSeal> makeCipher(
    const CountingDeriver& deriver, BackupKdf kdf = kSmallKdf)
{
    return testing::take(BackupCipher::create(kPassword, deriver.crypto, kdf, deriver.deriver()));
}

TEST(BackupCipher, EverySealHasItsOwnSaltKeyCheckAndNonces)
{
    const CountingDeriver deriver;
    auto [first, firstSeal] = makeCipher(deriver);
    auto [second, secondSeal] = makeCipher(deriver);
    EXPECT_NE(firstSeal.salt, secondSeal.salt);
    EXPECT_NE(firstSeal.check, secondSeal.check);
    EXPECT_EQ(QByteArray::fromBase64(firstSeal.salt.toLatin1()).size(), 16);
    EXPECT_EQ(firstSeal.kdf, "argon2id");
    const QByteArray plain("{\"id\":\"x\"}");
    const QByteArray once = first->seal(QStringLiteral("strategies/x.sealed"), plain);
    const QByteArray twice = first->seal(QStringLiteral("strategies/x.sealed"), plain);
    EXPECT_NE(once.first(12), twice.first(12)) << "a fresh nonce per value";
    EXPECT_EQ(first->open(QStringLiteral("strategies/x.sealed"), twice), plain);
    EXPECT_EQ(problemOf([&] { second->open(QStringLiteral("strategies/x.sealed"), once); }),
        BackupProblem::damaged)
        << "the two keys differ";
}

TEST(BackupCipher, OpeningRefusesWhatWasNotSealedHere)
{
    const CountingDeriver deriver;
    auto [cipher, seal] = makeCipher(deriver);
    const QByteArray sealed = cipher->seal(QStringLiteral("plans/a.sealed"), "payload");
    QByteArray wrongTag = cipher->seal(QStringLiteral("p"), QByteArray());
    ASSERT_GE(wrongTag.size(), 28);
    wrongTag = wrongTag.first(12) + wrongTag.sliced(wrongTag.size() - 16);
    wrongTag[27] = static_cast<char>(wrongTag[27] ^ 1);
    const struct {
        const char* what;
        QString path;
        QByteArray bytes;
    } cases[] = {
        { "another path", QStringLiteral("plans/b.sealed"), sealed },
        { "27 bytes", QStringLiteral("p"), QByteArray(27, 'x') },
        { "28 bytes with a wrong tag", QStringLiteral("p"), wrongTag },
        { "one byte changed", QStringLiteral("plans/a.sealed"),
            [&] {
                QByteArray b = sealed;
                b[13] = static_cast<char>(b[13] ^ 0x40);
                return b;
            }() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(problemOf([&] { cipher->open(c.path, c.bytes); }), BackupProblem::damaged)
            << c.what;
    cipher->close();
    EXPECT_TRUE(cipher->isClosed());
    EXPECT_EQ(problemOf([&] { cipher->open(QStringLiteral("plans/a.sealed"), sealed); }),
        BackupProblem::damaged)
        << "a closed cipher holds no key";
}

TEST(BackupCipher, UnlockChecksTheSealBeforeDerivingAnything)
{
    const CountingDeriver maker;
    const BackupSeal good = makeCipher(maker).second;
    const auto with = [&](auto change) {
        BackupSeal seal = good;
        change(seal);
        return seal;
    };
    const struct {
        const char* what;
        BackupSeal seal;
        QString password;
        std::optional<BackupProblem> problem; // none: BackupPasswordException
        bool derives;
    } cases[] = {
        { "parallelism 0", with([](BackupSeal& s) { s.parallelism = 0; }), kPassword,
            BackupProblem::damaged, false },
        { "17 iterations", with([](BackupSeal& s) { s.iterations = 17; }), kPassword,
            BackupProblem::damaged, false },
        { "2000000 KiB", with([](BackupSeal& s) { s.memoryKiB = 2000000; }), kPassword,
            BackupProblem::damaged, false },
        { "less than 8 KiB a lane", with([](BackupSeal& s) { s.memoryKiB = 7; }), kPassword,
            BackupProblem::damaged, false },
        { "another function", with([](BackupSeal& s) { s.kdf = QStringLiteral("scrypt"); }),
            kPassword, BackupProblem::damaged, false },
        { "salt not base64", with([](BackupSeal& s) { s.salt = QStringLiteral("**"); }), kPassword,
            BackupProblem::damaged, false },
        { "check not base64", with([](BackupSeal& s) { s.check = QStringLiteral("a"); }), kPassword,
            BackupProblem::damaged, false },
        { "salt of 7 bytes", with([](BackupSeal& s) { s.salt = QStringLiteral("AAAAAAAAAA=="); }),
            kPassword, BackupProblem::damaged, false },
        { "empty password", good, QString(), std::nullopt, false },
        { "wrong password", good, QStringLiteral("correct hors"), std::nullopt, true },
        { "check value of 28 bytes", with([](BackupSeal& s) {
             s.check = QString::fromLatin1(QByteArray(28, '\x01').toBase64());
         }),
            kPassword, std::nullopt, true },
    };
    for (const auto& c : cases) {
        const CountingDeriver deriver;
        Task<std::unique_ptr<BackupCipher>> task
            = BackupCipher::unlock(c.password, c.seal, deriver.crypto, deriver.deriver());
        if (!task.isReady())
            testing::waitFor(task);
        bool wrongPassword = false;
        std::optional<BackupProblem> problem;
        try {
            task.result();
            ADD_FAILURE() << c.what << " unlocked";
        } catch (const BackupPasswordException&) {
            wrongPassword = true;
        } catch (const BackupFormatException& e) {
            problem = e.problem();
        }
        EXPECT_EQ(problem, c.problem) << c.what;
        EXPECT_EQ(wrongPassword, !c.problem.has_value()) << c.what;
        EXPECT_EQ(!deriver.asked->empty(), c.derives) << c.what;
    }
}

TEST(BackupCipher, UnlockUsesTheSealsOwnCosts)
{
    const struct {
        const char* what;
        BackupKdf kdf;
    } cases[] = {
        { "the least accepted: 32 KiB, 4 lanes, 1 pass",
            { .memoryKiB = 32, .iterations = 1, .parallelism = 4 } },
        { "another build's costs", { .memoryKiB = 128, .iterations = 2, .parallelism = 2 } },
    };
    for (const auto& c : cases) {
        const CountingDeriver deriver;
        auto [made, seal] = makeCipher(deriver, c.kdf);
        EXPECT_EQ(seal.memoryKiB, c.kdf.memoryKiB) << c.what;
        const QByteArray sealed = made->seal(QStringLiteral("a"), "value");
        const auto unlocked = testing::take(
            BackupCipher::unlock(kPassword, seal, deriver.crypto, deriver.deriver()));
        EXPECT_EQ(unlocked->open(QStringLiteral("a"), sealed), "value") << c.what;
        ASSERT_EQ(deriver.asked->size(), 2u);
        EXPECT_EQ(deriver.asked->back(), c.kdf) << c.what;
    }
}

TEST(BackupCipher, NewSealsUseTheStandardCosts)
{
    EXPECT_EQ(BackupKdf {}, (BackupKdf { .memoryKiB = 65536, .iterations = 3, .parallelism = 4 }));
    EXPECT_EQ(QByteArray(BackupCipher::kMarker).size(), 14);
}

// --- the archive ---

BackupManifest manifestAt(const char* iso, std::optional<BackupSeal> seal = std::nullopt)
{
    return BackupManifest({ .createdAt = DateTime::parse(QString::fromLatin1(iso)),
        .appVersion = QStringLiteral("1.2.3"),
        .counts = { .strategies = 1 },
        .seal = std::move(seal) });
}

struct ZipFacts {
    QString name;
    int method;
    unsigned mode;
    QByteArray bytes;
};

std::vector<ZipFacts> factsOf(const QByteArray& archive)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(
        archive.constData(), static_cast<zip_uint64_t>(archive.size()), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    std::vector<ZipFacts> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(
            zip, static_cast<zip_uint64_t>(i), 0, &system, &attributes);
        QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        out.push_back({ QString::fromUtf8(stat.name), stat.comp_method,
            system == ZIP_OPSYS_UNIX ? (attributes >> 16) & 0777u : 0u, bytes });
    }
    zip_discard(zip);
    return out;
}

TEST(BackupArchive, PlainArchiveMatchesItsGoldenBytes)
{
    BackupWriter writer;
    const Json item = { { "id", "strategy_abc" } };
    EXPECT_EQ(writer.add({ QStringLiteral("strategy_abc"), item, BackupKind::strategy }),
        "strategies/strategy_abc.json.gz");
    const QByteArray archive = writer.finish(manifestAt("2025-03-09T13:05:07Z"));
    const auto facts = factsOf(archive);
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(facts[0].name, "strategies/strategy_abc.json.gz");
    EXPECT_EQ(facts[0].method, ZIP_CM_STORE);
    EXPECT_EQ(facts[0].mode, 0644u);
    EXPECT_EQ(facts[0].bytes.toHex(),
        "1f8b0800000000000003ab56ca4c51b2522a2e294a2c494daf8c4f4c4a56aa0500d5361e9515000000")
        << "gzip at level 6 of the compact JSON text";
    EXPECT_EQ(facts[1].name, "manifest.json");
    EXPECT_EQ(facts[1].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(facts[1].mode, 0644u);
    EXPECT_EQ(facts[1].bytes,
        "{\"version\":\"2.0\",\"createdAt\":\"2025-03-09T13:05:07.000Z\",\"appVersion\":\"1.2.3\","
        "\"strategyCount\":1,\"templateCount\":0,\"strategyFolderCount\":0,"
        "\"templateFolderCount\":0,\"planCount\":0,\"seal\":null,\"checksums\":{"
        "\"strategies/strategy_abc.json.gz\":"
        "\"b98084adfc23ad9148efca0eac18b337e23b3bc7b0e9b6d1c14304bb0ffeedb2\"},"
        "\"isEncrypted\":false}");
    const auto reader = BackupReader::open(archive);
    ASSERT_EQ(reader->entries().size(), 1u);
    EXPECT_TRUE(deepEquals(reader->read(reader->entries()[0], nullptr), item));
}

TEST(BackupArchive, SealedArchiveCarriesItsSealAndMicroseconds)
{
    const CountingDeriver deriver;
    auto [cipher, seal] = makeCipher(deriver);
    BackupWriter writer(cipher.get());
    const Json folder = { { "id", "strategygroup_1" }, { "name", "Attack" } };
    EXPECT_EQ(writer.add({ QStringLiteral("strategygroup_1"), folder, BackupKind::strategyFolder }),
        "folders/strategies/strategygroup_1.sealed");
    const QByteArray archive = writer.finish(manifestAt("2025-03-09T13:05:07.000250Z", seal));
    const Json manifest = parseJson(factsOf(archive)[1].bytes.toStdString());
    EXPECT_EQ(manifest["createdAt"], "2025-03-09T13:05:07.000250Z");
    EXPECT_EQ(manifest["isEncrypted"], true);
    std::vector<std::string> keys;
    for (const auto& [key, value] : manifest["seal"].items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "kdf", "memoryKiB", "iterations", "parallelism", "salt", "check" }));
    const auto reader = BackupReader::open(archive);
    ASSERT_EQ(reader->manifest().seal(), seal);
    const BackupEntry entry = reader->entries().at(0);
    EXPECT_EQ(entry.kind, BackupKind::strategyFolder);
    EXPECT_TRUE(deepEquals(reader->read(entry, cipher.get()), folder));
    EXPECT_EQ(problemOf([&] { reader->read(entry, nullptr); }), BackupProblem::damaged)
        << "a sealed entry without a key";
}

TEST(BackupArchive, IdsBecomeFileSafeWithoutSharingAPath)
{
    BackupWriter writer;
    const auto add = [&](const char* id) {
        return writer.add({ QString::fromLatin1(id), Json { { "id", id } }, BackupKind::plan });
    };
    EXPECT_EQ(add("a/b"), "plans/a_b.json.gz");
    EXPECT_EQ(add("a_b"), "plans/a_b~2.json.gz");
    EXPECT_EQ(add("a:b"), "plans/a_b~3.json.gz");
    EXPECT_EQ(add("<>:\"/\\|?*."), "plans/_________..json.gz");
    const auto reader = BackupReader::open(writer.finish(manifestAt("2025-01-01T00:00:00Z")));
    QStringList ids;
    for (const BackupEntry& entry : reader->entries())
        ids.push_back(toQString(reader->read(entry, nullptr)["id"].get<std::string>()));
    EXPECT_EQ(ids, (QStringList { "a/b", "a_b", "a:b", "<>:\"/\\|?*." }))
        << "the JSON keeps the real ids";
}

QByteArray manifestWithVersion(std::optional<const char*> version)
{
    Json json = manifestAt("2025-01-01T00:00:00Z").toJson();
    if (version)
        json["version"] = *version;
    else
        json.erase("version");
    return QByteArray::fromStdString(dumpJson(json));
}

TEST(BackupArchive, TheMajorVersionDecidesWhetherItOpens)
{
    const struct {
        std::optional<const char*> version;
        std::optional<BackupProblem> problem;
    } cases[] = {
        { "0.9", BackupProblem::notABackup },
        { "1.0", std::nullopt },
        { "1", std::nullopt },
        { "2.7.1-beta", std::nullopt },
        { "3.0", BackupProblem::newerFormat },
        { "12.0", BackupProblem::newerFormat },
        { "x", BackupProblem::notABackup },
        { "", BackupProblem::notABackup },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        const QByteArray archive
            = zipOf({ { QStringLiteral("manifest.json"), manifestWithVersion(c.version), true } });
        EXPECT_EQ(problemOf([&] { BackupReader::open(archive); }), c.problem)
            << c.version.value_or("(none)");
    }
    const QByteArray old
        = zipOf({ { QStringLiteral("manifest.json"), manifestWithVersion(std::nullopt), true } });
    EXPECT_EQ(BackupReader::open(old)->manifest().version(), "1.0");
}

TEST(BackupArchive, WhatIsNoBackupIsRefused)
{
    const QByteArray createdAt = R"("createdAt":"2025-01-01T00:00:00Z")";
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        { "no ZIP", "plain text, not a ZIP" },
        { "empty", QByteArray() },
        { "no manifest", zipOf({ { QStringLiteral("strategies/a.json.gz"), "x", false } }) },
        { "manifest not JSON", zipOf({ { QStringLiteral("manifest.json"), "{", true } }) },
        { "manifest an array", zipOf({ { QStringLiteral("manifest.json"), "[]", true } }) },
        { "manifest not UTF-8",
            zipOf({ { QStringLiteral("manifest.json"),
                "{" + createdAt + ",\"appVersion\":\"\xff\"}", true } }) },
        { "no createdAt", zipOf({ { QStringLiteral("manifest.json"), "{}", true } }) },
        { "createdAt unreadable",
            zipOf({ { QStringLiteral("manifest.json"), R"({"createdAt":"yesterday"})", true } }) },
        { "a count of the wrong type",
            zipOf({ { QStringLiteral("manifest.json"), "{" + createdAt + ",\"planCount\":\"2\"}",
                true } }) },
        { "a seal without salt",
            zipOf({ { QStringLiteral("manifest.json"),
                "{" + createdAt
                    + R"(,"seal":{"memoryKiB":64,"iterations":1,"parallelism":1,"check":"AA=="}})",
                true } }) },
        { "a manifest inflating past 16 MiB",
            zipOf({ { QStringLiteral("manifest.json"),
                "{" + createdAt + ",\"appVersion\":\"" + QByteArray(17 * 1024 * 1024, 'a') + "\"}",
                true } }) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(problemOf([&] { BackupReader::open(c.file); }), BackupProblem::notABackup)
            << c.what;
}

TEST(BackupArchive, OnlyEntriesDirectlyInAKindFolderAreItems)
{
    const QByteArray manifest = R"({"createdAt":"2025-01-01T00:00:00Z","strategyCount":5})";
    const QByteArray archive = zipOf({
        { QStringLiteral("plans/p.json.gz"), "x", false },
        { QStringLiteral("strategies/sub/x.json.gz"), "x", false },
        { QStringLiteral("strategies/x.json"), "x", false },
        { QStringLiteral("strategies/"), "", false },
        { QStringLiteral("strategies/.json.gz"), "x", false },
        { QStringLiteral("other/x.json.gz"), "x", false },
        { QStringLiteral("folders/strategies/f.sealed"), "x", false },
        { QStringLiteral("templates/t.json.gz"), "x", false },
        { QStringLiteral("manifest.json"), manifest, true },
    });
    const auto reader = BackupReader::open(archive);
    std::vector<BackupEntry> expected {
        { BackupKind::strategyFolder, QStringLiteral("folders/strategies/f.sealed") },
        { BackupKind::strategy, QStringLiteral("strategies/.json.gz") },
        { BackupKind::template_, QStringLiteral("templates/t.json.gz") },
        { BackupKind::plan, QStringLiteral("plans/p.json.gz") },
    };
    EXPECT_EQ(reader->entries(), expected) << "sorted by kind; the counts are not compared";
    EXPECT_EQ(reader->manifest().counts().strategies, 5);

    const auto empty = BackupReader::open(zipOf(
        { { QStringLiteral("manifest.json"), R"({"createdAt":"2025-01-01T00:00:00Z"})", true } }));
    EXPECT_TRUE(empty->entries().empty());
}

TEST(BackupArchive, ADamagedEntryFailsAlone)
{
    BackupWriter writer;
    for (const char* id : { "strategy_a", "strategy_b", "strategy_c" })
        writer.add({ QString::fromLatin1(id), Json { { "id", id } }, BackupKind::strategy });
    const QByteArray archive = writer.finish(manifestAt("2025-01-01T00:00:00Z"));
    // Every stored entry's bytes appear in the file as they are: change one byte of the second.
    const QByteArray second = deflateGzip(R"({"id":"strategy_b"})", 6);
    QByteArray altered = archive;
    const qsizetype at = altered.indexOf(second);
    ASSERT_GE(at, 0);
    altered[at + 12] = static_cast<char>(altered[at + 12] ^ 1);
    // The ZIP's own CRC catches it too; either way the entry alone is damaged.
    const auto reader = BackupReader::open(altered);
    ASSERT_EQ(reader->entries().size(), 3u);
    EXPECT_NO_THROW(reader->read(reader->entries()[0], nullptr));
    EXPECT_EQ(
        problemOf([&] { reader->read(reader->entries()[1], nullptr); }), BackupProblem::damaged);
    EXPECT_NO_THROW(reader->read(reader->entries()[2], nullptr));
}

TEST(BackupArchive, EntriesThatDoNotDecodeAreDamaged)
{
    const QByteArray plainManifest = R"({"createdAt":"2025-01-01T00:00:00Z"})";
    const QByteArray sealedManifest = R"({"createdAt":"2025-01-01T00:00:00Z","seal":{
        "memoryKiB":64,"iterations":1,"parallelism":1,"salt":"AAAAAAAAAAAAAAAAAAAAAA==",
        "check":"AA=="}})";
    const QByteArray bomb = deflateGzip(QByteArray(65 * 1024 * 1024, ' '), 9);
    const struct {
        const char* what;
        QByteArray manifest;
        QString path;
        QByteArray bytes;
        bool deflatedInZip;
    } cases[] = {
        { "not gzip", plainManifest, QStringLiteral("plans/a.json.gz"), "raw", false },
        { "not JSON", plainManifest, QStringLiteral("plans/a.json.gz"), deflateGzip("{x", 6),
            false },
        { "JSON but not an object", plainManifest, QStringLiteral("plans/a.json.gz"),
            deflateGzip("[1]", 6), false },
        { "a sealed entry in a plain archive", plainManifest, QStringLiteral("plans/a.sealed"),
            QByteArray(40, 'x'), false },
        { "a plain entry in a sealed archive", sealedManifest, QStringLiteral("plans/a.json.gz"),
            deflateGzip("{}", 6), false },
        { "gzip inflating past 64 MiB", plainManifest, QStringLiteral("plans/a.json.gz"), bomb,
            false },
        { "a ZIP entry inflating past 64 MiB", plainManifest, QStringLiteral("plans/a.json.gz"),
            QByteArray(65 * 1024 * 1024, ' '), true },
    };
    for (const auto& c : cases) {
        const auto reader = BackupReader::open(zipOf({ { c.path, c.bytes, c.deflatedInZip },
            { QStringLiteral("manifest.json"), c.manifest, true } }));
        ASSERT_EQ(reader->entries().size(), 1u) << c.what;
        EXPECT_EQ(
            problemOf([&] { reader->read(reader->entries()[0], nullptr); }), BackupProblem::damaged)
            << c.what;
    }
}

// The fuzz seeds were written by an independent writer (Python's zipfile, zlib, AES-GCM and
// libargon2): both must open and read here, the sealed one with its password.
TEST(BackupArchive, ArchivesOfAnotherWriterRead)
{
    for (const char* name : { "plain.zip", "sealed.zip" }) {
        QFile file(test::sourcePath(QStringLiteral("tests/fuzz/backup_archive/") + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const auto reader = BackupReader::open(file.readAll());
        std::unique_ptr<BackupCipher> cipher;
        if (const auto& seal = reader->manifest().seal())
            cipher = testing::take(BackupCipher::unlock(
                QStringLiteral("fuzz-password"), *seal, std::make_shared<CryptoService>()));
        QStringList names;
        for (const BackupEntry& entry : reader->entries())
            names.push_back(
                toQString(reader->read(entry, cipher.get())["name"].get<std::string>()));
        EXPECT_EQ(names, (QStringList { "Folder", "Seed", "Plan" })) << name;
    }
}

TEST(BackupArchive, FailuresHaveTheirTextForms)
{
    EXPECT_STREQ(BackupFormatException(BackupProblem::newerFormat).what(),
        "BackupFormatException(newerFormat)");
    EXPECT_STREQ(BackupPasswordException().what(), "BackupPasswordException");
    EXPECT_STREQ(BackupNothingToSaveException().what(), "BackupNothingToSaveException");
}

} // namespace
} // namespace velmora
