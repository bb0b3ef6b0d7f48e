// TvxDataMod and tool-number maps: the second attempt of a failed load and
// map files written from a drawing's creator map.
#include "store/datamod.h"

namespace vx {

bool TvxDataMod::PrepareMapRetry(vx::plat::TStream* Stream, std::int64_t DataStart) {
  // The second attempt of a load runs through a tool-number map: built from
  // the file's creator map section (format 3.0.0.2 on) or loaded by the user
  // after "wrong file version - load map file?". Maps arrive with map files;
  // until then there is no second attempt and the load ends silently.
  return false;
}

void TvxDataMod::ReleaseMap() {
  // The active map is freed when a load ends; no map can be active before
  // map files arrive.
}

vx::plat::String TvxDataMod::CreateMapFile(vx::plat::TStream* Stream) { return {}; }

}  // namespace vx
