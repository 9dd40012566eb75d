#pragma once

#include "box_store/box_store.h"
#include "data/models/box/model_type_adapters.h"
#include "data/repositories/storage/box_opener.h"

#include <QTemporaryDir>

#include <memory>

namespace velmora::bench {

// Boxes of the application's own types in a temporary folder, without a cipher, opened through
// a box opener as the application's caches open theirs.
struct PlainBoxes {
    QTemporaryDir folder;
    box_store::BoxStore engine;
    std::shared_ptr<const BoxOpener> opener;

    PlainBoxes()
    {
        engine.init(folder.path());
        ModelTypeAdapters::registerAdapters(engine);
        opener = std::make_shared<const BoxOpener>(
            engine, folder.path() + QStringLiteral("/safe"), nullptr);
    }
};

} // namespace velmora::bench
