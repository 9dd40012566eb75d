#pragma once

#include "data/models/json_fwd.h"

#include "core/async/task.h"

#include <QString>

#include <memory>

namespace velmora {

class KeyManager;
class PersonalPlan;
struct EncryptedPersonalPlan;

// The one place where a personal plan and its "personal_plans" row meet: the content travels as
// one deflated payload sealed under the user's data key; only the id, owner, type, size and
// dates stay in plain columns. Stateless apart from the key manager; UI thread.
class PersonalPlanService {
public:
    explicit PersonalPlanService(std::shared_ptr<KeyManager> keys);

    // The row in column order. An AppException (a locked key manager's DekException above all)
    // passes unchanged; anything else is EncryptionException "Failed to encrypt personal plan:
    // <text>".
    Task<Json> buildPlanRow(PersonalPlan plan) const;
    // An AppException (locked key, wrong key, damaged data) passes unchanged; anything else is
    // EncryptionException "Failed to decrypt personal plan <id>: <text>".
    Task<PersonalPlan> decryptPlan(EncryptedPersonalPlan row) const;
    // A blank training plan with a fresh id; nothing is stored.
    PersonalPlan createNewPlan(QString ownerId) const;

    // The payload object of a plan, in its key order.
    static Json payloadOf(const PersonalPlan& plan);

private:
    std::shared_ptr<KeyManager> m_keys;
};

} // namespace velmora
