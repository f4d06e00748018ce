// pak: a console host of the PAK plug-in. It reads the command line and runs
// one command through the plug-in's entry points.
#include <cstdio>
#include <cstring>
#include <string>

#include "hostlib/plugin_loader.h"
#include "tools/commands.h"

namespace {

// Turns the arguments into one CommandLine, checks that its parts fit together, and only then
// loads the plug-in and hands its api to the function for the chosen command. Parse does all the
// checking: it either fills the line, asks for the help text, or prints one message through
// UsageError and gives back the exit status. main trusts that result, so a command or option has
// to be known to Parse before main can act on it. The help text is written by hand and has to be
// kept in step with Parse.
const char HelpText[] =
    "Usage: pak COMMAND ARCHIVE [OPTIONS] [PATH...]\n"
    "\n"
    "Commands:\n"
    "  list ARCHIVE [--json]          every entry with its size, in directory order\n"
    "  extract ARCHIVE [-C DIR] [PATH...] [--masks 'M1;M2']\n"
    "                                 no PATH: everything, with its directories;\n"
    "                                 PATHs: those files and directories, each\n"
    "                                 into DIR under its own name; --masks: the\n"
    "                                 entries whose name matches a mask\n"
    "  add ARCHIVE [--into DIR] [--safe] PATH...\n"
    "                                 files and whole directories from disk, under\n"
    "                                 DIR inside the archive; makes the archive\n"
    "                                 when it does not exist\n"
    "  delete ARCHIVE [--safe] PATH...\n"
    "                                 files and directories inside the archive\n"
    "\n"
    "PATHs inside the archive take '/' or '\\' as separator; names are compared\n"
    "with their letter case.\n"
    "\n"
    "Options:\n"
    "  -C, --directory DIR  extract into DIR (made when missing; default: .)\n"
    "  --masks 'M1;M2'      extract by masks: '*' any characters, '?' one; a\n"
    "                       mask without '/' is matched against file names\n"
    "  --into DIR           add under DIR inside the archive\n"
    "  --json               list as one JSON array of {\"path\", \"size\"}\n"
    "  --safe               add or delete on a copy beside the archive that\n"
    "                       replaces it when done: a crash leaves the old or\n"
    "                       the new archive whole (costs one copy of it)\n"
    "  -y, --yes            answer yes to every question\n"
    "  -n, --no             answer no to every question (the answer when there\n"
    "                       is no terminal to ask)\n"
    "  -q, --quiet          no progress output\n"
    "  -h, --help           this help\n"
    "\n"
    "Ctrl-C stops the work where the archive stays consistent; a second Ctrl-C\n"
    "ends pak at once. Existing files are never overwritten.\n"
    "\n"
    "Exit status: 0 success, 1 failure, 2 usage error, 130 stopped by Ctrl-C.\n";

// Gives back ExitUsage so that a caller can report and leave in a single return statement.
int UsageError(const std::string& text) {
  std::fprintf(stderr, "pak: %s\nTry 'pak --help'.\n", text.c_str());
  return ExitUsage;
}

// The value of an option given as "--name=value", "--name value", "-Cvalue"
// or "-C value"; false when it is missing.
bool OptionValue(const std::string& argument, const std::string& name, int* index, int argc,
                 char** argv, std::string* value) {
  if (argument.size() > name.size()) {
    // Steps over the name and one '=' if it follows: "--into=x" skips 6 + 1 and leaves "x",
    // "-Cout" skips 2 and leaves "out". "--into=" gives an empty value, which still counts as
    // given.
    const std::size_t skip = name.size() + (argument[name.size()] == '=' ? 1 : 0);
    *value = argument.substr(skip);
    return true;
  }
  // The value is the next argument, taken as it is even when it starts with '-'. Moving the
  // caller's index past it keeps the loop in Parse from reading it again as an operand or option.
  if (*index + 1 >= argc) return false;
  *value = argv[++*index];
  return true;
}

// Tells whether the argument is this option, with or without a value attached. A long name
// followed by anything but '=' does not match, so "--intox" ends up as an unknown option.
bool IsOption(const std::string& argument, const char* name) {
  const std::size_t length = std::strlen(name);
  if (argument.compare(0, length, name) != 0) return false;
  if (argument.size() == length) return true;
  // "-Cdir" for the short form, "--name=value" for the long one.
  return name[1] != '-' ? true : argument[length] == '=';
}

// Fills `line` from the arguments. Returns ExitUsage after telling what is
// wrong; *helpShown asks for the help text instead of a command.
int Parse(int argc, char** argv, CommandLine* line, bool* helpShown) {
  // Options and operands may be mixed in any order; what belongs together is checked after the
  // loop, when all of them are known.
  bool yes = false, no = false, optionsEnd = false;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // A lone "-" and an empty argument count as operands, and so does everything after "--", which
    // lets a PATH begin with '-'.
    if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
    } else if (argument == "--") {
      optionsEnd = true;
    } else if (argument == "-h" || argument == "--help") {
      *helpShown = true;
      // Leaves at once, so arguments after the help option are not checked, while a mistake before
      // it is still reported.
      return ExitSuccess;
    } else if (argument == "-y" || argument == "--yes") {
      yes = true;
    } else if (argument == "-n" || argument == "--no") {
      no = true;
    } else if (argument == "-q" || argument == "--quiet") {
      line->host.quiet = true;
    } else if (argument == "--json") {
      line->json = true;
    } else if (argument == "--safe") {
      line->safe = true;
    } else if (IsOption(argument, "-C") || IsOption(argument, "--directory")) {
      // The long form has '-' as its second character, so two characters tell the forms apart. The
      // name is needed for its length in OptionValue and for the message.
      const std::string name = argument.compare(0, 2, "-C") == 0 ? "-C" : "--directory";
      if (!OptionValue(argument, name, &i, argc, argv, &line->directory))
        return UsageError(name + " needs a directory");
      line->hasDirectory = true;
    } else if (IsOption(argument, "--masks")) {
      if (!OptionValue(argument, "--masks", &i, argc, argv, &line->masks))
        return UsageError("--masks needs a list of masks");
      line->hasMasks = true;
    } else if (IsOption(argument, "--into")) {
      if (!OptionValue(argument, "--into", &i, argc, argv, &line->into))
        return UsageError("--into needs a directory inside the archive");
      line->hasInto = true;
    } else {
      return UsageError("unknown option " + argument);
    }
  }
  if (yes && no) return UsageError("--yes and --no exclude each other");
  line->host.answers = yes ? AnswerMode::Yes : no ? AnswerMode::No : AnswerMode::Ask;
  if (operands.empty()) return UsageError("no command given");
  line->command = operands[0];
  // Comes before the check for an ARCHIVE, since help takes none.
  if (line->command == "help") {
    *helpShown = true;
    return ExitSuccess;
  }
  if (line->command != "list" && line->command != "extract" && line->command != "add" &&
      line->command != "delete")
    return UsageError("unknown command " + line->command);
  if (operands.size() < 2) return UsageError(line->command + " needs an ARCHIVE");
  line->archive = operands[1];
  // The check for two operands above keeps begin() + 2 inside the vector; with exactly two, paths
  // is empty.
  line->paths.assign(operands.begin() + 2, operands.end());

  const std::string& c = line->command;
  if (line->json && c != "list") return UsageError("--json belongs to list");
  // The has... flags are tested instead of the values, so an option given with an empty value is
  // refused here too.
  if ((line->hasDirectory || line->hasMasks) && c != "extract")
    return UsageError("-C and --masks belong to extract");
  if (line->hasInto && c != "add") return UsageError("--into belongs to add");
  if (line->safe && c != "add" && c != "delete") return UsageError("--safe belongs to add and delete");
  if (c == "list" && !line->paths.empty()) return UsageError("list takes no PATH");
  if (line->hasMasks && !line->paths.empty())
    return UsageError("extract takes either PATHs or --masks, not both");
  // Extract may go without PATHs, meaning everything; add and delete must name what they work on.
  if ((c == "add" || c == "delete") && line->paths.empty())
    return UsageError(c + " needs at least one PATH");
  return ExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  bool helpShown = false;
  const int parsed = Parse(argc, argv, &line, &helpShown);
  // Looked at before the status, because Parse returns ExitSuccess for help as well, with the line
  // only partly filled.
  if (helpShown) {
    std::fputs(HelpText, stdout);
    return ExitSuccess;
  }
  if (parsed != ExitSuccess) return parsed;

  // Loaded after parsing, so help and usage errors do not depend on the plug-in. It lives until
  // main returns and so outlasts the command that uses its api.
  const LoadedPlugin plugin;
  if (plugin.api() == nullptr) {
    std::fprintf(stderr, "pak: %s\n", plugin.error().c_str());
    return ExitFailure;
  }
  const PluginApi& api = *plugin.api();
  if (line.command == "list") return RunList(api, line);
  if (line.command == "extract") return RunExtract(api, line);
  if (line.command == "add") return RunAdd(api, line);
  // Reached only for "delete", because Parse lets just four commands through. A command added
  // there needs its own branch above, or it would run as a delete.
  return RunDelete(api, line);
}
