// What `qbbsconf --help` writes, and `qbbsconf COMMAND --help` for one
// command.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qbbs {

// Whether `word` is one of qbbsconf's commands (export, import, ...).
bool IsCommand(std::string_view word);

// The words that may come first: the commands and help.
std::span<const std::string_view> CommandWords();

// The options that `command` takes, -h and --help among them; with no
// command, those that may come first.
std::vector<std::string_view> OptionsOf(std::string_view command);

// Whether `word` asks for the usage text: -h or --help.
bool AsksForHelp(std::string_view word);

// The whole usage text: every command, the options and exit statuses.
std::string Usage();

// The usage of the command `command` alone: its synopsis, its paragraph
// and its options. Empty when it is no command.
std::string CommandUsage(std::string_view command);

}  // namespace qbbs
