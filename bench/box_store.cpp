// Box store throughput against the work its format cannot avoid, and against SQLite.
// 10,000 values of about 2 KB each. Every figure is the best of a few runs; the ratios at the
// end compare figures of this one run:
//   (a) put in batches of 1 and of 100, then flush, against writing the same bytes in the same
//       number of write calls, CRC-32 over them and one fsync (the floors compute the CRC-32 as
//       the engine does, with libdeflate's folding, so that a floor is the fastest way to do the
//       same work);
//   (b) reopen and read every value, against reading the file and CRC-32 over it (with more
//       than one processor, the box reads its file ahead on a second thread while it checks
//       and decodes what was read; the floor reads it in one call, then checksums it);
//   (c) the same on an encrypted box, with AES-256-CBC over the same values added to the floors;
//   (d) the same puts (batches of 100) and reads in SQLite (WAL, synchronous NORMAL, one
//       key-to-blob table), each in turn with the box's own puts and reads (raced apart from the
//       floors: what SQLite leaves in the heap would reach the box's runs against its floors).
// Limits: box_put_batch100_vs_floor 1.2, box_open_scan_vs_floor 1.2, box_encrypted_put_vs_floor
// 1.2, box_encrypted_open_scan_vs_floor 1.2, box_open_scan_vs_sqlite 0.35.
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "box_store/internal/logger.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <libdeflate.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <vector>

using namespace velmora::box_store;

namespace {

constexpr int kValues = 10000;
constexpr int kValueSize = 2048;
constexpr int kRuns = 7;

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One measured task: `prepare` runs untimed before each timed `work`.
struct Timed {
    std::function<void()> prepare;
    std::function<void()> work;
    double best = 1e30;
};

// Runs the tasks of one comparison in turn, kRuns rounds, so that each sees the same machine
// load; keeps each task's best time.
void race(std::initializer_list<Timed*> tasks)
{
    for (int round = 0; round < kRuns; ++round) {
        for (Timed* task : tasks) {
            task->prepare();
            task->best = std::min(task->best, secondsOf(task->work));
        }
    }
}

struct Workload {
    std::vector<QString> keys;
    std::vector<QByteArray> values;
};

Workload makeWorkload()
{
    Workload w;
    for (int i = 0; i < kValues; ++i) {
        w.keys.push_back(QStringLiteral("play_%1").arg(i, 5, 10, QLatin1Char('0')));
        QByteArray value(kValueSize, Qt::Uninitialized);
        RAND_bytes(reinterpret_cast<unsigned char*>(value.data()), kValueSize);
        w.values.push_back(value);
    }
    return w;
}

class Folder {
public:
    QString path() const { return m_dir->path(); }
    void reset() { m_dir = std::make_unique<QTemporaryDir>(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir = std::make_unique<QTemporaryDir>();
};

void putAll(Box& box, const Workload& w, int batch)
{
    std::vector<Box::Entry> entries;
    for (int i = 0; i < kValues; i += batch) {
        entries.clear();
        for (int j = i; j < std::min(kValues, i + batch); ++j)
            entries.emplace_back(
                w.keys[static_cast<size_t>(j)], BoxValue::bytes(w.values[static_cast<size_t>(j)]));
        box.putAll(entries);
    }
    box.flush();
}

// Puts into a new box in batches, then flushes; the box stays in `folder`.
struct BoxPut : Timed {
    BoxPut(const Workload& w, int batch, std::shared_ptr<BoxCipher> cipher, Folder& folder)
    {
        prepare = [&, cipher] {
            box.reset();
            engine.reset();
            folder.reset();
            engine = std::make_unique<BoxStore>();
            box = engine->openBox("bench", { .path = folder.path(), .encryptionCipher = cipher });
        };
        work = [&, batch] { putAll(*box, w, batch); };
    }
    std::unique_ptr<BoxStore> engine;
    std::shared_ptr<Box> box;
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The same bytes in the same number of writes, CRC-32 over them, one fsync; plus `extra`.
struct WriteFloor : Timed {
    WriteFloor(
        const QByteArray& bytes, int writes, Folder& folder, std::function<void()> extra = {})
    {
        prepare = [&folder] { folder.reset(); };
        work = [&bytes, &folder, writes, extra] {
            const qsizetype chunk = (bytes.size() + writes - 1) / writes;
            const QByteArray path = QFile::encodeName(folder.path() + "/raw.bin");
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            uint32_t crc = 0;
            for (qsizetype at = 0; at < bytes.size(); at += chunk) {
                const qsizetype n = std::min(chunk, bytes.size() - at);
                const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData() + at);
                if (::write(fd, p, static_cast<size_t>(n)) != n)
                    std::abort();
                crc = libdeflate_crc32(crc, p, static_cast<size_t>(n));
            }
            ::fsync(fd);
            ::close(fd);
            if (crc == 1)
                std::puts("");
            if (extra)
                extra();
        };
    }
};

// One read of the whole file and CRC-32 over it; plus `extra`. The buffer is made before the
// timing: neither zeroing it nor how the allocator comes by 20 MB is part of reading the file.
struct ReadFloor : Timed {
    ReadFloor(QString path, std::function<void()> extra = {})
    {
        prepare = [this, path] { buffer.resize(static_cast<size_t>(QFileInfo(path).size())); };
        work = [this, path, extra] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            const off_t size = ::lseek(fd, 0, SEEK_END);
            if (static_cast<size_t>(size) != buffer.size()
                || ::pread(fd, buffer.data(), buffer.size(), 0) != size)
                std::abort();
            ::close(fd);
            const uint32_t crc = libdeflate_crc32(0, buffer.data(), buffer.size());
            if (crc == 1)
                std::puts("");
            if (extra)
                extra();
        };
    }
    std::vector<uint8_t> buffer;
};

// Opens the box in a new engine and reads every value; closing is not timed.
struct BoxOpenScan : Timed {
    BoxOpenScan(QString folder, std::shared_ptr<BoxCipher> cipher)
    {
        prepare = [this] {
            box.reset();
            engine.reset();
        };
        work = [this, folder, cipher] {
            engine = std::make_unique<BoxStore>();
            box = engine->openBox("bench", { .path = folder, .encryptionCipher = cipher });
            int64_t total = 0;
            for (int64_t i = 0; i < box->length(); ++i)
                total += box->getAt(i).toBytes().size();
            if (total != int64_t { kValues } * kValueSize)
                std::abort();
        };
    }
    std::unique_ptr<BoxStore> engine;
    std::shared_ptr<Box> box;
};

// AES-256-CBC over every value with a fresh vector per value, one context with its key schedule
// kept. Key, context and the sealed inputs are made once, outside the timed run(). Opening hands
// the running context each value's vector as one block more, as the box does, instead of setting
// the context up again for every value: the fastest way the library offers.
class AesOverValues {
public:
    AesOverValues(const Workload& w, bool decrypt)
        : m_decrypt(decrypt)
        , m_ctx(EVP_CIPHER_CTX_new())
        , m_out(kValueSize + 64)
    {
        RAND_bytes(m_key, 32);
        // Sealing takes each value as the box encodes it (type byte, count, bytes); opening
        // takes a vector and the sealed value.
        for (const QByteArray& v : w.values)
            m_inputs.push_back(
                decrypt ? QByteArray(v.size() + 32 + 5, '\0') : QByteArray(5, '\x05') + v);
    }
    ~AesOverValues() { EVP_CIPHER_CTX_free(m_ctx); }
    AesOverValues(const AesOverValues&) = delete;
    AesOverValues& operator=(const AesOverValues&) = delete;

    void run()
    {
        if (m_decrypt) {
            EVP_DecryptInit_ex(m_ctx, EVP_aes_256_cbc(), nullptr, m_key, nullptr);
            EVP_CIPHER_CTX_set_padding(m_ctx, 0);
        } else {
            EVP_EncryptInit_ex(m_ctx, EVP_aes_256_cbc(), nullptr, m_key, nullptr);
        }
        for (const QByteArray& input : m_inputs) {
            int n = 0;
            int last = 0;
            const auto* in = reinterpret_cast<const unsigned char*>(input.constData());
            if (m_decrypt) {
                // The vector, then the value with its padding block.
                EVP_DecryptUpdate(m_ctx, m_out.data(), &n, in, 16 + kValueSize + 16);
            } else {
                unsigned char iv[16];
                RAND_bytes(iv, 16); // a fresh vector per sealed value, as the box draws
                EVP_EncryptInit_ex(m_ctx, nullptr, nullptr, nullptr, iv);
                EVP_EncryptUpdate(m_ctx, m_out.data(), &n, in, kValueSize + 5);
                EVP_EncryptFinal_ex(m_ctx, m_out.data() + n, &last);
            }
        }
    }

private:
    bool m_decrypt;
    EVP_CIPHER_CTX* m_ctx;
    unsigned char m_key[32];
    std::vector<QByteArray> m_inputs;
    std::vector<unsigned char> m_out;
};

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        std::abort();
    }
}

sqlite3* openSqlite(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=NORMAL");
    return db;
}

struct SqlitePut : Timed {
    SqlitePut(const Workload& w, Folder& folder)
    {
        prepare = [&folder] { folder.reset(); };
        work = [&w, &folder] {
            sqlite3* db = openSqlite(folder.path() + "/bench.db");
            exec(db, "CREATE TABLE kv (key TEXT PRIMARY KEY, value BLOB)");
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES (?, ?)", -1, &insert, nullptr);
            for (int i = 0; i < kValues; i += 100) {
                exec(db, "BEGIN");
                for (int j = i; j < std::min(kValues, i + 100); ++j) {
                    const QByteArray key = w.keys[static_cast<size_t>(j)].toUtf8();
                    const QByteArray& value = w.values[static_cast<size_t>(j)];
                    sqlite3_bind_text(insert, 1, key.constData(), key.size(), SQLITE_TRANSIENT);
                    sqlite3_bind_blob(insert, 2, value.constData(), value.size(), SQLITE_STATIC);
                    sqlite3_step(insert);
                    sqlite3_reset(insert);
                }
                exec(db, "COMMIT");
            }
            sqlite3_finalize(insert);
            // Forces the data to the disk, as the box's flush does.
            exec(db, "PRAGMA wal_checkpoint(FULL)");
            sqlite3_close(db);
        };
    }
};

struct SqliteScan : Timed {
    explicit SqliteScan(Folder& folder)
    {
        prepare = [] {};
        work = [&folder] {
            sqlite3* db = openSqlite(folder.path() + "/bench.db");
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &select, nullptr);
            std::vector<std::pair<QString, QByteArray>> rows;
            while (sqlite3_step(select) == SQLITE_ROW) {
                rows.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(
                                      sqlite3_column_text(select, 0))),
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(select, 1)),
                        sqlite3_column_bytes(select, 1)));
            }
            sqlite3_finalize(select);
            sqlite3_close(db);
            if (rows.size() != kValues)
                std::abort();
        };
    }
};

bool ran(const Timed& task)
{
    return task.best < 1e30;
}

void report(const char* name, const Timed& task)
{
    if (ran(task))
        std::printf("%-32s %10.3f ms\n", name, task.best * 1000);
}

void ratio(const char* name, const Timed& task, const Timed& against)
{
    if (ran(task) && ran(against))
        std::printf("ratio %s %.3f\n", name, task.best / against.best);
}

} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the process and large buffers come from its heap, so that each run
    // measures the work, not how fast the system hands out fresh pages (slow in some virtual
    // machines): otherwise that shifts with whatever the task run before left in the heap.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    Logger::setSink([](const QString&) {});
    const Workload w = makeWorkload();
    Folder scratch;
    // For profiling: only the puts in batches of 100 (plain and encrypted) or only the scans
    // race; the boxes the others read are filled once, untimed.
    const bool puts = !app.arguments().contains(QStringLiteral("--open-scan-only"));
    const bool scans = !app.arguments().contains(QStringLiteral("--put-only"));
    const bool all = puts && scans;
    const auto fillOnce = [](Timed& put) {
        put.prepare();
        put.work();
    };

    // (a) plain puts. One untimed run first gives the file bytes the floors write.
    Folder batch1Folder;
    BoxPut put1(w, 1, nullptr, batch1Folder);
    fillOnce(put1);
    const QByteArray plainBytes = fileBytes(batch1Folder.path() + "/bench.box");
    WriteFloor put1Floor(plainBytes, kValues, scratch);
    if (all)
        race({ &put1, &put1Floor });

    Folder plainFolder;
    BoxPut put100(w, 100, nullptr, plainFolder);
    WriteFloor put100Floor(plainBytes, kValues / 100, scratch);
    if (puts)
        race({ &put100, &put100Floor });
    else
        fillOnce(put100);
    put100.box.reset();
    put100.engine.reset(); // closes the box, so that it can be opened again

    // (b) plain open and scan of the box the last put left.
    BoxOpenScan scan(plainFolder.path(), nullptr);
    ReadFloor scanFloor(plainFolder.path() + "/bench.box");
    if (scans)
        race({ &scan, &scanFloor });

    // (c) the same, encrypted.
    auto cipher = std::make_shared<BoxAesCipher>(QByteArray(32, '\x5a'));
    Folder sealedFolder;
    BoxPut sealedPut(w, 100, cipher, sealedFolder);
    fillOnce(sealedPut);
    const QByteArray sealedBytes = fileBytes(sealedFolder.path() + "/bench.box");
    AesOverValues sealing(w, false);
    WriteFloor sealedPutFloor(sealedBytes, kValues / 100, scratch, [&] { sealing.run(); });
    if (puts)
        race({ &sealedPut, &sealedPutFloor });
    sealedPut.box.reset();
    sealedPut.engine.reset();
    BoxOpenScan sealedScan(sealedFolder.path(), cipher);
    AesOverValues opening(w, true);
    ReadFloor sealedScanFloor(sealedFolder.path() + "/bench.box", [&] { opening.run(); });
    if (scans)
        race({ &sealedScan, &sealedScanFloor });

    // (d) SQLite, each in turn with the same work of a box.
    Folder sqliteFolder;
    SqlitePut sqlPut(w, sqliteFolder);
    SqliteScan sqlScan(sqliteFolder);
    Folder againstSqliteFolder;
    BoxPut putAgainstSqlite(w, 100, nullptr, againstSqliteFolder);
    if (all)
        race({ &putAgainstSqlite, &sqlPut });
    putAgainstSqlite.box.reset();
    putAgainstSqlite.engine.reset();
    BoxOpenScan scanAgainstSqlite(againstSqliteFolder.path(), nullptr);
    if (all)
        race({ &scanAgainstSqlite, &sqlScan });

    std::printf("%d values of %d bytes, best of %d runs\n", kValues, kValueSize, kRuns);
    report("box put, batches of 1", put1);
    report("floor, 10000 writes", put1Floor);
    report("box put, batches of 100", put100);
    report("floor, 100 writes", put100Floor);
    report("box open and scan", scan);
    report("floor, read and CRC", scanFloor);
    report("encrypted box put, batches of 100", sealedPut);
    report("floor with AES-256-CBC", sealedPutFloor);
    report("encrypted box open and scan", sealedScan);
    report("floor with AES-256-CBC", sealedScanFloor);
    report("box put beside SQLite", putAgainstSqlite);
    report("SQLite put, batches of 100", sqlPut);
    report("box open and scan beside SQLite", scanAgainstSqlite);
    report("SQLite open and scan", sqlScan);
    ratio("box_put_batch1_vs_floor", put1, put1Floor);
    ratio("box_put_batch100_vs_floor", put100, put100Floor);
    ratio("box_open_scan_vs_floor", scan, scanFloor);
    ratio("box_encrypted_put_vs_floor", sealedPut, sealedPutFloor);
    ratio("box_encrypted_open_scan_vs_floor", sealedScan, sealedScanFloor);
    ratio("box_put_batch100_vs_sqlite", putAgainstSqlite, sqlPut);
    ratio("box_open_scan_vs_sqlite", scanAgainstSqlite, sqlScan);
    return 0;
}
