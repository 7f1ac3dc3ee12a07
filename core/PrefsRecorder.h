// Where preference records go: one text per record key, through a replaceable recorder.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace Corvane {

class IPrefsRecorder {
public:
    virtual ~IPrefsRecorder() = default;
    virtual void Save(std::string_view key, std::string_view value) = 0;  // replaces what was there
    virtual std::string Read(std::string_view key) = 0;                   // empty when nothing is stored
    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
};

// The default: the engine's key-value store, one value per record key.
class KeyValuePrefsRecorder : public IPrefsRecorder {
public:
    void Save(std::string_view key, std::string_view value) override;
    std::string Read(std::string_view key) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
};

// One text file per record key: "Assets/Editor/Prefs{0}.txt", or "Assets/Editor/PrefsE{0}.txt"
// while compression is on, under a root folder (the working folder by default).
// A key that would not make a plain file name in that folder is refused: reads find nothing
// and writes log through Log.FE and store nothing.
class FilePrefsRecorder : public IPrefsRecorder {
public:
    explicit FilePrefsRecorder(std::string root = ".") : root_(std::move(root)) {}

    void Save(std::string_view key, std::string_view value) override;
    std::string Read(std::string_view key) override;
    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;

    // The file of a record key, or empty for a refused key.
    std::string PathOf(std::string_view key) const;

private:
    std::string root_;
};

}  // namespace Corvane
