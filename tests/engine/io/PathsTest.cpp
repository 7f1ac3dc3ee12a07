/*
 * Checks which relative names may be appended to a base folder, and how the two are joined. Join
 * applies the same kind of rule as IsSafeName and returns nullopt instead of a path that could
 * leave the folder.
 */
#include "engine/io/Paths.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// Names are judged by whole segments between slashes: "..a" and "a.." pass because only a segment
// that is exactly "." or ".." is refused. Empty segments, backslashes and NUL bytes are refused
// too.
TEST(Paths, SafeNames) {
  struct Case {
    std::string name;
    bool safe;
  };
  const Case cases[] = {
      {"a.bundle", true},       {"ui/panel.bundle", true}, {"v1.0.2", true},
      {"..a", true},            {"a..", true},             {"", false},
      {"/etc/passwd", false},   {"..", false},             {"../x", false},
      {"a/../../x", false},     {"a/..", false},           {"a\\..\\x", false},
      {"a//b", false},          {"a/", false},             {"a\0b"s, false},
      {".", false},             {"./a", false},            {"a/./b", false},
      {"a/.", false},           {".a", true},              {"a/.b", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Engine::Paths::IsSafeName(c.name), c.safe) << '"' << c.name << '"';
}

TEST(Paths, JoinAddsOneSlashAndRefusesUnsafeNames) {
  EXPECT_EQ(Engine::Paths::Join("/data/DLC", "a/b.bundle"), "/data/DLC/a/b.bundle");
  EXPECT_EQ(Engine::Paths::Join("/data/DLC/", "b"), "/data/DLC/b");
  // An empty base adds no slash, since "/b" would turn a relative name into an absolute one.
  EXPECT_EQ(Engine::Paths::Join("", "b"), "b");
  EXPECT_EQ(Engine::Paths::Join("/data", "../secret"), std::nullopt);
  EXPECT_EQ(Engine::Paths::Join("/data", "/secret"), std::nullopt);
}

}  // namespace
