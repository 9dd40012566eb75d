#pragma once

#include "domain/timeline/branch_aware_frame_store.h"

#include <QString>

#include <map>

namespace velmora::testing {

// The main branch's id.
inline const QString main = QStringLiteral("main");

// Turns a store into one line: every branch with its resolved keyframes as number + label, the
// label a letter given to each keyframe id when first seen ("main: 0a 1b | b1: 0a 1c").
class StoreText {
public:
    QString describe(const BranchAwareFrameStore& store)
    {
        QString out;
        for (const auto& [id, node] : store.branches()) {
            if (!out.isEmpty())
                out += QStringLiteral(" | ");
            out += id + u':';
            for (const FrameData& f : store.getResolvedFrames(id))
                out += u' ' + QString::number(f.frameNumber()) + label(f.id());
        }
        return out;
    }
    QString label(const QString& id)
    {
        auto it = m_labels.find(id);
        if (it == m_labels.end()) {
            const int n = static_cast<int>(m_labels.size());
            QString text
                = n < 26 ? QString(QChar(u'a' + n)) : QStringLiteral("#") + QString::number(n);
            it = m_labels.emplace(id, text).first;
        }
        return it->second;
    }

private:
    std::map<QString, QString> m_labels;
};

inline ObjectStateMap statesAt(double x, const QString& id = QStringLiteral("p1"))
{
    ObjectStateMap states;
    states.set(id, ObjectState::atPosition(Position(x, 0.5)));
    return states;
}

} // namespace velmora::testing
