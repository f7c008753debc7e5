// The trampoline's edge to the system: reserving its block near the game and lifting a code
// page's protection for a patch.

#include "SFSE/Trampoline.h"

#include "DKUtil/Logger.h"
#include "REL/Module.h"
#include "diag/report.h"

#include <windows.h>

#include <cstring>

namespace SFSE
{
	void Trampoline::create(std::uint64_t size, const void* module)
	{
		// Without a module the block must reach the game's code, so it is sought near the end of
		// the executable's text. A given module is taken as the address to reach.
		std::uint64_t target = reinterpret_cast<std::uint64_t>(module);
		if (!module) {
			const auto& text = REL::Module::get().segment(REL::Segment::text_execute);
			target = text.address + text.size;
		}

		void* reserved = do_create(size, target);
		if (!reserved)
			report_fatal("failed to create trampoline");
		assign_memory(reserved, size, [](void* mem, std::size_t) { ::VirtualFree(mem, 0, MEM_RELEASE); });
	}

	void* Trampoline::do_create(std::uint64_t size, std::uint64_t address)
	{
		SYSTEM_INFO info{};
		::GetSystemInfo(&info);

		const auto query = [](std::uint64_t at, detail::Region& region) {
			MEMORY_BASIC_INFORMATION mbi{};
			if (::VirtualQuery(reinterpret_cast<void*>(at), &mbi, sizeof mbi) == 0) {
				logs::error("VirtualQuery failed with code: 0x{:08X}", static_cast<std::uint32_t>(::GetLastError()));
				return false;
			}
			region = { reinterpret_cast<std::uint64_t>(mbi.BaseAddress), mbi.RegionSize, mbi.State == MEM_FREE };
			return true;
		};
		const auto reserve = [](std::uint64_t at, std::uint64_t bytes) {
			void* mem
				= ::VirtualAlloc(reinterpret_cast<void*>(at), bytes, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
			if (!mem)
				logs::warn("VirtualAlloc failed with code: 0x{:08X}", static_cast<std::uint32_t>(::GetLastError()));
			return mem;
		};
		return detail::find_free_block(size, address, info.dwAllocationGranularity, query, reserve);
	}

	namespace detail
	{
		void patch_code(std::uint64_t address, const std::uint8_t* bytes, std::size_t count)
		{
			auto* code = reinterpret_cast<void*>(address);
			DWORD previous = 0;
			if (!::VirtualProtect(code, count, PAGE_EXECUTE_READWRITE, &previous)) {
				// A silently missing hook would leave the plug-in claiming to work while the
				// game's checks go unrestricted.
				logs::error("failed to patch the call at 0x{:X}: VirtualProtect failed with code: 0x{:08X}", address,
					static_cast<std::uint32_t>(::GetLastError()));
				return;
			}
			std::memcpy(code, bytes, count);
			::VirtualProtect(code, count, previous, &previous);
		}
	}
}
