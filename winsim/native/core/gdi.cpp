// The GDI objects of the one desktop, their live counts for the control API, and the icons a
// test makes from pixels.
#include <map>
#include <set>
#include <string>

#include "winsim/control.h"
#include "winsim/desktop.h"
#include "winsim/gdi.h"

namespace winsim {
namespace {

// Holds icons, bitmaps and Dc records in one map per kind, under handles drawn from a single
// counter. The new_ functions take a handle and store the object, the find_ functions look it up,
// and the destroy and delete functions tell a first release from a repeated one by the shared
// released set. None of these takes the state lock; the reset and the two exports hold it around
// their work on the maps.
struct GdiObjects {
  std::map<GdiHandle, Icon> icons;
  std::map<GdiHandle, Bitmap> bitmaps;
  std::map<GdiHandle, Dc> dcs;
  std::set<GdiHandle> released;  // every handle released since the last reset
  GdiHandle next = 0x08000000;
};

GdiObjects& objects() {
  static auto* made = new GdiObjects;  // never destroyed: exports may run during process exit
  return *made;
}

// Handles are 4 apart and the kinds share the counter, so 0x08000000 may be an icon and 0x08000004
// a bitmap, but one number never names both.
GdiHandle take_handle() {
  GdiHandle h = objects().next;
  objects().next += 4;
  return h;
}

// A handle missing from this map is sought in the set shared by all kinds: a bitmap already
// deleted gives released_before even through destroy_icon, while a live bitmap gives unknown there
// and stays alive.
template <class Map>
Release release(Map& map, GdiHandle h) {
  auto it = map.find(h);
  if (it == map.end()) return objects().released.count(h) ? Release::released_before : Release::unknown;
  map.erase(it);
  objects().released.insert(h);
  return Release::released;
}

// The pointer leads into the map and holds until that entry is erased; adding other objects does
// not move it.
template <class Map>
const typename Map::mapped_type* find(const Map& map, GdiHandle h) {
  auto it = map.find(h);
  return it == map.end() ? nullptr : &it->second;
}

void reset_gdi() {
  Lock lock(state_mutex());
  GdiObjects& o = objects();
  o.icons.clear();
  o.bitmaps.clear();
  o.dcs.clear();
  o.released.clear();  // the counter goes on: a handle of before the reset stays unknown
}

struct Registration {
  Registration() { register_reset(&reset_gdi); }
} registration;

}  // namespace

GdiHandle new_icon(Icon icon) {
  GdiHandle h = take_handle();
  objects().icons.emplace(h, std::move(icon));
  return h;
}
const Icon* find_icon(GdiHandle h) { return find(objects().icons, h); }
Release destroy_icon(GdiHandle h) { return release(objects().icons, h); }

GdiHandle new_bitmap(Bitmap bitmap) {
  GdiHandle h = take_handle();
  objects().bitmaps.emplace(h, std::move(bitmap));
  return h;
}
const Bitmap* find_bitmap(GdiHandle h) { return find(objects().bitmaps, h); }
Release delete_bitmap(GdiHandle h) { return release(objects().bitmaps, h); }

GdiHandle new_dc(Dc dc) {
  GdiHandle h = take_handle();
  objects().dcs.emplace(h, dc);
  return h;
}
const Dc* find_dc(GdiHandle h) { return find(objects().dcs, h); }
Release delete_dc(GdiHandle h) { return release(objects().dcs, h); }

}  // namespace winsim

using namespace winsim;

uint32_t winsim_make_icon(int32_t width, int32_t height, const uint8_t* bgra, const uint8_t* mask) {
  return guarded<uint32_t>(0, [&]() -> uint32_t {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || (!bgra && !mask)) return 0;
    Icon icon;
    icon.width = width;
    icon.height = height;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (bgra) {
      icon.has_color = true;
      icon.bgra.assign(bgra, bgra + pixels * 4);
    }
    if (mask) {
      icon.has_mask = true;
      // Without colour data the mask is read at twice the height: a 16x16 icon then needs 512 mask
      // bytes instead of 256.
      const size_t rows = bgra ? 1 : 2;
      icon.mask.assign(mask, mask + pixels * rows);
      for (uint8_t& bit : icon.mask) bit = bit ? 1 : 0;
    }
    Lock lock(state_mutex());
    return new_icon(std::move(icon));
  });
}

size_t winsim_gdi_objects(char* buf, size_t cap) {
  return guarded<size_t>(0, [&]() -> size_t {
    std::string text = "{";
    {
      Lock lock(state_mutex());
      const auto list = [&](const char* key, const auto& map) {
        text += "'";
        text += key;
        text += "': [";
        for (const auto& entry : map) text += std::to_string(entry.first) + ", ";
        text += "], ";
      };
      list("icons", objects().icons);
      list("bitmaps", objects().bitmaps);
      list("dcs", objects().dcs);
    }
    text += "}";
    // Text is written only if it fits whole with its terminator; the length without the terminator
    // is returned either way, so a caller can measure first with a null buffer.
    if (buf && cap > text.size()) {
      text.copy(buf, text.size());
      buf[text.size()] = '\0';
    }
    return text.size();
  });
}
