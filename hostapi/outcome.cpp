// Conclude: the end of the progress display and the closing message.
#include "hostapi/outcome.h"

#include "hostapi/load_message.h"
#include "hostapi/progress_display.h"

namespace pak {

BOOL Conclude(HostServices* host, const Outcome& outcome, ProgressDisplay* progress) {
  const bool showFirst = outcome.Timing() == MessageTiming::BeforeDisplayEnds;
  if (outcome.HasMessage() && showFirst)
    ReportMessage(host, outcome.Caption(), outcome.Text(), outcome.Style());
  if (progress != nullptr) progress->End();
  if (outcome.HasMessage() && !showFirst)
    ReportMessage(host, outcome.Caption(), outcome.Text(), outcome.Style());
  return outcome.Result();
}

}  // namespace pak
