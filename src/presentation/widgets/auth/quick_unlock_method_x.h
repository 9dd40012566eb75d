#pragma once

#include "core/state/async_value.h"
#include "domain/auth/quick_unlock_method.h"

#include <QString>

namespace velmora {

// The name a method goes by in the screens' sentences.
QString quickUnlockLabel(QuickUnlockMethod method);
// The icon glyph of a method: a person with a lock, a face, or a fingerprint.
char32_t quickUnlockGlyph(QuickUnlockMethod method);
// The method a watched quickUnlockMethodProvider holds, or this platform's default while it has
// no value yet or has failed.
QuickUnlockMethod quickUnlockMethodFrom(const state::AsyncValue<QuickUnlockMethod>& watched);

} // namespace velmora
