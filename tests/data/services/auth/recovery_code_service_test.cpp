/*
 * Follows recovery codes from their typed form to the rows that hold them: creating a set stores a
 * hash and a sealed copy of the key for each code, and using a code returns the key, spends the
 * row and issues a replacement. The backend tests read the table directly and use injected faults
 * together with the request journal to see what was sent and what was left behind. The journal is
 * cleared right before the step under test, so that requests made while setting up do not count.
 * Fault tests also lift their faults before they look at the table again.
 */
#include "data/services/auth/recovery_code_service.h"

#include "core/errors/auth_exceptions.h"
#include "data/services/auth/recovery_word_list.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"

#include "../../repositories/remote/standin_backend.h"

#include <QSet>

namespace velmora::testing {
namespace {

TEST(RecoveryCodeFormat, TypedCodesNormaliseAndCheck)
{
    // Checking the first, the middle and the last entry pins the order and extent of the list, not
    // just that the words occur in it.
    EXPECT_EQ(std::string(recoveryWordList().front()), "abandon");
    EXPECT_EQ(std::string(recoveryWordList()[1024]), "length");
    EXPECT_EQ(std::string(recoveryWordList().back()), "zoo");

    // The typed text goes through normalizeCode first, and valid is then judged on the normalised
    // text, as the loop below does.
    struct Case {
        const char* typed;
        const char* normalized;
        bool valid;
    };
    // Two forms pass: eight listed words, where repeats are allowed, or sixteen letters and digits
    // that are joined and put in upper case. Seven words, nine words or one unlisted word fail.
    // The text ending in mn18 differs from the accepted one only in its last two characters, yet
    // it is treated as words: it stays in lower case, its hyphens become spaces and it is refused.
    const Case cases[] = {
        { "  Abandon   ability-able about\tabove ABSENT absorb-abstract  ",
            "abandon ability able about above absent absorb abstract", true },
        { "zoo zoo zoo zoo zoo zoo zoo zoo", "zoo zoo zoo zoo zoo zoo zoo zoo", true },
        { "abandon ability able about above absent absorb",
            "abandon ability able about above "
            "absent absorb",
            false },
        { "abandon ability able about above absent absorb abstract absurd",
            "abandon ability able about above absent absorb abstract absurd", false },
        { "abandon ability able about above absent absorb zebraz",
            "abandon ability able about above absent absorb zebraz", false },
        { "abcd-efgh-ijkl-mn23", "ABCDEFGHIJKLMN23", true },
        { "ABCDEFGHIJKLMN23", "ABCDEFGHIJKLMN23", true },
        { "abcd-efgh-ijkl-mn18", "abcd efgh ijkl mn18", false },
        { "", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString normalized = RecoveryCodeService::normalizeCode(QString::fromUtf8(c.typed));
        EXPECT_EQ(normalized, QString::fromUtf8(c.normalized));
        EXPECT_EQ(RecoveryCodeService::isValidCodeFormat(normalized), c.valid);
    }
}

class RecoveryCodeServiceTest : public StandinBackendTest {
protected:
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    QByteArray dek = crypto->generateKey();

    // Builds a new service on each call, around the device's client and the shared crypto object.
    // A test that wants several steps on one instance has to keep the pointer.
    std::unique_ptr<RecoveryCodeService> service(Device& d)
    {
        return std::make_unique<RecoveryCodeService>(*d.client, crypto);
    }
    // Used rows are not filtered out here, so a spent code still appears although
    // getRemainingCodeCount leaves it out. The rows are copied into a vector because the result
    // they belong to ends with this method.
    std::vector<Json> rows(Device& d)
    {
        const RestResult r
            = await(d.client->from("recovery_codes").select().order("created_at").execute());
        return { r.rows.begin(), r.rows.end() };
    }
    // A set drops order and duplicates, so comparing it with hashesOf tells whether the table
    // holds exactly the expected codes. A row without a code_hash adds an empty string, which
    // makes that comparison fail instead of throwing here.
    QSet<QString> storedHashes(Device& d)
    {
        QSet<QString> stored;
        for (const Json& row : rows(d))
            stored.insert(QString::fromStdString(row.value("code_hash", "")));
        return stored;
    }
    // Hashes the full text of each code, the same form that the stored code_hash is made from, so
    // the results can be compared directly.
    static QSet<QString> hashesOf(const std::vector<RecoveryCode>& codes)
    {
        QSet<QString> hashes;
        for (const RecoveryCode& code : codes)
            hashes.insert(CryptoService::sha256HashString(code.text()));
        return hashes;
    }
};

TEST_F(RecoveryCodeServiceTest, ThreeCodesStoredOnlyAsHashesAndWrappedKeys)
{
    // The temporary service lives until the end of the whole expression, so it is still there
    // while await runs its task.
    auto codes = await(service(*device)->generateRecoveryCodes(dek), 60000);
    ASSERT_EQ(codes.size(), 3u);
    QSet<QString> hashes;
    for (const RecoveryCode& code : codes) {
        EXPECT_EQ(code.words().size(), 8);
        EXPECT_TRUE(RecoveryCodeService::isValidCodeFormat(code.text()))
            << code.text().toStdString();
        hashes.insert(CryptoService::sha256HashString(code.text()));
    }
    const std::vector<Json> stored = rows(*device);
    ASSERT_EQ(stored.size(), 3u);
    for (const Json& row : stored) {
        EXPECT_TRUE(hashes.contains(QString::fromStdString(row["code_hash"].get<std::string>())));
        EXPECT_TRUE(row["used_at"].is_null());
        const std::string sealed = row["encrypted_dek_recovery"].get<std::string>();
        for (const RecoveryCode& code : codes) {
            // A code stored in plain text would contain its first word followed by a space, so the
            // sealed value is searched for exactly that.
            EXPECT_EQ(sealed.find(code.words()[0].toStdString() + " "), std::string::npos);
        }
    }
    EXPECT_EQ(await(service(*device)->getRemainingCodeCount()), 3);
}

TEST_F(RecoveryCodeServiceTest, UsingACodeOpensTheKeyOnceAndReplacesIt)
{
    auto s = service(*device);
    const auto codes = await(s->generateRecoveryCodes(dek), 60000);
    // Typed sloppily: capitals, hyphens and extra spaces.
    QString typed = QStringLiteral("  ") + codes[1].text().toUpper();
    // Each single space becomes a hyphen with a space on both sides, so the input reads like "
    // WORD - WORD - WORD" and must still normalise to the eight words.
    typed.replace(QLatin1Char(' '), QStringLiteral(" - "));
    const RecoveryVerifyResult used = await(s->verifyAndUseCode(typed), 60000);
    ASSERT_TRUE(used.success) << used.message.value_or(QString()).toStdString();
    EXPECT_EQ(used.dek, dek);
    ASSERT_TRUE(used.newCode);
    EXPECT_NE(*used.newCode, codes[1]);
    // One code was spent and one was added, so three remain usable. The table itself has four
    // rows, because the spent one is kept with used_at set.
    EXPECT_EQ(await(s->getRemainingCodeCount()), 3);
    const std::vector<Json> stored = rows(*device);
    ASSERT_EQ(stored.size(), 4u);
    int cleared = 0;
    for (const Json& row : stored) {
        if (!row["used_at"].is_null()) {
            ++cleared;
            // The text is \x, which is how PostgreSQL writes a byte string of length zero.
            EXPECT_EQ(row["encrypted_dek_recovery"], "\\x") << "the used copy is erased";
        }
    }
    EXPECT_EQ(cleared, 1);

    struct Case {
        QString typed;
        const char* message;
    };
    // Swapping the first and last words keeps eight listed words, so the format check passes and
    // only the lookup by hash can refuse the code. That is why its message differs from the one
    // for three words.
    QStringList reordered = codes[0].words();
    std::swap(reordered[0], reordered[7]);
    const Case failures[] = {
        { codes[1].text(), "Invalid or already used recovery code" },
        { reordered.join(QLatin1Char(' ')), "Invalid or already used recovery code" },
        { QStringLiteral("abandon ability able"), "Invalid recovery code format" },
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.typed.toStdString());
        if (reordered.join(QLatin1Char(' ')) == codes[0].text()) {
            continue; // the swapped words were equal
        }
        const RecoveryVerifyResult r = await(s->verifyAndUseCode(c.typed), 60000);
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.message, QString::fromLatin1(c.message));
        EXPECT_FALSE(r.dek);
    }
    // Runs after the refused attempts, so it also shows that they did not use up the replacement.
    const RecoveryVerifyResult again = await(s->verifyAndUseCode(used.newCode->text()), 60000);
    EXPECT_TRUE(again.success) << "the replacement works";
}

TEST_F(RecoveryCodeServiceTest, ADamagedCopyFailsAndStaysUnused)
{
    auto s = service(*device);
    const auto codes = await(s->generateRecoveryCodes(dek), 60000);
    const std::string hash = CryptoService::sha256HashString(codes[2].text()).toStdString();
    // Another valid base64 text of the right length, so only the tag check can refuse it.
    const QString broken = QString::fromLatin1(QByteArray(48, 'x').toBase64());
    // The condition on the hash limits the damage to the row of codes[2], and the other two rows
    // stay usable.
    await(device->client->from("recovery_codes")
              .update(Json { { "encrypted_dek_recovery", broken.toStdString() } })
              .eq("code_hash", hash)
              .execute());
    // The damaging update was itself a PATCH on this table. Without clearing it here, the check
    // that the service sent no PATCH would fail.
    control("DELETE", "/journal");
    const RecoveryVerifyResult r = await(s->verifyAndUseCode(codes[2].text()), 60000);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, QStringLiteral("Recovery code verification failed"));
    EXPECT_TRUE(journal("/rest/v1/recovery_codes", "PATCH").empty()) << "not marked used";
    EXPECT_EQ(await(s->getRemainingCodeCount()), 3);

    // The earlier attempt already asked the backend, so the total is taken now and compared after
    // the malformed code instead of being expected to be zero.
    const size_t asked = journal("/rest/v1/recovery_codes").size();
    const RecoveryVerifyResult malformed = await(s->verifyAndUseCode(QStringLiteral("one two")));
    EXPECT_EQ(malformed.message, QStringLiteral("Invalid recovery code format"));
    EXPECT_EQ(journal("/rest/v1/recovery_codes").size(), asked)
        << "a malformed code asks the backend nothing";
}

TEST_F(RecoveryCodeServiceTest, RegenerationReplacesTheSetAndNeedsAKey)
{
    auto s = service(*device);
    // No key is set on this manager, so regeneration has to throw. ADD_FAILURE reports the case
    // where it returns normally instead.
    KeyManager locked(crypto);
    try {
        await(s->regenerateRecoveryCodes(locked));
        ADD_FAILURE();
    } catch (const RecoveryCodeException& e) {
        EXPECT_EQ(e.message(), "Cannot regenerate recovery codes: DEK not available");
    }
    (void)await(s->generateRecoveryCodes(dek), 60000);
    KeyManager unlocked(crypto);
    unlocked.setActiveDek(dek);
    const auto fresh = await(s->regenerateRecoveryCodes(unlocked), 60000);
    const std::vector<Json> stored = rows(*device);
    ASSERT_EQ(stored.size(), 3u) << "the old set is gone";
    // Three rows alone would not tell the new set from the old one, so the hash of each row must
    // belong to one of the fresh codes.
    for (size_t i = 0; i < stored.size(); ++i) {
        bool found = false;
        for (const RecoveryCode& code : fresh) {
            found = found
                || stored[i]["code_hash"]
                    == CryptoService::sha256HashString(code.text()).toStdString();
        }
        EXPECT_TRUE(found);
    }

    // A failed creation keeps the set the user holds, and deletes nothing.
    control("DELETE", "/journal");
    // The fault is set for 20 requests so that a retry of the insert cannot get through after the
    // first refusal.
    fault(Json { { "kind", "status" }, { "status", 500 }, { "method", "POST" },
        { "path_prefix", "/rest/v1/recovery_codes" }, { "count", 20 } });
    EXPECT_NE(failureOf(s->regenerateRecoveryCodes(unlocked), 60000), nullptr);
    control("DELETE", "/faults");
    EXPECT_TRUE(journal("/rest/v1/recovery_codes", "DELETE").empty());
    EXPECT_EQ(rows(*device).size(), 3u);
    // Comes after the row count, because using a code adds a replacement row and the table would
    // then hold four.
    EXPECT_EQ(await(s->verifyAndUseCode(fresh[1].text()), 60000).success, true)
        << "the codes shown before still open the key";

    // This client never signs in, so it has no user. Without one, the count reads as 0 and
    // verification returns a message, while generation throws and keeps the reason as the cause of
    // its exception.
    ResilientHttpClient http;
    BackendClient signedOut(QUrl(s_standin->baseUrl()), s_standin->anonKey(), http);
    RecoveryCodeService anonymous(signedOut, crypto);
    EXPECT_EQ(await(anonymous.getRemainingCodeCount()), 0);
    EXPECT_EQ(await(anonymous.verifyAndUseCode(fresh[0].text())).message,
        QStringLiteral("Not authenticated"));
    try {
        await(anonymous.generateRecoveryCodes(dek));
        ADD_FAILURE();
    } catch (const RecoveryCodeException& e) {
        EXPECT_EQ(e.message(), "Failed to generate recovery codes");
        ASSERT_TRUE(e.cause());
        EXPECT_NE(e.cause()->text().indexOf("not authenticated"), -1);
    }
}

using RecoveryCodesTest = RecoveryCodeServiceTest;

// The old rows refuse to go: the caller hears of the failure and is shown no new codes, so the
// new ones go again and only the codes the user holds stay valid.
TEST_F(RecoveryCodesTest, AFailedRegenerationLeavesNoUnseenCode)
{
    auto s = service(*device);
    const auto shown = await(s->generateRecoveryCodes(dek), 60000);
    KeyManager unlocked(crypto);
    unlocked.setActiveDek(dek);
    control("DELETE", "/journal");
    // Only one DELETE is refused: the removal of the old rows. The later DELETE that takes the new
    // rows away again is let through, and the set could not be restored if the fault lasted
    // longer.
    fault(Json { { "kind", "status" }, { "status", 403 }, { "method", "DELETE" },
        { "path_prefix", "/rest/v1/recovery_codes" }, { "count", 1 } });
    EXPECT_NE(failureOf(s->regenerateRecoveryCodes(unlocked), 60000), nullptr);
    control("DELETE", "/faults");
    EXPECT_EQ(journal("/rest/v1/recovery_codes", "POST").size(), 1u) << "a new set was made";
    EXPECT_EQ(storedHashes(*device), hashesOf(shown)) << "exactly the codes the user was shown";
    EXPECT_EQ(await(s->getRemainingCodeCount()), 3);
}

// The insert of the new set lands but its answer is lost: the retry meets the set it already
// stored and the regeneration fails, so the user is shown nothing and must keep only the codes
// shown before.
TEST_F(RecoveryCodesTest, ALostInsertAnswerLeavesOnlyTheCodesTheUserSaw)
{
    auto s = service(*device);
    const auto shown = await(s->generateRecoveryCodes(dek), 60000);
    KeyManager unlocked(crypto);
    unlocked.setActiveDek(dek);
    control("DELETE", "/journal");
    // A single lost answer lets the retry get a real reply, which is the conflict with the rows
    // that were already stored.
    fault(Json { { "kind", "lose_answer" }, { "method", "POST" },
        { "path_prefix", "/rest/v1/recovery_codes" }, { "count", 1 } });
    EXPECT_NE(failureOf(s->regenerateRecoveryCodes(unlocked), 60000), nullptr);
    control("DELETE", "/faults");
    // The sets are compared before a code is used, since the use below stores the hash of a
    // replacement that was never in shown.
    EXPECT_EQ(storedHashes(*device), hashesOf(shown)) << "exactly the codes the user was shown";
    EXPECT_EQ(await(s->getRemainingCodeCount()), 3);
    EXPECT_TRUE(await(s->verifyAndUseCode(shown[2].text()), 60000).success);
}

} // namespace
} // namespace velmora::testing
