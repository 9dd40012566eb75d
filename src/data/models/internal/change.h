#pragma once

#include "data/models/shared_value.h"

#include "core/copy_arg.h"

#include <optional>

namespace velmora::models_internal {

// copyWith of a required field: an empty argument keeps the value.
template<typename T> void change(T& field, const std::optional<T>& argument)
{
    if (argument)
        field = *argument;
}

// copyWith of an optional field: keep, clear or set.
template<typename T> void change(std::optional<T>& field, const CopyArg<T>& argument)
{
    field = argument.apply(field);
}

// copyWith of a shared collection: the given collection is moved in.
template<typename T> void change(Shared<T>& field, std::optional<T>& argument)
{
    if (argument)
        field = Shared<T>(std::move(*argument));
}

} // namespace velmora::models_internal
