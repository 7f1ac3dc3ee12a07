// Internal: the global slot table behind Object and Ref<T>.
#pragma once

#include <cstdint>

namespace Engine {

class Object;

namespace ObjectTable {
uint32_t Acquire(Object* obj);   // a slot for obj; its generation is read with Generation
uint32_t Generation(uint32_t index);
void Release(uint32_t index);    // bumps the generation: every handle to the slot reads none
uint32_t SlotCount();
Object* At(uint32_t index);      // live object in slot index, or null
}  // namespace ObjectTable

}  // namespace Engine
