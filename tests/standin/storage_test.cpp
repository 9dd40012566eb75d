#include "standin/raw_http.h"
#include "standin/standin_fixture.h"
#include "standin/storage_api.h"

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// The public thumbnail bucket as authors, readers and callers without a session use it.
class StorageTest : public StandinSuite {
protected:
    void SetUp() override
    {
        StandinSuite::SetUp();
        author = client().signUp(uniqueEmail("uploader"));
        other = client().signUp(uniqueEmail("bystander"));
        ASSERT_FALSE(author.accessToken.isEmpty());
        ASSERT_FALSE(other.accessToken.isEmpty());
    }
    QString objectPath(const Account& owner, const QString& post) const
    {
        return owner.userId + "/" + post + "/thumbnail.png";
    }
    HttpResult upload(const QByteArray& method, const QString& name, const QByteArray& bytes,
        const Account* as, bool upsert = false)
    {
        Headers headers { { "Content-Type", "image/png" } };
        if (upsert) {
            headers.append(qMakePair(QByteArray("x-upsert"), QByteArray("true")));
        }
        return client().send(method, "/storage/v1/object/community-thumbnails/" + name, bytes,
            headers, as ? as->accessToken : QString());
    }
    HttpResult get(const QString& route, const QString& name, const Account* as)
    {
        return client().send("GET", "/storage/v1/object/" + route + "community-thumbnails/" + name,
            {}, {}, as ? as->accessToken : QString());
    }

    Account author;
    Account other;
};

TEST_F(StorageTest, UploadReadReplaceAndRemove)
{
    const QString name = objectPath(author, "post-1");
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, '\0');
    HttpResult r = upload("POST", name, png, &author);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["Key"], ("community-thumbnails/" + name).toStdString());
    r = upload("POST", name, "again", &author);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.json()["error"], "Duplicate");

    // The public address serves everybody, without a key even; the signed-in one only sessions.
    RawConnection raw(s_standin->port());
    raw.write("GET /storage/v1/object/public/community-thumbnails/" + name.toUtf8()
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const RawConnection::Answer bare = raw.read();
    EXPECT_EQ(bare.status, 200);
    EXPECT_EQ(bare.body, png);
    EXPECT_NE(bare.head.toLower().indexOf("content-type: image/png"), -1);
    for (const Account* reader :
        { static_cast<const Account*>(nullptr), static_cast<const Account*>(&other) }) {
        r = get("public/", name, reader);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, png);
    }
    EXPECT_EQ(get("authenticated/", name, &other).body, png);
    EXPECT_EQ(get("authenticated/", name, nullptr).status, 400);
    EXPECT_EQ(get("public/", objectPath(author, "none"), nullptr).status, 404);

    // Replacing: x-upsert on POST, and PUT.
    r = upload("POST", name, "second", &author, true);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(get("public/", name, nullptr).body, "second");
    r = upload("PUT", name, "third", &author);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(get("public/", name, nullptr).body, "third");

    // Removal by names: another account removes nothing, the owner removes it.
    const QByteArray prefixes
        = QByteArray::fromStdString(Json { { "prefixes", { name.toStdString() } } }.dump());
    r = client().send("DELETE", "/storage/v1/object/community-thumbnails", prefixes,
        { { "Content-Type", "application/json" } }, other.accessToken);
    EXPECT_EQ(r.json(), Json::array());
    r = client().send("DELETE", "/storage/v1/object/community-thumbnails", prefixes,
        { { "Content-Type", "application/json" } }, author.accessToken);
    ASSERT_EQ(r.json().size(), 1u) << r.body.toStdString();
    EXPECT_EQ(r.json()[0]["name"], name.toStdString());
    EXPECT_EQ(get("public/", name, nullptr).status, 404);
}

TEST_F(StorageTest, WritesOnlyUnderTheCallersOwnId)
{
    const QString mine = objectPath(author, "post-2");
    ASSERT_EQ(upload("POST", mine, "original", &author).status, 200);
    struct Case {
        const char* name;
        QByteArray method;
        QString object;
        const Account* as;
        bool upsert;
    };
    const Case cases[] = {
        { "another account's folder", "POST", objectPath(author, "post-3"), &other, false },
        { "overwrite another's object", "POST", mine, &other, true },
        { "overwrite by PUT", "PUT", mine, &other, false },
        { "no session", "POST", objectPath(author, "post-4"), nullptr, false },
        { "a folder of nobody", "POST", "public/post/thumbnail.png", &author, false },
    };
    for (const Case& c : cases) {
        const HttpResult r = upload(c.method, c.object, "stolen", c.as, c.upsert);
        EXPECT_EQ(r.status, 403) << c.name << " " << r.body.toStdString();
    }
    EXPECT_EQ(get("public/", mine, nullptr).body, "original");
    EXPECT_EQ(get("public/", objectPath(author, "post-3"), nullptr).status, 404);

    // Object names that could mean another place are refused before anything is stored.
    const QString base = author.userId + "/";
    for (const QString& bad : { base + "../" + other.userId + "/x.png", base + "a/./b.png",
             base + "a//b.png", "/" + base + "x.png", base + "a%5Cb.png", base + "a%0Ab.png",
             base + "a%00b.png", base + "a%FFb.png", base + "dir/" }) {
        // Sent byte for byte: a client library would tidy "." and ".." away itself.
        RawConnection raw(s_standin->port());
        raw.write(RawConnection::request("POST",
            "/storage/v1/object/community-thumbnails/" + bad.toUtf8(),
            s_standin->anonKey().toUtf8(), author.accessToken.toUtf8(), "x"));
        const RawConnection::Answer a = raw.read();
        EXPECT_EQ(a.status, 400) << bad.toStdString() << " " << a.body.toStdString();
    }
    // The size cap, and a bucket that does not exist.
    EXPECT_EQ(
        upload("POST", base + "big.png", QByteArray(5 * 1024 * 1024 + 1, 'x'), &author).status,
        413);
    EXPECT_EQ(client()
                  .send("POST", "/storage/v1/object/private-things/" + base + "x.png", "x", {},
                      author.accessToken)
                  .status,
        404);
}

TEST_F(StorageTest, ChunkedUploadsAreRead)
{
    const QString name = objectPath(author, "post-5");
    const QByteArray head = "POST /storage/v1/object/community-thumbnails/" + name.toUtf8()
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + s_standin->anonKey().toUtf8()
        + "\r\nAuthorization: Bearer " + author.accessToken.toUtf8()
        + "\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n";
    RawConnection c(s_standin->port());
    c.write(head + "5\r\nhello\r\n");
    c.write("6\r\n world\r\n0\r\n\r\n");
    const RawConnection::Answer a = c.read();
    ASSERT_EQ(a.status, 200) << a.body.toStdString();
    EXPECT_EQ(get("public/", name, nullptr).body, "hello world");
}

TEST(StorageNames, WhatIsTaken)
{
    using standin::validObjectName;
    for (const char* good : { "u/p/thumbnail.png", "a", "ü/ß.png", "a b/c-d_e.png" }) {
        EXPECT_TRUE(validObjectName(good)) << good;
    }
    for (const char* bad : { "", "/a", "a/", "a//b", "..", "a/../b", "./a", "a\\b", "a\tb", "a\x7f",
             "\xff\xfe", "\xc3" }) {
        EXPECT_FALSE(validObjectName(bad)) << bad;
    }
    EXPECT_FALSE(validObjectName(QByteArray(1025, 'a')));
}

} // namespace
} // namespace velmora::test
