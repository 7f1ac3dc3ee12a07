// corvane_pack: packs a content folder into the server and packaged layouts, or dumps a packed file.
//   corvane_pack pack <content folder> --server <folder> --packaged <folder> [--target <name>]
//   corvane_pack dump <file>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/pack/Dump.h"
#include "tools/pack/Packer.h"

namespace {

// Exit code 2 marks a wrong command line, as opposed to 1 for a pack or dump that failed.
int Usage() {
  std::cerr << "usage:\n"
               "  corvane_pack pack <content folder> --server <folder> --packaged <folder> [--target <name>]\n"
               "  corvane_pack dump <file>\n";
  return 2;
}

int RunPack(int argc, char** argv) {
  CorvanePack::PackOptions options;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the argument after the option and advances the loop's own i past it, so the loop does
    // not read the value again. False means the option came last.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    bool ok = true;
    if (arg == "--server") ok = value(options.serverFolder);
    else if (arg == "--packaged") ok = value(options.packagedFolder);
    else if (arg == "--target") ok = value(options.buildTarget);
    else if (!arg.starts_with("--") && options.contentFolder.empty()) options.contentFolder = arg;
    else ok = false;
    // Reached by an unknown option, an option without its value, or a second plain argument.
    if (!ok) return Usage();
  }
  // The target may be left out; these three may not.
  if (options.contentFolder.empty() || options.serverFolder.empty() || options.packagedFolder.empty()) return Usage();
  // Progress goes to stderr, which leaves stdout to the JSON that dump prints.
  options.progress = [](const std::string& line) { std::cerr << line << '\n'; };
  std::vector<std::string> written = CorvanePack::Pack(options);
  std::cerr << "packed " << written.size() << " files\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  try {
    if (std::strcmp(argv[1], "pack") == 0) return RunPack(argc, argv);
    // A dump with missing or extra arguments falls through to the usage text at the end.
    if (std::strcmp(argv[1], "dump") == 0 && argc == 3) {
      std::cout << CorvanePack::DumpFile(argv[2]).dump(2) << '\n';
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "corvane_pack: " << e.what() << '\n';
    return 1;
  }
  return Usage();
}
