/*
 * Drives ToJson, FromJson, ParseJson and Dump over small structs that are registered with
 * ENGINE_TYPE, and compares exact JSON text, values and error messages. A typical test fills a
 * struct, turns it into a Json, dumps that to text, parses the text and reads it into a second
 * struct. Registration comes first: the registered names are the JSON keys, the segments of error
 * paths and the "type" names in lists of subclasses. The hook tests share one global log, so each
 * clears it before it acts. Later parts cover references resolved through a ReadContext, lists of
 * subclasses, and nesting up to and past 10,000 levels.
 */
#include "engine/data/JsonCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/common/NestedText.h"

namespace Engine {
namespace {

// The numbers are fixed because the JSON holds the integer and not the enumerator's name; a
// changed value would change the meaning of written data. The value 2 is searched for in the
// dumped text below.
enum class Channel { Dev = 0, Formal = 1, TapTap = 2 };

// The defaulted comparison lets a test compare a whole Pair, and a whole vector of them, in one
// check.
struct Pair {
    std::string Key;
    int32_t Value = 0;
    bool operator==(const Pair&) const = default;
};

// One member for each kind of value under test. The error cases also use it, so its registered
// name heads their paths, as in "AllKinds.i32".
struct AllKinds {
    bool flag = false;
    int32_t i32 = 0;
    int64_t i64 = 0;
    uint8_t u8 = 0;
    float f = 0;
    double d = 0;
    std::string s;
    Channel channel = Channel::Dev;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Color color;
    Rect rect;
    AssetRef asset;
    Pair pair;
    std::vector<Pair> pairs;
    std::vector<bool> flags;
    std::vector<std::vector<std::string>> grid;
};

ENGINE_TYPE(Pair, void) { type.Field("Key", &Pair::Key).Field("Value", &Pair::Value); }

// A kind added to the struct must be added here too, and then set and compared in the round trip
// test; a member without a Field line would not reach the JSON.
ENGINE_TYPE(AllKinds, void) {
    type.Field("flag", &AllKinds::flag)
        .Field("i32", &AllKinds::i32)
        .Field("i64", &AllKinds::i64)
        .Field("u8", &AllKinds::u8)
        .Field("f", &AllKinds::f)
        .Field("d", &AllKinds::d)
        .Field("s", &AllKinds::s)
        .Field("channel", &AllKinds::channel)
        .Field("v2", &AllKinds::v2)
        .Field("v3", &AllKinds::v3)
        .Field("v4", &AllKinds::v4)
        .Field("color", &AllKinds::color)
        .Field("rect", &AllKinds::rect)
        .Field("asset", &AllKinds::asset)
        .Field("pair", &AllKinds::pair)
        .Field("pairs", &AllKinds::pairs)
        .Field("flags", &AllKinds::flags)
        .Field("grid", &AllKinds::grid);
}

// Declared out of alphabetical order, with defaults that are not zero.
struct Config {
    std::string PrefId = "15";
    int32_t logType = 0;
    bool PrefCompress = false;
    std::string LocalizationType = "zh-cn";
};

// Registered in another order than the members are declared in: logType comes first here and
// second in the struct. The expected text follows this order, so reordering these lines changes
// the output.
ENGINE_TYPE(Config, void) {
    type.Field("logType", &Config::logType)
        .Field("PrefCompress", &Config::PrefCompress)
        .Field("PrefId", &Config::PrefId)
        .Field("LocalizationType", &Config::LocalizationType);
}

struct Curved {
    AnimationCurve curve;
};
ENGINE_TYPE(Curved, void) { type.Field("curve", &Curved::curve); }

// A curve is written as an object with its list of keys and both wrap modes as integers. The text
// is compared first, then read back and compared as a whole curve.
TEST(JsonCodec, AnimationCurvesRoundTripAndRefuseBadWrapModes) {
    Curved a;
    a.curve = AnimationCurve({{0, 0, 0, 2}, {1, 1.5f, -1, 0}});
    a.curve.postWrapMode = WrapMode::PingPong;
    std::string text = Dump(ToJson(a));
    EXPECT_EQ(text, R"({"curve":{"keys":[{"time":0.0,"value":0.0,"inTangent":0.0,"outTangent":2.0},)"
                    R"({"time":1.0,"value":1.5,"inTangent":-1.0,"outTangent":0.0}],"preWrapMode":0,"postWrapMode":2}})");
    Curved b;
    FromJson(ParseJson(text), b);
    EXPECT_EQ(b.curve, a.curve);
    // PingPong was written as 2 above, and 3 is refused on reading. The document leaves "keys"
    // out, so the wrap mode is the only thing left to fail on.
    EXPECT_THROW(FromJson(ParseJson(R"({"curve":{"preWrapMode":3}})"), b), JsonError);
    EXPECT_THROW(FromJson(ParseJson(R"({"curve":{"keys":[{"time":"x"}]}})"), b), JsonError);
}

TEST(JsonCodec, WritesFieldsInDeclaredOrderCompactly) {
    Config c;
    c.logType = 6;
    EXPECT_EQ(Dump(ToJson(c)), R"({"logType":6,"PrefCompress":false,"PrefId":"15","LocalizationType":"zh-cn"})");
}

TEST(JsonCodec, MissingFieldsKeepDefaultsAndUnknownFieldsAreIgnored) {
    Config c;
    // The keys come in another order than the registered one, so fields have to be found by name.
    // PrefCompress and LocalizationType are absent and keep what the constructor gave them,
    // "zh-cn" for the latter.
    FromJson(ParseJson(R"({"unknown":[1,2],"PrefId":"99","logType":2})"), c);
    EXPECT_EQ(c.PrefId, "99");
    EXPECT_EQ(c.logType, 2);
    EXPECT_FALSE(c.PrefCompress);
    EXPECT_EQ(c.LocalizationType, "zh-cn");
}

TEST(JsonCodec, RoundTripsEveryFieldKind) {
    // Each value differs from the member's default, so a field that the write or the read skipped
    // shows up as a mismatch in the second object.
    AllKinds a;
    a.flag = true;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int as a literal; the
    // result is the smallest int32_t, the low edge of the range check.
    a.i32 = -2147483647 - 1;
    a.i64 = 9007199254740993LL;  // not representable as a double
    a.u8 = 255;
    a.f = 0.1f;
    a.d = 1.0 / 3.0;
    // Non-ASCII characters, a newline and quotes in one string: the last two must be escaped on
    // writing and restored on reading.
    a.s = "Init 开始\n\"quoted\"";
    a.channel = Channel::TapTap;
    a.v2 = {1.5f, -2};
    a.v3 = {1, 2, 3};
    a.v4 = {1, 2, 3, 4};
    a.color = {0.25f, 0.5f, 0.75f, 1};
    a.rect = {1, 2, 30, 40};
    a.asset = {"Assets/Game.prefab", "abc123"};
    a.pair = {"k", 7};
    a.pairs = {{"a", 1}, {"b", 2}};
    // std::vector<bool> hands out proxy objects in place of bool references, so it is a case of
    // its own next to the other lists.
    a.flags = {true, false, true};
    // The empty row in the middle must come back as an empty list in its place, not vanish and
    // shift {"z"} to index 1.
    a.grid = {{"x", "y"}, {}, {"z"}};

    std::string text = Dump(ToJson(a));
    AllKinds b;
    FromJson(ParseJson(text), b);

    EXPECT_EQ(b.flag, a.flag);
    EXPECT_EQ(b.i32, a.i32);
    // The value is 2^53 + 1. A detour through a double would give 9007199254740992 and fail here.
    EXPECT_EQ(b.i64, a.i64);
    EXPECT_EQ(b.u8, a.u8);
    // Exact equality is right for these floats: the text holds enough digits to give back the same
    // bits, so no tolerance is wanted.
    EXPECT_EQ(b.f, a.f);
    EXPECT_EQ(b.d, a.d);
    EXPECT_EQ(b.s, a.s);
    EXPECT_EQ(b.channel, a.channel);
    EXPECT_EQ(b.v2.x, 1.5f);
    EXPECT_EQ(b.v2.y, -2.f);
    EXPECT_EQ(b.v3.z, 3.f);
    EXPECT_EQ(b.v4.w, 4.f);
    EXPECT_EQ(b.color.b, 0.75f);
    EXPECT_EQ(b.rect.height, 40.f);
    EXPECT_EQ(b.asset, a.asset);
    EXPECT_EQ(b.pair, a.pair);
    EXPECT_EQ(b.pairs, a.pairs);
    EXPECT_EQ(b.flags, a.flags);
    EXPECT_EQ(b.grid, a.grid);
    // Floats are written in their shortest form, enums as their integer.
    EXPECT_NE(text.find(R"("f":0.1,)"), std::string::npos) << text;
    // The comma in the pattern ends the number, so 2 cannot match the start of a longer one. In
    // the search for "f" it likewise rules out the digits that 0.1f shows when widened to a
    // double, 0.10000000149011612.
    EXPECT_NE(text.find(R"("channel":2,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("color":{"r":0.25,"g":0.5,"b":0.75,"a":1.0})"), std::string::npos) << text;
}

// JSON has no literal for infinity or NaN, so such values travel as strings. The round trip goes
// through text, which shows that a float field accepts those strings, whereas "fast" is refused in
// the error table below.
TEST(JsonCodec, NonFiniteFloatsSurviveARoundTrip) {
    AllKinds a;
    a.f = INFINITY;
    a.d = NAN;
    a.v2 = {-INFINITY, 0};
    Json j = ToJson(a);
    EXPECT_EQ(j["f"], "Infinity");
    AllKinds b;
    FromJson(ParseJson(Dump(j)), b);
    EXPECT_EQ(b.f, INFINITY);
    // NaN is unequal to itself, so an equality check would fail even after a correct read.
    EXPECT_TRUE(std::isnan(b.d));
    EXPECT_EQ(b.v2.x, -INFINITY);
}

// The test is whether the number is whole, not how it is spelled: 3.0 reads as 3, while 1.5 is an
// error in the table below.
TEST(JsonCodec, AcceptsWholeFloatsForIntegers) {
    AllKinds a;
    FromJson(ParseJson(R"({"i32":3.0,"u8":200.0})"), a);
    EXPECT_EQ(a.i32, 3);
    EXPECT_EQ(a.u8, 200);
}

// Each case pairs a document with the full message, made of the path, a colon and the reason. A
// path joins fields with dots and list positions with zero-based brackets.
TEST(JsonCodec, RejectsWrongTypesWithThePathOfTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The range cases sit just outside the limits: 2147483648 is one above the largest int32_t and
    // -1 one below the smallest uint8_t. In the "pairs" case the first element is good and the
    // second bad, so the path says pairs[1]. For a top-level value of the wrong type the path is
    // the type's name alone.
    const Case cases[] = {
        {R"({"i32":"5"})", "AllKinds.i32: expected an integer, got string"},
        {R"({"i32":1.5})", "AllKinds.i32: expected an integer, got 1.5"},
        {R"({"i32":2147483648})", "AllKinds.i32: number 2147483648 is out of range [-2147483648, 2147483647]"},
        {R"({"u8":-1})", "AllKinds.u8: number -1 is out of range [0, 255]"},
        {R"({"flag":1})", "AllKinds.flag: expected a boolean, got number"},
        {R"({"s":null})", "AllKinds.s: expected a string, got null"},
        {R"({"f":true})", "AllKinds.f: expected a number, got boolean"},
        {R"({"f":"fast"})", "AllKinds.f: expected a number, got string"},
        {R"({"f":1e300})", "AllKinds.f: number 1e+300 is out of range for a float"},
        {R"({"channel":"Dev"})", "AllKinds.channel: expected an integer, got string"},
        {R"({"v3":[1,2,3]})", "AllKinds.v3: expected an object, got array"},
        {R"({"color":{"r":"red"}})", "AllKinds.color.r: expected a number, got string"},
        {R"({"asset":{"guid":5}})", "AllKinds.asset.guid: expected a string, got number"},
        {R"({"pair":{"Key":1}})", "AllKinds.pair.Key: expected a string, got number"},
        {R"({"pairs":[{"Key":"a"},{"Value":"x"}]})", "AllKinds.pairs[1].Value: expected an integer, got string"},
        {R"({"flags":[true,0]})", "AllKinds.flags[1]: expected a boolean, got number"},
        {R"({"grid":[["a"],[1]]})", "AllKinds.grid[1][0]: expected a string, got number"},
        {R"({"pairs":{}})", "AllKinds.pairs: expected an array, got object"},
        {R"([1])", "AllKinds: expected an object, got array"},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, since a read that throws may already have filled some
        // fields.
        AllKinds a;
        try {
            FromJson(ParseJson(c.json), a);
            // Reached only if the read did not throw. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const JsonError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.json;
        }
    }
}

// Four failures outside the field checks: text cut short, empty text, a type without a
// registration, and a string that cannot be dumped. All of them surface as JsonError.
TEST(JsonCodec, MalformedTextAndUnregisteredTypesAreErrors) {
    EXPECT_THROW(ParseJson("{\"a\":"), JsonError);
    EXPECT_THROW(ParseJson(""), JsonError);
    // A local struct with no ENGINE_TYPE. ToJson still compiles for it, so the missing
    // registration shows only at run time, as an exception.
    struct Unregistered {
        int x = 0;
    } u;
    EXPECT_THROW(ToJson(u), JsonError);
    // The bytes ff and fe occur in no valid UTF-8. The Json value can hold them; it is the dump
    // that refuses.
    EXPECT_THROW(Dump(Json(std::string("\xff\xfe"))), JsonError);
}

// ---- hooks ----

std::vector<std::string> hookLog;

struct Inner {
    int32_t value = 0;
    // The value goes into the log, so the entry proves that the field was already filled when the
    // hook ran.
    void Loaded() { hookLog.push_back("inner loaded " + std::to_string(value)); }
};

struct Outer {
    int32_t first = 0;
    Inner inner;
    int32_t last = 0;
    // Logs all three fields. Since "last" is registered after "inner", a hook that ran too early,
    // say right after the nested object, would log 0 for it.
    void Loaded() {
        hookLog.push_back("outer loaded " + std::to_string(first) + " " + std::to_string(inner.value) + " " +
                          std::to_string(last));
    }
    void Saving() const { hookLog.push_back("outer saving"); }
};

// AfterLoad names the member function that the codec calls on an object once its fields are read.
ENGINE_TYPE(Inner, void) { type.Field("value", &Inner::value).AfterLoad(&Inner::Loaded); }
ENGINE_TYPE(Outer, void) {
    type.Field("first", &Outer::first)
        .Field("inner", &Outer::inner)
        .Field("last", &Outer::last)
        .AfterLoad(&Outer::Loaded)
        .BeforeSave(&Outer::Saving);
}

TEST(JsonCodec, AfterLoadRunsOnceEveryFieldIsFilledInnerFirst) {
    // The log is a global that other tests write to as well; without this their entries would
    // break the comparison.
    hookLog.clear();
    Outer o;
    FromJson(ParseJson(R"({"first":1,"inner":{"value":2},"last":3})"), o);
    EXPECT_EQ(hookLog, (std::vector<std::string>{"inner loaded 2", "outer loaded 1 2 3"}));

    hookLog.clear();
    Outer empty;
    FromJson(ParseJson("{}"), empty);  // a load with no fields still completes the object
    // There is no inner entry: the key is absent, so the nested object is not loaded and its hook
    // does not run. The outer hook sees three defaults.
    EXPECT_EQ(hookLog, (std::vector<std::string>{"outer loaded 0 0 0"}));
}

TEST(JsonCodec, BeforeSaveRunsBeforeTheWrite) {
    hookLog.clear();
    Outer o;
    Json j = ToJson(o);
    // Checked before the Dump below, which pins the hook to ToJson: making the Json value calls
    // it, once.
    EXPECT_EQ(hookLog, (std::vector<std::string>{"outer saving"}));
    EXPECT_EQ(Dump(j), R"({"first":0,"inner":{"value":0},"last":0})");
}

// ---- engine objects: base fields first, the nearest hook only ----

struct BaseAsset : Object {
    int32_t baseValue = 1;
    // Counts hook calls. Neither this counter nor derivedLoads is registered, so they stay out of
    // the expected JSON.
    int loads = 0;
    virtual void Loaded() { ++loads; }
};
struct DerivedAsset : BaseAsset {
    std::string name2 = "d";
    int derivedLoads = 0;
    // Calls the base version by hand, so one call of this hook raises both counters by one.
    void Loaded() override {
        BaseAsset::Loaded();
        ++derivedLoads;
    }
};

ENGINE_TYPE(BaseAsset, Object) { type.Field("baseValue", &BaseAsset::baseValue).AfterLoad(&BaseAsset::Loaded); }
// Both types register a hook for the same virtual function. If the codec called the base's hook as
// well, that call would also land in the override, and the counters would read 2 instead of 1.
ENGINE_TYPE(DerivedAsset, BaseAsset) { type.Field("name2", &DerivedAsset::name2).AfterLoad(&DerivedAsset::Loaded); }

TEST(JsonCodec, ObjectsWriteTheirDynamicTypeBaseFieldsFirst) {
    DerivedAsset d;
    d.baseValue = 5;
    // The static type is the base on purpose: "name2" can appear in the text only if the write
    // looks up the object's dynamic type. The read below does the same through "target".
    const BaseAsset& asBase = d;
    EXPECT_EQ(Dump(ToJson(asBase)), R"({"baseValue":5,"name2":"d"})");

    DerivedAsset e;
    BaseAsset& target = e;
    FromJson(ParseJson(R"({"baseValue":9,"name2":"x"})"), target);
    EXPECT_EQ(e.baseValue, 9);
    EXPECT_EQ(e.name2, "x");
    EXPECT_EQ(e.loads, 1);  // one call, through the most derived hook
    EXPECT_EQ(e.derivedLoads, 1);
}

TEST(JsonCodec, ReferencesWithoutAFileReadAsNone) {
    // Outside a file, no id resolves: 0 reads as none, any other id is an error.
    struct Holder : Object {
        Ref<Object> target;
    };
    // Registers the local struct by hand, under a name with a dot in it. That whole name heads the
    // error path checked below.
    TypeBuilder<Holder, Object>("JsonCodecTest.Holder").Field("target", &Holder::target);
    Holder h;
    FromJson(ParseJson(R"({"target":0})"), h);
    EXPECT_FALSE(h.target);
    try {
        FromJson(ParseJson(R"({"target":4})"), h);
        ADD_FAILURE();
    } catch (const JsonError& e) {
        EXPECT_STREQ(e.what(), "JsonCodecTest.Holder.target: unknown local id 4");
    }
    // An empty reference is written as 0, the same value that reads as none, so the two directions
    // agree.
    EXPECT_EQ(Dump(ToJson(h)), R"({"target":0})");
    // Takes the entry out again, so the name is not left in the registry for later tests. The
    // checks above are EXPECT ones, which do not leave the function, so a failed check does not
    // skip this.
    TypeRegistry::Remove("JsonCodecTest.Holder");
}


// ---- asset references ----

struct Thing : Object {
    explicit Thing(std::string name) : Object(std::move(name)) {}
};
// Has no registration. The test needs it only as an Object that is not a Thing.
struct Other : Object {};
// One reference to a specific type and a list of references to the common base. The first shows
// the type check, the second accepts both kinds of object.
struct AssetHolder : Object {
    Ref<Thing> thing;
    std::vector<Ref<Object>> any;
};
ENGINE_TYPE(Thing, Object) {}
ENGINE_TYPE(AssetHolder, Object) { type.Field("thing", &AssetHolder::thing).Field("any", &AssetHolder::any); }

TEST(JsonCodec, AssetReferencesResolveThroughTheContextByPathAndFieldType) {
    Thing a("a");
    Other other;
    std::vector<std::string> asked;
    ReadContext ctx;
    // Stands in for the asset store: it logs each question and answers by path alone, ignoring the
    // type asked for. It captures the locals by reference, so they must live as long as the
    // context is used.
    ctx.UseAssets([&](std::string_view path, std::string_view type) -> Object* {
        asked.push_back(std::string(path) + " as " + std::string(type));
        if (path == "Assets/a.thing") return &a;
        if (path == "Assets/other") return &other;
        return nullptr;
    });
    const Json in = ParseJson(R"({"thing":{"asset":"Assets/a.thing"},
        "any":[{"asset":"Assets/other"},{"asset":"Assets/missing"},{"asset":""},0]})");
    AssetHolder h;
    FromJson(in, h, ctx);
    EXPECT_EQ(h.thing.Get(), &a);
    // An ASSERT, because the lines below index into the list and must not run if it is shorter.
    // Entries that resolve to none still take up their place.
    ASSERT_EQ(h.any.size(), 4u);
    EXPECT_EQ(h.any[0].Get(), &other);
    for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(h.any[i]) << i;
    // An empty path asks nothing; the field's registered type is the type asked for.
    EXPECT_EQ(asked, (std::vector<std::string>{"Assets/a.thing as Thing", "Assets/other as Object",
                                               "Assets/missing as Object"}));

    // An asset of another type is no asset of the field's type.
    FromJson(ParseJson(R"({"thing":{"asset":"Assets/other"}})"), h, ctx);
    // The resolver did return an object, but one that is no Thing, so the read gives none and not
    // an error. The field held the first asset until now, so this also shows that the old
    // reference is cleared.
    EXPECT_FALSE(h.thing);

    // Without a resolver every asset reference reads as none.
    AssetHolder bare;
    // The same document, now without a context. No lookup is possible, yet the read succeeds and
    // the list keeps its four places.
    FromJson(in, bare);
    EXPECT_FALSE(bare.thing);
    EXPECT_EQ(bare.any.size(), 4u);
    EXPECT_FALSE(bare.any[0]);
}

TEST(JsonCodec, MalformedReferencesAreErrorsWithThePathOfTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // A wrong value under "asset" is reported with that segment in the path, while a missing
    // "asset" is reported at the field itself. A number is taken as a local id, so 1.5 fails as a
    // non-integer and not as a malformed reference.
    const Case cases[] = {
        {R"({"thing":{"path":"Assets/a"}})", "AssetHolder.thing: missing \"asset\""},
        {R"({"thing":{"asset":5}})", "AssetHolder.thing.asset: expected a string, got number"},
        {R"({"thing":{"asset":null}})", "AssetHolder.thing.asset: expected a string, got null"},
        {R"({"thing":"Assets/a"})", "AssetHolder.thing: expected a local id or an asset reference, got string"},
        {R"({"any":[0,true]})", "AssetHolder.any[1]: expected a local id or an asset reference, got boolean"},
        {R"({"thing":1.5})", "AssetHolder.thing: expected an integer, got 1.5"},
    };
    ReadContext ctx;
    // Finds nothing for any path, which by itself is no error. The errors below therefore come
    // from the form of the value, not from a failed lookup.
    ctx.UseAssets([](std::string_view, std::string_view) -> Object* { return nullptr; });
    for (const Case& c : cases) {
        AssetHolder h;
        try {
            FromJson(ParseJson(c.json), h, ctx);
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const JsonError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.json;
        }
    }
}


// ---- lists of objects of registered subclasses ----
namespace shapes {

// Abstract because of Show, so it can be registered and named but not made: the list error test
// expects "type Step cannot be created". The virtual functions also let the write find an
// element's dynamic type.
struct Step {
    virtual ~Step() = default;
    virtual std::string Show() const = 0;
    std::string label;
};
struct Move : Step {
    Vector2 by;
    std::string Show() const override { return "move " + label + " " + std::to_string(int(by.x)); }
};
struct Wait : Step {
    float seconds = 1;
    // Not registered, but printed by Show, so the expected strings reveal how often the hook ran.
    int loads = 0;
    void Loaded() { ++loads; }
    std::string Show() const override { return "wait " + label + " " + std::to_string(seconds) + " " + std::to_string(loads); }
};
// Registers no hook of its own and relies on the one from Wait, two steps below Step.
struct LongWait : Wait {
    int32_t times = 2;
    std::string Show() const override { return "long " + Wait::Show() + " x" + std::to_string(times); }
};
// Registered but unrelated to Step, to tell "unknown type" from a known type that does not fit the
// list.
struct Stranger {
    virtual ~Stranger() = default;
};
struct Plan {
    std::vector<std::shared_ptr<Step>> steps;
};

}  // namespace shapes

using shapes::Step;

ENGINE_TYPE(Step, void) { type.Field("label", &Step::label); }
using shapes::Move;
// The using-declaration above brings the type in under its bare name, which is also the name that
// "type" carries in the JSON.
ENGINE_TYPE(Move, Step) { type.Field("by", &Move::by); }
using shapes::Wait;
ENGINE_TYPE(Wait, Step) { type.Field("seconds", &Wait::seconds).AfterLoad(&Wait::Loaded); }
using shapes::LongWait;
ENGINE_TYPE(LongWait, Wait) { type.Field("times", &LongWait::times); }
using shapes::Stranger;
ENGINE_TYPE(Stranger, void) {}
using shapes::Plan;
ENGINE_TYPE(Plan, void) { type.Field("steps", &Plan::steps); }

// Turns each element into a line of text, null ones into "none", so a single comparison checks
// types, order, fields and hook counts.
std::vector<std::string> Shown(const Plan& plan) {
    std::vector<std::string> out;
    for (const auto& s : plan.steps) out.push_back(s ? s->Show() : "none");
    return out;
}

TEST(JsonCodec, ListsOfSubclassesLoadEachElementAsItsNamedType) {
    const char* text = R"({"steps":[{"type":"Move","data":{"label":"a","by":{"x":3,"y":0}}},null,)"
                       R"({"type":"LongWait","data":{"label":"c","seconds":0.5,"times":4}},{"type":"Wait"}]})";
    Plan plan;
    FromJson(ParseJson(text), plan);
    // Third element: "long " + "wait c 0.500000 1" + " x4", where the 1 is the count of the hook
    // inherited from Wait. The last element has no "data": it keeps its defaults, its hook still
    // runs, and the empty label leaves two spaces in a row.
    EXPECT_EQ(Shown(plan), (std::vector<std::string>{"move a 3", "none", "long wait c 0.500000 1 x4", "wait  1.000000 1"}));

    // Written back in the same form: the dynamic type's name, its fields base first.
    EXPECT_EQ(Dump(ToJson(plan)),
              R"({"steps":[{"type":"Move","data":{"label":"a","by":{"x":3.0,"y":0.0}}},null,)"
              R"({"type":"LongWait","data":{"label":"c","seconds":0.5,"times":4}},{"type":"Wait","data":{"label":"","seconds":1.0}}]})");
}

TEST(JsonCodec, ListsOfSubclassesRefuseWhatTheyCannotMake) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The first case has a good element before the bad one, so part of the list has been made by
    // the time the read fails. The last shows the path going on through ".data" into the element's
    // own fields.
    const Case cases[] = {
        {R"({"steps":[{"type":"Move"},{"type":"Jump"}]})", "Plan.steps[1]: unknown type Jump"},
        {R"({"steps":[{"type":"Stranger"}]})", "Plan.steps[0]: type Stranger is not a Step"},
        {R"({"steps":[{"type":"Step"}]})", "Plan.steps[0]: type Step cannot be created"},
        {R"({"steps":[{"data":{}}]})", "Plan.steps[0]: missing \"type\""},
        {R"({"steps":[{"type":7}]})", "Plan.steps[0].type: expected a string, got number"},
        {R"({"steps":["Move"]})", "Plan.steps[0]: expected an object or null, got string"},
        {R"({"steps":[{"type":"Move","data":{"by":{"x":"far"}}}]})", "Plan.steps[0].data.by.x: expected a number, got string"},
    };
    for (const Case& c : cases) {
        Plan plan;
        // Gives the list one element from before the read. A list cleared at the start of the read
        // would be found empty in the cases whose first element fails.
        plan.steps.push_back(std::make_shared<Move>());
        try {
            FromJson(ParseJson(c.json), plan);
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const JsonError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.json;
        }
        EXPECT_EQ(plan.steps.size(), 1u) << "a failed read keeps the list as it was: " << c.json;
    }

    // A Step without a registration. There is no type name to write for it, so the write throws
    // instead of leaving the element out.
    struct Unlisted : Step {
        std::string Show() const override { return ""; }
    };
    Plan plan;
    plan.steps.push_back(std::make_shared<Unlisted>());
    EXPECT_THROW(ToJson(plan), JsonError);
}


// ---- deep data ----
namespace deep {

struct Link {  // nests through a shared pointer, before a field of its own
    virtual ~Link() = default;
    // Comes before n, so after the nested object is finished each level still has a field to
    // handle; the codec has to return to every outer object.
    std::shared_ptr<Link> next;
    int32_t n = 0;
};
struct Group : Step {  // through a list of registered subclasses
    std::vector<std::shared_ptr<Step>> steps;
    std::string Show() const override { return "group"; }
};
struct Tree {  // through a list of structs by value
    // Elements are stored by value and need no type name, so the JSON has no "type" and "data"
    // around them. A vector of a still incomplete type is allowed here since C++17.
    std::vector<Tree> kids;
};

const Link* Below(const Link& l) { return l.next.get(); }
// Elements are held as Step, so the cast finds out whether the first one is a Group; anything else
// gives null and ends the walk. The overloads let ReadDeep use the same loop for all three types.
const Group* Below(const Group& g) { return g.steps.empty() ? nullptr : dynamic_cast<const Group*>(g.steps[0].get()); }
const Tree* Below(const Tree& t) { return t.kids.empty() ? nullptr : &t.kids[0]; }

}  // namespace deep

using deep::Link;
ENGINE_TYPE(Link, void) { type.Field("next", &Link::next).Field("n", &Link::n); }
using deep::Group;
ENGINE_TYPE(Group, Step) { type.Field("steps", &Group::steps); }
using deep::Tree;
ENGINE_TYPE(Tree, void) { type.Field("kids", &Tree::kids); }

// One road of nesting: the top object's text around `levels` objects nested below it.
struct Road {
    const char* head;
    const char* open;
    const char* leaf;
    const char* close;
    const char* tail;
    // For Link with one level this gives
    // {"next":{"type":"Link","data":{"next":null,"n":0}},"n":0}. The top object has no "type"
    // wrapper, hence a head and tail apart from open and close.
    std::string Text(size_t levels) const { return head + Testing::Nested(levels, open, leaf, close) + tail; }
};

template <class T>
void ReadDeep(const Road& road, const char* path) {
    // The bound itself, one past it, and far past it. The first must read and write; the other two
    // must fail with the same reason.
    for (size_t levels : {size_t(10000), size_t(10001), size_t(30000)}) {
        SCOPED_TRACE(std::string(path) + " " + std::to_string(levels));
        const std::string text = road.Text(levels);
        auto top = std::make_unique<T>();
        if (levels <= 10000) {
            FromJson(ParseJson(text), *top);
            // Counts the objects below the top one, which is what "levels" means here. The walk is
            // a loop, so the test itself needs no deep call stack.
            size_t depth = 0;
            for (const T* at = deep::Below(*top); at != nullptr; at = deep::Below(*at)) ++depth;
            EXPECT_EQ(depth, levels);
            EXPECT_EQ(Dump(ToJson(*top)), text);  // written and dumped back as read
            continue;
        }
        try {
            FromJson(ParseJson(text), *top);
            ADD_FAILURE() << "read past the bound";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.Reason(), "objects nested more than 10000 levels deep");
            EXPECT_TRUE(e.Path().starts_with(path)) << e.Path().substr(0, 100);
            // Uncut, a path to level 10,000 at ten characters a level (".next.data") would be
            // about 100,000 characters long.
            EXPECT_LT(e.Path().size(), 2000u);  // cut short, not one segment per level
        }
    }
}

// The call stack is no limit of the data: 10,000 levels below the top read, write and dump (plain
// and under ASan, on the main thread's stack); deeper data is an error of the read.
TEST(JsonCodec, DeepDataReadsToItsBoundAndIsRefusedPastIt) {
    // The leaf is null because a pointer field ends there. The two list types below use an empty
    // leaf, which leaves an empty list at the bottom.
    ReadDeep<Link>({R"({"next":)", R"({"type":"Link","data":{"next":)", "null", R"(,"n":0}})", R"(,"n":0})"},
                   "Link.next.data.next.data");
    ReadDeep<Group>({R"({"label":"","steps":[)", R"({"type":"Group","data":{"label":"","steps":[)", "", "]}}", "]}"},
                    "Group.steps[0].data.steps[0].data");
    ReadDeep<Tree>({R"({"kids":[)", R"({"kids":[)", "", "]}", "]}"}, "Tree.kids[0].kids[0]");
}

// A graph that holds itself is refused by the write, as deep data is by the read.
TEST(JsonCodec, ACycleOfSharedPointersIsAnErrorOfTheWrite) {
    Link top;
    top.next = std::make_shared<Link>();
    // The second link now points to itself, so following "next" from the top never reaches null.
    top.next->next = top.next;
    try {
        ToJson(top);
        ADD_FAILURE() << "wrote a cycle";
    } catch (const JsonError& e) {
        EXPECT_EQ(e.Reason(), "objects nested more than 10000 levels deep");
    }
    // Breaks the cycle. A link that owns itself keeps its reference count above zero and would not
    // be freed when the top goes.
    top.next->next.reset();
}

}  // namespace
}  // namespace Engine
