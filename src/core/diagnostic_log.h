#pragma once

#include <QString>

#include <functional>

namespace velmora {

// Named, levelled diagnostic lines (500 routine, 800 a failed side step, 900 warnings, 1000
// errors). Each line goes to the installed sink, if any, and to its channel's Qt logging
// category (core/log_categories.h), where only errors are enabled by default. No
// behaviour may depend on the log. UI thread only.
struct DiagnosticLog {
    enum Level { routine = 500, sideStepFailed = 800, warning = 900, error = 1000 };
    using Sink = std::function<void(const QString& name, int level, const QString& message)>;

    static void write(const QString& name, int level, const QString& message);
    // Whether a sink is installed, so that costly lines need not be composed for nobody.
    static bool isListening();
    // Installs `sink` (empty: silent again) and returns the previous one.
    static Sink setSink(Sink sink);
};

// A log under one name, as the components hold it.
class NamedLog {
public:
    explicit NamedLog(QString name)
        : m_name(std::move(name))
    {
    }
    void operator()(const QString& message, int level = DiagnosticLog::routine) const
    {
        DiagnosticLog::write(m_name, level, message);
    }
    // Composes the line only when a sink listens: for lines that cost more than they tell.
    template<typename Compose>
    void lazily(Compose&& compose, int level = DiagnosticLog::routine) const
    {
        if (DiagnosticLog::isListening())
            (*this)(compose(), level);
    }
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

} // namespace velmora
