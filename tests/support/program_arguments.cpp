// The one command-line rule of the project's own programs.
#include "tests/support/program_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

// Registers --help like any other flag, so Parse accepts it and Usage lists it ahead of whatever
// the program declares later.
ProgramArguments::ProgramArguments(std::string program, std::string summary)
    : program_(std::move(program)), summary_(std::move(summary)) {
  Flag("--help", "show this help and exit");
}

ProgramArguments& ProgramArguments::Flag(const std::string& name, const std::string& help) {
  // rules_ sorts its keys, so the order of declaration is kept separately for Usage.
  order_.push_back(name);
  // The empty value name is what marks a flag: Parse then refuses a value, and Usage prints the
  // bare name.
  rules_[name] = Rule{"", help, false};
  return *this;
}

ProgramArguments& ProgramArguments::Option(const std::string& name, const std::string& value,
                                           const std::string& help, bool repeated) {
  order_.push_back(name);
  rules_[name] = Rule{value, help, repeated};
  return *this;
}

ProgramArguments& ProgramArguments::Operands(const std::string& names, std::size_t least, std::size_t most) {
  operandNames_ = names;
  least_ = least;
  most_ = most;
  return *this;
}

std::string ProgramArguments::Usage() const {
  std::string text = "usage: " + program_ + " [OPTION]...";
  if (most_ > 0) text += " " + operandNames_;
  text += "\n" + summary_ + "\n";
  for (const std::string& name : order_) {
    const Rule& rule = rules_.at(name);
    std::string left = "  " + name + (rule.value.empty() ? "" : " " + rule.value);
    // Pads the left part to 24 characters so that the help texts line up; a longer one is left
    // whole and pushes its help to the right.
    if (left.size() < 24) left.resize(24, ' ');
    text += left + " " + rule.help + "\n";
  }
  return text;
}

void ProgramArguments::Refuse(const std::string& why) const {
  std::fprintf(stderr, "%s: %s\n%s", program_.c_str(), why.c_str(), Usage().c_str());
  std::exit(2);
}

// Sorts the arguments in one pass, then answers --help, then checks the operand count. Because
// --help comes before the count, it works without the required operands, but an unknown option
// anywhere before "--" is still refused first.
void ProgramArguments::Parse(int argc, char** argv) {
  bool operandsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // A lone "-" counts as an operand, and so does everything after "--".
    if (operandsOnly || argument.size() < 2 || argument[0] != '-') {
      operands_.push_back(argument);
      continue;
    }
    if (argument == "--") {
      operandsOnly = true;
      continue;
    }
    // Splits at the first '=', so "--out=a=b" has the name "--out" and the value "a=b"; without
    // '=' the name is the whole argument.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const auto rule = rules_.find(name);
    if (rule == rules_.end()) Refuse("unknown option " + name);
    std::string value;
    if (rule->second.value.empty()) {
      if (equals != std::string::npos) Refuse(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken as it stands, even when it starts with '-', and the loop skips
      // it.
      value = argv[++i];
    } else {
      Refuse(name + " needs a value (" + rule->second.value + ")");
    }
    if (!rule->second.repeated && values_.count(name) != 0) Refuse(name + " is given twice");
    // A flag stores an empty string here, which is what lets Given find it.
    values_[name].push_back(value);
    given_.emplace_back(name, value);
  }
  if (Given("--help")) {
    std::fputs(Usage().c_str(), stdout);
    std::exit(0);
  }
  if (operands_.size() > most_)
    Refuse(most_ == 0 ? "unexpected operand " + operands_[0] : "too many operands");
  if (operands_.size() < least_) Refuse("missing operand " + operandNames_);
}

bool ProgramArguments::Given(const std::string& name) const { return values_.count(name) != 0; }

std::string ProgramArguments::Value(const std::string& name, const std::string& fallback) const {
  const auto found = values_.find(name);
  return found == values_.end() ? fallback : found->second.back();
}

const std::vector<std::string>& ProgramArguments::Values(const std::string& name) const {
  // Static, so that the reference returned for an option not given outlives the call.
  static const std::vector<std::string> none;
  const auto found = values_.find(name);
  return found == values_.end() ? none : found->second;
}

fs::path MakeWorkFolder(const std::string& parent, const std::string& prefix) {
  std::error_code ec;
  const fs::path base = parent.empty() ? fs::temp_directory_path(ec) : fs::path(parent);
  if (ec) {
    std::fprintf(stderr, "%s: no temporary folder: %s\n", prefix.c_str(), ec.message().c_str());
    std::exit(1);
  }
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    // Six hex digits from the low 24 bits: 0x2A becomes "00002a".
    std::snprintf(suffix, sizeof suffix, "%06llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFu));
    const fs::path candidate = base / (prefix + "." + suffix);
    // False without an error means that the directory already exists, so another name is tried; a
    // real error ends the loop, since a new name would not help.
    if (fs::create_directory(candidate, ec)) return candidate;
    if (ec) break;
  }
  std::fprintf(stderr, "%s: cannot make a work folder in %s: %s\n", prefix.c_str(), base.string().c_str(),
               ec ? ec.message().c_str() : "every name is taken");
  std::exit(1);
}
