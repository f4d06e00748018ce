// FaultReclaimLeftovers: what failed releases kept, let go as the end of the
// process would; above the switch and the layer's tables, which the switch
// itself never calls.
#include "platform/posix/fault_switch.h"
#include "platform/posix/layer.h"

void FaultReclaimLeftovers() {
  const FaultPause pause;
  posix_layer::UnmapEveryView();
  posix_layer::CloseEveryHandle();
}
