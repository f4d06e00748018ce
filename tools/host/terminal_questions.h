// The questions of the console host on the terminal: a prompt on stderr and
// an answer read from stdin.
#pragma once

namespace pakcli {

enum class TerminalAnswer { Yes, No, All, None };
enum class AnswerChoices { YesNo, YesNoAll, YesNoAllNone };

// Asks with `prompt` until one of `choices` is given; Enter is no. A Ctrl-C
// at the question answers yes when it confirms a stop, else no.
TerminalAnswer AskOnTerminal(const char* prompt, AnswerChoices choices, bool confirmsStop);

}  // namespace pakcli
