// pak: a console host of the PAK plug-in. It reads the command line and runs
// one command through the plug-in's entry points.
#include <cstdio>
#include <cstring>
#include <string>

#include "hostlib/plugin_loader.h"
#include "tools/commands/commands.h"
#include "tools/plan/source_names.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

const char HelpText[] =
    "Usage: pak COMMAND ARCHIVE [OPTIONS] [PATH...]\n"
    "\n"
    "Commands (short forms in brackets):\n"
    "  list (l) ARCHIVE [PATH...] [--masks 'M1;M2'] [--json]\n"
    "                                 every entry with its size, in directory\n"
    "                                 order; only those below the PATHs or\n"
    "                                 matching the masks when given\n"
    "  extract (x) ARCHIVE [-C DIR] [PATH...] [--masks 'M1;M2']\n"
    "                                 no PATH: everything, with its directories;\n"
    "                                 PATHs: those files and directories, each\n"
    "                                 into DIR under its own name; --masks: the\n"
    "                                 entries whose name matches a mask\n"
    "  add (a) ARCHIVE [-C DIR] [--into DIR] [--safe] [--update [--delete-missing]] PATH...\n"
    "                                 files and whole directories from disk, under\n"
    "                                 DIR inside the archive, in the byte order of\n"
    "                                 their names; makes the archive when it does\n"
    "                                 not exist\n"
    "  delete (d) ARCHIVE [--safe] PATH... | --masks 'M1;M2'\n"
    "                                 files and directories inside the archive, or\n"
    "                                 the entries that the masks choose\n"
    "  cat ARCHIVE PATH               one entry to the standard output\n"
    "  check ARCHIVE [--json]         reads the archive and reports its faults\n"
    "  compact ARCHIVE                reclaims the free space inside the archive,\n"
    "                                 through a copy that replaces it when done\n"
    "\n"
    "PATHs inside the archive take '/' or '\\' as separator; a name is found\n"
    "with its letter case, else regardless of case when only one matches.\n"
    "\n"
    "Options:\n"
    "  -C, --directory DIR  extract into DIR (made when missing; default: .);\n"
    "                       add: before the PATHs, take them from inside DIR\n"
    "                       with their paths below it ('.' for all of DIR)\n"
    "  --masks 'M1;M2'      list, extract or delete by masks: '*' any characters,\n"
    "                       '?' one; a mask without '/' is matched against file\n"
    "                       names\n"
    "  --overwrite          extract: replace files that are already there\n"
    "  --skip-existing      extract: keep files that are already there\n"
    "  --into DIR           add under DIR inside the archive\n"
    "  --update             add: only the files whose bytes differ from their\n"
    "                       entries, and the new ones; the rest stays as it is\n"
    "  --delete-missing     add --update: also delete the entries below the\n"
    "                       added folders whose files are gone from disk\n"
    "  --json               list, check: one JSON document\n"
    "  --safe               add or delete on a copy beside the archive that\n"
    "                       replaces it when done: a crash leaves the old or\n"
    "                       the new archive whole (costs one copy of it)\n"
    "  -y, --yes            answer yes to every question\n"
    "  -n, --no             answer no to every question (the answer when there\n"
    "                       is no terminal to ask)\n"
    "  -q, --quiet          no progress output\n"
    "  -v, --verbose        a line for each call of the plug-in, and the names\n"
    "                       behind the summary of add\n"
    "  --version            the version of pak\n"
    "  -h, --help           this help\n"
    "\n"
    "Ctrl-C stops the work where the archive stays consistent; a second Ctrl-C\n"
    "ends pak at once, except while an add or a delete changes the archive.\n"
    "Existing files are not overwritten unless asked.\n"
    "\n"
    "Exit status: 0 success, 1 failure, 2 usage error, 130 stopped by Ctrl-C.\n";

int UsageError(const std::string& text) {
  PrintErr("pak: %s\nTry 'pak --help'.\n", text.c_str());
  return ExitUsage;
}

// The value of an option given as "--name=value", "--name value", "-Cvalue"
// or "-C value"; false when it is missing.
bool OptionValue(const std::string& argument, const std::string& name, std::size_t* index,
                 const std::vector<std::string>& arguments, std::string* value) {
  if (argument.size() > name.size()) {
    const std::size_t skip = name.size() + (argument[name.size()] == '=' ? 1 : 0);
    *value = argument.substr(skip);
    return true;
  }
  if (*index + 1 >= arguments.size()) return false;
  *value = arguments[++*index];
  return true;
}

bool IsOption(const std::string& argument, const char* name) {
  const std::size_t length = std::strlen(name);
  if (argument.compare(0, length, name) != 0) return false;
  if (argument.size() == length) return true;
  // "-Cdir" for the short form, "--name=value" for the long one.
  return name[1] != '-' ? true : argument[length] == '=';
}

// The command's full name for a name or a short form; empty when unknown.
std::string CommandNamed(const std::string& given) {
  static const struct {
    const char* name;
    const char* alias;
  } commands[] = {{"list", "l"},   {"extract", "x"}, {"add", "a"},
                  {"delete", "d"}, {"cat", "cat"},   {"check", "check"},
                  {"compact", "compact"}};
  for (const auto& c : commands)
    if (given == c.name || given == c.alias) return c.name;
  return std::string();
}

enum class Request { Command, Help, Version };

// Fills `line` from the arguments. Returns ExitUsage after telling what is
// wrong; *request says whether a command is to run at all.
int Parse(const std::vector<std::string>& arguments, CommandLine* line, Request* request) {
  bool yes = false, no = false, optionsEnd = false, overwrite = false, skip = false;
  std::size_t operandsBeforeDirectory = 0;
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
    } else if (argument == "--") {
      optionsEnd = true;
    } else if (argument == "-h" || argument == "--help") {
      *request = Request::Help;
      return ExitSuccess;
    } else if (argument == "--version") {
      *request = Request::Version;
      return ExitSuccess;
    } else if (argument == "-y" || argument == "--yes") {
      yes = true;
    } else if (argument == "-n" || argument == "--no") {
      no = true;
    } else if (argument == "-q" || argument == "--quiet") {
      line->host.quiet = true;
    } else if (argument == "-v" || argument == "--verbose") {
      line->host.verbose = true;
    } else if (argument == "--json") {
      line->json = true;
    } else if (argument == "--safe") {
      line->safe = true;
    } else if (argument == "--update") {
      line->update = true;
    } else if (argument == "--delete-missing") {
      line->deleteMissing = true;
    } else if (argument == "--overwrite") {
      overwrite = true;
    } else if (argument == "--skip-existing") {
      skip = true;
    } else if (IsOption(argument, "-C") || IsOption(argument, "--directory")) {
      const std::string name = argument.compare(0, 2, "-C") == 0 ? "-C" : "--directory";
      if (!OptionValue(argument, name, &i, arguments, &line->directory))
        return UsageError(name + " needs a directory");
      line->hasDirectory = true;
      operandsBeforeDirectory = operands.size();
    } else if (IsOption(argument, "--masks")) {
      if (!OptionValue(argument, "--masks", &i, arguments, &line->masks))
        return UsageError("--masks needs a list of masks");
      line->hasMasks = true;
    } else if (IsOption(argument, "--into")) {
      if (!OptionValue(argument, "--into", &i, arguments, &line->into))
        return UsageError("--into needs a directory inside the archive");
      line->hasInto = true;
      if (!CleanArchiveFolder(line->into, &line->into))
        return UsageError("--into names a folder inside the archive, which '..' cannot leave");
    } else {
      return UsageError("unknown option " + argument);
    }
  }
  if (yes && no) return UsageError("--yes and --no exclude each other");
  if (overwrite && skip) return UsageError("--overwrite and --skip-existing exclude each other");
  line->host.answers = yes ? AnswerMode::Yes : no ? AnswerMode::No : AnswerMode::Ask;
  line->host.existing =
      overwrite ? ExistingPolicy::Overwrite : skip ? ExistingPolicy::Skip : ExistingPolicy::Default;
  if (operands.empty()) return UsageError("no command given");
  if (operands[0] == "help") {
    *request = Request::Help;
    return ExitSuccess;
  }
  line->command = CommandNamed(operands[0]);
  if (line->command.empty()) return UsageError("unknown command " + operands[0]);
  if (operands.size() < 2) return UsageError(line->command + " needs an ARCHIVE");
  line->archive = operands[1];
  line->paths.assign(operands.begin() + 2, operands.end());

  const std::string& c = line->command;
  if (line->json && c != "list" && c != "check") return UsageError("--json belongs to list and check");
  if (line->hasDirectory && c != "extract" && c != "add")
    return UsageError("-C belongs to extract and add");
  if (line->hasDirectory && c == "add" && operandsBeforeDirectory > 2)
    return UsageError("add takes -C before the PATHs");
  if (line->hasMasks && c != "list" && c != "extract" && c != "delete")
    return UsageError("--masks belongs to list, extract and delete");
  if ((overwrite || skip) && c != "extract")
    return UsageError("--overwrite and --skip-existing belong to extract");
  if (line->hasInto && c != "add") return UsageError("--into belongs to add");
  if (line->safe && c != "add" && c != "delete" && c != "compact")
    return UsageError("--safe belongs to add and delete");
  if (line->update && c != "add") return UsageError("--update belongs to add");
  if (line->deleteMissing && !line->update) return UsageError("--delete-missing belongs to add --update");
  if ((c == "check" || c == "compact") && !line->paths.empty()) return UsageError(c + " takes no PATH");
  if (c == "cat" && line->paths.size() != 1) return UsageError("cat takes one PATH");
  if (line->hasMasks && !line->paths.empty())
    return UsageError(c + " takes either PATHs or --masks, not both");
  if ((c == "add" || (c == "delete" && !line->hasMasks)) && line->paths.empty())
    return UsageError(c + " needs at least one PATH");
  return ExitSuccess;
}

}  // namespace

}  // namespace pakcli

using namespace pakcli;

int main(int argc, char** argv) {
  CommandLine line;
  Request request = Request::Command;
  std::vector<std::string> arguments;
  std::string refused;
  if (!AnsiArguments(argc, argv, &arguments, &refused)) {
    PrintErr("pak: %s: the name cannot be written in the archive's code page\n",
                 refused.c_str());
    return ExitFailure;
  }
  const int parsed = Parse(arguments, &line, &request);
  if (request == Request::Help) {
    std::fputs(HelpText, stdout);
    return ExitSuccess;
  }
  if (request == Request::Version) {
    std::printf("pak %s\n", PAK_CONSOLE_VERSION);
    return ExitSuccess;
  }
  if (parsed != ExitSuccess) return parsed;
  if (line.command == "check") return RunCheck(line);
  if (line.command == "compact") return RunCompact(line);

  const LoadedPlugin plugin;
  if (plugin.api() == nullptr) {
    PrintErr("pak: %s\n", plugin.error().c_str());
    return ExitFailure;
  }
  const PluginApi& api = *plugin.api();
  if (line.command == "list") return RunList(api, line);
  if (line.command == "extract") return RunExtract(api, line);
  if (line.command == "add") return RunAdd(api, line);
  if (line.command == "cat") return RunCat(api, line);
  return RunDelete(api, line);
}
