// The control API entries that span the core's parts.
#include "winsim/control.h"
#include "winsim/core.h"
#include "state.h"

void winsim_reset(void) {
  winsim::reset_state();
}
