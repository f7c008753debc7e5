// The test a call site passes before it is redirected, without the system.

#include "SFSE/CallSite.h"

#include <fmt/format.h>

#include <cstring>

namespace SFSE::detail
{
	namespace
	{
		std::string hex(const SiteBytes& bytes)
		{
			return fmt::format("{:02X} {:02X} {:02X} {:02X} {:02X}", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]);
		}
	}

	bool executable_span(const QueryMemory& query, std::uint64_t address, std::uint64_t count)
	{
		const std::uint64_t last = address + count - 1;
		if (count == 0 || last < address)
			return false;
		for (std::uint64_t at = address;;) {
			const auto region = query(at);
			if (!region || !region->executable || at - region->base >= region->size)
				return false;
			const std::uint64_t region_last = region->base + (region->size - 1);
			if (region_last >= last)
				return true;
			at = region_last + 1;
		}
	}

	SiteVerdict test_call_site(std::uint64_t site, const GameCode& game, const QueryMemory& query, const ReadSite& read)
	{
		if (!executable_span(query, site, site_size))
			return { std::nullopt, "no executable memory there" };
		const auto bytes = read(site);
		if (!game.code.holds(site, site_size))
			return { std::nullopt, fmt::format("{} outside the game's code section", hex(bytes)) };
		if (bytes[0] != call_opcode)
			return { std::nullopt, fmt::format("{}, which is no call", hex(bytes)) };

		// The displacement is signed: a callee below the site has a negative one.
		std::int32_t displacement = 0;
		std::memcpy(&displacement, bytes.data() + 1, sizeof displacement);
		const std::uint64_t target = site + site_size + static_cast<std::uint64_t>(std::int64_t{ displacement });
		// Inside the image only the code section holds functions, even where a page of data has
		// been made executable.
		const bool plausible = game.image.holds(target) ? game.code.holds(target) : executable_span(query, target, 1);
		if (!plausible)
			return { std::nullopt,
				fmt::format("{}, a call to 0x{:X}, which is not executable code", hex(bytes), target) };
		return { target, {} };
	}
}
