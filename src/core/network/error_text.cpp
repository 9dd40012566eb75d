#include "core/network/error_text.h"

#include "core/async/timeout_error.h"
#include "core/errors/backend_query_error.h"
#include "core/errors/base_exception.h"
#include "core/network/socket_exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace velmora {

namespace {

QString demangledName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString text = QString::fromLatin1(status == 0 && name ? name.get() : type.name());
    const qsizetype scope = text.lastIndexOf(QStringLiteral("::"));
    return scope >= 0 ? text.mid(scope + 2) : text;
}

} // namespace

QString errorTypeName(const std::exception_ptr& error)
{
    if (!error) {
        return QStringLiteral("Null");
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.typeName();
    } catch (const TimeoutError&) {
        return QStringLiteral("TimeoutException");
    } catch (const std::exception& e) {
        return demangledName(typeid(e));
    } catch (...) {
        return QStringLiteral("Object");
    }
}

QString errorText(const std::exception_ptr& error)
{
    if (!error) {
        return QStringLiteral("null");
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.toString();
    } catch (const PlatformError& e) {
        return e.toString();
    } catch (const BackendQueryError& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Instance of 'Object'");
    }
}

QString errorMessage(const std::exception_ptr& error)
{
    if (!error) {
        return QStringLiteral("Unknown error");
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.message();
    } catch (const PlatformError& e) {
        return e.message();
    } catch (const BackendQueryError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

bool isTransportError(const std::exception_ptr& error)
{
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const SocketException&) {
        return true;
    } catch (const TimeoutError&) {
        return true;
    } catch (...) {
    }
    const QString text = errorText(error);
    for (const char* signature : { "SocketException", "timed out", "Connection reset",
             "Connection refused", "Connection closed" }) {
        if (text.contains(QLatin1String(signature))) {
            return true;
        }
    }
    return false;
}

} // namespace velmora
