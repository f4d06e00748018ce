// The commands of the console host, each a sequence of plug-in calls made the
// way a file manager makes them.
#pragma once

#include <string>
#include <vector>

#include "hostlib/plugin_loader.h"
#include "tools/base/step.h"
#include "tools/host/console_host.h"

namespace pakcli {

struct CommandLine {
  std::string command;
  std::string archive;
  std::vector<std::string> paths;
  HostOptions host;
  bool json = false;           // list, check
  bool hasDirectory = false;   // extract -C DIR; add -C DIR before the PATHs
  std::string directory;
  bool hasMasks = false;       // list, extract and delete --masks
  std::string masks;
  bool hasInto = false;        // add --into DIR
  std::string into;
  bool safe = false;           // add and delete --safe
  bool update = false;         // add --update: only what differs from the disk
  bool deleteMissing = false;  // add --update --delete-missing
  bool foreground = false;     // mount -f
  bool force = false;          // add, delete, compact: go on after a cut-off change
};

Step RunList(const PluginApi& plugin, const CommandLine& line);
Step RunExtract(const PluginApi& plugin, const CommandLine& line);
Step RunAdd(const PluginApi& plugin, const CommandLine& line);
Step RunDelete(const PluginApi& plugin, const CommandLine& line);
Step RunCat(const PluginApi& plugin, const CommandLine& line);
Step RunCheck(const CommandLine& line);
Step RunCompact(const CommandLine& line);
Step RunMount(const CommandLine& line);   // ARCHIVE DIR
Step RunUmount(const CommandLine& line);  // DIR, in `archive`
Step RunSalvage(const CommandLine& line);

}  // namespace pakcli
