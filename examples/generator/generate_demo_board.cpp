// Writes the demo board's configuration files into the folder it is given.
#include <exception>
#include <filesystem>
#include <iostream>

#include "examples/generator/demo_board.h"

// Exits with 2 for a wrong argument count, 1 when a file or folder fails, and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: generate_demo_board FOLDER\n";
    return 2;
  }
  try {
    std::filesystem::path folder(argv[1]);
    // A folder that already exists is no error.
    std::filesystem::create_directories(folder);
    for (const auto& file : qbbs::build::DemoBoardFiles()) {
      // A failure here leaves the files written earlier in place.
      qbbs::build::WriteFile(folder / file.name, file.bytes);
      std::cout << (folder / file.name).string() << '\n';
    }
  } catch (const std::exception& error) {
    std::cerr << "generate_demo_board: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
