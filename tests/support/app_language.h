#pragma once

#include "core/async/virtual_scheduler.h"
#include "i18n/languages.h"
#include "i18n/locale_settings.h"
#include "support/wait_for_task.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velmora::testing {

// Makes `locale` the language of every text looked up from now on.
inline void switchAppLanguage(i18n::AppLocale locale)
{
    i18n::registerBuiltInLanguages();
    waitFor(i18n::LocaleSettings::instance().setLocale(locale));
}

// The same under a virtual clock, whose steps the switch waits for.
inline void switchAppLanguage(i18n::AppLocale locale, VirtualScheduler& clock)
{
    i18n::registerBuiltInLanguages();
    Task<i18n::AppLocale> done = i18n::LocaleSettings::instance().setLocale(locale);
    for (int i = 0; i < 10 && !done.isReady(); ++i) {
        drainMicrotasks();
        clock.advance(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(done.isReady());
}

} // namespace velmora::testing
