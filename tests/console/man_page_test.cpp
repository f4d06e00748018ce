// The man page held against pak's table of commands: each command under
// COMMANDS with its short form and only options it takes, each option under
// OPTIONS with the commands that take it, and no option the table lacks.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "man_page_text.h"
#include "tools/cli/command_table.h"

namespace {

using namespace pakcli;

// An entry of a section (.TP): its header line and its body, as plain text.
struct ManEntry {
  std::string header;
  std::string body;
};

// A line of roff as plain text: the macro in front and the quotes dropped,
// the escapes of '-', '\' and '\'' undone.
std::string PlainText(std::string line) {
  if (!line.empty() && line[0] == '.') {
    const std::size_t space = line.find(' ');
    line = space == std::string::npos ? std::string() : line.substr(space + 1);
  }
  std::string plain;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 4, "\\(aq") == 0) {
      plain += '\'';
      i += 3;
    } else if (line.compare(i, 2, "\\-") == 0) {
      plain += '-';
      ++i;
    } else if (line.compare(i, 2, "\\e") == 0) {
      plain += '\\';
      ++i;
    } else if (line.compare(i, 2, "\\&") == 0) {
      ++i;
    } else if (line[i] != '"') {
      plain += line[i];
    }
  }
  return plain;
}

// The entries of each section (.SH), by the section's name.
std::map<std::string, std::vector<ManEntry>> ManSections(const std::string& roff) {
  std::map<std::string, std::vector<ManEntry>> sections;
  std::istringstream in(roff);
  std::string section;
  bool headerNext = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      section = line.substr(4);
      headerNext = false;
    } else if (line == ".TP") {
      sections[section].push_back({});
      headerNext = true;
    } else if (headerNext) {
      sections[section].back().header = PlainText(line);
      headerNext = false;
    } else if (!sections[section].empty()) {
      sections[section].back().body += PlainText(line) + " ";
    }
  }
  return sections;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool IsOptionCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'; }

// The options spelled in `text`: "-C", "--directory", each at the start of
// a word or behind '[' or '('.
std::set<std::string> OptionsIn(const std::string& text) {
  std::set<std::string> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '-' || (i > 0 && text[i - 1] != ' ' && text[i - 1] != '[' && text[i - 1] != '(')) continue;
    std::size_t end = i + (text.compare(i, 2, "--") == 0 ? 2 : 1);
    if (end >= text.size() || text[end] == '-' || !IsOptionCharacter(text[end])) continue;
    while (end < text.size() && IsOptionCharacter(text[end])) ++end;
    found.insert(text.substr(i, end - i));
    i = end;
  }
  return found;
}

// The command named at `at` in `text`, with its end; null for none.
const CommandRow* CommandAt(const std::string& text, std::size_t at, std::size_t* end) {
  for (const CommandRow& command : Commands()) {
    const std::size_t length = std::string(command.name).size();
    if (text.compare(at, length, command.name) == 0 && at + length < text.size() &&
        !IsOptionCharacter(text[at + length])) {
      *end = at + length;
      return &command;
    }
  }
  return nullptr;
}

// The commands that an option's entry says take it, each list of them the
// lead of a sentence: "list, check: ...", "extract: ...", "add --update: ...".
std::set<std::string> CommandsNamedIn(const std::string& body) {
  std::set<std::string> found;
  for (std::size_t sentence = 0; sentence < body.size();) {
    std::set<std::string> lead;
    std::size_t at = sentence;
    std::size_t end = 0;
    while (const CommandRow* command = CommandAt(body, at, &end)) {
      lead.insert(command->name);
      at = end;
      if (body.compare(at, 2, ", ") != 0) break;
      at += 2;
    }
    if (!lead.empty() && body.compare(at, 3, " --") == 0) {
      at += 3;
      while (at < body.size() && IsOptionCharacter(body[at])) ++at;
    }
    if (!lead.empty() && at < body.size() && body[at] == ':') found.insert(lead.begin(), lead.end());
    const std::size_t next = body.find(". ", sentence);
    sentence = next == std::string::npos ? body.size() : next + 2;
  }
  return found;
}

std::set<std::string> Spellings(const OptionRow& option) {
  std::set<std::string> spellings{option.longName};
  if (option.shortName) spellings.insert(option.shortName);
  return spellings;
}

bool IsCommon(OptionId id) {
  for (const OptionId common : CommonOptions())
    if (common == id) return true;
  return false;
}

TEST(ManPage, EachCommandOfTheTableHasItsEntryWithItsShortFormAndOnlyOptionsItTakes) {
  const std::vector<ManEntry> entries = ManSections(PakManPageText())["COMMANDS"];
  std::set<std::string> described;
  for (const ManEntry& entry : entries) {
    const std::vector<std::string> words = Words(entry.header);
    ASSERT_FALSE(words.empty());
    const CommandRow* command = CommandNamed(words[0]);
    ASSERT_NE(command, nullptr) << "a command the table lacks: " << entry.header;
    EXPECT_STREQ(command->name, words[0].c_str()) << entry.header;
    described.insert(command->name);
    const bool aliasShown = words.size() > 2 && words[1] == "(";
    EXPECT_EQ(aliasShown, command->alias != nullptr) << entry.header;
    if (aliasShown && command->alias) {
      EXPECT_EQ(words[2], command->alias) << entry.header;
    }
    for (const std::string& given : OptionsIn(entry.header)) {
      bool taken = false;
      for (const OptionRow& option : Options())
        if (Spellings(option).count(given) != 0) taken = Takes(*command, option.id);
      EXPECT_TRUE(taken) << command->name << " does not take " << given;
    }
  }
  for (const CommandRow& command : Commands()) EXPECT_EQ(described.count(command.name), 1u) << command.name;
  EXPECT_EQ(described.size(), entries.size());
}

TEST(ManPage, EachOptionOfTheTableNamesTheCommandsThatTakeIt) {
  const std::vector<ManEntry> entries = ManSections(PakManPageText())["OPTIONS"];
  for (const OptionRow& option : Options()) {
    const ManEntry* found = nullptr;
    for (const ManEntry& entry : entries)
      if (OptionsIn(entry.header).count(option.longName) != 0) {
        EXPECT_EQ(found, nullptr) << option.longName << " has two entries";
        found = &entry;
      }
    ASSERT_NE(found, nullptr) << option.longName << " has no entry";
    EXPECT_EQ(OptionsIn(found->header), Spellings(option)) << found->header;
    // An option of every command, and --version, name none.
    std::set<std::string> takers;
    if (!IsCommon(option.id))
      for (const CommandRow& command : Commands())
        if (Takes(command, option.id)) takers.insert(command.name);
    EXPECT_EQ(CommandsNamedIn(found->body), takers) << option.longName << ": " << found->body;
  }
  EXPECT_EQ(entries.size(), Options().size());
}

TEST(ManPage, NamesNoOptionThatTheTableLacks) {
  std::set<std::string> known;
  for (const OptionRow& option : Options()) {
    const std::set<std::string> spellings = Spellings(option);
    known.insert(spellings.begin(), spellings.end());
  }
  std::istringstream in(PakManPageText());
  for (std::string line; std::getline(in, line);) {
    // Every long option of the page; the short ones of other programs
    // ("fusermount3 -u") are in the prose.
    for (const std::string& given : OptionsIn(PlainText(line))) {
      if (given.rfind("--", 0) != 0) continue;
      EXPECT_EQ(known.count(given), 1u) << given << " in: " << line;
    }
  }
  std::map<std::string, std::vector<ManEntry>> sections = ManSections(PakManPageText());
  for (const char* section : {"COMMANDS", "OPTIONS"})
    for (const ManEntry& entry : sections[section])
      for (const std::string& given : OptionsIn(entry.header))
        EXPECT_EQ(known.count(given), 1u) << given << " in: " << entry.header;
}

}  // namespace
