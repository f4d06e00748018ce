// What a pak that was killed left beside an archive: the copies of --safe
// runs and a change record or a salvaged archive half written, found by the
// names pak gives them and named with their sizes by the commands that read
// the archive; the next change removes them (SafeChange, RecordFile).
#pragma once

#include <cstdint>
#include <string>

#include "tools/host/console_host.h"

namespace pakcli {

// Says each leftover beside `archive` (a full path in the ANSI code page)
// that no running pak holds, with its size.
void SayLeftoversBeside(ConsoleHost& host, const std::string& archive);

// "12 bytes", "3.4 MiB": a size as pak says it.
std::string ShownSize(std::uint64_t bytes);

}  // namespace pakcli
