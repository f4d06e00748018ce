// pak: a console host of the PAK plug-in. It reads the command line by the
// table of commands and runs one command, through the plug-in's entry points
// when the command uses them.
#include <cstdio>
#include <string>
#include <vector>

#include "hostlib/plugin_loader.h"
#include "tools/cli/command_table.h"
#include "tools/commands/command_support.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

Step UsageError(const std::string& text) {
  PrintErr("pak: %s\nTry 'pak --help'.\n", text.c_str());
  return Step::Misused();
}

}  // namespace

// Runs what the arguments ask for: a command, through the table.
Step Run(const std::vector<std::string>& arguments) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  switch (parsed.request) {
    case ParsedCommandLine::Request::Usage:
      return UsageError(parsed.error);
    case ParsedCommandLine::Request::Help:
      std::fputs((parsed.command ? CommandUsage(*parsed.command) : GeneralHelp()).c_str(), stdout);
      return Step::Done();
    case ParsedCommandLine::Request::Version:
      std::printf("pak %s\n", PAK_CONSOLE_VERSION);
      return Step::Done();
    case ParsedCommandLine::Request::Run:
      break;
  }
  if (!parsed.command->loadsPlugin) return parsed.command->run(nullptr, parsed.line);
  // Said before the plug-in is called, which would fail without a reason.
  if (Step fits = PathFitsPlugin(parsed.line.archive); !fits.done()) return fits;
  const LoadedPlugin plugin;
  if (plugin.api() == nullptr) return Step::Failed(plugin.error());
  return parsed.command->run(plugin.api(), parsed.line);
}

// What the step still has to say, then the exit status it ends pak with.
int Conclude(const Step& step) {
  if (!step.say().empty()) PrintErr("pak: %s\n", TerminalText(step.say()).c_str());
  return ExitStatusOf(step);
}

}  // namespace pakcli

int main(int argc, char** argv) {
  pakcli::RouteDirectoryWork();
  std::vector<std::string> arguments;
  std::string refused;
  // A refused argument is shown as given: it has no form in the code page.
  if (!pakcli::AnsiArguments(argc, argv, &arguments, &refused)) {
    pakcli::PrintErr("pak: %s: %s\n", refused.c_str(), pakcli::CodePageCannotHold().c_str());
    return pakcli::ExitStatusOf(pakcli::Step::Failed());
  }
  return pakcli::Conclude(pakcli::Run(arguments));
}
