// AskOnTerminal: the prompt, the answer line, and a Ctrl-C at the question.
#include "tools/host/terminal_questions.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/system/system.h"

namespace pakcli {

TerminalAnswer AskOnTerminal(const char* prompt, AnswerChoices choices, bool confirmsStop) {
  for (;;) {
    PrintErr("%s", prompt);
    std::fflush(stderr);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) {
      std::clearerr(stdin);
      // A Ctrl-C at the question: it confirms a stop, and refuses anything else.
      const bool interrupt = confirmsStop ? TakeInterrupt() : InterruptPending();
      PrintErr("%s", interrupt ? "(Ctrl-C)\n" : "(no answer)\n");
      return interrupt && confirmsStop ? TerminalAnswer::Yes : TerminalAnswer::No;
    }
    // Whatever did not fit the buffer belongs to the same answer.
    if (std::strchr(line, '\n') == nullptr) {
      int c;
      while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
      }
    }
    std::string answer(line);
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r' || answer.back() == ' '))
      answer.pop_back();
    for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (answer == "y" || answer == "yes") return TerminalAnswer::Yes;
    if (answer.empty() || answer == "n" || answer == "no") return TerminalAnswer::No;
    if (choices != AnswerChoices::YesNo && (answer == "a" || answer == "all")) return TerminalAnswer::All;
    if (choices == AnswerChoices::YesNoAllNone && (answer == "o" || answer == "none")) return TerminalAnswer::None;
  }
}

}  // namespace pakcli
