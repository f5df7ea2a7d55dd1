#pragma once

#include "game/model/TileMapDecoder.h"

// The tile maps of the shipped rooms: PNG pictures, read by graphics/PNGImageIO.
class PNGTileMapDecoder final : public TileMapDecoder {
  public:
    // One decoder serves every loader: it keeps nothing between calls.
    static PNGTileMapDecoder& shared();

    std::optional<Size> readSize(const std::string& path) const override;
    bool decode(const std::string& path,
                const std::function<bool(const Picture&)>& use) const override;
};
