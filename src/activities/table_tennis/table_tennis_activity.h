#pragma once

#include "activities/kit/racket_court_activity.h"
#include "activities/table_tennis/table_tennis_field_constants.h"
#include "activities/table_tennis/table_tennis_field_renderer.h"

namespace velmora {

// Table tennis on a 14 x 7 m playing space; ninth in registration order.
class TableTennisActivity final : public RacketCourtSport<TableTennisFieldConstants,
                                      TableTennisFieldRenderer, TableTennisIcon> {
public:
    TableTennisActivity();
};

} // namespace velmora
