// What ole32's areas share.
#pragma once

namespace ole32 {

// Whether the calling thread started COM (CoInitializeEx, in either model).
bool com_started_on_this_thread();

}  // namespace ole32
