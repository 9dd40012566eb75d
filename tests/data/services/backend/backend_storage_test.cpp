#include "data/services/backend/backend_errors.h"

#include "data/repositories/remote/standin_backend.h"

namespace velmora::testing {
namespace {

// The object storage through the client, as the community thumbnails use it.
class BackendStorageTest : public StandinBackendTest {
protected:
    HttpResponse fetch(const QString& url)
    {
        HttpRequest get;
        get.method = "GET";
        get.url = QUrl(url);
        return await(m_http.send(get));
    }
    std::optional<StorageApiException> refusal(Task<void> task)
    {
        const std::exception_ptr failure = failureOf(std::move(task));
        try {
            if (failure) {
                std::rethrow_exception(failure);
            }
        } catch (const StorageApiException& e) {
            return e;
        } catch (...) {
            ADD_FAILURE() << "not a storage refusal";
        }
        return std::nullopt;
    }
    const QString bucket = QStringLiteral("community-thumbnails");

private:
    ResilientHttpClient m_http; // keyless, as a browser opens a public address
};

TEST_F(BackendStorageTest, UploadReplaceRemoveAndThePublicAddress)
{
    BackendClient& client = *device->client;
    // A name with a space and a letter outside ASCII, which the address must carry intact.
    const QString name = device->userId + QStringLiteral("/post 1/vorschau-\u00fc.png");
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2000, '\x01');
    await(client.upload(bucket, name, png, QStringLiteral("image/png")));

    const QString address = client.publicUrl(bucket, name);
    EXPECT_TRUE(address.startsWith(s_standin->baseUrl() + "/storage/v1/object/public/" + bucket))
        << address.toStdString();
    HttpResponse read = fetch(address);
    EXPECT_EQ(read.statusCode, 200);
    EXPECT_EQ(read.body, png);
    EXPECT_EQ(read.header("content-type").value_or(""), "image/png");

    // An existing object is replaced only with upsert.
    const auto duplicate = refusal(client.upload(bucket, name, "x", QStringLiteral("image/png")));
    ASSERT_TRUE(duplicate);
    EXPECT_EQ(duplicate->statusCode(), QStringLiteral("409"));
    await(client.upload(bucket, name, "second", QStringLiteral("text/plain"), true));
    read = fetch(address);
    EXPECT_EQ(read.body, "second");
    EXPECT_EQ(read.header("content-type").value_or(""), "text/plain");

    // Another account neither writes into nor removes from this account's folder.
    const std::unique_ptr<Device> other = otherAccount();
    const auto foreign
        = refusal(other->client->upload(bucket, name, "stolen", QStringLiteral("image/png"), true));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->statusCode(), QStringLiteral("403"));
    await(other->client->remove(bucket, { name }));
    EXPECT_EQ(fetch(address).body, "second");

    await(client.remove(bucket, { name }));
    EXPECT_EQ(fetch(address).statusCode, 404);
    // Names that could mean another place are refused before anything is stored.
    const auto bad = refusal(client.upload(
        bucket, device->userId + QStringLiteral("/a\\b.png"), "x", QStringLiteral("image/png")));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->statusCode(), QStringLiteral("400"));
}

} // namespace
} // namespace velmora::testing
