/*
 * Plays the script extender's side of a run. host_init copies the chosen options, fills the
 * interface records and shapes the memory near the game's code, so it must run before the plug-in
 * loads. The plug-in then reaches query_interface through the load record, gets pointers to the
 * static records, registers listeners and may ask for a branch block. host_send and host_send_null
 * afterwards call the stored listeners in the order they registered. The functions share this
 * state without locking.
 */
#include "host.h"

#include "REL/Version.h"
#include "orvelline/names.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace standin
{
	namespace
	{
		HostOptions options;
		LoadInterface load{};
		std::vector<Listener> listeners;
		std::uint8_t* block = nullptr;

		struct Messaging
		{
			std::uint32_t version;
			bool (*register_listener)(std::uint32_t handle, const char* sender, Listener listener);
			// Stays null, as host_init sets only the version and register_listener; the same goes
			// for the local pool below.
			bool (*dispatch)(std::uint32_t, std::uint32_t, void*, std::uint32_t, const char*);
		} messaging{};

		struct Trampoline
		{
			std::uint32_t version;
			void* (*allocate_from_branch_pool)(std::uint32_t handle, std::uint64_t size);
			void* (*allocate_from_local_pool)(std::uint32_t handle, std::uint64_t size);
		} trampoline{};

		struct Plain
		{
			std::uint32_t version;
			void* reserved[4];
		} menu{}, task{};

		bool register_listener(std::uint32_t handle, const char* sender, Listener listener)
		{
			std::printf("host: register listener handle=%u sender=%s -> %s\n", handle, sender ? sender : "(null)",
				options.refuse_listener ? "refused" : "registered");
			if (options.refuse_listener || !sender || std::strcmp(sender, "SFSE") != 0)
				return false;
			listeners.push_back(listener);
			return true;
		}

		constexpr std::uint64_t reach = 0x80000000;  // a relative call's reach either way
		// VirtualAlloc places reservations on 64 KiB boundaries, so searches and fills work in
		// that unit.
		constexpr std::uint64_t granularity = 0x10000;

		// Where the plug-in looks for its own block: the end of the executable's first section,
		// its code.
		std::uint64_t code_end()
		{
			const auto base = reinterpret_cast<std::uint64_t>(::GetModuleHandleW(nullptr));
			const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
			const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
			const auto* text = IMAGE_FIRST_SECTION(nt);
			// An image at 0x140000000 whose first section lies at 0x1000 with size 0x5000 gives
			// 0x140006000.
			return base + text->VirtualAddress + text->Misc.VirtualSize;
		}

		std::uint8_t* reserve_at(std::uint64_t address)
		{
			// Null means the spot is taken or unusable, which the callers answer by trying the
			// next one.
			return static_cast<std::uint8_t*>(::VirtualAlloc(
				reinterpret_cast<void*>(address), host_block_size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
		}

		// The real host keeps a pool near the game's code; the stand-in reserves one below
		// the executable's image, within reach of a relative call.
		std::uint8_t* reserve_pool_near_game()
		{
			const auto base = reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr));
			// Goes down in 1 MiB steps, from 1 MiB to 511 MiB below the image.
			for (std::uintptr_t step = 1; step < 512; ++step)
				if (auto* p = reserve_at(base - step * 0x100000))
					return p;
			return nullptr;
		}

		// A pool that no call in the game's code can reach.
		std::uint8_t* reserve_pool_far_away()
		{
			// Starts 16 MiB past the reach measured from the code's end, so calls lower in the
			// code are farther away still. The search gives up 128 GiB above the code.
			for (std::uint64_t at = code_end() + reach + 0x1000000; at < code_end() + 64 * reach; at += 0x1000000)
				if (auto* p = reserve_at(at))
					return p;
			return nullptr;
		}

		// Reserves (without committing) every free stretch of the window the plug-in searches,
		// with a margin. The reservations stay until the process ends.
		void fill_near_code()
		{
			const std::uint64_t target = code_end();
			// The comparison keeps the unsigned subtraction from wrapping when the code lies low
			// in the address space.
			const std::uint64_t low = target > reach + granularity
				? (target - reach - granularity) / granularity * granularity
				: granularity;
			// Adding two units before rounding down leaves at least one whole unit beyond the
			// reach.
			const std::uint64_t high = (target + reach + 2 * granularity) / granularity * granularity;
			std::uint64_t reserved = 0;
			for (std::uint64_t at = low; at < high;) {
				MEMORY_BASIC_INFORMATION info{};
				if (!::VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info))
					break;
				const auto base = reinterpret_cast<std::uint64_t>(info.BaseAddress);
				const std::uint64_t end = base + info.RegionSize;
				if (info.State == MEM_FREE) {
					// A free region can begin inside a 64 KiB unit whose remainder cannot be
					// reserved, so the start is rounded up: 0x12345000 becomes 0x12350000.
					std::uint64_t start = (std::max(base, low) + granularity - 1) / granularity * granularity;
					const std::uint64_t stop = std::min(end, high);
					if (start < stop
						&& ::VirtualAlloc(reinterpret_cast<void*>(start), stop - start, MEM_RESERVE, PAGE_NOACCESS))
						reserved += stop - start;
				}
				// Moves on by whole regions, whether or not the reservation succeeded, so the loop
				// always advances.
				at = end;
			}
			std::printf(
				"host: filled %llu MiB near the game's code\n", static_cast<unsigned long long>(reserved >> 20));
		}

		void* allocate_from_branch_pool(std::uint32_t handle, std::uint64_t size)
		{
			std::printf("host: branch pool request handle=%u size=%llu -> %s\n", handle,
				static_cast<unsigned long long>(size), options.null_block ? "null" : "block");
			if (options.null_block)
				return nullptr;
			// Under far_block or fill_near_code host_init has already tried to take the block;
			// otherwise the first request does. The size is only printed: each request gets the
			// start of the same 64 KiB.
			if (!block)
				block = reserve_pool_near_game();
			if (block)
				std::memset(block, 0x5A, host_block_size);  // not 0xCC, so the plug-in's own fill shows
			return block;
		}

		void* query_interface(std::uint32_t id)
		{
			// The range test comes first, as it guards the index into withhold.
			const bool offered = id >= 1 && id <= 4 && !options.withhold[id];
			std::printf("host: query interface %u -> %s\n", id, offered ? "offered" : "none");
			if (!offered)
				return nullptr;
			void* records[5] = { nullptr, &messaging, &trampoline, &menu, &task };
			return records[id];
		}

		std::uint32_t get_plugin_handle() { return plugin_handle; }
		std::uint32_t get_release_index() { return 1; }
	}

	void host_init(const HostOptions& chosen)
	{
		options = chosen;
		messaging.version = options.versions[1];
		messaging.register_listener = register_listener;
		trampoline.version = options.versions[2];
		trampoline.allocate_from_branch_pool = allocate_from_branch_pool;
		menu.version = options.versions[3];
		task.version = options.versions[4];
		constexpr auto& game = orvelline::names::game_version;
		constexpr auto runtime = REL::Version{ game[0], game[1], game[2], game[3] }.pack();
		// The values follow LoadInterface's field order; the two zeros are the editor version and
		// the is_editor flag.
		load = { 0x00010000, runtime, 0, 0, query_interface, get_plugin_handle, get_release_index };
		// The host's pool is taken before the window is filled, as a real host reserves its
		// own at start-up.
		if (options.far_block)
			block = reserve_pool_far_away();
		else if (options.fill_near_code)
			block = reserve_pool_near_game();
		if (options.fill_near_code)
			fill_near_code();
	}

	LoadInterface* host_load_interface() { return &load; }

	double host_send(std::uint32_t type)
	{
		Message message{ "SFSE", type, 0, nullptr };
		std::printf("host: message type=%u to %zu listener(s)\n", type, listeners.size());
		LARGE_INTEGER frequency, start, end;
		::QueryPerformanceFrequency(&frequency);
		::QueryPerformanceCounter(&start);
		// Listeners must not register others from here, since growing the vector would invalidate
		// this loop's iterators.
		for (auto listener : listeners)
			listener(&message);
		::QueryPerformanceCounter(&end);
		// At 10,000,000 ticks a second, 25,000 ticks come out as 2.5 ms.
		return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
	}

	void host_send_null()
	{
		std::printf("host: null message to %zu listener(s)\n", listeners.size());
		for (auto listener : listeners)
			listener(nullptr);
	}

	std::uint8_t* host_block() { return block; }
}
