// pak's table of commands: command lines and what they come to, the help
// made from it, and the bash completion held against it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "completion_text.h"
#include "tools/cli/command_table.h"

namespace {

using namespace pakcli;
using Request = ParsedCommandLine::Request;

// Splits at whitespace only, with no shell in between: quotes group nothing, and `*` or `;`
// reaches the parser as it stands. A word can therefore neither be empty nor hold a blank, and the
// empty text gives no words at all, which is how the first case below stands for a bare `pak`.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// One command line and its outcome. A null `command` or `error` is compared as the empty string,
// so a row also asserts that no command was found or that no message was set.
struct LineCase {
  const char* arguments;
  Request request;
  const char* command;  // Run and Help: the command; null for none
  const char* error;    // Usage: the message, whole
};

// The messages are compared whole, so a change of wording in the parser has to be made here too.
// The checks are EXPECTs, so one failing row does not hide the rows behind it.
TEST(CommandTable, ParsesEachCommandLineIntoItsRequest) {
  // Some rows pin which complaint wins or where a rule stops. `add a.pak --into` lacks both a
  // value and a PATH, and the missing value is what gets reported. `delete a.pak` is refused, but
  // with `--masks *.txt` it runs, since masks can stand in for a PATH. In `x a.pak -- --masks` the
  // last word is a path: read as an option, it would be refused for its missing value.
  const LineCase cases[] = {
      {"", Request::Usage, nullptr, "no command given"},
      {"--help", Request::Help, nullptr, nullptr},
      {"help", Request::Help, nullptr, nullptr},
      {"help add", Request::Help, "add", nullptr},
      {"help x", Request::Help, "extract", nullptr},
      {"extract --help", Request::Help, "extract", nullptr},
      {"frob --help", Request::Help, nullptr, nullptr},
      {"--version", Request::Version, nullptr, nullptr},
      {"help frob", Request::Usage, nullptr, "unknown command frob (the closest command is list)"},
      {"help add list", Request::Usage, nullptr, "help takes one COMMAND"},
      {"lsit a.pak", Request::Usage, nullptr, "unknown command lsit (the closest command is list)"},
      {"extrct a.pak", Request::Usage, nullptr, "unknown command extrct (the closest command is extract)"},
      {"list", Request::Usage, nullptr, "list needs an ARCHIVE"},
      {"list a.pak", Request::Run, "list", nullptr},
      {"l a.pak docs --json", Request::Run, "list", nullptr},
      {"list a.pak --bogus", Request::Usage, nullptr, "unknown option --bogus"},
      {"list a.pak --jsonx", Request::Usage, nullptr, "unknown option --jsonx"},
      {"list a.pak --into docs", Request::Usage, nullptr, "--into belongs to add"},
      {"list a.pak --safe", Request::Usage, nullptr, "--safe belongs to add and delete"},
      {"compact a.pak --safe", Request::Usage, nullptr, "--safe belongs to add and delete"},
      {"add a.pak x --json", Request::Usage, nullptr, "--json belongs to list and check"},
      {"delete a.pak --directory out x", Request::Usage, nullptr, "--directory belongs to extract and add"},
      {"cat a.pak x --masks *", Request::Usage, nullptr, "--masks belongs to list, extract and delete"},
      {"add a.pak x --overwrite", Request::Usage, nullptr, "--overwrite belongs to extract"},
      {"list a.pak --delete-missing", Request::Usage, nullptr, "--delete-missing belongs to add --update"},
      {"add a.pak x --delete-missing", Request::Usage, nullptr, "--delete-missing belongs to add --update"},
      {"add a.pak x --update --delete-missing", Request::Run, "add", nullptr},
      {"extract a.pak -C", Request::Usage, nullptr, "-C needs a directory"},
      {"extract a.pak --masks", Request::Usage, nullptr, "--masks needs a list of masks"},
      {"add a.pak --into", Request::Usage, nullptr, "--into needs a directory inside the archive"},
      {"add a.pak x --into ../up", Request::Usage, nullptr,
       "--into names a folder inside the archive, which '..' cannot leave"},
      {"add a.pak x --yes --no", Request::Usage, nullptr, "--yes and --no exclude each other"},
      {"extract a.pak --overwrite --skip-existing", Request::Usage, nullptr,
       "--overwrite and --skip-existing exclude each other"},
      {"add a.pak x -C tree", Request::Usage, nullptr, "add takes -C before the PATHs"},
      {"add a.pak -C tree x", Request::Run, "add", nullptr},
      {"add a.pak", Request::Usage, nullptr, "add needs at least one PATH"},
      {"delete a.pak", Request::Usage, nullptr, "delete needs at least one PATH"},
      {"delete a.pak --masks *.txt", Request::Run, "delete", nullptr},
      {"extract a.pak docs --masks *.txt", Request::Run, "extract", nullptr},  // the masks below docs
      {"cat a.pak", Request::Usage, nullptr, "cat takes one PATH"},
      {"cat a.pak x y", Request::Usage, nullptr, "cat takes one PATH"},
      {"check a.pak x", Request::Usage, nullptr, "check takes no PATH"},
      {"check a.pak --json -q", Request::Run, "check", nullptr},
      {"compact a.pak -v", Request::Run, "compact", nullptr},
      {"x a.pak -- --masks", Request::Run, "extract", nullptr},
      {"mount a.pak dir", Request::Run, "mount", nullptr},
      {"mount a.pak dir -f", Request::Run, "mount", nullptr},
      {"mount a.pak", Request::Usage, nullptr, "mount takes an ARCHIVE and one DIR"},
      {"mount", Request::Usage, nullptr, "mount takes an ARCHIVE and one DIR"},
      {"mount a.pak dir extra", Request::Usage, nullptr, "mount takes an ARCHIVE and one DIR"},
      {"mount a.pak dir --safe", Request::Usage, nullptr, "--safe belongs to add and delete"},
      {"list a.pak -f", Request::Usage, nullptr, "-f belongs to mount"},
      {"umount dir", Request::Run, "umount", nullptr},
      {"umount", Request::Usage, nullptr, "umount takes one DIR"},
      {"umount dir extra", Request::Usage, nullptr, "umount takes one DIR"},
  };
  for (const LineCase& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(Words(c.arguments));
    EXPECT_EQ(parsed.request, c.request) << c.arguments;
    EXPECT_EQ(parsed.error, c.error ? c.error : "") << c.arguments;
    // The `std::string` on the right makes this a comparison of text; two plain `const char*`
    // would be compared by address. `parsed.command` is null when no command was recognised, as
    // for `frob --help`, and must be tested before its name is read.
    EXPECT_EQ(parsed.command ? parsed.command->name : "", std::string(c.command ? c.command : ""))
        << c.arguments;
  }
}

// Two lines between them cover the ways to spell an option's value: attached (`-Csrc`), behind `=`
// (`--into=docs/./sub`) and as the next word (`--directory out`).
TEST(CommandTable, FillsTheCommandLineFromTheOptions) {
  const ParsedCommandLine add =
      ParseCommandLine(Words("a a.pak -Csrc --into=docs/./sub --safe --update --delete-missing -y -q x y"));
  // An ASSERT, because the fields below mean nothing when the line was refused; the parser's
  // message is printed instead.
  ASSERT_EQ(add.request, Request::Run) << add.error;
  // The alias `a` was given, yet the line carries the full name, so code that reads `line.command`
  // need not know the aliases.
  EXPECT_EQ(add.line.command, "add");
  EXPECT_EQ(add.line.archive, "a.pak");
  EXPECT_EQ(add.line.paths, (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(add.line.hasDirectory);
  EXPECT_EQ(add.line.directory, "src");
  EXPECT_TRUE(add.line.hasInto);
  // The folder is normalised on the way in: `docs/./sub` loses its `.` component and comes out
  // with the archive's `\` as separator.
  EXPECT_EQ(add.line.into, "docs\\sub");
  EXPECT_TRUE(add.line.safe && add.line.update && add.line.deleteMissing && add.line.host.quiet);
  EXPECT_EQ(add.line.host.answers, AnswerMode::Yes);

  const ParsedCommandLine extract =
      ParseCommandLine(Words("extract a.pak --directory out --masks=*.txt;*.md --skip-existing -n -v"));
  ASSERT_EQ(extract.request, Request::Run) << extract.error;
  EXPECT_EQ(extract.line.directory, "out");
  EXPECT_EQ(extract.line.masks, "*.txt;*.md");
  EXPECT_EQ(extract.line.host.existing, ExistingPolicy::Skip);
  EXPECT_EQ(extract.line.host.answers, AnswerMode::No);
  EXPECT_TRUE(extract.line.host.verbose);
  // The masks are kept as one unsplit string and do not count as paths, so a line with masks alone
  // leaves `paths` empty.
  EXPECT_TRUE(extract.line.paths.empty());
}

TEST(CommandTable, TheHelpNamesEveryCommandAndEachUsageItsOptions) {
  const std::string general = GeneralHelp();
  for (const CommandRow& command : Commands()) {
    // The two blanks in front and the one behind keep a name from matching inside a longer word,
    // as `mount` would inside `umount`.
    EXPECT_NE(general.find(std::string("  ") + command.name + " "), std::string::npos) << command.name;
    const std::string usage = CommandUsage(command);
    // `rfind` with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(usage.rfind(std::string("Usage: pak ") + command.name + " ", 0), 0u) << usage;
    for (const OptionRow& option : Options()) {
      // The blank or line end behind the name marks the option's own line and stops a longer
      // option with the same beginning from counting.
      const bool shown = usage.find(std::string(option.longName) + " ") != std::string::npos ||
                         usage.find(std::string(option.longName) + "\n") != std::string::npos;
      // An option the command takes must be shown. One it does not take may be shown only where
      // the usage also has it behind an opening bracket; anywhere else its appearance is an error.
      EXPECT_EQ(shown, Takes(command, option.id) || usage.find(std::string("[") + option.longName) != std::string::npos)
          << command.name << " " << option.longName;
    }
  }
  for (const OptionRow& option : Options())
    EXPECT_NE(general.find(option.longName), std::string::npos) << option.longName;
}

TEST(CommandTable, TheGeneralHelpPutsTheCommandsOfTheTableBeforeWhatAnOptionDoes) {
  const std::string general = GeneralHelp();
  for (const CommandRow& command : Commands()) {
    for (const OptionMeaning& meaning : command.meanings) {
      // A meaning of an option the command does not take would never be shown.
      EXPECT_TRUE(Takes(command, meaning.id)) << command.name << " " << OptionOf(meaning.id).longName;
      // Only the first line of a meaning is looked for, behind the command's name and a colon.
      // Without a line break `find` returns `npos`, and `substr` then takes the whole text.
      const std::string help = meaning.help;
      EXPECT_NE(general.find(std::string(command.name) + ": " + help.substr(0, help.find('\n'))), std::string::npos)
          << command.name;
    }
  }
  // Fixed texts beside the loop: were the table's meanings empty, the loop would check nothing and
  // pass. They also pin the forms it does not build, several commands sharing one meaning and a
  // command together with an option.
  EXPECT_NE(general.find("extract: replace files that are already there"), std::string::npos) << general;
  EXPECT_NE(general.find("list, check: one JSON document"), std::string::npos) << general;
  EXPECT_NE(general.find("add --update:"), std::string::npos) << general;
}

// The words of a completion line `key="..."` or of the case arm that starts
// with `arm`; empty when there is none.
std::vector<std::string> CompletionWords(const std::string& text, const std::string& lead) {
  const std::size_t at = text.find(lead);
  if (at == std::string::npos) return {};
  // `lead` ends just before the opening quote. For `key="a bc"` and the lead `key=`, `open` is 4
  // and `close` is 9, so the 4 characters `a bc` between the quotes are split into two words.
  const std::size_t open = text.find('"', at + lead.size());
  const std::size_t close = text.find('"', open + 1);
  return Words(text.substr(open + 1, close - open - 1));
}

// A set, so that the completion may list its options in another order than the table. The short
// spelling is left out where an option has none.
std::set<std::string> Spellings(const std::vector<OptionId>& ids) {
  std::set<std::string> spellings;
  for (const OptionId id : ids) {
    const OptionRow& option = OptionOf(id);
    if (option.shortName) spellings.insert(option.shortName);
    spellings.insert(option.longName);
  }
  return spellings;
}

TEST(CommandTable, TheCompletionOffersWhatTheTableHolds) {
  const std::string text = PakCompletionText();
  std::vector<std::string> names;
  for (const CommandRow& command : Commands()) names.push_back(command.name);
  names.push_back("help");
  // Compared as a list, so the order counts: the table's names as they come, then `help`.
  EXPECT_EQ(CompletionWords(text, "local commands="), names);

  std::vector<std::string> aliases;
  for (const CommandRow& command : Commands())
    if (command.alias) aliases.push_back(command.alias);
  // `$commands ` is 10 characters long, and the 7 behind it hold four one-letter aliases with
  // blanks between them. A fifth alias or a longer one would be cut off here, so the 7 has to grow
  // with the table.
  const std::vector<std::string> offered = Words(text.substr(text.find("$commands ") + 10, 7));
  EXPECT_EQ(offered, aliases);

  const std::vector<std::string> common = CompletionWords(text, "local common=");
  EXPECT_EQ(std::set<std::string>(common.begin(), common.end()), Spellings(CommonOptions()));
  for (const CommandRow& command : Commands()) {
    // Builds the head of the command's case arm exactly as the script writes it, for example `
    // extract | x) options=`. The blanks and the bar are part of the match, so reformatting the
    // script breaks this test.
    std::string arm = std::string("    ") + command.name;
    if (command.alias) arm += std::string(" | ") + command.alias;
    arm += ") options=";
    // Checked first because `CompletionWords` returns an empty list for a missing arm, which would
    // look like an arm without options.
    ASSERT_NE(text.find(arm), std::string::npos) << arm;
    const std::vector<std::string> options = CompletionWords(text, arm);
    EXPECT_EQ(std::set<std::string>(options.begin(), options.end()), Spellings(command.options)) << command.name;
  }

  // The options whose value is the next word.
  std::string valued;
  // Joins the spellings into one case pattern, in table order with the short form before the long
  // one, such as `-C | --directory`. Here the order matters: the script must hold the very same
  // text. Its `((i++))` steps over the value, so that it is not taken for a word of its own.
  for (const OptionRow& option : Options()) {
    if (!option.value) continue;
    if (option.shortName) valued += std::string(valued.empty() ? "" : " | ") + option.shortName;
    valued += std::string(valued.empty() ? "" : " | ") + option.longName;
  }
  EXPECT_NE(text.find("      " + valued + ") ((i++)) ;;"), std::string::npos) << valued;
}

// A start of a name is enough: `del` gives delete and `co` gives compact. Otherwise edits decide:
// `remove` becomes delete by four substitutions. `frob` is four edits from list, add and cat
// alike, and the tie has to go to list. `X` is nearer to cat by edits, so extract can only come
// from its alias `x`, whatever the case.
TEST(CommandTable, TheClosestCommandIsTheStartOfANameOrTheFewestEditsAway) {
  const struct {
    const char* given;
    const char* closest;
  } cases[] = {{"lst", "list"}, {"extarct", "extract"}, {"ad", "add"}, {"del", "delete"},
               {"cta", "cat"}, {"chek", "check"}, {"compcat", "compact"}, {"X", "extract"},
               {"c", "cat"}, {"co", "compact"}, {"frob", "list"}, {"remove", "delete"}};
  for (const auto& c : cases) EXPECT_STREQ(ClosestCommand(c.given).name, c.closest) << c.given;
}

}  // namespace
