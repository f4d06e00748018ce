// ExitStatusOf: the one place where a step's end becomes pak's exit status.
#include "tools/base/step.h"

namespace pakcli {

int ExitStatusOf(const Step& step) {
  switch (step.end()) {
    case Step::End::Done:
      return 0;
    case Step::End::Failed:
      return 1;
    case Step::End::Misused:
      return 2;
    case Step::End::Stopped:
      return 130;
  }
  return 1;
}

}  // namespace pakcli
