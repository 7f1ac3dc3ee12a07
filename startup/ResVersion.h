// ResVersion: a serializable record of a content version and where it lives, for game code.
#pragma once

#include <string>

namespace AOT {

struct ResVersion {
    std::string url;
    std::string version;
};

}  // namespace AOT
