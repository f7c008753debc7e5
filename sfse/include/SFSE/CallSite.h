#pragma once
// Whether a 5-byte call in the game may be redirected: the addresses of a game version the
// plug-in was not built for can point anywhere, and rewriting whatever lies there would corrupt
// the game's code. The decision works on plain data, so that the installation check applies it
// to the executable file as well.

#include "SFSE/TrampolineCode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace SFSE::detail
{
	inline constexpr std::uint8_t call_opcode = 0xE8;

	struct Span
	{
		std::uint64_t begin = 0;
		std::uint64_t end = 0;

		[[nodiscard]] bool holds(std::uint64_t address, std::uint64_t count = 1) const noexcept
		{
			return address >= begin && address < end && end - address >= count;
		}
	};

	// The game executable's image and its code section.
	struct GameCode
	{
		Span image;
		Span code;
	};

	using SiteBytes = std::array<std::uint8_t, site_size>;
	// The bytes at a site; asked for only once the query has found them in executable memory.
	using ReadSite = callback_ref<SiteBytes(std::uint64_t site)>;

	// True when all `count` bytes from `address` are executable, across as many regions as they span.
	bool executable_span(const QueryMemory& query, std::uint64_t address, std::uint64_t count);

	// The callee of the call at `site` when it is safe to redirect, else what was found there.
	struct SiteVerdict
	{
		std::optional<std::uint64_t> callee;
		std::string found;
	};

	// A site is redirected only when it lies in the game's code section in executable memory and
	// holds a call whose target is the game's code, or executable memory outside the image: a
	// stub of another plug-in that redirected the call first, which the hook then calls on.
	SiteVerdict test_call_site(
		std::uint64_t site, const GameCode& game, const QueryMemory& query, const ReadSite& read);
}
