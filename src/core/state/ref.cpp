/*
 * Resolves a ref to its holder's element, refusing once its build has ended.
 */
#include "core/state/ref.h"

#include "core/platform_errors.h"

namespace velmora::state {

internal::ElementBase& Ref::element() const
{
    if (!mounted()) {
        throw StateError(
            QStringLiteral("This ref is no longer mounted: its holder was rebuilt or disposed"));
    }
    return *m_core->element;
}

void Ref::invalidateSelf() const
{
    // Looked up once, before the flush: that may rebuild this holder, after which element()
    // throws.
    internal::ElementBase& self = element();
    self.markNeedsBuild();
    self.core().flush();
}

void Ref::onDispose(std::function<void()> callback) const
{
    element().addDisposeCallback(std::move(callback));
}

} // namespace velmora::state
