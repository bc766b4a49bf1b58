#include "frame_names.h"

namespace zeviz {

FrameNames frame_names;

}  // namespace zeviz
