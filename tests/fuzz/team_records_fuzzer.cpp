// Arbitrary input into the team layer's readers of outside data. The first byte chooses: 0, the
// rest is a stored box value (the team records and enumerations among the registered types); 1,
// a row or function result as JSON for the team, member, invitation, thread and message rows; 2, a
// byte column value as JSON; 3, a decrypted folder manifest payload. A reader may refuse its input
// with an exception but never crash; a stored record that reads must write and read back the same.

#include "data/models/box/team_type_adapters.h"
#include "data/models/team/team_comment_models.h"
#include "data/models/team/team_folder_models.h"
#include "data/models/team/team_models.h"

#include "box_store/box_store.h"
#include "core/json.h"

#include "record_fuzz_support.h"

#include <cstdlib>
#include <string_view>

using namespace velmora;

namespace {

using Stored
    = fuzz::StoredRecords<TeamTypeAdapters, TeamFolderTypeAdapters, TeamCommentTypeAdapters>;

using fuzz::quietly;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    const int choice = data[0] % 4;
    if (choice == 0) {
        Stored::check<Team, TeamMember, TeamInvitation, TeamFolder, TeamFolderManifest, TeamComment,
            CommentThread>(rest, restSize);
        return 0;
    }
    Json json;
    try {
        json = parseJson(std::string_view(reinterpret_cast<const char*>(rest), restSize));
    } catch (const std::exception&) {
        return 0;
    }
    if (choice == 1) {
        quietly([&] { (void)Team::fromSupabase(json).toJson(); });
        quietly([&] { (void)TeamMember::fromSupabase(json).toJson(); });
        quietly([&] { (void)TeamInvitation::fromSupabase(json).toJson(); });
        quietly([&] { (void)CommentThread::fromSupabase(json).toJson(); });
        quietly([&] { (void)EncryptedTeamComment::fromSupabase(json); });
        // A function result: a list of rows.
        if (json.is_array()) {
            for (const Json& row : json)
                quietly([&] { (void)TeamMember::fromSupabase(row); });
        }
        return 0;
    }
    if (choice == 2) {
        quietly([&] { (void)pgByteaToBase64(json); });
        return 0;
    }
    quietly([&] {
        const TeamFolderManifest manifest = TeamFolderManifest::fromJson(json).canonicalised();
        // What the manifest writes, it reads back the same.
        if (!(TeamFolderManifest::fromJson(manifest.toJson()) == manifest))
            std::abort();
    });
    return 0;
}
