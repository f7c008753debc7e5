// The patch dumper: the bytes at both call sites before the plug-in loads, and after the messages
// where each site leads, the stubs there and the trampoline block that holds them.

#include "call_sites.h"
#include "host.h"
#include "world_parts.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace standin
{
	namespace
	{
		std::string hex(const void* at, std::size_t count)
		{
			std::string out;
			char byte[4];
			for (std::size_t i = 0; i < count; ++i) {
				std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", static_cast<const std::uint8_t*>(at)[i]);
				out += byte;
			}
			return out;
		}

		std::uint64_t call_target(const std::uint8_t* site)
		{
			std::int32_t displacement = 0;
			std::memcpy(&displacement, site + 1, sizeof displacement);
			return reinterpret_cast<std::uint64_t>(site) + 5 + static_cast<std::int64_t>(displacement);
		}

		// "host block+N" inside the host's block, else the address.
		std::string place(std::uint64_t address)
		{
			const auto block = reinterpret_cast<std::uint64_t>(host_block());
			char text[64];
			if (block && address - block < host_block_size)
				std::snprintf(text, sizeof text, "host block+%llu", static_cast<unsigned long long>(address - block));
			else
				std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(address));
			return text;
		}

		// "<module file name>+0x<offset>" for an address inside a loaded module.
		std::string module_place(std::uint64_t address)
		{
			HMODULE module = nullptr;
			wchar_t path[MAX_PATH]{};
			if (!::GetModuleHandleExW(
					GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
					reinterpret_cast<LPCWSTR>(address), &module)
				|| !::GetModuleFileNameW(module, path, MAX_PATH))
				return "no module";
			std::wstring name(path);
			name = name.substr(name.find_last_of(L"\\/") + 1);
			char text[MAX_PATH + 32];
			std::snprintf(text, sizeof text, "%ls+0x%llX", name.c_str(),
				static_cast<unsigned long long>(address - reinterpret_cast<std::uint64_t>(module)));
			return text;
		}

		// The bytes at each site as the plug-in will find them, or empty where no memory is committed.
		std::string site_bytes_before[3];

		// Call site n where memory is committed there, else null after a line that says so.
		const std::uint8_t* readable_site(int n)
		{
			const auto address = site_address(n);
			MEMORY_BASIC_INFORMATION info{};
			if (::VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info) != 0 && info.State == MEM_COMMIT
				&& (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) == 0)
				return reinterpret_cast<const std::uint8_t*>(address);
			std::printf("game: site %d at 0x%llX: no memory\n", n, static_cast<unsigned long long>(address));
			return nullptr;
		}
	}

	void print_sites_before()
	{
		for (int n = 1; n <= 2; ++n) {
			const auto* site = readable_site(n);
			if (!site)
				continue;
			site_bytes_before[n] = hex(site, 5);
			std::int32_t displacement = 0;
			std::memcpy(&displacement, site + 1, sizeof displacement);
			std::printf("game: site %d at 0x%llX calls 0x%llX (displacement %ld)\n", n,
				static_cast<unsigned long long>(site_address(n)), static_cast<unsigned long long>(call_target(site)),
				static_cast<long>(displacement));
		}
	}

	void print_patches()
	{
		const std::uint8_t* callees[] = { standin_check_1_entry, standin_check_2_entry };
		std::uint64_t first_stub = 0;
		for (int n = 1; n <= 2; ++n) {
			const auto* site = readable_site(n);
			if (!site)
				continue;
			const auto bytes = hex(site, 5);
			const auto target = call_target(site);
			if (site[0] == 0xE8 && target == reinterpret_cast<std::uint64_t>(callees[n - 1])) {
				std::printf("game: site %d bytes %s leads to the game's check %d\n", n, bytes.c_str(), n);
				continue;
			}
			if (bytes == site_bytes_before[n]) {
				std::printf("game: site %d bytes %s unchanged\n", n, bytes.c_str());
				continue;
			}
			std::uint64_t destination = 0;
			const auto* stub = reinterpret_cast<const std::uint8_t*>(target);
			std::memcpy(&destination, stub + 6, sizeof destination);
			std::printf("game: site %d bytes %s leads to %s: %s, on to %s\n", n, bytes.c_str(), place(target).c_str(),
				hex(stub, 14).c_str(), module_place(destination).c_str());
			if (!first_stub)
				first_stub = target;
		}
		if (first_stub) {
			MEMORY_BASIC_INFORMATION info{};
			::VirtualQuery(reinterpret_cast<void*>(first_stub), &info, sizeof info);
			const auto* block = reinterpret_cast<const std::uint8_t*>(first_stub);
			std::printf("game: block at %s (protection 0x%lX): %s | %s\n", place(first_stub).c_str(), info.Protect,
				hex(block, 64).c_str(), hex(block + 64, 8).c_str());
		}
	}
}
