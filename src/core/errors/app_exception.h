#pragma once

// The whole exception family: the root with its severity and category, and every branch.
#include "core/errors/auth_exceptions.h"
#include "core/errors/backend_query_error.h"
#include "core/errors/base_exception.h"
#include "core/errors/business_exceptions.h"
#include "core/errors/community_exceptions.h"
#include "core/errors/editor_exceptions.h"
#include "core/errors/network_exceptions.h"
#include "core/errors/security_exceptions.h"
#include "core/errors/storage_exceptions.h"
#include "core/errors/system_exceptions.h"
#include "core/errors/validation_exceptions.h"
