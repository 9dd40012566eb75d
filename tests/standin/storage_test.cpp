#include "standin/multipart.h"
#include "standin/raw_http.h"
#include "standin/standin_fixture.h"
#include "standin/storage_api.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <optional>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// The public thumbnail bucket as authors, readers and callers without a session use it.
class StorageTest : public StandinSuite {
protected:
    // The base part runs first because it checks the process and clears faults. Both accounts are
    // new for each test, so object paths, which start with the user id, do not collide between
    // tests.
    void SetUp() override
    {
        StandinSuite::SetUp();
        author = client().signUp(uniqueEmail("uploader"));
        other = client().signUp(uniqueEmail("bystander"));
        ASSERT_FALSE(author.accessToken.isEmpty());
        ASSERT_FALSE(other.accessToken.isEmpty());
    }
    // The first segment is the owner's user id, and that segment decides who may write the object.
    QString objectPath(const Account& owner, const QString& post) const
    {
        return owner.userId + "/" + post + "/thumbnail.png";
    }
    // The image content type replaces the JSON default that send() sets for a body. A null account
    // uploads with the anon key alone, which counts as no session.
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
    // The route is pasted in front of the bucket name, so it must bring its own trailing slash:
    // "public/" or "authenticated/".
    HttpResult get(const QString& route, const QString& name, const Account* as)
    {
        return client().send("GET", "/storage/v1/object/" + route + "community-thumbnails/" + name,
            {}, {}, as ? as->accessToken : QString());
    }

    // The author owns the objects under test; the other account is signed in too, but has no right
    // to write them.
    Account author;
    Account other;
};

TEST_F(StorageTest, UploadReadReplaceAndRemove)
{
    const QString name = objectPath(author, "post-1");
    // These 5008 bytes hold line breaks and zero bytes, so a body cut at a zero or treated as text
    // would differ when read back.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, '\0');
    HttpResult r = upload("POST", name, png, &author);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["Key"], ("community-thumbnails/" + name).toStdString());
    // The same name again without x-upsert is a conflict, even for the owner.
    r = upload("POST", name, "again", &author);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.json()["error"], "Duplicate");

    // The public address serves everybody, without a key even; the signed-in one only sessions.
    RawConnection raw(s_standin->port());
    // Written by hand because send() puts an apikey and a bearer on each request to the base
    // address, and this read must work with neither.
    raw.write("GET /storage/v1/object/public/community-thumbnails/" + name.toUtf8()
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const RawConnection::Answer bare = raw.read();
    EXPECT_EQ(bare.status, 200);
    EXPECT_EQ(bare.body, png);
    EXPECT_NE(bare.head.toLower().indexOf("content-type: image/png"), -1);
    // The casts give both entries one type for the list. The null reader still sends the anon key,
    // unlike the bare request above.
    for (const Account* reader :
        { static_cast<const Account*>(nullptr), static_cast<const Account*>(&other) }) {
        r = get("public/", name, reader);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, png);
    }
    EXPECT_EQ(get("authenticated/", name, &other).body, png);
    // The anon key is a valid bearer but no session, and this route answers it with 400, not 404
    // as for a missing object.
    EXPECT_EQ(get("authenticated/", name, nullptr).status, 400);
    EXPECT_EQ(get("public/", objectPath(author, "none"), nullptr).status, 404);

    // Replacing: x-upsert on POST, and PUT.
    r = upload("POST", name, "second", &author, true);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    // Reading back shows that the bytes were replaced; the 200 alone would also fit an ignored
    // upload.
    EXPECT_EQ(get("public/", name, nullptr).body, "second");
    r = upload("PUT", name, "third", &author);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(get("public/", name, nullptr).body, "third");

    // Removal by names: another account removes nothing, the owner removes it.
    const QByteArray prefixes
        = QByteArray::fromStdString(Json { { "prefixes", { name.toStdString() } } }.dump());
    // Naming somebody else's object is not an error: the answer is an empty list of removed
    // objects. The author's delete that follows must list exactly one, which proves the object was
    // still there.
    r = client().send("DELETE", "/storage/v1/object/community-thumbnails", prefixes,
        { { "Content-Type", "application/json" } }, other.accessToken);
    EXPECT_EQ(r.json(), Json::array());
    r = client().send("DELETE", "/storage/v1/object/community-thumbnails", prefixes,
        { { "Content-Type", "application/json" } }, author.accessToken);
    ASSERT_EQ(r.json().size(), 1u) << r.body.toStdString();
    EXPECT_EQ(r.json()[0]["name"], name.toStdString());
    EXPECT_EQ(get("public/", name, nullptr).status, 404);
}

// Covers refusals by owner, by object name, by size and by bucket. The size case sends 5 * 1024 *
// 1024 + 1 = 5242881 bytes, one more than 5 MiB, and expects 413.
TEST_F(StorageTest, WritesOnlyUnderTheCallersOwnId)
{
    const QString mine = objectPath(author, "post-2");
    // This object has to exist first, so that the overwrite cases have something to damage.
    ASSERT_EQ(upload("POST", mine, "original", &author).status, 200);
    // A null account means the request carries no session; the name only labels a failure.
    struct Case {
        const char* name;
        QByteArray method;
        QString object;
        const Account* as;
        bool upsert;
    };
    // Overwriting is tried both as POST with x-upsert and as PUT, since each is a separate way to
    // replace an object. The last case is signed in, but its first segment is no user id.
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
    // The 403 answers do not show what was stored, so the old content and the absence of the new
    // object are checked as well.
    EXPECT_EQ(get("public/", mine, nullptr).body, "original");
    EXPECT_EQ(get("public/", objectPath(author, "post-3"), nullptr).status, 404);

    // Object names that could mean another place are refused before anything is stored.
    const QString base = author.userId + "/";
    // Each name is sent with the author's own token, so the refusal comes from the name and not
    // from ownership. The escapes decode to a backslash, a line feed, a zero byte and a byte that
    // is not valid UTF-8. The first name would climb out of the author's folder into the other
    // account's.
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
    // The path lies under the author's own id, so the missing bucket is what is refused here.
    EXPECT_EQ(client()
                  .send("POST", "/storage/v1/object/private-things/" + base + "x.png", "x", {},
                      author.accessToken)
                  .status,
        404);
}

TEST_F(StorageTest, ChunkedUploadsAreRead)
{
    const QString name = objectPath(author, "post-5");
    // The header block is written out because it must announce chunked encoding and give no
    // Content-Length.
    const QByteArray head = "POST /storage/v1/object/community-thumbnails/" + name.toUtf8()
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + s_standin->anonKey().toUtf8()
        + "\r\nAuthorization: Bearer " + author.accessToken.toUtf8()
        + "\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n";
    RawConnection c(s_standin->port());
    // Each chunk is its size in hexadecimal, a line break, the data and a line break: 5 for
    // "hello", 6 for " world", and 0 to end the body. The stored object must be the 11 data bytes
    // without that framing. Two writes let the body arrive in pieces.
    c.write(head + "5\r\nhello\r\n");
    c.write("6\r\n world\r\n0\r\n\r\n");
    const RawConnection::Answer a = c.read();
    ASSERT_EQ(a.status, 200) << a.body.toStdString();
    EXPECT_EQ(get("public/", name, nullptr).body, "hello world");
}

// Form uploads as Qt's multipart writer and curl's -F send them: the stored object is the file
// part alone, with the part's content type.
TEST_F(StorageTest, FormUploadsStoreTheFilePartOnly)
{
    // Binary bytes with line breaks and dashes, so that a framing left in would show.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "\r\n--not-a-boundary\r\n"
        + QByteArray(3000, '\0') + "\r\n";

    const QString viaQt = objectPath(author, "form-qt");
    {
        // On the heap because the form must live until the upload is done; the reply takes
        // ownership of it below.
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart cache;
        // A plain field comes first, so the parser has to pass over it instead of storing the
        // first part it meets.
        cache.setHeader(
            QNetworkRequest::ContentDispositionHeader, "form-data; name=\"cacheControl\"");
        cache.setBody("3600");
        form->append(cache);
        QHttpPart file;
        // The filename parameter marks this part as the file; its field name is empty.
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
            "form-data; name=\"\"; filename=\"thumbnail.png\"");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
        file.setBody(png);
        form->append(file);
        // send() takes a finished byte array, so this request is built directly. post() writes the
        // multipart content type and its boundary itself, and none is set here.
        QNetworkRequest request(
            QUrl(s_standin->baseUrl() + "/storage/v1/object/community-thumbnails/" + viaQt));
        request.setRawHeader("apikey", s_standin->anonKey().toUtf8());
        request.setRawHeader("Authorization", "Bearer " + author.accessToken.toUtf8());
        // Bounds the wait in the event loop below if the transfer stalls.
        request.setTransferTimeout(15000);
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.post(request, form);
        // Ties the form's lifetime to the reply, so both are freed together and the form is not
        // deleted during the upload.
        form->setParent(reply);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
            << reply->readAll().toStdString();
        reply->deleteLater();
    }

    const QString viaCurl = objectPath(author, "form-curl");
    const QByteArray boundary = "------------------------d74496d66958873e";
    // A delimiter line is two dashes plus the boundary, which here starts with dashes itself. The
    // line break before the closing delimiter is framing, while the one that ends the image bytes
    // belongs to the file and must survive.
    const QByteArray curlBody = "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"thumb.png\"\r\n"
          "Content-Type: image/png\r\n\r\n"
        + png + "\r\n--" + boundary + "--\r\n";
    // The header has to name the same boundary the body was built with, and it replaces the JSON
    // default.
    HttpResult r = client().send("POST", "/storage/v1/object/community-thumbnails/" + viaCurl,
        curlBody, { { "Content-Type", "multipart/form-data; boundary=" + boundary } },
        author.accessToken);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();

    // Both forms must give identical bytes: a leftover delimiter, part header or cacheControl
    // value would break the comparison. The content type must be the part's, not the multipart one
    // of the request.
    for (const QString& name : { viaQt, viaCurl }) {
        r = get("public/", name, nullptr);
        EXPECT_EQ(r.status, 200) << name.toStdString();
        EXPECT_EQ(r.body, png) << name.toStdString();
        EXPECT_EQ(r.header("Content-Type"), "image/png") << name.toStdString();
    }

    // A form without a file, or cut off before its closing delimiter, stores nothing.
    const QString refused = objectPath(author, "form-refused");
    // The first body is well formed, but its only part has no filename. The second has a file part
    // but never reaches "--b--", so its end cannot be known.
    for (const QByteArray& body :
        { QByteArray("--b\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n"
                     "3600\r\n--b--\r\n"),
            QByteArray("--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x\"\r\n\r\n"
                       "half a file") }) {
        r = client().send("POST", "/storage/v1/object/community-thumbnails/" + refused, body,
            { { "Content-Type", "multipart/form-data; boundary=b" } }, author.accessToken);
        EXPECT_EQ(r.status, 400) << r.body.toStdString();
    }
    // Both bodies went to the same name, so one read covers them.
    EXPECT_EQ(get("public/", refused, nullptr).status, 404);
}

// How the file part is found in the forms clients write.
TEST(FormFiles, TheFirstFilePartIsTheObject)
{
    using standin::formFile;
    // An empty optional means that the form must yield no file at all.
    struct Case {
        const char* name;
        QByteArray contentType;
        QByteArray body;
        std::optional<std::pair<QByteArray, QByteArray>> file; // bytes, content type
    };
    // The content holds "--x" and a line break, the start of the delimiter "--xyz" but not all of
    // it, so a parser that stops at a partial match would cut the file short.
    const std::pair<QByteArray, QByteArray> data { "\x01--x\r\n\x02", "image/png" };
    // Ends with the same bytes as data above; the two must be changed together.
    const QByteArray part = "Content-Disposition: form-data; name=\"f\"; filename=\"a.png\"\r\n"
                            "Content-Type: image/png\r\n\r\n\x01--x\r\n\x02";
    // An empty filename still marks a file, and a part without a content type falls back to
    // application/octet-stream. In "--xyzB" the boundary runs on into other text, and the whole
    // form is refused rather than read on. The 71-character boundary is one over the 70 that the
    // multipart standard permits.
    const Case cases[] = {
        { "unquoted boundary", "multipart/form-data; boundary=xyz",
            "--xyz\r\n" + part + "\r\n--xyz--\r\n", data },
        { "quoted boundary, upper-case type", "Multipart/Form-Data; boundary=\"a:b c\"",
            "--a:b c\r\n" + part + "\r\n--a:b c--", data },
        { "preamble, padding and epilogue", "multipart/form-data; charset=x; boundary=xyz",
            "ignored\r\n--xyz  \r\n" + part + "\r\n--xyz--\r\nignored too", data },
        { "a field first", "multipart/form-data; boundary=xyz",
            "--xyz\r\nContent-Disposition: form-data; "
            "name=\"cacheControl\"\r\n\r\n3600\r\n--xyz\r\n"
                + part + "\r\n--xyz--",
            data },
        { "no content type", "multipart/form-data; boundary=xyz",
            "--xyz\r\ncontent-disposition: form-data; filename=\"\"\r\n\r\n\r\n--xyz--",
            std::pair<QByteArray, QByteArray> { "", "application/octet-stream" } },
        { "a delimiter followed by other text", "multipart/form-data; boundary=xyz",
            "--xyz\r\nContent-Disposition: form-data; filename=\"a\"\r\n\r\nA\r\n--xyzB\r\n--xyz--",
            std::nullopt },
        { "no file part", "multipart/form-data; boundary=xyz",
            "--xyz\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nv\r\n--xyz--",
            std::nullopt },
        { "not form data", "multipart/mixed; boundary=xyz", "--xyz\r\n" + part + "\r\n--xyz--",
            std::nullopt },
        { "no boundary", "multipart/form-data", "--\r\n" + part + "\r\n----", std::nullopt },
        { "a boundary too long", "multipart/form-data; boundary=" + QByteArray(71, 'b'),
            "--" + QByteArray(71, 'b') + "\r\n" + part + "\r\n--" + QByteArray(71, 'b') + "--",
            std::nullopt },
        { "cut before the closing delimiter", "multipart/form-data; boundary=xyz",
            "--xyz\r\n" + part, std::nullopt },
        { "headers without an end", "multipart/form-data; boundary=xyz",
            "--xyz\r\nContent-Disposition: form-data; filename=\"a\"\r\n--xyz--", std::nullopt },
    };
    for (const Case& c : cases) {
        // Adds the case name to failures inside the loop, which would otherwise point at the same
        // lines for each case.
        SCOPED_TRACE(c.name);
        const auto got = formFile(c.contentType, c.body);
        // Must be an ASSERT: past it, a present result implies a present expectation, so both can
        // be dereferenced below.
        ASSERT_EQ(got.has_value(), c.file.has_value());
        if (got) {
            EXPECT_EQ(got->bytes, c.file->first);
            EXPECT_EQ(got->contentType, c.file->second);
        }
    }
}

TEST(StorageNames, WhatIsTaken)
{
    using standin::validObjectName;
    // Spaces and non-ASCII letters in valid UTF-8 are accepted, and a name needs no folder.
    for (const char* good : { "u/p/thumbnail.png", "a", "ü/ß.png", "a b/c-d_e.png" }) {
        EXPECT_TRUE(validObjectName(good)) << good;
    }
    // Names are passed here already decoded, so the backslash is a real one where the HTTP test
    // sends %5C. Empty segments, "." and ".." segments and control characters are refused, and so
    // is a lone 0xC3, which opens a two-byte UTF-8 sequence that never ends.
    for (const char* bad : { "", "/a", "a/", "a//b", "..", "a/../b", "./a", "a\\b", "a\tb", "a\x7f",
             "\xff\xfe", "\xc3" }) {
        EXPECT_FALSE(validObjectName(bad)) << bad;
    }
    // The name is plain letters, so only its length of 1025 bytes can be the reason for refusal.
    EXPECT_FALSE(validObjectName(QByteArray(1025, 'a')));
}

} // namespace
} // namespace velmora::test
