#include "engine/pool/LazyBlock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Engine {
namespace {

struct Notes {
    std::string text;
    std::function<void()> onClear;  // run while the block is cleared
    void Clear() {
        text.clear();
        if (auto f = std::exchange(onClear, nullptr)) f();
    }
};

TEST(LazyBlock, MadeOnFirstUseAndReusedCleared) {
    LazyBlock<Notes> a;
    EXPECT_EQ(a.get(), nullptr);
    a.Use().text = "first";
    Notes* block = a.get();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(&a.Use(), block);  // the same block while held
    a.Release();
    EXPECT_EQ(a.get(), nullptr);
    a.Release();  // nothing held: nothing happens

    LazyBlock<Notes> b;
    Notes& again = b.Use();
    EXPECT_EQ(&again, block);  // the released block, not a new one
    EXPECT_EQ(again.text, "");
}

TEST(LazyBlock, WhatTheClearingAddsToItsObjectGoesToABlockOfItsOwn) {
    LazyBlock<Notes> a;
    a.Use().onClear = [&a] { a.Use().text = "added while clearing"; };
    Notes* released = a.get();
    a.Release();
    ASSERT_NE(a.get(), nullptr);
    EXPECT_NE(a.get(), released);
    EXPECT_EQ(a.get()->text, "added while clearing");
    EXPECT_EQ(released->text, "");  // on the free list, still alive
}

}  // namespace
}  // namespace Engine
