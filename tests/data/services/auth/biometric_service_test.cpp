/*
 * Checks how BiometricService turns a platform's answers and errors into a capability, a yes or
 * no, or a message for the user. A scripted LocalAuthentication shared with the service supplies
 * the answers, so a test sets its fields and then asks the service. The capability query must
 * absorb platform errors, while the prompt passes them on as a BiometricException.
 */
#include "core/errors/auth_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/platform/local_authentication.h"
#include "data/services/auth/biometric_service.h"
#include "domain/auth/quick_unlock_method.h"

#include "core/async_test_support.h"

#include <optional>

namespace velmora::testing {
namespace {

// The scripted platform answers at once: its continuations only need the microtasks run.
template<typename T> bool settled(const Task<T>& task)
{
    // Even a task that is ready from the start resumes its waiting code through the microtask
    // queue, so the queue has to run before the state is looked at.
    drainMicrotasks();
    return task.isReady();
}

// A platform facade scripted per question: an answer, or an error to raise.
class ScriptedLocalAuthentication final : public LocalAuthentication {
public:
    bool canCheck = true;
    bool supported = true;
    std::vector<QString> kinds { QStringLiteral("fingerprint") };
    std::optional<LocalAuthError> listError;
    bool verdict = true;
    // Takes precedence over promptFailsOtherwise, so it must be reset before that flag has an
    // effect.
    std::optional<LocalAuthError> promptError;
    bool promptFailsOtherwise = false;
    QString lastReason;
    LocalAuthOptions lastOptions;

    Task<bool> canCheckBiometrics() override { return Task<bool>::ready(canCheck); }
    Task<bool> isDeviceSupported() override { return Task<bool>::ready(supported); }
    Task<std::vector<QString>> getAvailableBiometrics() override
    {
        if (listError)
            return Task<std::vector<QString>>::failed(*listError);
        return Task<std::vector<QString>>::ready(kinds);
    }
    Task<bool> authenticate(QString reason, LocalAuthOptions options) override
    {
        // Recorded before the errors are considered, so reason and options are also known for a
        // prompt that fails.
        lastReason = reason;
        lastOptions = options;
        if (promptError)
            return Task<bool>::failed(*promptError);
        if (promptFailsOtherwise)
            return Task<bool>::failed(std::runtime_error("bus gone"));
        return Task<bool>::ready(verdict);
    }
};

class BiometricServiceTest : public VirtualTimeTest {
protected:
    // Declared before service, which is constructed from it. Members are initialized in the order
    // of their declaration.
    std::shared_ptr<ScriptedLocalAuthentication> platform
        = std::make_shared<ScriptedLocalAuthentication>();
    BiometricService service { platform };

    template<typename T> T value(Task<T> task)
    {
        EXPECT_TRUE(settled(task));
        return task.result();
    }
};

// An error while listing the kinds counts as no capability. A caller can therefore ask at any time
// without handling exceptions.
TEST_F(BiometricServiceTest, CapabilityFollowsThePlatformAndNeverRaises)
{
    using T = BiometricType;
    struct Case {
        const char* name;
        bool canCheck;
        bool supported;
        std::vector<QString> kinds;
        bool listFails;
        BiometricCapability expected;
    };
    // A device with nothing enrolled still counts as supported, so it differs from empty(), yet
    // canAuthenticate is false because it needs both flags. In the last case palm is dropped and
    // the other three kinds keep the platform's order.
    const Case cases[] = {
        { "no hardware", false, true, { "fingerprint" }, false, BiometricCapability::empty() },
        { "unsupported device", true, false, { "fingerprint" }, false,
            BiometricCapability::empty() },
        { "nothing enrolled", true, true, {}, false, { true, false, {} } },
        { "listing fails", true, true, { "face" }, true, BiometricCapability::empty() },
        { "kinds mapped, unknown dropped", true, true, { "face", "palm", "fingerprint", "weak" },
            false, { true, true, { T::face, T::fingerprint, T::weak } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform->canCheck = c.canCheck;
        platform->supported = c.supported;
        platform->kinds = c.kinds;
        // Assigned in each round, also with nullopt, so the failing case does not spill into the
        // one after it.
        platform->listError = c.listFails
            ? std::optional(LocalAuthError(QStringLiteral("notAvailable"), QStringLiteral("busy")))
            : std::nullopt;
        EXPECT_TRUE(value(service.checkCapability()) == c.expected);
        EXPECT_EQ(value(service.canAuthenticate()),
            c.expected.deviceSupported && c.expected.biometricsAvailable);
    }
    // The argument makes no difference: both values give the device lock, in line with a prompt
    // that also accepts the device credential.
    EXPECT_EQ(quickUnlockMethodOf(false), QuickUnlockMethod::deviceLock);
    EXPECT_EQ(quickUnlockMethodOf(true), QuickUnlockMethod::deviceLock);
}

TEST_F(BiometricServiceTest, ThePromptAnswersOrRaisesTheUsersMessage)
{
    EXPECT_TRUE(value(service.authenticate(QStringLiteral("Unlock your plays"))));
    EXPECT_EQ(platform->lastReason, "Unlock your plays");
    EXPECT_FALSE(platform->lastOptions.biometricOnly) << "the device credential counts too";
    EXPECT_FALSE(platform->lastOptions.useErrorDialogs);
    EXPECT_TRUE(platform->lastOptions.stickyAuth);
    EXPECT_FALSE(platform->lastOptions.sensitiveTransaction);
    // A refusal is an ordinary answer of false. Exceptions are left for prompts that could not be
    // carried out.
    platform->verdict = false;
    EXPECT_FALSE(value(service.authenticate(QStringLiteral("r")))) << "refused is no error";

    struct Case {
        const char* code;
        const char* platformMessage;
        const char* message;
    };
    // A code with a text of its own ignores the platform's message: notEnrolled with "none" still
    // gives the long hint. For other codes the platform's message is shown if there is one, so
    // userFallback gives "Use password", and with an empty message the general failure text.
    const Case cases[] = {
        { "passcodeNotSet", "", "Please set up a device passcode first" },
        { "notEnrolled", "none",
            "No biometrics enrolled. Please set up Face ID or fingerprint in device settings" },
        { "notAvailable", "", "Biometric authentication is not available on this device" },
        { "lockout", "", "Too many failed attempts. Please try again later" },
        { "permanentLockout", "",
            "Biometric authentication is locked. Please use your device passcode" },
        { "userCanceled", "", "Authentication was canceled by user" },
        { "userFallback", "Use password", "Use password" },
        { "userFallback", "", "Biometric authentication failed" },
        { "PermissionDenied", "Group policy has disabled the authentication device.",
            "Group policy has disabled the authentication device." },
        { "PermissionDenied", "", "Biometric authentication failed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.platformMessage);
        platform->promptError = LocalAuthError(c.code, c.platformMessage);
        Task<bool> prompt = service.authenticate(QStringLiteral("r"));
        ASSERT_TRUE(settled(prompt));
        try {
            prompt.result();
            ADD_FAILURE() << "no error";
        } catch (const BiometricException& e) {
            EXPECT_EQ(e.message(), c.message);
            // The platform's code is passed on unchanged, even one without a text of its own, so
            // callers can tell cases apart that share a message.
            EXPECT_EQ(e.code(), QString::fromLatin1(c.code));
            EXPECT_TRUE(e.cause().has_value());
            EXPECT_TRUE(e.isRecoverable());
        }
    }
    // The scripted platform looks at promptError first, so the last case would otherwise be
    // repeated here.
    platform->promptError.reset();
    platform->promptFailsOtherwise = true;
    Task<bool> prompt = service.authenticate(QStringLiteral("r"));
    ASSERT_TRUE(settled(prompt));
    try {
        prompt.result();
        ADD_FAILURE() << "no error";
    } catch (const BiometricException& e) {
        // An error of another type gets the general text. Its own words, "bus gone", stay out of
        // the user's message and are kept in the cause for diagnosis.
        EXPECT_EQ(e.message(), "Biometric authentication failed");
        ASSERT_TRUE(e.cause().has_value());
        EXPECT_NE(e.cause()->text().indexOf("bus gone"), -1);
    }
}

} // namespace
} // namespace velmora::testing
