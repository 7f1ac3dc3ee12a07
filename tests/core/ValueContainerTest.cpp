/*
 * Checks a container that builds or stores objects by type and fills the shared_ptr fields they
 * hand to an Injection. Get creates a mapped type on demand, injects it and keeps it, so later
 * requests return the same object.
 */
#include "core/ValueContainer.h"

#include <gtest/gtest.h>

namespace Corvane {
namespace {

// Declared ahead because A and B point to each other.
struct B;
struct A : IValue, IInjectAble {
    std::shared_ptr<B> b;
    void InjectFields(Injection& inject) override { inject(b); }
};
struct B : IValue, IInjectAble {
    std::shared_ptr<A> a;
    void InjectFields(Injection& inject) override { inject(a); }
};

TEST(ValueContainer, MutualInjectionResolvesToOnePair) {
    ValueContainer c;
    c.RegisterType<A, A>();
    c.RegisterType<B, B>();
    auto a = std::dynamic_pointer_cast<A>(c.Get(typeid(A)));
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->b);
    // Holds only if A is stored before its fields are filled; otherwise B would ask for another A,
    // and so on without end.
    EXPECT_EQ(a->b->a, a);
    EXPECT_EQ(c.Get(typeid(B)), a->b);
    a->b->a.reset();  // break the cycle
}

struct Service : IValue {
    virtual ~Service() = default;
};
struct RealService : Service {};
struct Unrelated : IValue {};

struct Client : IValue, IInjectAble {
    std::shared_ptr<Service> service;
    // Starts out set, so that being overwritten with null can be seen.
    std::shared_ptr<Unrelated> missing = std::make_shared<Unrelated>();
    std::shared_ptr<Service> unmarked = std::make_shared<RealService>();
    const std::shared_ptr<Service> readOnly;
    int number = 7;
    void InjectFields(Injection& inject) override {
        inject(service);
        inject(missing);
    }
};

// Tests at compile time whether a field type is accepted, so the refused kinds need no code that
// fails to build.
template <class F>
concept Injectable = requires(Injection& in, F& f) { in(f); };

TEST(ValueContainer, InjectsMarkedFieldsOnly) {
    static_assert(Injectable<std::shared_ptr<Service>>);
    static_assert(!Injectable<const std::shared_ptr<Service>>, "read-only fields cannot be marked");
    static_assert(!Injectable<int>, "value fields cannot be marked");

    ValueContainer c;
    c.RegisterType<Service, RealService>();
    Client client;
    auto before = client.unmarked;
    c.Inject(&client);
    EXPECT_TRUE(std::dynamic_pointer_cast<RealService>(client.service));
    EXPECT_EQ(client.missing, nullptr);  // neither registered nor mapped: overwritten with none
    EXPECT_EQ(client.unmarked, before);
    EXPECT_EQ(client.number, 7);
    // Stored under the requested type, not the implementation.
    EXPECT_EQ(c.Get(typeid(Service)), client.service);
    EXPECT_EQ(c.Get(typeid(RealService)), nullptr);

    Unrelated plain;
    c.Inject(&plain);  // not injectable: nothing happens
}

TEST(ValueContainer, RegisterReplacesAndClearForgets) {
    ValueContainer c;
    auto one = std::make_shared<RealService>();
    auto two = std::make_shared<RealService>();
    EXPECT_EQ(c.RegisterInstance(typeid(Service), one), one);
    c.RegisterInstance(typeid(Service), two);
    EXPECT_EQ(c.Get(typeid(Service)), two);
    c.RegisterType<A, A>();
    c.Clear();
    EXPECT_EQ(c.Get(typeid(Service)), nullptr);
    // Clear drops the type mappings as well as the instances, otherwise a new A would be created
    // here.
    EXPECT_EQ(c.Get(typeid(A)), nullptr);
}

}  // namespace
}  // namespace Corvane
