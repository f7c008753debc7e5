// The Windows edge of the module information: the process path, the PE image in memory and
// the version resource of the executable file.

#include "REL/Module.h"

#include "diag/report.h"
#include "win/win.h"

#include <windows.h>

#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace
{
	// UTF-16, so that a folder name outside the code page still names the executable.
	const std::wstring& process_path_wide()
	{
		static const std::wstring path = win::module_file_name(nullptr).value_or(L"");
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
		std::unordered_map<std::uint64_t, Module>& module_map()
		{
			static std::unordered_map<std::uint64_t, Module> map;
			return map;
		}
	}

	std::optional<Version> read_product_version(const std::wstring& filename)
	{
		const DWORD size = ::GetFileVersionInfoSizeW(filename.c_str(), nullptr);
		if (size == 0)
			return std::nullopt;
		std::vector<std::byte> buffer(size);
		if (!::GetFileVersionInfoW(filename.c_str(), 0, size, buffer.data()))
			return std::nullopt;
		void* value = nullptr;
		UINT length = 0;
		if (!::VerQueryValueW(buffer.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", &value, &length) || !value)
			return std::nullopt;
		// The reported length counts the terminating zero when there is one.
		std::u16string_view text(static_cast<const char16_t*>(value), length);
		if (const auto nul = text.find(u'\0'); nul != std::u16string_view::npos)
			text = text.substr(0, nul);
		return parse_version(text);
	}

	Module::Module(std::uint64_t base) : _base(base)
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
		const auto handle = path.empty() ? 0 : reinterpret_cast<std::uint64_t>(::GetModuleHandleW(path.c_str()));
		const auto key = handle & ~std::uint64_t{ 3 };
		auto& map = module_map();
		auto it = map.find(key);
		if (it == map.end())
			it = map.try_emplace(key, key).first;
		return it->second;
	}
}
