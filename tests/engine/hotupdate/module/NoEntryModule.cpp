// A shared object that is not a hot-update module: it lacks the entry function.
extern "C" int NoEntryModuleValue() { return 7; }
