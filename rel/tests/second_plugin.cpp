// A second plug-in in the game's process, built from the same address-library code: its own
// statics, the same mapping name.

#include "REL/ID.h"

#include <cstdint>

extern "C" __declspec(dllexport) std::uint64_t second_id2offset(std::uint64_t id)
{
	return REL::IDDatabase::id2offset(id);
}
