/*
 * Keeps one process-wide pair of texts that init or set replaces together, while the getters fill
 * in a default at read time for an empty one.
 */
#include "core/app_version.h"

#include "core/version.h"

namespace velmora {

namespace {
struct Fields {
    QString version;
    QString buildNumber;
};
Fields& fields()
{
    static Fields f;
    return f;
}
} // namespace

void AppVersion::init()
{
    set(QString::fromLatin1(kApplicationVersion), qEnvironmentVariable("VELMORA_BUILD_NUMBER"));
}

void AppVersion::set(QString version, QString buildNumber)
{
    fields() = { std::move(version), std::move(buildNumber) };
}

void AppVersion::reset()
{
    fields() = {};
}

QString AppVersion::version()
{
    return fields().version.isEmpty() ? QStringLiteral("0.0.0") : fields().version;
}

QString AppVersion::buildNumber()
{
    return fields().buildNumber.isEmpty() ? QStringLiteral("0") : fields().buildNumber;
}

QString AppVersion::full()
{
    // Goes through both getters, so after reset it gives "0.0.0+0".
    return version() + QLatin1Char('+') + buildNumber();
}

} // namespace velmora
