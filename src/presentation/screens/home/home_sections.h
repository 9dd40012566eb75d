#pragma once

#include "core/animation/animation_controller.h"

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class QMargins;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace velmora {

// The sections of a home page in their fixed order: each has a holder that is hidden while
// empty, and remembers a key of what it shows, so a section is made anew only when the key
// or the interface language changes. UI thread.
class HomeSections {
public:
    // Adds one holder per name to `column`, in order.
    HomeSections(QWidget* page, QVBoxLayout* column, std::initializer_list<const char*> names);

    QWidget* holder(const char* name) const;
    // Replaces what `name` shows (deleting the old content); none empties and hides it.
    void fill(const char* name, QWidget* content);
    // True when `key`, or the interface language, differs from the one last given for
    // `section` (and remembers it).
    bool changed(const char* section, const QString& key);

private:
    std::vector<std::pair<QString, QWidget*>> m_holders;
    std::vector<std::pair<QString, QString>> m_keys;
};

// The page of a home: a scroll area over a centred column at most 720 wide, whose body fades in
// once over `fade` (at once under reduced motion). Returns the scroll area; `column` is set to
// the column the sections go in.
QScrollArea* makeHomePage(QWidget* owner, const QString& bodyName, AnimationController& fade,
    Subscription& fadeTick, QVBoxLayout*& column);

namespace state {
class ProviderContainer;
}
namespace routing {
class AppRouter;
}
// The sync-locked banner with the update notice ("Ready to restart", "Updated to") right under it,
// each `margins` around it: one section, so that while both are away they take the room of one.
// Each decides itself whether it shows.
QWidget* syncAndUpdateBanners(
    state::ProviderContainer& container, routing::AppRouter* router, const QMargins& margins);

} // namespace velmora
