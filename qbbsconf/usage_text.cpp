#include "qbbsconf/usage_text.h"

#include <algorithm>
#include <array>
#include <span>

#include "qbbsconf/exit_status.h"
#include "qbbsconf/exit_status_help.h"
#include "qbbsconf/find_options.h"

namespace qbbs {
namespace {

struct CommandHelp {
  std::string_view name;
  std::string_view synopsis;  // what follows "qbbsconf "
  std::string_view paragraph;
  std::string_view options;                            // its own, beside -h and --help
  std::span<const std::string_view> optionNames = {};  // the same, the names alone
};

constexpr std::array<std::string_view, 2> ExportOptions = {"-o", "--output"};
constexpr std::array<std::string_view, 3> ImportOptions = {"--force", "--follow-links", "--dry-run"};
constexpr std::array<std::string_view, 3> FindOptionNames = {"-j", "--jobs", "--shard"};
static_assert(MaxFindJobs == 256 && MaxShards == 1000000, "find's usage below names these bounds");

constexpr std::array<CommandHelp, 6> Commands = {{
    {"export", "export [DIR] [-o FILE]",
     R"(export   writes the document of every file present on standard output. The
         files are taken from DIR, or without DIR from where the report
         programs find them: the current directory, then the folder named by
         QUICKBBS, each file only where it may be written. A file that is
         absent is absent from the document.
         DIR may also be ARCHIVE[:FOLDER], any file that is not a folder
         or a board file (for one of those, name its folder):
         the board inside it is read without unpacking it; FOLDER names its
         folder there, needed when several hold board files; an archive
         inside it, named alone, is taken as a folder is.
         export changes nothing: where an import into DIR was stopped part
         way, it reads the board that the import's journal says DIR holds,
         and says so.
)",
     "  -o FILE, --output FILE\n"
     "              for export: write the document into FILE, only once the\n"
     "              export has succeeded (a temporary beside FILE, renamed into\n"
     "              place); when it fails, FILE is left as it was\n",
     ExportOptions},
    {"import", "import FILE DIR [--force] [--follow-links] [--dry-run]",
     R"(import   writes the files that the document FILE ("-": standard input)
         describes into the folder DIR. The whole document is checked
         before anything is written; then, with DIR locked against other
         runs (waiting up to 10 seconds for one), an import stopped there
         before is finished or undone, every file is written
         under a temporary name in DIR, with the access of the file it
         replaces, and all are renamed into place: all of them or, when
         anything fails, none. A document may be at most 32 MiB. A board
         file that is a symbolic link is refused; a file with several hard
         links is replaced as a new file, the other names keeping the old.
         A file that holds its new bytes already is left as it is.
)",
     "  --force     replace files that DIR holds already\n"
     "  --follow-links\n"
     "              replace the file that a symbolic link in DIR points to, a\n"
     "              board file's name in DIR itself, and keep the link\n"
     "  --dry-run   write nothing: say, for each file, what the import would\n"
     "              change in it\n",
     ImportOptions},
    {"recover", "recover DIR",
     R"(recover  finishes or undoes an import into DIR that was stopped part way
         (killed, or the machine lost its power), as the next import would
         before it goes on, and says which; with nothing to recover it says
         so. Nothing else is changed.
)",
     ""},
    {"check", "check FILE",
     R"(check    reads and checks the document FILE ("-": standard input) as
         import does, and writes nothing: when it would import, nothing is
         shown and the status is 0; otherwise every problem is named with
         its place, as import names it, and the status is 2. No folder is
         looked at.
)",
     ""},
    {"find", "find [-j N] [--shard K/N] PATH...",
     R"(find     writes one JSON line for each board in the folders under each PATH
         and in the archives there (status 1 when anything was skipped).
         It reads several at once, each in a process of its own, and writes
         exactly what one at a time writes, in the same order.
)",
     "  -j N, -jN, --jobs N\n"
     "              for find: read up to N (1 to 256) archives and folders at\n"
     "              once; without it, one for each processor the run may use;\n"
     "              -j 1 reads one at a time (as Windows always does)\n"
     "  --shard K/N for find: write only the K-th of N parts of the walk\n"
     "              (1 <= K <= N <= 1000000), each entry of a folder PATH in\n"
     "              the part its name's hash gives, the same on every machine\n",
     FindOptionNames},
    {"schema", "schema",
     R"(schema   writes the JSON Schema of the document on standard output.
)",
     ""},
}};

constexpr std::string_view About = R"(Writes the configuration files of a QuickBBS 2.75 board (QUICKCFG.DAT,
MSGCFG.DAT, FILECFG.DAT, EVENTCFG.DAT) as one JSON document, and builds the
files back from such a document, byte for byte.
)";

// The constants that the program ends with are the statuses that --help,
// the manual page and the README list.
static_assert(ListedExitStatuses == std::array{0, Failed, WrongUse},
              "Failed and WrongUse are the statuses that qbbsconf/exit_statuses.txt lists beside 0");

constexpr std::string_view Manuals = R"(
The document's members are listed in man 5 qbbsconf; qbbsconf itself is
described in man qbbsconf.
)";

const CommandHelp* HelpOf(std::string_view command) {
  const auto found =
      std::find_if(Commands.begin(), Commands.end(), [&](const CommandHelp& help) { return help.name == command; });
  return found == Commands.end() ? nullptr : &*found;
}

}  // namespace

bool IsCommand(std::string_view word) { return HelpOf(word) != nullptr; }

std::span<const std::string_view> CommandWords() {
  static const std::array<std::string_view, Commands.size() + 1> words = [] {
    std::array<std::string_view, Commands.size() + 1> all{};
    for (std::size_t i = 0; i < Commands.size(); ++i) all[i] = Commands[i].name;
    all.back() = "help";
    return all;
  }();
  return words;
}

std::vector<std::string_view> OptionsOf(std::string_view command) {
  if (command.empty()) return {"-h", "--help", "--version"};
  std::vector<std::string_view> options = {"-h", "--help"};
  if (const CommandHelp* help = HelpOf(command)) {
    options.insert(options.end(), help->optionNames.begin(), help->optionNames.end());
  }
  return options;
}

bool AsksForHelp(std::string_view word) { return word == "-h" || word == "--help"; }

std::string Usage() {
  std::string text = "Usage: ";
  for (const CommandHelp& help : Commands) text.append("qbbsconf ").append(help.synopsis).append("\n       ");
  text += "qbbsconf COMMAND -h | --help\n       qbbsconf help [COMMAND]\n       qbbsconf -h | --help | --version\n";
  text += About;
  text += '\n';
  for (const CommandHelp& help : Commands) text += help.paragraph;
  for (const CommandHelp& help : Commands) text += help.options;
  text += "  -h, --help  show this text, or after a command that command's, and exit\n";
  text += "              (help, before a command or alone, does the same)\n";
  text += "  --version   show the version and exit\n";
  text += '\n';
  text += ExitStatusParagraph;
  text += Manuals;
  return text;
}

std::string CommandUsage(std::string_view command) {
  const CommandHelp* help = HelpOf(command);
  if (!help) return "";
  std::string text = "Usage: qbbsconf " + std::string(help->synopsis) + "\n\n";
  text += help->paragraph;
  text += help->options;
  text += "  -h, --help  show this text and exit\n";
  text += Manuals;
  return text;
}

}  // namespace qbbs
