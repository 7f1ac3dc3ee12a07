/*
 * Checks the event registry: subscribing by message name or by argument type, publishing, and
 * ending subscriptions by handle, by owner or by an equal action. Listeners write to the shared
 * trail, so one comparison shows both who was called and in which order. The registry is static
 * like the trail, so the fixture clears both before each test. The later tests change
 * subscriptions from inside a handler, while the list is being walked.
 */
#include "core/Events.h"

#include <gtest/gtest.h>

#include "core/HandlerList.h"
#include "tests/core/FrameworkFixture.h"

#include <string>
#include <vector>

namespace Corvane {
namespace {

struct Owner : IEventsOwner {};

struct Note : IEventArgs {
    std::string text;
};
struct Other : IEventArgs {};

std::vector<std::string> trail;

struct Listener {
    std::string name;
    // Leaves the name alone when args is null or no Note, and "name:text" otherwise. A Note with
    // empty text still leaves the colon, as in "l:".
    void On(IEventArgs* args) {
        auto* note = dynamic_cast<Note*>(args);
        trail.push_back(name + (note ? ":" + note->text : ""));
    }
    // Each call builds a new Action on this object's address. Two of them compare equal, which is
    // what lets DisposeEvent find a subscription without its handle. The Listener must stay in
    // place while it is subscribed.
    Events::Action Act() { return Events::Action::Bind<&Listener::On>(this); }
};

struct NoteHandler : IEventHandler<Note> {
    std::vector<std::string> got;
    void OnEvent(Note* n) override { got.push_back(n ? n->text : "none"); }
};

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Events::Reset();
        trail.clear();
    }
    void TearDown() override { Events::Reset(); }
};

TEST_F(EventsTest, OwnersDisposeTheirSubscriptions) {
    Owner a, b;
    Listener la{"a"}, lb{"b"};
    EventHandle ha = Events::SubscribeEvent(&a, "go", la.Act());
    // Kept now because the handle no longer leads to the entity once the subscription has ended.
    EventEntityBase* entityA = ha.Get();
    EventHandle hb = Events::SubscribeEvent(&b, "go", lb.Act());
    Note n;
    n.text = "1";
    Events::Publish("go", &n);
    EXPECT_EQ(trail, (std::vector<std::string>{"a:1", "b:1"}));

    Events::DisposeEvents(&a);
    trail.clear();
    Events::Publish("go", &n);
    EXPECT_EQ(trail, (std::vector<std::string>{"b:1"}));

    Events::DisposeEvents(&b);
    // The handle was never touched itself: it turns false because its subscription was ended
    // through the owner.
    EXPECT_FALSE(hb);
    trail.clear();
    Events::Publish("go", &n);
    EXPECT_TRUE(trail.empty());

    // The entity idle longest serves the next subscription, reset.
    EventHandle again = Events::Subscribe("later", la.Act());
    EXPECT_EQ(again.Get(), entityA);
    // The entity behind ha is in use again, yet ha stays false. A handle must tell one use of an
    // entity from the next, or an old handle could end a stranger's subscription.
    EXPECT_FALSE(ha);
    EXPECT_EQ(again.Get()->owner, nullptr);
    EXPECT_EQ(again.Get()->msg, "later");
    Events::DisposeEvents(&b);  // an owner without subscriptions: nothing
}

TEST_F(EventsTest, TypedPublicationReachesHandlerByTypeAndByName) {
    Owner o;
    NoteHandler h;
    Events::SubscribeEvent<Note>(&o, &h);
    Note n;
    n.text = "typed";
    Events::Publish(&n);
    n.text = "named";
    // The type's name serves as the message name, so a typed handler is reached both ways. Null
    // arguments pass through as well and are recorded as "none".
    Events::Publish("Note", &n);
    Events::Publish<Note>(nullptr);
    Events::Publish("Note", nullptr);
    EXPECT_EQ(h.got, (std::vector<std::string>{"typed", "named", "none", "none"}));

    Other wrong;
    // Other is an IEventArgs but no Note, so the handler cannot take it; the call throws instead
    // of handing over a wrong pointer.
    EXPECT_THROW(Events::Publish("Note", &wrong), std::invalid_argument);

    Events::DisposeEvent<Note>(&o, &h);
    Events::Publish(&n);
    EXPECT_EQ(h.got.size(), 4u);
}

TEST_F(EventsTest, EmptyHandlersAreRefused) {
    auto log = Testing::LogCapture::Install();
    Owner o;
    Listener l{"l"};
    EXPECT_FALSE(Events::SubscribeEvent(&o, "m", Events::Action()));
    EXPECT_FALSE(Events::Subscribe("m", Events::Action()));
    EXPECT_FALSE(Events::SubscribeEvent<Note>(&o, nullptr));
    EXPECT_FALSE(Events::Subscribe<Note>(nullptr));
    // One error for each of the four refused calls, all with the same text.
    EXPECT_EQ(log->FrameworkErrors(), std::vector<std::string>(4, std::string(EmptyHandlerRefused)));

    Events::SubscribeEvent(&o, "m", l.Act());
    Note n;
    Events::Publish("m", &n);
    Events::Publish(&n);  // nobody took "Note"
    EXPECT_EQ(trail, (std::vector<std::string>{"l:"}));
    Events::DisposeEvents(&o);
    Log::Reset();
}

TEST_F(EventsTest, DisposeEventEndsTheLaterOfTwoEqualSubscriptions) {
    Owner o;
    Listener l{"l"};
    EventHandle first = Events::SubscribeEvent(&o, "m", l.Act());
    EventHandle second = Events::SubscribeEvent(&o, "m", l.Act());
    // This action is built anew and equals both subscriptions. The one added last is ended, so
    // first stays alive.
    Events::DisposeEvent(&o, "m", l.Act());
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    Events::DisposeEvent(&o, "other", l.Act());  // no match: nothing
    EXPECT_TRUE(first);
    Owner stranger;
    Events::DisposeEvent(&stranger, first);  // not the stranger's
    EXPECT_TRUE(first);
    Events::DisposeEvent(&o, first);
    EXPECT_FALSE(first);
}

// Handlers that change subscriptions while a publication walks the list.
struct Editor {
    std::string msg;
    EventHandle self;
    Listener extra{"extra"};
    Listener foreign{"foreign"};
    bool endSelf = false, addSame = false, addForeign = false;
    void On(IEventArgs*) {
        trail.push_back("editor");
        if (endSelf) self.Dispose();
        if (addSame) {
            // Cleared before subscribing, so further calls of this handler do not add extra again.
            addSame = false;
            Events::Subscribe(msg, extra.Act());
        }
        if (addForeign) Events::Subscribe("elsewhere", foreign.Act());
    }
};

TEST_F(EventsTest, ChangesDuringPublication) {
    Listener after{"after"};
    Editor ed;
    ed.msg = "m";
    ed.addSame = true;
    ed.self = Events::Subscribe("m", Events::Action::Bind<&Editor::On>(&ed));
    Events::Publish("m", nullptr);
    // The list grows from one entry to two during the walk, and the walk goes on to the new end
    // instead of stopping at the old one.
    EXPECT_EQ(trail, (std::vector<std::string>{"editor", "extra"}));  // appended: reached now

    // Ending its own subscription shifts the next one into the visited place.
    Events::Reset();
    trail.clear();
    Editor self;
    self.msg = "m";
    self.endSelf = true;
    self.self = Events::Subscribe("m", Events::Action::Bind<&Editor::On>(&self));
    Events::Subscribe("m", after.Act());
    Events::Publish("m", nullptr);
    // The editor at place 0 leaves and "after" moves from place 1 to 0. The walk goes on to place
    // 1, finds the end and misses "after" this once; the next publication reaches it.
    EXPECT_EQ(trail, (std::vector<std::string>{"editor"}));
    trail.clear();
    Events::Publish("m", nullptr);
    EXPECT_EQ(trail, (std::vector<std::string>{"after"}));
}

TEST_F(EventsTest, AnEmptiedListIsNotReusedWhileItIsWalked) {
    // The only subscription ends itself and subscribes to another message: that message must
    // not get this list (and this payload) while the walk goes on.
    Editor ed;
    ed.msg = "m";
    ed.endSelf = true;
    ed.addForeign = true;
    ed.self = Events::Subscribe("m", Events::Action::Bind<&Editor::On>(&ed));
    Note n;
    n.text = "for m";
    Events::Publish("m", &n);
    // Had "elsewhere" been given the emptied list, the walk would have gone on into it and left
    // "foreign:for m" here.
    EXPECT_EQ(trail, (std::vector<std::string>{"editor"}));
    trail.clear();
    Events::Publish("m", &n);  // the list of m went back to the pool after the walk
    EXPECT_TRUE(trail.empty());
    Note e;
    e.text = "for elsewhere";
    Events::Publish("elsewhere", &e);
    // The subscription made during the walk is intact and receives its own message's payload.
    EXPECT_EQ(trail, (std::vector<std::string>{"foreign:for elsewhere"}));
}

TEST_F(EventsTest, ADirectlyDisposedHandleLeavesItsOwnersList) {
    Owner a, b;
    Listener la{"a"}, lb{"b"};
    EventHandle h = Events::SubscribeEvent(&a, "m", la.Act());
    // Ended through the handle, not through owner a, so a's own list has to drop the entry too.
    h.Dispose();
    h.Dispose();  // stale: nothing
    // The recycled entity now serves b; a's clean-up must not end b's subscription.
    EventHandle hb = Events::SubscribeEvent(&b, "m", lb.Act());
    Events::DisposeEvents(&a);
    EXPECT_TRUE(hb);
    Events::Publish("m", nullptr);
    EXPECT_EQ(trail, (std::vector<std::string>{"b"}));
}

}  // namespace
}  // namespace Corvane
