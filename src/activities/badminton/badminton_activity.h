#pragma once

#include "activities/badminton/badminton_field_constants.h"
#include "activities/badminton/badminton_field_renderer.h"
#include "activities/kit/racket_court_activity.h"

namespace velmora {

// Singles and doubles badminton; eighth in registration order.
class BadmintonActivity final
    : public RacketCourtSport<BadmintonFieldConstants, BadmintonFieldRenderer, BadmintonIcon> {
public:
    BadmintonActivity();
};

} // namespace velmora
