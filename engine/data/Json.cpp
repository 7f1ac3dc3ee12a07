#include "engine/data/Json.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

namespace {
// Paths are cut to this length, so an error deep in deep data stays readable and costs the same
// at every level it passes on its way out.
constexpr size_t MaxPath = 1024;
constexpr std::string_view Cut = "...";

std::string Capped(std::string path) {
    if (path.size() > MaxPath) {
        size_t end = MaxPath - Cut.size();
        while (end > 0 && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80) --end;  // whole characters
        path.resize(end);
        path += Cut;
    }
    return path;
}

std::string Join(std::string_view outer, const std::string& inner) {
    std::string path(outer);
    if (!inner.empty()) {
        if (!path.empty() && inner.front() != '[' && inner.front() != ':') path += '.';  // "a[0]", "Node:Type"
        path += inner;
    }
    return path;
}

std::string Message(const std::string& path, const std::string& reason) {
    return path.empty() ? reason : path + ": " + reason;
}
}  // namespace

JsonError::JsonError(std::string path, std::string reason)
    : std::runtime_error(Message(path = Capped(std::move(path)), reason)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

JsonError JsonError::Within(std::string_view outer) const { return JsonError(Join(outer, path_), reason_); }

std::string_view KindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "object";
        case Json::value_t::array: return "array";
        case Json::value_t::string: return "string";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        case Json::value_t::binary: return "binary";
        case Json::value_t::discarded: break;
    }
    return "discarded";
}

namespace {
// The library's own text, without its recursion: arrays and objects are walked with a stack of
// our own; every other value, and every key as a string, goes through the library's serializer.
class Dumper {
public:
    Dumper(std::string& out, int indent)
        : out_(out), indent_(indent), scalars_(nlohmann::detail::output_adapter<char, std::string>(out), ' ') {}

    void Run(const Json& value) {
        Value(value);
        while (!open_.empty()) {
            Open& top = open_.back();
            if (top.done == top.size) {
                const bool object = top.object;
                open_.pop_back();
                if (indent_ >= 0) NewLine();
                out_ += object ? '}' : ']';
                continue;
            }
            if (top.done++ > 0) out_ += ',';
            if (indent_ >= 0) NewLine();
            if (top.object) {
                Key(top.next.key());
                out_ += indent_ >= 0 ? ": " : ":";
            }
            const Json& item = *top.next;
            ++top.next;
            Value(item);
        }
    }

private:
    struct Open {
        Json::const_iterator next;
        size_t done;
        size_t size;
        bool object;
    };

    void Value(const Json& value) {
        if ((value.is_object() || value.is_array()) && !value.empty()) {
            out_ += value.is_object() ? '{' : '[';
            open_.push_back({value.cbegin(), 0, value.size(), value.is_object()});
        } else {
            Scalar(value);
        }
    }
    // A key of plain characters as it stands; any other through the serializer, as a string.
    void Key(const std::string& key) {
        bool plain = true;
        for (char c : key) plain &= c >= 0x20 && c != '"' && c != '\\';  // also false for bytes past ASCII
        if (plain) {
            out_ += '"';
            out_ += key;
            out_ += '"';
            return;
        }
        key_.get_ref<std::string&>() = key;
        Scalar(key_);
    }
    void Scalar(const Json& value) {
        scalars_.dump(value, indent_ >= 0, false, indent_ >= 0 ? unsigned(indent_) : 0u);
    }
    void NewLine() {
        out_ += '\n';
        out_.append(open_.size() * size_t(indent_), ' ');
    }

    std::string& out_;
    int indent_;
    nlohmann::detail::serializer<Json> scalars_;
    std::vector<Open> open_;
    Json key_ = "";
};

std::string DumpWith(const Json& value, int indent) {
    std::string out;
    try {
        Dumper(out, indent).Run(value);
    } catch (const nlohmann::json::exception& e) {
        throw JsonError("", e.what());
    }
    return out;
}
}  // namespace

std::string Dump(const Json& value) { return DumpWith(value, -1); }
std::string DumpPretty(const Json& value) { return DumpWith(value, 4); }

namespace {
// Builds the document from the parser's events. The library's own builder adds each member to its
// object as it comes, and an ordered object copies all its members (deeply) whenever it grows and
// looks every key up one by one: deep or wide text would cost quadratic time and, deep, recursion.
// Here members wait in lists of their own and each object is made once, at its end.
class Builder : public nlohmann::json_sax<Json> {
public:
    Json Take() { return std::move(root_); }

    bool null() override { return Add(nullptr); }
    bool boolean(bool value) override { return Add(value); }
    bool number_integer(number_integer_t value) override { return Add(value); }
    bool number_unsigned(number_unsigned_t value) override { return Add(value); }
    bool number_float(number_float_t value, const string_t&) override { return Add(value); }
    bool string(string_t& value) override { return Add(std::move(value)); }
    bool binary(binary_t& value) override { return Add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return Open(true); }
    bool key(string_t& name) override {
        open_[depth_ - 1].keys.push_back(std::move(name));
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        throw JsonError("", e.what());
    }

private:
    struct Container {
        bool object = false;
        std::vector<std::string> keys;
        std::vector<Json> values;
    };

    bool Add(Json value) {
        if (depth_ == 0) root_ = std::move(value);
        else open_[depth_ - 1].values.push_back(std::move(value));
        return true;
    }
    // Containers are kept with their lists' capacity for the next one at the same depth.
    bool Open(bool object) {
        if (depth_ == open_.size()) open_.emplace_back();
        open_[depth_++].object = object;
        return true;
    }
    bool Close() {
        Container& done = open_[depth_ - 1];
        Json made = done.object ? Json::object() : Json::array();
        if (done.object) MakeObject(done, made.get_ref<Json::object_t&>());
        else MakeArray(done, made.get_ref<Json::array_t&>());
        done.keys.clear();
        done.values.clear();
        --depth_;
        return Add(std::move(made));
    }
    static void MakeArray(Container& done, Json::array_t& items) {
        items.reserve(done.values.size());
        for (Json& value : done.values) items.push_back(std::move(value));
    }
    void MakeObject(Container& done, Json::object_t& members) {
        members.reserve(done.keys.size());  // never grows, so no member is copied
        const bool indexed = done.keys.size() > SmallObject;
        index_.clear();
        for (size_t i = 0; i < done.keys.size(); ++i) {
            // A key given twice keeps its first place and takes the last value, as the library does.
            if (Json* same = Find(members, done.keys[i], indexed)) {
                *same = std::move(done.values[i]);
                continue;
            }
            members.emplace_back(std::move(done.keys[i]), std::move(done.values[i]));
            if (indexed) index_.emplace(members.back().first, members.size() - 1);
        }
    }
    Json* Find(Json::object_t& members, const std::string& key, bool indexed) {
        if (indexed) {
            auto it = index_.find(key);
            return it == index_.end() ? nullptr : &(members.begin() + it->second)->second;
        }
        for (auto& member : members)
            if (member.first == key) return &member.second;
        return nullptr;
    }

    static constexpr size_t SmallObject = 8;  // up to this many keys, a walk finds a key given twice

    std::vector<Container> open_;
    size_t depth_ = 0;  // containers of open_ in use
    std::unordered_map<std::string_view, size_t> index_;  // keys of the object being made, when large
    Json root_;
};
}  // namespace

Json ParseJson(std::string_view text) {
    Builder builder;
    try {
        Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& e) {
        throw JsonError("", e.what());
    }
    return builder.Take();
}

}  // namespace Engine
