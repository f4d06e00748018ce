// The note that marks the temporary folder of an extraction as pak's own:
// ".pak-extracting-WoxXXXX.TMP" beside the folder, held while the run that
// extracts lives. A later extraction into the same target takes a folder
// whose note no run holds for one that a killed pak left, names it with its
// size and removes both; no other folder is ever taken for one.
#pragma once

#include <string>

#include "tools/host/console_host.h"

namespace pakcli {

// The note's path for the temporary folder `temp` (host form).
std::string ExtractionNotePath(const std::string& temp);

// Removes, and says so, every temporary folder in `target` (a folder as the
// user named it) that a killed extraction left, with its note.
void RemoveLeftoverExtractions(ConsoleHost& host, const std::string& target);

}  // namespace pakcli
