/*
 * Sends a diagnostic line along two independent routes: first to a Qt logging category found or
 * created by name, then to the one process-wide sink if it is installed. Categories sit in a map
 * guarded by a mutex and last until the program ends. The sink is a plain static without a lock,
 * so installing it and writing lines belong on one thread.
 */
#include "core/diagnostic_log.h"

#include "core/log_categories.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <map>
#include <memory>
#include <mutex>

namespace velmora {

namespace {

DiagnosticLog::Sink& sink()
{
    // Built on first use, so code that runs during static initialisation can log too. It starts
    // empty, which makes isListening() false.
    static DiagnosticLog::Sink instance;
    return instance;
}

// A category keeps a pointer to its name, so the name lives beside it.
struct Channel {
    explicit Channel(const QString& name)
        : categoryName("velmora." + name.toUtf8())
        , category(categoryName.constData(), QtCriticalMsg)
    {
    }
    // Must stay declared before category: members are initialised in this order, and category is
    // given a pointer into this array.
    QByteArray categoryName;
    QLoggingCategory category;
};

// A level between the named ones counts as the next lower one: 850 fails the 1000 and 900 tests,
// passes 800 and becomes an info message.
QtMsgType messageTypeOf(int level)
{
    if (level >= DiagnosticLog::error)
        return QtCriticalMsg;
    if (level >= DiagnosticLog::warning)
        return QtWarningMsg;
    if (level >= DiagnosticLog::sideStepFailed)
        return QtInfoMsg;
    return QtDebugMsg;
}

void writeToCategory(const QLoggingCategory& category, int level, const QString& message)
{
    const QtMsgType type = messageTypeOf(level);
    if (!category.isEnabled(type))
        return;
    QMessageLogger logger(nullptr, 0, nullptr, category.categoryName());
    switch (type) {
    case QtCriticalMsg:
        logger.critical(category).noquote() << message;
        break;
    case QtWarningMsg:
        logger.warning(category).noquote() << message;
        break;
    case QtInfoMsg:
        logger.info(category).noquote() << message;
        break;
    default:
        logger.debug(category).noquote() << message;
        break;
    }
}

void writeToSink(const QString& name, int level, const QString& message)
{
    if (const DiagnosticLog::Sink& current = sink()) {
        try {
            current(name, level, message);
        } catch (...) {
            // A failing sink must not change what the caller does.
        }
    }
}

} // namespace

void DiagnosticLog::write(const QString& name, int level, const QString& message)
{
    writeToCategory(logCategory(name), level, message);
    writeToSink(name, level, message);
}

bool DiagnosticLog::isListening()
{
    return static_cast<bool>(sink());
}

DiagnosticLog::Sink DiagnosticLog::setSink(Sink next)
{
    Sink previous = std::move(sink());
    sink() = std::move(next);
    return previous;
}

const QLoggingCategory& logCategory(const QString& name)
{
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<Channel>> channels;
    const std::lock_guard lock(mutex);
    // A new name gets a null entry here, filled below under the same lock. Entries are never
    // removed, so the returned reference stays valid after the lock is released.
    auto& channel = channels[name];
    if (!channel)
        channel = std::make_unique<Channel>(name);
    return channel->category;
}

} // namespace velmora
