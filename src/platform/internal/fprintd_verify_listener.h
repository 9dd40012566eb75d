#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace velmora::internal {

// Receives the reader's VerifyStatus signals and hands on the final verdict (done set) once.
class FprintdVerifyListener : public QObject {
    Q_OBJECT
public:
    explicit FprintdVerifyListener(std::function<void(const QString&)> onVerdict)
        : m_onVerdict(std::move(onVerdict))
    {
    }

public Q_SLOTS:
    void onVerifyStatus(const QString& result, bool done)
    {
        if (done && m_onVerdict) {
            std::exchange(m_onVerdict, nullptr)(result);
        }
    }

private:
    std::function<void(const QString&)> m_onVerdict;
};

} // namespace velmora::internal
