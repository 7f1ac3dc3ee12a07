// make_code_assets <game module> <content folder>: writes the code assets of the sample content
// into <content>/Assets/Project/HotAssembly: one supplementary-metadata file per resident assembly
// of the start-up's list, and the game module's bytes as the game assembly. Each goes into a raw
// bundle of its own, tagged "HotAssembly", appended to the first package of content.json.
#include <algorithm>
#include <cctype>
#include <span>
#include <stdexcept>
#include <iostream>
#include <string>
#include <vector>

#include "engine/data/Json.h"
#include "engine/hotupdate/Metadata.h"
#include "engine/io/Files.h"
#include "startup/AOTDefine.h"
#include "startup/MetadataAssemblyList.h"

namespace {

void Write(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string folder = path.substr(0, path.rfind('/'));
    Engine::IoResult written = Engine::Files::CreateDirectories(folder);
    if (written) written = Engine::Files::WriteAll(path, bytes);
    if (!written) throw std::runtime_error(path + ": " + written.error);
}

std::vector<uint8_t> Read(const std::string& path) {
    Engine::ReadResult read = Engine::Files::ReadAll(path);
    if (!read) throw std::runtime_error(path + ": " + read.error);
    return std::move(read.bytes);
}

// "LumoAsset.dll" -> "hot_lumoasset_dll"
std::string BundleName(std::string_view file) {
    std::string name = "hot_";
    for (char c : file) name += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '_';
    return name;
}

Engine::Json RawBundle(const std::string& assetPath, std::string_view file) {
    Engine::Json asset = {{"path", assetPath}, {"type", "Raw"}, {"tags", Engine::Json::array({std::string(AOT::AOTDefine::HotAssemblyTag)})}};
    return {{"name", BundleName(file)}, {"raw", true}, {"compress", "Uncompressed"}, {"assets", Engine::Json::array({asset})}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_code_assets <game module> <content folder>\n";
        return 2;
    }
    try {
        const std::string content = argv[2];
        const std::string dir = std::string(AOT::AOTDefine::ASBDir) + "/";
        const std::vector<uint8_t> described = Read(content + "/content.json");
        Engine::Json description = Engine::ParseJson({(const char*)described.data(), described.size()});
        Engine::Json& bundles = description["packages"][0]["bundles"];

        for (std::string_view name : AOT::MetadataAssemblyList) {
            // The payload stands for the assembly's metadata; the run time checks the container.
            const std::string payload = "metadata of " + std::string(name);
            const std::string path = dir + std::string(name) + ".bytes";
            Write(content + "/" + path, Engine::EncodeMetadata(name, {(const uint8_t*)payload.data(), payload.size()}));
            bundles.push_back(RawBundle(path, name));
        }
        const std::string gamePath = dir + std::string(AOT::GameAssemblyFile);
        Write(content + "/" + gamePath, Read(argv[1]));
        bundles.push_back(RawBundle(gamePath, AOT::GameAssemblyFile));

        const std::string text = Engine::DumpPretty(description);
        Write(content + "/content.json", {(const uint8_t*)text.data(), text.size()});
    } catch (const std::exception& e) {
        std::cerr << "make_code_assets: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
