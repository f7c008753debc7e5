#pragma once
// One address library's sorted table, kept in a named shared mapping so that every plug-in of
// the process built this way unpacks the file once.

#include "REL/database.h"
#include "REL/shared_mapping.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace REL::database
{
	// One library's sorted table in its shared mapping. The process's IDDatabase holds one; a
	// benchmark may load several.
	class table_t
	{
	public:
		// Opens the file, checks its header against the running version and fills the table:
		// from the mapping another plug-in made, else by unpacking into a new one. Never returns
		// on failure.
		void load(std::wstring_view filename, Version version, Platform platform);

		// The offset of the ID; reports a missing one.
		[[nodiscard]] std::uint64_t offset(std::uint64_t id) const;

		[[nodiscard]] std::span<const mapping_t> entries() const noexcept { return _entries; }
		// Whether the last load found the mapping already filled.
		[[nodiscard]] bool reused() const noexcept { return _reused; }

		// Whether the IDs came out in ascending order.
		bool unpack(reader& in, const header_t& header, std::string_view filename);

	private:
		detail::SharedMapping _mapping;
		std::span<mapping_t> _entries;
		bool _reused = false;
	};
}
