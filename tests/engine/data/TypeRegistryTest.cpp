/*
 * Exercises the type registry with a small hierarchy: abstract Shape, concrete Square, and Scaled
 * derived from it. Types are looked up by name, by C++ type and from an object, then used to
 * create instances and to call methods with a checked argument. The registry is shared by the
 * process, so the test that removes Scaled ends with a Reset that restores it for other tests.
 */
#include "engine/data/TypeRegistry.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Console.h"
#include "engine/data/DataAsset.h"

namespace Engine {
namespace {

struct Shape : Object {
    virtual ~Shape() = default;
    // Being pure virtual, this keeps Shape from being instantiated, which the CanCreate and Create
    // checks rely on.
    virtual float Area() const = 0;
};

// Its methods take no argument, a string and a float; Scaled adds one taking an int, so the four
// argument kinds are covered.
struct Square : Shape {
    float side = 2;
    std::string lastText;
    int clicks = 0;
    float Area() const override { return side * side; }
    void Click() { ++clicks; }
    void SetText(const std::string& text) { lastText = text; }
    void Grow(float by) { side += by; }
};

struct Scaled : Square {
    int32_t factor = 1;
    void Times(int by) { factor *= by; }
};

// Shape has no fields to describe but still needs an entry, because Square's Base() must lead to
// it.
ENGINE_TYPE(Shape, Object) {}
ENGINE_TYPE(Square, Shape) {
    type.Field("side", &Square::side)
        .Method("Click", &Square::Click)
        .Method("SetText", &Square::SetText)
        .Method("Grow", &Square::Grow);
}
ENGINE_TYPE(Scaled, Square) { type.Field("factor", &Scaled::factor).Method("Times", &Scaled::Times); }

TEST(TypeRegistry, FindsTypesByNameAndByCppType) {
    const TypeInfo* square = TypeRegistry::Find("Square");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square, TypeRegistry::Of<Square>());
    EXPECT_EQ(square->Base(), TypeRegistry::Of<Shape>());
    EXPECT_EQ(TypeRegistry::Of<Shape>()->Base(), TypeRegistry::Of<Object>());
    EXPECT_TRUE(TypeRegistry::Of<Scaled>()->IsA(*TypeRegistry::Of<Shape>()));
    EXPECT_FALSE(TypeRegistry::Of<Shape>()->IsA(*square));
    EXPECT_EQ(TypeRegistry::Find("Nothing"), nullptr);

    Scaled s;
    // The reference hides the static type, so OfObject has to find Scaled from the object itself.
    const Object& asObject = s;
    EXPECT_EQ(TypeRegistry::OfObject(asObject), TypeRegistry::Of<Scaled>());
}

TEST(TypeRegistry, CreatesInstancesOfConcreteObjectTypesOnly) {
    std::unique_ptr<Object> made = TypeRegistry::Find("Scaled")->Create();
    auto* scaled = dynamic_cast<Scaled*>(made.get());
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->side, 2.f);  // constructed defaults
    EXPECT_FALSE(TypeRegistry::Of<Shape>()->CanCreate());
    // Creating an abstract type gives null and does not throw.
    EXPECT_EQ(TypeRegistry::Of<Shape>()->Create(), nullptr);
    EXPECT_FALSE(TypeRegistry::Of<DataAsset>()->CanCreate());
}

TEST(TypeRegistry, InvokesBoundMethodsWithTheirArgumentKind) {
    Scaled s;
    const TypeInfo* type = TypeRegistry::Of<Scaled>();
    struct Case {
        const char* method;
        MethodArg arg;
        bool called;
    };
    // The cases run in order on one object and their effects add up: side goes from 2 to 2.5 with
    // Grow(0.5), and factor from 1 to 3 with Times(3). Mismatched arguments must return false and
    // change nothing, so clicks ends at 1 although Click is tried twice.
    const Case cases[] = {
        {"Click", {}, true},
        {"Click", MethodArg(std::string("x")), false},
        {"SetText", MethodArg(std::string("hello")), true},
        {"SetText", MethodArg(int32_t(1)), false},
        {"Grow", MethodArg(0.5f), true},
        {"Grow", {}, false},
        {"Times", MethodArg(int32_t(3)), true},
    };
    for (const Case& c : cases) {
        const MethodInfo* m = type->FindMethod(c.method);  // base methods are found through the derived type
        ASSERT_NE(m, nullptr) << c.method;
        EXPECT_EQ(m->Invoke(s, c.arg), c.called) << c.method;
    }
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.lastText, "hello");
    EXPECT_EQ(s.side, 2.5f);
    EXPECT_EQ(s.factor, 3);
    EXPECT_EQ(type->FindMethod("SetText")->Arg(), ArgKind::String);
    EXPECT_EQ(type->FindMethod("Missing"), nullptr);

    // A method of Scaled refuses an object of another type.
    Square plain;
    // A Square is only the base part of a Scaled and has no factor, so running Times on it would
    // write outside the object.
    EXPECT_FALSE(type->FindMethod("Times")->Invoke(plain, MethodArg(int32_t(2))));
}

// Has no ENGINE_TYPE line; the test registers it at run time, which makes it an entry that Reset
// must drop.
struct Later : Object {
    int32_t n = 0;
};

TEST(TypeRegistry, RefusesDuplicatesAndResetKeepsOnlyLoadTimeRegistrations) {
    { TypeBuilder<Later, Object>("Later").Field("n", &Later::n); }
    ASSERT_NE(TypeRegistry::Find("Later"), nullptr);

    // Same name, or same C++ type under a new name: the first entry stays.
    ConsoleCapture console;
    { TypeBuilder<Square, Shape>("Later"); }
    EXPECT_EQ(TypeRegistry::Find("Later"), TypeRegistry::Of<Later>());
    { TypeBuilder<Later, Object>("Later2"); }
    EXPECT_EQ(TypeRegistry::Find("Later2"), nullptr);
    // A refused registration is reported on the error channel under the name that was asked for.
    EXPECT_EQ(console.Texts(ConsoleChannel::Error),
              (std::vector<std::string>{"Type already registered: Later", "Type already registered: Later2"}));

    TypeRegistry::Reset();
    EXPECT_EQ(TypeRegistry::Find("Later"), nullptr);
    EXPECT_EQ(TypeRegistry::Of<Later>(), nullptr);
    EXPECT_NE(TypeRegistry::Find("Square"), nullptr);
    EXPECT_NE(TypeRegistry::Find("DataAsset"), nullptr);
    // The count covers only factor: the inherited side belongs to Square's entry.
    EXPECT_EQ(TypeRegistry::Find("Scaled")->Fields().size(), 1u);  // re-registered once, not twice

    EXPECT_TRUE(TypeRegistry::Remove("Scaled"));
    // The second removal finds no entry and says so by returning false.
    EXPECT_FALSE(TypeRegistry::Remove("Scaled"));
    EXPECT_EQ(TypeRegistry::Of<Scaled>(), nullptr);
    TypeRegistry::Reset();
    // Reset also brings back a load-time type that was removed explicitly.
    EXPECT_NE(TypeRegistry::Of<Scaled>(), nullptr);
}

}  // namespace
}  // namespace Engine
