#include "data/services/sync/sync_failures.h"

#include "core/async/timeout_error.h"
#include "core/errors/backend_query_error.h"
#include "core/errors/network_exceptions.h"
#include "core/errors/storage_exceptions.h"
#include "core/network/socket_exception.h"
#include "data/network/executor/request_executor.h"

#include <optional>

namespace velmora {

namespace {

bool isTransientStatus(const std::optional<int64_t>& status)
{
    return status && (*status >= 500 || *status == 408 || *status == 429);
}

// A chain of wrapped causes is short; the bound keeps a cyclic one from looping.
constexpr int kMaxDepth = 8;

bool judge(const std::exception_ptr& failure, int depth)
{
    if (!failure || depth > kMaxDepth)
        return true;
    const auto byCause = [&](const AppException& e, bool otherwise) {
        if (e.cause() && e.cause()->exception())
            return judge(e.cause()->exception(), depth + 1);
        return otherwise;
    };
    try {
        std::rethrow_exception(failure);
    } catch (const RequestOfflineException&) {
        return false;
    } catch (const RequestBudgetExceeded&) {
        return false;
    } catch (const TimeoutError&) {
        return false;
    } catch (const SocketException&) {
        // Refused, reset or closed before an answer: the server never judged the request.
        return false;
    } catch (const BackendQueryError& e) {
        return !isTransientStatus(e.status());
    } catch (const SyncConflictException&) {
        return true;
    } catch (const SyncIdentityTakenException&) {
        return true;
    } catch (const SupabaseException& e) {
        return byCause(e, !isTransientStatus(e.statusCode()));
    } catch (const SyncException& e) {
        if (e.code() == QStringLiteral("OFFLINE"))
            return false;
        // The runner's own time-out, without an executor, says so in its text only.
        if (!e.cause() && !e.statusCode() && e.message().contains(QLatin1String("timed out")))
            return false;
        return byCause(e, !isTransientStatus(e.statusCode()));
    } catch (const NetworkException& e) {
        // Without a status the request never got an answer: a transport failure.
        if (!e.statusCode())
            return byCause(e, false);
        return !isTransientStatus(e.statusCode());
    } catch (const AppException& e) {
        return byCause(e, true);
    } catch (...) {
        return true;
    }
}

} // namespace

bool isPermanentSyncFailure(std::exception_ptr failure)
{
    return judge(failure, 0);
}

QString syncFailureText(std::exception_ptr failure, bool messageOnly)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& e) {
        return messageOnly ? e.message() : e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace velmora
