#pragma once

#include "activities/core/icon_glyph.h"
#include "activities/core/icon_view.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace velmora {

// One entry of the editor's tool menu. Tools with the same category share one button (a popup
// of the group). Equal when the ids are equal.
class ActivityTool {
public:
    static ActivityTool standard(
        QString id, IconGlyph icon, QString label, std::optional<QString> category = std::nullopt);
    static ActivityTool custom(QString id, IconGlyph icon, QString label, IconViewPtr customIcon,
        std::optional<QString> category = std::nullopt);

    const QString& id() const { return m_id; }
    const IconGlyph& icon() const { return m_icon; }
    const QString& label() const { return m_label; }
    const std::optional<QString>& category() const { return m_category; }
    // Drawn instead of icon() when present.
    const IconViewPtr& customIcon() const { return m_customIcon; }
    bool enabled() const { return m_enabled; }

    friend bool operator==(const ActivityTool& a, const ActivityTool& b)
    {
        return a.m_id == b.m_id;
    }
    std::size_t hash() const;
    // "ActivityTool(id: ..., label: ..., enabled: true)"
    QString toString() const;

private:
    ActivityTool() = default;

    QString m_id;
    IconGlyph m_icon;
    QString m_label;
    std::optional<QString> m_category;
    IconViewPtr m_customIcon;
    bool m_enabled = true;
};

// The shared entries every sport's tool list draws from, built anew (labels read now) each call.
namespace CommonTools {
ActivityTool player();
ActivityTool cone();
ActivityTool triangleCone();
ActivityTool crossMark();
ActivityTool annotation();
ActivityTool areaHighlight(); // id "area"
ActivityTool polygon();
ActivityTool lining();
ActivityTool measure();
ActivityTool measureRadius();
} // namespace CommonTools

// The ball tool: id "ball", no category, the label read from `labelKeyPath`.
ActivityTool ballTool(IconGlyph icon, QStringView labelKeyPath);
// The tackling-bag tool of the contact sports: id "tacklingBag", category "marker", drawn as the
// cylinder icon of size 18.
ActivityTool tacklingBagTool(QStringView labelKeyPath);

} // namespace velmora
