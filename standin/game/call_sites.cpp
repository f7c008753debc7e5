// Damaged call sites for the plug-in's site test.

#include "call_sites.h"
#include "options.h"

#include "win/memory.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using GameFunction = bool (*)(void*, void*, void*, void*);

// Not const: the stand-in rewrites them, and a store through a cast-away const would be a store
// the compiler may drop.
extern "C" {
extern std::uint8_t standin_site_1[5];
extern std::uint8_t standin_site_2[5];
extern const std::uint8_t standin_check_1_entry[];
extern const std::uint8_t standin_check_2_entry[];
}

namespace standin
{
	namespace
	{
		enum class Call
		{
			game,        // the game's own check
			data,        // a page of the game's data
			data_exec,   // the same page, made executable
			unmapped,    // reserved memory near the game, never committed
			other_block  // another plug-in's stub, which passes the call on to the game's check
		};

		struct Damage
		{
			std::int64_t move = 0;  // bytes the library's offset is moved by
			bool beyond = false;    // the library's offset lies past the image, in uncommitted memory
			Call call = Call::game;
		};
		Damage damage[3];

		alignas(4096) std::uint8_t data_page[4096];
		std::uint8_t* stub_block = nullptr;
		std::atomic<long> other_block_calls{ 0 };

		std::uint8_t* game_site(int site) { return site == 1 ? standin_site_1 : standin_site_2; }

		bool other_plugin_hook(int site, void* a, void* b, void* c, void* d)
		{
			other_block_calls.fetch_add(1, std::memory_order_relaxed);
			const auto* check = site == 1 ? standin_check_1_entry : standin_check_2_entry;
			return reinterpret_cast<GameFunction>(reinterpret_cast<std::uintptr_t>(check))(a, b, c, d);
		}
		bool other_plugin_hook_1(void* a, void* b, void* c, void* d) { return other_plugin_hook(1, a, b, c, d); }
		bool other_plugin_hook_2(void* a, void* b, void* c, void* d) { return other_plugin_hook(2, a, b, c, d); }

		std::uint64_t image_end()
		{
			const auto base = reinterpret_cast<std::uint64_t>(::GetModuleHandleW(nullptr));
			const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
			const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
			return base + nt->OptionalHeader.SizeOfImage;
		}

		// 64 KiB just past the image, where nothing else can take it: committed as asked, or only
		// reserved. Kept until the process ends.
		std::uint8_t* block_after_image(DWORD type, DWORD protection)
		{
			const std::uint64_t start = (image_end() + 0xFFFF) / 0x10000 * 0x10000;
			for (std::uint64_t at = start; at < start + 0x40000000; at += 0x10000)
				if (void* block = ::VirtualAlloc(reinterpret_cast<void*>(at), 0x10000, type, protection))
					return static_cast<std::uint8_t*>(block);
			std::printf("game: no memory after the image\n");
			std::exit(3);
		}

		std::uint8_t* reserved_block()
		{
			static std::uint8_t* const block = block_after_image(MEM_RESERVE, PAGE_NOACCESS);
			return block;
		}

		void write_call(int site, std::uint64_t target)
		{
			auto* at = game_site(site);
			const auto distance = static_cast<std::int64_t>(target - (reinterpret_cast<std::uint64_t>(at) + 5));
			if (distance < INT32_MIN || distance > INT32_MAX) {
				std::printf("game: site %d cannot reach 0x%llX\n", site, static_cast<unsigned long long>(target));
				std::exit(3);
			}
			const auto displacement = static_cast<std::int32_t>(distance);
			if (const win::unprotect writable(at, 5); writable)
				std::memcpy(at + 1, &displacement, sizeof displacement);
		}

		// A 14-byte jump to the hook, as a plug-in's trampoline holds it: the other plug-in's
		// stubs at slots 0 and 1, the minimal redirect's at slot 2.
		std::uint64_t write_stub(int slot, const void* hook)
		{
			if (!stub_block)
				stub_block = block_after_image(MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
			std::uint8_t* stub = stub_block + 16 * slot;
			const auto destination = reinterpret_cast<std::uint64_t>(hook);
			const std::uint8_t jump[6] = { 0xFF, 0x25, 0, 0, 0, 0 };
			std::memcpy(stub, jump, sizeof jump);
			std::memcpy(stub + 6, &destination, sizeof destination);
			return reinterpret_cast<std::uint64_t>(stub);
		}

		std::uint64_t other_plugin_stub(int site)
		{
			return write_stub(
				site - 1, reinterpret_cast<const void*>(site == 1 ? other_plugin_hook_1 : other_plugin_hook_2));
		}

		// The least a redirecting hook can do. The original is read at each call, as any hook
		// that saved it must, so that the compiler cannot fold it into a direct jump.
		std::atomic<GameFunction> minimal_original{ nullptr };
		bool minimal_hook(void* a, void* b, void* c, void* d)
		{
			return minimal_original.load(std::memory_order_relaxed)(a, b, c, d);
		}

		int site_number(const std::string& option, const std::string& text, const char* form)
		{
			const int site = text.rfind("1:", 0) == 0 ? 1 : text.rfind("2:", 0) == 0 ? 2 : 0;
			if (site == 0)
				refuse_value(option, text, form);
			return site;
		}
	}

	void sites_usage()
	{
		std::puts("  --move-site S:D      the address library places call site S (1 or 2) D bytes away (D may be\n"
				  "                       negative or hex), or with D \"beyond\" past the image in uncommitted memory\n"
				  "  --site-call S:KIND   before loading, the call at site S leads to KIND: data (a page of the\n"
				  "                       game's data), data-exec (the same page made executable), unmapped\n"
				  "                       (uncommitted memory), other-block (another plug-in's stub, chaining on)");
	}

	bool sites_option(const std::string& arg, const OptionValue& value)
	{
		if (arg == "--move-site") {
			const auto text = value();
			constexpr auto form = "--move-site S:D (S 1 or 2, D a whole number of bytes or beyond)";
			auto& site = damage[site_number(arg, text, form)];
			const auto distance = text.substr(2);
			site.beyond = distance == "beyond";
			if (!site.beyond) {
				const auto move = signed_number(distance);
				if (!move)
					refuse_value(arg, text, form);
				site.move = *move;
			}
		} else if (arg == "--site-call") {
			const auto text = value();
			constexpr auto form = "--site-call S:KIND (S 1 or 2, KIND data|data-exec|unmapped|other-block)";
			auto& site = damage[site_number(arg, text, form)];
			const auto kind = text.substr(2);
			if (kind == "data")
				site.call = Call::data;
			else if (kind == "data-exec")
				site.call = Call::data_exec;
			else if (kind == "unmapped")
				site.call = Call::unmapped;
			else if (kind == "other-block")
				site.call = Call::other_block;
			else
				refuse_value(arg, text, form);
		} else {
			return false;
		}
		return true;
	}

	void damage_sites()
	{
		// int3 throughout, so that a call into the page ends the game at once.
		std::memset(data_page, 0xCC, sizeof data_page);
		for (int site = 1; site <= 2; ++site) {
			switch (damage[site].call) {
			case Call::game: break;
			case Call::data: write_call(site, reinterpret_cast<std::uint64_t>(data_page)); break;
			case Call::data_exec: {
				DWORD previous = 0;
				::VirtualProtect(data_page, sizeof data_page, PAGE_EXECUTE_READWRITE, &previous);
				write_call(site, reinterpret_cast<std::uint64_t>(data_page));
				break;
			}
			case Call::unmapped: write_call(site, reinterpret_cast<std::uint64_t>(reserved_block()) + 0x800); break;
			case Call::other_block: write_call(site, other_plugin_stub(site)); break;
			}
		}
	}

	std::uint64_t site_address(int site)
	{
		if (damage[site].beyond)
			return reinterpret_cast<std::uint64_t>(reserved_block()) + 0x100 * site;
		return reinterpret_cast<std::uint64_t>(game_site(site)) + static_cast<std::uint64_t>(damage[site].move);
	}

	void redirect_site_1_minimally()
	{
		minimal_original = reinterpret_cast<GameFunction>(reinterpret_cast<std::uintptr_t>(standin_check_1_entry));
		write_call(1, write_stub(2, reinterpret_cast<const void*>(minimal_hook)));
	}

	void restore_site_1() { write_call(1, reinterpret_cast<std::uint64_t>(standin_check_1_entry)); }

	void print_other_block()
	{
		if (damage[1].call == Call::other_block || damage[2].call == Call::other_block)
			std::printf("game: the other plug-in's block was entered %ld times\n", other_block_calls.load());
	}
}
