#pragma once
// What the system says about a stretch of memory, as plain data: the trampoline's search and
// the call-site test decide on it without the system.

#include <cstdint>

namespace win
{
	// The stretch of memory around an address in which the system's answer is the same.
	struct memory_region
	{
		std::uint64_t base = 0;
		std::uint64_t size = 0;
		bool free = false;        // neither reserved nor committed
		bool executable = false;  // committed, with an execute protection and no guard
	};
}
