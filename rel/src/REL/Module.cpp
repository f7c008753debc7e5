// The game's module information: the process path, and the module built from the image in
// memory and the executable's product version, kept once built.

#include "REL/Module.h"

#include "REL/ProductVersion.h"
#include "diag/report.h"
#include "win/cold.h"
#include "win/module.h"
#include "win/text.h"

#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace
{
	// UTF-16, so that a folder name outside the code page still names the executable.
	const std::wstring& process_path_wide()
	{
		static const std::wstring path = win::module_file_name(nullptr).value_or(std::wstring());
		return path;
	}
}

std::string_view process_path()
{
	static const std::string path
		= process_path_wide().empty() ? std::string("[ProcessHost]") : win::to_utf8(process_path_wide());
	return path;
}

namespace REL
{
	namespace
	{
		// Each module built, by handle, for the later requests; only the executable's is asked for.
		std::unordered_map<std::uint64_t, Module>& module_map()
		{
			static std::unordered_map<std::uint64_t, Module> map;
			return map;
		}
	}

	ORV_COLD Module::Module(std::uint64_t base) : _base(base)
	{
		if (base == 0)
			report_fatal("failed to initializing module info with null module base");

		_segments = segments_of_image(base);

		_filename = process_path_wide();
		if (_filename.empty())
			report_fatal("failed to initializing module info: the executable's path cannot be converted to UTF-16");

		// Errors of the version text must not leave the load entry as exceptions: each one
		// ends the load here with a message that says what was wrong.
		std::optional<Version> version;
		try {
			version = read_product_version(_filename);
		} catch (const std::invalid_argument&) {
			report_fatal(
				"failed to initializing module info: a part of the executable's product version has no digits");
		} catch (const std::out_of_range&) {
			report_fatal(
				"failed to initializing module info: a part of the executable's product version is out of range");
		}
		if (!version)
			report_fatal("failed to initializing module info: the executable has no product version");
		_version = *version;
	}

	const Module& Module::get()
	{
		const auto& path = process_path_wide();
		const auto handle = path.empty() ? 0 : reinterpret_cast<std::uint64_t>(win::module_handle(path));
		// A module mapped as data or as a resource (LoadLibraryEx) has a handle marked in its low
		// two bits; cleared, any handle is the image's base, which the PE reads start from.
		const auto key = handle & ~std::uint64_t{ 3 };
		auto& map = module_map();
		auto it = map.find(key);
		if (it == map.end())
			it = map.try_emplace(key, key).first;
		return it->second;
	}
}
