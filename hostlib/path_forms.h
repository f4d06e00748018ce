// The two forms of a path on disk: the host form the plug-in is given ('\'
// between components on every system, names in the ANSI code page) and the
// local form the file system takes. One converter for each direction.
#pragma once

#include <filesystem>
#include <string>

// `path` in host form: every '/' becomes '\' (packing finds the archive's
// directory by its last '\', and our POSIX layer accepts '\').
std::string HostPath(std::string path);

// A path given with '\' or '/' separators as the local file system takes it.
std::filesystem::path LocalPath(const std::string& path);

// The local path `local` as the plug-in names it, separators unchanged; false
// when a name in it cannot be written in the ANSI code page.
bool AnsiPath(const std::filesystem::path& local, std::string* path);
