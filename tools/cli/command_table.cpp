// The table of commands and options, the parsing of a command line by it,
// and the help made from it.
#include "tools/cli/command_table.h"

#include <algorithm>
#include <cstring>

#include "tools/plan/source_names.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

// Closes with the heading of the command rows, which GeneralHelp appends directly behind it.
const char HelpHead[] =
    "Usage: pak COMMAND ARCHIVE [OPTIONS] [PATH...]\n"
    "\n"
    "Commands (short forms in brackets):\n";

// Stands between the commands and the options in the general help.
const char HelpPaths[] =
    "PATHs inside the archive take '/' or '\\' as separator; a name is found\n"
    "with its letter case, else regardless of case when only one matches.\n";

const char HelpTail[] =
    "Ctrl-C stops the work where the archive stays consistent; a second Ctrl-C\n"
    "ends pak at once, except while an add or a delete changes the archive.\n"
    "Existing files are not overwritten unless asked.\n"
    "\n"
    "Exit status: 0 success, 1 failure, 2 usage error, 130 stopped by Ctrl-C.\n";

// The column at which the help of a command and of an option starts.
constexpr std::size_t CommandColumn = 33;
// OptionHelp uses this column both in the general help and in the usage of a single command.
constexpr std::size_t OptionColumn = 23;
// The widest line of an option's help, from that column.
constexpr std::size_t OptionTextWidth = 54;

}  // namespace

// The single description of the options, used for parsing, error texts and help. A row without a
// value name is a flag; one with a value name also carries the words for a missing value. The last
// field names an option that must be given as well. The table is static, so pointers to its rows
// stay valid while the program runs.
const std::vector<OptionRow>& Options() {
  static const std::vector<OptionRow> options = {
      {OptionId::Directory, "-C", "--directory", "DIR", "needs a directory",
       "a folder on disk"},
      {OptionId::Masks, nullptr, "--masks", "'M1;M2'", "needs a list of masks",
       "the entries by masks: '*' any characters, '?' one;\n"
       "a mask without '/' is matched against file names;\n"
       "with PATHs, only the entries below them"},
      {OptionId::Overwrite, nullptr, "--overwrite", nullptr, nullptr,
       "replace files that are already there"},
      {OptionId::SkipExisting, nullptr, "--skip-existing", nullptr, nullptr,
       "keep files that are already there"},
      {OptionId::Into, nullptr, "--into", "DIR", "needs a directory inside the archive",
       "under DIR inside the archive"},
      {OptionId::Update, nullptr, "--update", nullptr, nullptr,
       "only the files whose bytes differ from their\n"
       "entries, and the new ones; the rest stays as it is"},
      {OptionId::DeleteMissing, nullptr, "--delete-missing", nullptr, nullptr,
       "also delete the entries below the added folders\n"
       "whose files are gone from disk",
       OptionId::Update},
      {OptionId::Json, nullptr, "--json", nullptr, nullptr, "one JSON document"},
      {OptionId::Safe, nullptr, "--safe", nullptr, nullptr,
       "on a copy beside the archive that replaces it\n"
       "when done: a crash leaves the old or the new\n"
       "archive whole (costs one copy of it)"},
      {OptionId::Foreground, "-f", "--foreground", nullptr, nullptr,
       "serve the mount from this pak until Ctrl-C,\n"
       "which unmounts"},
      {OptionId::Force, nullptr, "--force", nullptr, nullptr,
       "an archive whose last change was cut off, as it\n"
       "stands (else the change is refused until the\n"
       "archive is salvaged)"},
      {OptionId::Yes, "-y", "--yes", nullptr, nullptr, "answer yes to every question"},
      {OptionId::No, "-n", "--no", nullptr, nullptr,
       "answer no to every question (the answer when there\n"
       "is no terminal to ask)"},
      {OptionId::Quiet, "-q", "--quiet", nullptr, nullptr, "no progress output"},
      {OptionId::Verbose, "-v", "--verbose", nullptr, nullptr,
       "a line for each call of the plug-in, and the names\n"
       "behind the summary of add"},
      {OptionId::Version, nullptr, "--version", nullptr, nullptr, "the version of pak"},
      {OptionId::Help, "-h", "--help", nullptr, nullptr, "this help"},
  };
  return options;
}

// Takes accepts these for every command, so the command rows don't repeat them.
const std::vector<OptionId>& CommonOptions() {
  static const std::vector<OptionId> common = {OptionId::Yes, OptionId::No, OptionId::Quiet,
                                               OptionId::Verbose, OptionId::Help};
  return common;
}

// The commands with their options, operand rule, handler and help. The lambdas give handlers with
// and without the plug-in one signature. Rows that dereference the plug-in pointer carry true
// before the lambda and the others false, so the two must be changed together. Table order is also
// the order of the help, and ClosestCommand prefers the earlier row among equals.
const std::vector<CommandRow>& Commands() {
  static const std::vector<CommandRow> commands = {
      {"list", "l", "ARCHIVE [PATH...] [--masks 'M1;M2'] [--json]",
       {OptionId::Masks, OptionId::Json}, PathCount::Any, true,
       [](const PluginApi* plugin, const CommandLine& line) -> Step { return RunList(*plugin, line); },
       "every entry with its size, in directory\n"
       "order; only those below the PATHs and\n"
       "matching the masks when given"},
      {"extract", "x", "ARCHIVE [-C DIR] [PATH...] [--masks 'M1;M2']",
       {OptionId::Directory, OptionId::Masks, OptionId::Overwrite, OptionId::SkipExisting},
       PathCount::Any, true,
       [](const PluginApi* plugin, const CommandLine& line) -> Step { return RunExtract(*plugin, line); },
       "no PATH: everything, with its directories;\n"
       "PATHs: those files and directories, each\n"
       "into DIR under its own name; --masks: the\n"
       "entries whose name matches a mask (below\n"
       "the PATHs, under their names, when given)",
       nullptr,
       {{OptionId::Directory, "into DIR (made when missing; default: .)"}}},
      {"add", "a", "ARCHIVE [-C DIR] [--into DIR] [--safe] [--update [--delete-missing]] PATH...",
       {OptionId::Directory, OptionId::Into, OptionId::Safe, OptionId::Update, OptionId::DeleteMissing,
       OptionId::Force},
       PathCount::AtLeastOne, true,
       [](const PluginApi* plugin, const CommandLine& line) -> Step { return RunAdd(*plugin, line); },
       "files and whole directories from disk, under\n"
       "DIR inside the archive, in the byte order of\n"
       "their names; makes the archive when it does\n"
       "not exist",
       nullptr,
       {{OptionId::Directory, "before the PATHs, take them from inside DIR\n"
                              "with their paths below it ('.' for all of DIR)"}}},
      {"delete", "d", "ARCHIVE [--safe] PATH... | [PATH...] --masks 'M1;M2'",
       {OptionId::Safe, OptionId::Masks, OptionId::Force}, PathCount::AtLeastOneUnlessMasks, true,
       [](const PluginApi* plugin, const CommandLine& line) -> Step { return RunDelete(*plugin, line); },
       "files and directories inside the archive, or\n"
       "the entries that the masks choose (below the\n"
       "PATHs when given)"},
      {"cat", nullptr, "ARCHIVE PATH", {}, PathCount::One, true,
       [](const PluginApi* plugin, const CommandLine& line) -> Step { return RunCat(*plugin, line); },
       "one entry to the standard output"},
      {"check", nullptr, "ARCHIVE [--json]", {OptionId::Json}, PathCount::None, false,
       [](const PluginApi*, const CommandLine& line) -> Step { return RunCheck(line); },
       "reads the archive and reports its faults"},
      {"compact", nullptr, "ARCHIVE [--force]", {OptionId::Force}, PathCount::None, false,
       [](const PluginApi*, const CommandLine& line) -> Step { return RunCompact(line); },
       "reclaims the free space inside the archive,\n"
       "through a copy that replaces it when done"},
      {"mount", nullptr, "ARCHIVE DIR [-f]", {OptionId::Foreground}, PathCount::One, false,
       [](const PluginApi*, const CommandLine& line) -> Step { return RunMount(line); },
       "(Linux) the archive as a read-only folder at\n"
       "the empty folder DIR, for every program,\n"
       "until pak umount DIR",
       "mount takes an ARCHIVE and one DIR"},
      {"umount", nullptr, "DIR", {}, PathCount::None, false,
       [](const PluginApi*, const CommandLine& line) -> Step { return RunUmount(line); },
       "ends the pak mount at DIR",
       "umount takes one DIR"},
      {"salvage", nullptr, "ARCHIVE NEW.pak", {}, PathCount::One, false,
       [](const PluginApi*, const CommandLine& line) -> Step { return RunSalvage(line); },
       "after a change in place that was cut off (a\n"
       "kill, a crash): every entry that is certainly\n"
       "intact into the new archive NEW.pak; names the\n"
       "rest",
       "salvage takes an ARCHIVE and one NEW.pak to write"},
  };
  return commands;
}

// A linear search over the small table. The fallback to the first row gives the function something
// to return for an id without a row, so a new OptionId needs its row in the table.
const OptionRow& OptionOf(OptionId id) {
  for (const OptionRow& option : Options())
    if (option.id == id) return option;
  return Options().front();
}

// Matches the full name or the short form exactly, letter case included; null when neither fits.
const CommandRow* CommandNamed(const std::string& given) {
  for (const CommandRow& command : Commands())
    if (given == command.name || (command.alias != nullptr && given == command.alias)) return &command;
  return nullptr;
}

namespace {

// The edits from a to b: insertions, deletions, changes of one character
// and swaps of two neighbours.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b, so the
  // answer stands in the last cell.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Reaching an empty string takes one deletion per character, and starting from one takes one
  // insertion per character.
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The cheapest of a deletion, an insertion, and a change, which costs nothing when the
      // characters are equal.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two neighbours swapped count as one edit: "lsit" is 1 away from "list", where changes
      // alone would cost 2. The index tests keep the look two characters back inside both strings.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

// Finds a suggestion for an unknown command in three steps: the same name in lower case, then a
// name that starts with it, then the smallest edit distance. It gives some command even for an
// empty string, which gets "add", the first of the shortest names.
const CommandRow& ClosestCommand(const std::string& given) {
  std::string lower = given;
  // Folds ASCII letters by hand, so the result does not depend on the locale.
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  if (const CommandRow* named = CommandNamed(lower)) return *named;
  // The start of a name, else the name the fewest edits away.
  for (const CommandRow& command : Commands())
    if (!lower.empty() && std::string(command.name).compare(0, lower.size(), lower) == 0) return command;
  const CommandRow* closest = &Commands().front();
  std::size_t best = EditDistance(lower, closest->name);
  for (const CommandRow& command : Commands()) {
    const std::size_t distance = EditDistance(lower, command.name);
    // Strictly less, so the earlier row wins a tie.
    if (distance < best) {
      best = distance;
      closest = &command;
    }
  }
  return *closest;
}

// An option is accepted when the command's own row lists it or when it is common to all commands.
bool Takes(const CommandRow& command, OptionId id) {
  const std::vector<OptionId>& common = CommonOptions();
  return std::find(command.options.begin(), command.options.end(), id) != command.options.end() ||
         std::find(common.begin(), common.end(), id) != common.end();
}

namespace {

// "a", "a and b", "a, b and c".
std::string Enumeration(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
  return text;
}

// The commands that take `id`, as a usage error names them: "add --update"
// for an option that goes with another.
std::string TakersOf(OptionId id) {
  // For --force this gives "add, delete and compact"; for --delete-missing, which needs another
  // option, "add --update".
  std::vector<std::string> names;
  for (const CommandRow& command : Commands())
    if (Takes(command, id)) names.push_back(command.name);
  const OptionRow& option = OptionOf(id);
  return Enumeration(names) + (option.needs ? std::string(" ") + OptionOf(*option.needs).longName : "");
}

// One option as given: which, the spelling used, its value.
struct GivenOption {
  // Points into the static table of Options, so it outlives the parse.
  const OptionRow* row;
  // Kept so that errors quote the form the user typed, "-C" or "--directory".
  std::string spelling;
  std::size_t operandsBefore;  // the operands (command and ARCHIVE included) in front of it
};

// The option that `argument` spells, with its value taken from it or from
// the next argument; null when it spells none. *missing when its value is.
const OptionRow* MatchOption(const std::string& argument, std::size_t* index,
                              const std::vector<std::string>& arguments, std::string* value,
                              std::string* spelling, bool* missing) {
  *missing = false;
  // Tries the names as prefixes of the argument, because a value may be attached to them; the
  // tests below reject a prefix that is part of a longer word.
  for (const OptionRow& option : Options()) {
    for (const char* name : {option.shortName, option.longName}) {
      // Many options have no short form.
      if (name == nullptr) continue;
      const std::size_t length = std::strlen(name);
      if (argument.compare(0, length, name) != 0) continue;
      const bool exact = argument.size() == length;
      if (option.value == nullptr) {
        // A flag must match in full, so "--json=1" and the bundle "-qv" spell no option.
        if (!exact) continue;
        *spelling = name;
        return &option;
      }
      // "-Cdir" for the short form, "--name=value" for the long one.
      const bool isShort = name[1] != '-';
      // A long name followed by anything but '=' is a different word, such as "--masksfoo". The
      // index is valid because the argument is longer than the name here.
      if (!exact && !isShort && argument[length] != '=') continue;
      *spelling = name;
      // "-Cmaps" gives "maps", and "--into=maps" gives "maps" without the '='. An exact match
      // takes the next argument, even one that starts with '-', and moves the caller's index past
      // it.
      if (!exact) {
        *value = argument.substr(length + (isShort ? 0 : 1));
      } else if (*index + 1 < arguments.size()) {
        *value = arguments[++*index];
      } else {
        *missing = true;
      }
      // The row is returned even when the value is missing, since the caller builds its error from
      // the row's text.
      return &option;
    }
  }
  return nullptr;
}

// Wraps an error text as a parse result, so that ParseCommandLine can return it from any point.
ParsedCommandLine Usage(std::string error) {
  ParsedCommandLine parsed;
  parsed.request = ParsedCommandLine::Request::Usage;
  parsed.error = std::move(error);
  return parsed;
}

ParsedCommandLine UnknownCommand(const std::string& given) {
  return Usage("unknown command " + given + " (the closest command is " + ClosestCommand(given).name + ")");
}

}  // namespace

// Splits the arguments into operands and options first, since an option may stand before the
// command it belongs to. Then it checks the options against each other, finds the command, and
// checks its options and operand count. The first error found is the one returned.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.line;
  // The command, then ARCHIVE, then the PATHs.
  std::vector<std::string> operands;
  std::vector<GivenOption> given;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is an operand, and after "--" even a name that starts with '-' is one.
    if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnd = true;
      continue;
    }
    std::string value, spelling;
    bool missing = false;
    // May advance i past a value given as its own argument.
    const OptionRow* option = MatchOption(argument, &i, arguments, &value, &spelling, &missing);
    if (option == nullptr) return Usage("unknown option " + argument);
    if (missing) return Usage(spelling + " " + option->missing);
    switch (option->id) {
      case OptionId::Help:
        // The usage of the command named before it, else the general help.
        parsed.request = ParsedCommandLine::Request::Help;
        // "pak add --help" shows the usage of add, while "pak --help add" shows the general help,
        // as no operand has been read yet. Returning at once skips the checks on everything else
        // in the line.
        parsed.command = operands.empty() ? nullptr : CommandNamed(operands[0]);
        return parsed;
      case OptionId::Version:
        parsed.request = ParsedCommandLine::Request::Version;
        return parsed;
      case OptionId::Directory:
        // An empty name is no folder: tell it before anything is made.
        if (value.empty()) return Usage(spelling + " " + option->missing + ", not an empty name");
        // When the option is repeated, the last value replaces the earlier one.
        line.hasDirectory = true;
        line.directory = value;
        break;
      case OptionId::Masks:
        line.hasMasks = true;
        line.masks = value;
        break;
      case OptionId::Into:
        line.hasInto = true;
        // The cleaned folder goes straight into line.into; a false result refuses the value before
        // any command runs.
        if (!CleanArchiveFolder(value, &line.into))
          return Usage("--into names a folder inside the archive, which '..' cannot leave");
        break;
      case OptionId::Json: line.json = true; break;
      case OptionId::Safe: line.safe = true; break;
      case OptionId::Foreground: line.foreground = true; break;
      case OptionId::Force: line.force = true; break;
      case OptionId::Update: line.update = true; break;
      case OptionId::DeleteMissing: line.deleteMissing = true; break;
      case OptionId::Quiet: line.host.quiet = true; break;
      case OptionId::Verbose: line.host.verbose = true; break;
      // These are worked out after the loop, because their meaning depends on which others were
      // given.
      case OptionId::Yes: case OptionId::No: case OptionId::Overwrite: case OptionId::SkipExisting:
        break;
    }
    // The operand count at this moment records the option's position, which the check of add's -C
    // needs later.
    given.push_back(GivenOption{option, spelling, operands.size()});
  }
  const auto has = [&](OptionId id) {
    return std::any_of(given.begin(), given.end(), [id](const GivenOption& g) { return g.row->id == id; });
  };
  const bool yes = has(OptionId::Yes), no = has(OptionId::No);
  const bool overwrite = has(OptionId::Overwrite), skip = has(OptionId::SkipExisting);
  if (yes && no) return Usage("--yes and --no exclude each other");
  if (overwrite && skip) return Usage("--overwrite and --skip-existing exclude each other");
  // Without either flag the mode is Ask.
  line.host.answers = yes ? AnswerMode::Yes : no ? AnswerMode::No : AnswerMode::Ask;
  line.host.existing =
      overwrite ? ExistingPolicy::Overwrite : skip ? ExistingPolicy::Skip : ExistingPolicy::Default;

  if (operands.empty()) return Usage("no command given");
  // "help" has no row in the table, so it must be handled before CommandNamed would call it
  // unknown.
  if (operands[0] == "help") {
    if (operands.size() > 2) return Usage("help takes one COMMAND");
    parsed.request = ParsedCommandLine::Request::Help;
    if (operands.size() == 2) {
      parsed.command = CommandNamed(operands[1]);
      if (parsed.command == nullptr) return UnknownCommand(operands[1]);
    }
    return parsed;
  }
  const CommandRow* command = CommandNamed(operands[0]);
  if (command == nullptr) return UnknownCommand(operands[0]);
  // The full name even when the short form was typed, so "a" reaches the handler, and the
  // comparison with "add" below, as "add".
  const std::string c = command->name;
  // Commands whose operands are not a plain ARCHIVE bring their own wording: "pak umount" alone
  // answers "umount takes one DIR".
  if (operands.size() < 2) return Usage(command->operandsError ? command->operandsError : c + " needs an ARCHIVE");
  line.command = c;
  // For umount this holds DIR, which is why that row declares PathCount::None.
  line.archive = operands[1];
  line.paths.assign(operands.begin() + 2, operands.end());

  for (const GivenOption& option : given) {
    // "pak list --safe" is answered with "--safe belongs to add and delete".
    if (!Takes(*command, option.row->id))
      return Usage(option.spelling + " belongs to " + TakersOf(option.row->id));
    // Command and ARCHIVE make two operands. "add x.pak -C d maps" has 2 in front of -C and
    // passes; "add x.pak maps -C d" has 3 and is refused.
    if (option.row->id == OptionId::Directory && c == "add" && option.operandsBefore > 2)
      return Usage("add takes -C before the PATHs");
  }
  // A second loop over the complete list, so --delete-missing may stand before or after the
  // --update it needs.
  for (const GivenOption& option : given)
    if (option.row->needs && !has(*option.row->needs))
      return Usage(option.spelling + " belongs to " + TakersOf(option.row->id));
  const std::size_t paths = line.paths.size();
  // Goes before the general count check so that mount, umount and salvage answer in their own
  // words: one PATH for the first and last, none for umount.
  if (command->operandsError && paths != (command->paths == PathCount::One ? 1u : 0u))
    return Usage(command->operandsError);
  switch (command->paths) {
    case PathCount::None:
      if (paths != 0) return Usage(c + " takes no PATH");
      break;
    case PathCount::One:
      if (paths != 1) return Usage(c + " takes one PATH");
      break;
    case PathCount::Any:
      break;
    case PathCount::AtLeastOne:
      if (paths == 0) return Usage(c + " needs at least one PATH");
      break;
    case PathCount::AtLeastOneUnlessMasks:
      // Masks can choose the entries on their own, so either they or a PATH must be there.
      if (paths == 0 && !line.hasMasks) return Usage(c + " needs at least one PATH");
      break;
  }
  // Reached after every check has passed, so a Run request comes with a command row and a fitting
  // number of PATHs.
  parsed.request = ParsedCommandLine::Request::Run;
  parsed.command = command;
  return parsed;
}

namespace {

// `head`, then the lines of `text` from `column` on: beside the head when it
// leaves room, else below it.
std::string Columns(const std::string& head, const char* text, std::size_t column) {
  std::string out = head;
  bool first = true;
  for (const char* at = text; *at != '\0';) {
    const char* end = std::strchr(at, '\n');
    if (end == nullptr) end = at + std::strlen(at);
    // Asks for at least two blanks between head and text. "  -C, --directory DIR" has 21
    // characters and still fits in front of column 23; one more would move the text to the next
    // line.
    if (first && out.size() + 2 > column) out += "\n";
    out += std::string(first && out.back() != '\n' ? column - out.size() : column, ' ');
    out.append(at, end);
    out += "\n";
    first = false;
    // Steps over the line break, or stops at the terminator, which ends the loop.
    at = *end == '\n' ? end + 1 : end;
  }
  return out;
}

// The head is the short form if there is one, the long name and the name of the value, as in "
// -C, --directory DIR".
std::string OptionHelp(const OptionRow& option, const std::string& text) {
  std::string head = "  ";
  if (option.shortName != nullptr) head += std::string(option.shortName) + ", ";
  head += option.longName;
  if (option.value != nullptr) head += std::string(" ") + option.value;
  return Columns(head, text.c_str(), OptionColumn);
}

// What `option` does in `command`: its meaning there, else its own help.
const char* HelpIn(const CommandRow& command, const OptionRow& option) {
  // -C needs this: for extract it is the target folder, for add the folder that the PATHs are
  // taken from.
  for (const OptionMeaning& meaning : command.meanings)
    if (meaning.id == option.id) return meaning.help;
  return option.help;
}

// An option of some commands in the general help: each of its texts behind
// the commands that take it so ("add --update: " where it goes with another).
std::string GeneralOptionText(const OptionRow& option) {
  const std::vector<OptionId>& common = CommonOptions();
  // Options that every command takes are shown without a list of commands.
  if (std::find(common.begin(), common.end(), option.id) != common.end()) return option.help;
  std::vector<std::pair<std::string, std::string>> takersAndTexts;
  for (const CommandRow& command : Commands()) {
    if (!Takes(command, option.id)) continue;
    const std::string text = HelpIn(command, option);
    // Commands with the same text share one paragraph: --safe is listed once for "add, delete",
    // while -C gets one paragraph for extract and another for add.
    const auto same = std::find_if(takersAndTexts.begin(), takersAndTexts.end(),
                                   [&](const std::pair<std::string, std::string>& t) { return t.second == text; });
    if (same == takersAndTexts.end()) takersAndTexts.emplace_back(command.name, text);
    else same->first += std::string(", ") + command.name;
  }
  // Turns the lead of --delete-missing into "add --update:".
  const std::string needs = option.needs ? std::string(" ") + OptionOf(*option.needs).longName : "";
  std::string lines;
  for (const auto& [takers, text] : takersAndTexts) {
    // The commands on a line of their own where they leave the first line no room.
    const std::string lead = takers + needs + ":";
    // Measures the lead with the first line of the text. "mount:" and its 43 characters make 50
    // and stay together; "add, delete, compact:" and 47 characters make 69, so the text starts on
    // the next line.
    const bool room = lead.size() + 1 + text.find('\n') <= OptionTextWidth;
    lines += (lines.empty() ? "" : "\n") + lead + (room ? " " : "\n") + text;
  }
  return lines;
}

}  // namespace

namespace {

// The help writes a list of masks as 'M1;M2'; in the quotes of the shell pak
// runs in, so that it can be typed as shown.
std::string InShellQuotes(std::string text) {
  const std::string written = "'M1;M2'";
  const std::string quoted = ShellQuote + std::string("M1;M2") + ShellQuote;
  // The search resumes behind the replacement. Where the shell's quote is the one already written,
  // the replacement contains the searched text, and starting again from the same place would not
  // end.
  for (std::size_t at = text.find(written); at != std::string::npos; at = text.find(written, at + quoted.size()))
    text.replace(at, written.size(), quoted);
  return text;
}

}  // namespace

// Puts the fixed texts around rows made from the two tables, so a command or option added there
// shows up here without further change.
std::string GeneralHelp() {
  std::string help = HelpHead;
  for (const CommandRow& command : Commands()) {
    std::string head = std::string("  ") + command.name;
    // The short form in brackets, as in "list (l)", which the heading announces.
    if (command.alias != nullptr) head += std::string(" (") + command.alias + ")";
    help += Columns(head + " " + command.synopsis, command.help, CommandColumn);
  }
  help += std::string("\n") + HelpPaths + "\nOptions:\n";
  for (const OptionRow& option : Options()) help += OptionHelp(option, GeneralOptionText(option));
  // The quotes are changed once, over the finished text, so synopses and option heads are both
  // covered.
  return InShellQuotes(help + "\n" + HelpTail);
}

// The help of one command: its synopsis and description, its own options in the order of its row,
// then the common ones.
std::string CommandUsage(const CommandRow& command) {
  std::string usage = std::string("Usage: pak ") + command.name + " " + command.synopsis + "\n";
  if (command.alias != nullptr) usage += std::string("Short form: pak ") + command.alias + "\n";
  usage += "\n" + Columns("", command.help, 2);
  // cat, umount and salvage have no options of their own and get no empty heading.
  if (!command.options.empty()) {
    usage += std::string("\nOptions of ") + command.name + ":\n";
    // HelpIn gives the meaning for this command, so no list of commands is needed in front of the
    // text.
    for (const OptionId id : command.options) usage += OptionHelp(OptionOf(id), HelpIn(command, OptionOf(id)));
  }
  usage += "\nOptions of every command:\n";
  // Here --help leads to this page, so its text differs from the one in the general help.
  for (const OptionId id : CommonOptions())
    usage += OptionHelp(OptionOf(id), id == OptionId::Help ? "this usage" : OptionOf(id).help);
  return InShellQuotes(usage);
}

}  // namespace pakcli
