// The one table of pak's commands and options: parsing, dispatch, the help
// of each command and the general help all read it, and tests hold the bash
// completion and the man page against it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hostlib/plugin_loader.h"
#include "tools/commands/commands.h"

namespace pakcli {

enum class OptionId {
  Directory, Masks, Overwrite, SkipExisting, Into, Update, DeleteMissing, Json, Safe, Foreground, Force,
  Yes, No, Quiet, Verbose, Version, Help
};

struct OptionRow {
  OptionId id;
  const char* shortName;  // "-C"; null when it has none
  const char* longName;   // "--directory"
  const char* value;      // what follows it, as the help shows it ("DIR"); null for a flag
  const char* missing;    // the usage error when the value is missing
  // Its lines in the help, '\n' between them, in no command's name: the
  // general help puts the commands that take it in front, from the table.
  const char* help;
  std::optional<OptionId> needs = std::nullopt;  // an option it goes with
};

// What an option does in one command, where that differs from its help.
struct OptionMeaning {
  OptionId id;
  const char* help;
};

// How many PATHs a command takes after its ARCHIVE.
enum class PathCount { None, One, Any, AtLeastOne, AtLeastOneUnlessMasks };

// A runner gets the plug-in's entry points when its command loads the
// plug-in, else null.
using Runner = Step (*)(const PluginApi* plugin, const CommandLine& line);

struct CommandRow {
  const char* name;
  const char* alias;                // the short form; null when it has none
  const char* synopsis;             // what follows the name in the usage
  std::vector<OptionId> options;    // besides those of every command
  PathCount paths;
  bool loadsPlugin;
  Runner run;
  const char* help;                 // what it does, '\n' between the lines
  // The usage error for a wrong count of operands, for a command whose
  // operands are not an ARCHIVE and PATHs; null for the one built from `paths`.
  const char* operandsError = nullptr;
  // Options of `options` that do something of their own here.
  std::vector<OptionMeaning> meanings = {};
};

// Every option, in the order of the help.
const std::vector<OptionRow>& Options();
// The options that every command takes: the answers to questions, the
// progress shown, and --help.
const std::vector<OptionId>& CommonOptions();
// Every command, in the order of the help.
const std::vector<CommandRow>& Commands();

const OptionRow& OptionOf(OptionId id);
// The command of that name or short form; null when there is none.
const CommandRow* CommandNamed(const std::string& given);
// The command whose name or short form is nearest to `given` in edits.
const CommandRow& ClosestCommand(const std::string& given);
bool Takes(const CommandRow& command, OptionId id);

// What the arguments ask for.
struct ParsedCommandLine {
  enum class Request { Run, Help, Version, Usage };
  Request request = Request::Usage;
  // Run: the command to run; Help: the command whose usage is asked for,
  // null for the general help.
  const CommandRow* command = nullptr;
  CommandLine line;
  std::string error;  // Usage: what is wrong, in one line
};

// Reads the arguments after the program's name (ANSI code page).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The general help, and the usage of one command.
std::string GeneralHelp();
std::string CommandUsage(const CommandRow& command);

}  // namespace pakcli
