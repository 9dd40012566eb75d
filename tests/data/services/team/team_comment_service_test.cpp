/*
 * Checks how comment messages are sealed into rows, opened again and moved to a new team key.
 * buildMessageRow() produces the row, rowOf() adds the backend's creation time and parses it, and
 * decrypt() or reencrypt() takes the result. The two treat trouble differently: decrypt() answers
 * an unreadable message with an absent body, while reencrypt() throws.
 */
#include "data/models/team/team_comment_models.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/team/team_comment_service.h"

#include "core/errors/business_exceptions.h"

#include "../../repositories/storage_test_support.h"

namespace velmora {
namespace {

// Compares in iteration order, so the expected list has to name the keys in the order they were
// written.
void expectKeys(const Json& object, std::initializer_list<const char*> keys)
{
    std::vector<std::string> found;
    for (auto it = object.begin(); it != object.end(); ++it)
        found.push_back(it.key());
    EXPECT_EQ(found, std::vector<std::string>(keys.begin(), keys.end()));
}

class TeamCommentServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    TeamCommentService service { crypto };
    QByteArray gsk = crypto->generateKey();

    // Takes the JSON by value, so adding the timestamp leaves the caller's row unchanged and it
    // can be altered again for another case.
    EncryptedTeamComment rowOf(Json written)
    {
        written["created_at"] = "2025-03-01T10:00:00Z";
        return EncryptedTeamComment::fromSupabase(written);
    }
};

TEST_F(TeamCommentServiceTest, MessagesSealAndOpen)
{
    // The two non-ASCII characters take two and three bytes in UTF-8, so a lossy text conversion
    // would show in the round trip.
    const QString body = QStringLiteral("Why the switch at frame 3? \u00e9\u4e2d");
    const Json first = testing::await(service.buildMessageRow(
        QStringLiteral("a"), body, gsk, 2, QStringLiteral("t"), QStringLiteral("h")));
    // The same arguments again: the id and the nonce must still be new for each row, as the
    // comparisons below require.
    const Json second = testing::await(service.buildMessageRow(
        QStringLiteral("a"), body, gsk, 2, QStringLiteral("t"), QStringLiteral("h")));
    expectKeys(first,
        { "id", "thread_id", "team_id", "author_id", "encrypted_body", "body_nonce",
            "gsk_version" });
    EXPECT_NE(first["id"], second["id"]);
    EXPECT_NE(first["body_nonce"], second["body_nonce"]);
    const TeamComment opened = testing::await(service.decrypt(rowOf(first), gsk));
    EXPECT_EQ(opened.body(), body);
    EXPECT_EQ(opened.authorId(), QStringLiteral("a"));
    EXPECT_EQ(opened.threadId(), QStringLiteral("h"));

    // Nothing that cannot be read raises: the body is simply absent.
    Json deleted = first;
    // The ciphertext and the key are still good here, so the absent body has to come from the
    // deletion mark.
    deleted["deleted_at"] = "2025-03-02T10:00:00Z";
    Json broken = first;
    broken["encrypted_body"] = "AAAA";
    // 0xff and 0xfe do not occur in UTF-8. Sealed under the right key, this decrypts correctly and
    // fails only when the bytes are turned into text.
    const EncryptedData notUtf8 = crypto->encryptNow(QByteArray("\xff\xfe"), gsk, false);
    Json invalidText = first;
    // Body and nonce are replaced together; with the old nonce the case would stop at decryption
    // and not reach the text check.
    invalidText["encrypted_body"] = notUtf8.packBase64().toStdString();
    invalidText["body_nonce"] = notUtf8.nonceBase64().toStdString();
    const struct {
        const char* name;
        EncryptedTeamComment row;
        QByteArray key;
    } silent[] = {
        { "deleted", rowOf(deleted), gsk },
        { "another key", rowOf(first), crypto->generateKey() },
        { "damaged", rowOf(broken), gsk },
        { "not UTF-8", rowOf(invalidText), gsk },
    };
    for (const auto& c : silent) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing::await(service.decrypt(c.row, c.key)).body(), std::nullopt);
    }
}

TEST_F(TeamCommentServiceTest, RekeyingMovesTheBodyToTheNewKey)
{
    const Json row = testing::await(service.buildMessageRow(QStringLiteral("a"),
        QStringLiteral("hello"), gsk, 1, QStringLiteral("t"), QStringLiteral("h")));
    const QByteArray newGsk = crypto->generateKey();
    const Json moved = testing::await(service.reencrypt(rowOf(row), newGsk, gsk));
    // The result uses the names body and nonce, not the column names, so the lines below map them
    // onto the row before it can be read.
    expectKeys(moved, { "id", "body", "nonce" });
    Json staged = row;
    staged["encrypted_body"] = moved["body"];
    staged["body_nonce"] = moved["nonce"];
    EXPECT_EQ(
        testing::await(service.decrypt(rowOf(staged), newGsk)).body(), QStringLiteral("hello"));
    // Under the old key the moved message is not an error but has no body.
    EXPECT_EQ(testing::await(service.decrypt(rowOf(staged), gsk)).body(), std::nullopt);

    Json gone = row;
    // A row without a ciphertext counts as deleted even though deleted_at is not set.
    gone["encrypted_body"] = nullptr;
    try {
        testing::await(service.reencrypt(rowOf(gone), newGsk, gsk));
        ADD_FAILURE() << "re-keyed";
    } catch (const TeamSharingException& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("Cannot re-key a deleted message ") + QString::fromStdString(row["id"]));
        EXPECT_EQ(e.code(), QStringLiteral("TEAM_SHARING_FAILED"));
        // Nothing failed underneath: the refusal comes from the missing body, so there is no cause
        // to attach.
        EXPECT_FALSE(e.cause().has_value());
    }
    // A wrong old key must raise here. An absent body, as decrypt() gives, could be taken for a
    // message that was moved.
    EXPECT_ANY_THROW(testing::await(service.reencrypt(rowOf(row), newGsk, newGsk)));
}

} // namespace
} // namespace velmora
