// The trampoline: its block near the game, the stubs in it, the branches through them, and the
// lifting of a code page's protection for a patch.

#include "SFSE/Trampoline.h"

#include "DKUtil/Logger.h"
#include "REL/Module.h"
#include "diag/report.h"

#include <windows.h>

#include <cstring>

namespace SFSE
{
	void Trampoline::assign_memory(win::unique_virtual new_block, std::size_t new_capacity)
	{
		void* const start = new_block.get();
		assign_memory(start, new_capacity);
		owned = std::move(new_block);
	}

	void Trampoline::assign_memory(void* new_block, std::size_t new_capacity)
	{
		if (new_block)
			std::memset(new_block, 0xCC, new_capacity);
		reset();
		block = static_cast<std::byte*>(new_block);
		capacity = new_capacity;
		used = 0;
		log_stats();
	}

	void Trampoline::reset()
	{
		owned.reset();
		branch_stubs.clear();
		extra_stubs.clear();
		block = nullptr;
		capacity = 0;
		used = 0;
	}

	std::byte* Trampoline::do_allocate(std::uint64_t size)
	{
		if (capacity - used < size)
			report_fatal("Failed to handle allocation request");
		std::byte* result = block + used;
		used += size;
		return result;
	}

	void Trampoline::write_5branch(std::uint64_t source, std::uint64_t destination, std::uint8_t opcode)
	{
		auto found = branch_stubs.find(destination);
		if (found == branch_stubs.end()) {
			std::byte* stub = do_allocate(detail::stub_size);
			log_stats();
			found = branch_stubs.emplace(destination, stub).first;
		}
		std::byte* stub = found->second;

		const auto displacement = detail::branch_displacement(source, reinterpret_cast<std::uint64_t>(stub));
		if (!displacement)
			report_fatal("displacement is out of range");

		// The stub holds its final bytes before any thread can reach it through the site.
		const auto stub_bytes = detail::encode_stub(destination);
		std::memcpy(stub, stub_bytes.data(), stub_bytes.size());

		const auto site_bytes = detail::encode_site(opcode, *displacement);
		detail::patch_code(source, site_bytes.data(), site_bytes.size());
	}

	void Trampoline::log_stats() const
	{
		const double percent = capacity ? static_cast<double>(used) / static_cast<double>(capacity) * 100.0 : 0.0;
		logs::debug("{} => {}B / {}B ({:05.2f}%)", name, used, capacity, percent);
	}

	void Trampoline::create(std::uint64_t size, const void* module)
	{
		// Without a module the block must reach the game's code, so it is sought near the end of
		// the executable's text. A given module is taken as the address to reach.
		std::uint64_t target = reinterpret_cast<std::uint64_t>(module);
		if (!module) {
			const auto& text = REL::Module::get().segment(REL::Segment::text_execute);
			target = text.address + text.size;
		}

		win::unique_virtual reserved(do_create(size, target));
		if (!reserved)
			report_fatal("failed to create trampoline");
		assign_memory(std::move(reserved), size);
	}

	void* Trampoline::do_create(std::uint64_t size, std::uint64_t address)
	{
		SYSTEM_INFO info{};
		::GetSystemInfo(&info);

		const auto query = [](std::uint64_t at) {
			const auto region = win::query_memory(at);
			if (!region)
				logs::error("{}", win::failed_with_code("VirtualQuery"));
			return region;
		};
		const auto reserve = [](std::uint64_t at, std::uint64_t bytes) {
			void* mem
				= ::VirtualAlloc(reinterpret_cast<void*>(at), bytes, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
			if (!mem)
				logs::warn("{}", win::failed_with_code("VirtualAlloc"));
			return mem;
		};
		return detail::find_free_block(size, address, info.dwAllocationGranularity, query, reserve);
	}

	namespace detail
	{
		void patch_code(std::uint64_t address, const std::uint8_t* bytes, std::size_t count)
		{
			auto* code = reinterpret_cast<void*>(address);
			win::unprotect writable(code, count);
			if (!writable) {
				// A silently missing hook would leave the plug-in claiming to work while the
				// game's checks go unrestricted.
				logs::error("failed to patch the call at 0x{:X}: {}", address, win::failed_with_code("VirtualProtect"));
				return;
			}
			std::memcpy(code, bytes, count);
			// The patch is in; code left writable is only a weaker page, worth a line in the log.
			if (!writable.restore())
				logs::warn("the code at 0x{:X} stays writable: {}", address, win::failed_with_code("VirtualProtect"));
		}
	}

	Trampoline& default_trampoline()
	{
		static Trampoline trampoline{ "Default Trampoline" };
		return trampoline;
	}
}
