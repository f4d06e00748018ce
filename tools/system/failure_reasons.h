// The system's reasons behind the plug-in's messages: why a file does not
// open, why a folder takes no new file. pak adds them to the plug-in's text.
// Paths are in the ANSI code page, as every name the console host keeps.
#pragma once

#include <string>

namespace pakcli {

// Why the file at `path` cannot be opened without sharing, for reading and
// then for writing: "it is a folder", "another program has it open", "no
// permission to read it", "the file is read-only", "no permission to write
// it"; empty when it opens both ways or when the system does not say.
std::string WhyFileDoesNotOpen(const std::string& path);
// The first half of WhyFileDoesNotOpen: why it does not open for reading.
std::string WhyFileDoesNotRead(const std::string& path);

// The system's own words for its error `code` (errno, or GetLastError on
// Windows, where the number follows the words).
std::string SystemErrorText(unsigned long code);

// Why no new file can be made in `folder`; empty when one can.
std::string WhyFolderTakesNoFile(const std::string& folder);

// Why `path` is no folder that can be used or made: "it is a file, not a
// folder", "the file F is in the way", the reason of WhyFolderTakesNoFile
// for the folder above it, "no such folder"; empty when the system does not say.
std::string WhyNoFolderAt(const std::string& path);

}  // namespace pakcli
