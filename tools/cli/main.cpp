// pak: a console host of the PAK plug-in. It reads the command line by the
// table of commands and runs one command, through the plug-in's entry points
// when the command uses them.
#include <cstdio>
#include <string>
#include <vector>

#include "hostlib/plugin_loader.h"
#include "tools/cli/command_table.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

int UsageError(const std::string& text) {
  PrintErr("pak: %s\nTry 'pak --help'.\n", text.c_str());
  return ExitUsage;
}

}  // namespace

// Runs what the arguments ask for: a command, through the table.
int Main(const std::vector<std::string>& arguments) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  switch (parsed.request) {
    case ParsedCommandLine::Request::Usage:
      return UsageError(parsed.error);
    case ParsedCommandLine::Request::Help:
      std::fputs((parsed.command ? CommandUsage(*parsed.command) : GeneralHelp()).c_str(), stdout);
      return ExitSuccess;
    case ParsedCommandLine::Request::Version:
      std::printf("pak %s\n", PAK_CONSOLE_VERSION);
      return ExitSuccess;
    case ParsedCommandLine::Request::Run:
      break;
  }
  if (!parsed.command->loadsPlugin) return parsed.command->run(nullptr, parsed.line);
  const LoadedPlugin plugin;
  if (plugin.api() == nullptr) {
    PrintErr("pak: %s\n", plugin.error().c_str());
    return ExitFailure;
  }
  return parsed.command->run(plugin.api(), parsed.line);
}

}  // namespace pakcli

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  std::string refused;
  if (!pakcli::AnsiArguments(argc, argv, &arguments, &refused)) {
    pakcli::PrintErr("pak: %s: the name cannot be written in the archive's code page\n",
                     refused.c_str());
    return pakcli::ExitFailure;
  }
  return pakcli::Main(arguments);
}
