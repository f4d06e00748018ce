// The command line of the project's own programs (benchmarks, fixtures, the
// corpus maker, the test suite): one rule for all of them. `--help` prints the
// usage and exits 0; an unknown option, a missing value or a stray operand
// prints a usage error and exits 2. Both happen in Parse, before the program
// makes anything.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class ProgramArguments {
 public:
  // `summary`: one line on what the program does, shown by --help.
  ProgramArguments(std::string program, std::string summary);

  // A flag that takes no value.
  ProgramArguments& Flag(const std::string& name, const std::string& help);
  // An option with a value (`--name VALUE` or `--name=VALUE`); `repeated`
  // keeps every value in order.
  ProgramArguments& Option(const std::string& name, const std::string& value, const std::string& help,
                           bool repeated = false);
  // The operands the program takes, between `least` and `most` of them.
  ProgramArguments& Operands(const std::string& names, std::size_t least, std::size_t most);

  void Parse(int argc, char** argv);

  bool Given(const std::string& name) const;
  // The last value of an option, or `fallback` when it was not given.
  std::string Value(const std::string& name, const std::string& fallback = "") const;
  const std::vector<std::string>& Values(const std::string& name) const;
  const std::vector<std::string>& operands() const { return operands_; }
  // Every option and value in the order given, for a program whose options
  // are steps (pak_fixture's patches).
  const std::vector<std::pair<std::string, std::string>>& given() const { return given_; }

  std::string Usage() const;
  // Prints `program: why` and the usage to stderr and exits 2.
  [[noreturn]] void Refuse(const std::string& why) const;

 private:
  struct Rule {
    std::string value;  // empty for a flag
    std::string help;
    bool repeated = false;
  };
  std::string program_, summary_, operandNames_;
  std::size_t least_ = 0, most_ = 0;
  std::vector<std::string> order_;
  std::map<std::string, Rule> rules_;
  std::map<std::string, std::vector<std::string>> values_;
  std::vector<std::pair<std::string, std::string>> given_;
  std::vector<std::string> operands_;
};

// A new folder for a program's work, `<parent>/<prefix>.XXXXXX`, made by the
// program itself: `parent` is the value of an explicit option, or empty for the
// system's temporary folder. Exits with a message when it cannot be made.
std::filesystem::path MakeWorkFolder(const std::string& parent, const std::string& prefix);
