// Reset steps of the core's parts, run in order by winsim_reset.
#pragma once

namespace winsim {
void reset_state();
void reset_desktop();
}
