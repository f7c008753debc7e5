#pragma once
// Where the game's executable lies in memory, its sections by kind, and its version.

#include "REL/Segment.h"
#include "REL/Version.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace REL
{
	class Module
	{
	public:
		// The game executable's module, built on the first request.
		static const Module& get();

		[[nodiscard]] std::uint64_t base() const noexcept { return _base; }
		[[nodiscard]] const Segment& segment(Segment::Name kind) const noexcept { return _segments[kind]; }
		[[nodiscard]] Version version() const noexcept { return _version; }
		[[nodiscard]] const std::wstring& filename() const noexcept { return _filename; }

		explicit Module(std::uint64_t base);

	private:
		std::uint64_t _base = 0;
		Segments _segments{};
		Version _version{};
		std::wstring _filename;
	};
}

// The executable's full path as UTF-8, for the texts that show it, or "[ProcessHost]" when it
// cannot be queried.
std::string_view process_path();
